/*
 * Runs a select on a background job and writes its rows to a file while a dialog shows the count.
 * Start opens the dialog and hands the job two callables: the work, which fills a shared result,
 * and the completion, which passes that result to Finished. Finished removes the dialog and
 * reports a failure, a cancel or the row count through the callback given to the constructor.
 */
#include "BackgroundExport.h"

#include "CountText.h"
#include "DataExport.h"

#include <QProgressDialog>

#include <memory>

TBackgroundExport::TBackgroundExport(QWidget& window, std::function<void(const QString&)> report)
    : QObject(&window), FWindow(window), FReport(std::move(report))
{
}

TBackgroundExport::~TBackgroundExport()
{
    FJob.Abandon();
    delete FProgress;
}

void TBackgroundExport::Start(TIBDatabase& database, const std::string& table, const std::string& sql,
                              std::vector<TFieldValue> params, const std::string& fileName)
{
    FJob.Stop();
    ShowProgress(table);
    // Both callables hold a share, so the result outlives whichever of them is destroyed first.
    auto result = std::make_shared<gui::TExportResult>();
    const QString name = QString::fromStdString(fileName);
    FJob.Start(
        database,
        [this, &database, sql, params = std::move(params), name, result] {
            *result = gui::ExportSelect(database, sql, params, name, [this](std::uint64_t rows) {
                QMetaObject::invokeMethod(
                    this,
                    [this, rows] {
                        // This runs queued, possibly after Finished has deleted the dialog; the
                        // QPointer is null by then.
                        if (FProgress)
                            FProgress->setLabelText(gui::Plural(rows, "row written", "rows written"));
                    },
                    Qt::QueuedConnection);
                return !FJob.CancelRequested();
            });
        },
        [this, result, fileName](const gui::TJobOutcome& outcome) {
            Finished(outcome, result->Rows, result->Complete, fileName);
        });
}

void TBackgroundExport::ShowProgress(const std::string& table)
{
    FProgress = new QProgressDialog(QStringLiteral("Exporting %1...").arg(QString::fromStdString(table)),
                                    QStringLiteral("Cancel"), 0, 0, &FWindow);
    FProgress->setWindowModality(Qt::WindowModal);
    FProgress->setMinimumDuration(0);
    // The dialog neither closes nor resets by itself; it stays up until Finished deletes it.
    FProgress->setAutoClose(false);
    FProgress->setAutoReset(false);
    connect(FProgress, &QProgressDialog::canceled, this, [this] { FJob.Cancel(); });
    FProgress->show();
}

void TBackgroundExport::Finished(const gui::TJobOutcome& outcome, std::uint64_t rows, bool complete,
                                 const std::string& fileName)
{
    delete FProgress;
    // An error that arrives together with a cancel is not reported as a failure.
    if (outcome.Error && !outcome.Cancelled) {
        try {
            std::rethrow_exception(outcome.Error);
        } catch (const std::exception& e) {
            FReport(QStringLiteral("The export failed: %1").arg(QString::fromStdString(e.what()).simplified()));
        }
    } else if (!complete) {
        FReport(QStringLiteral("Export cancelled"));
    } else {
        FReport(gui::Plural(rows, "row", "rows") + QStringLiteral(" exported to ") + QString::fromStdString(fileName));
    }
}
