/*
 * Writes the rows of a select to a file while a modal dialog shows the count. ExportSelect calls
 * back with the rows written so far, and the callback updates the dialog and answers whether to go
 * on. A cancelled export leaves no file behind, and a file that cannot be opened or flushed ends
 * in an exception.
 */
#include "ExportProgress.h"

#include "CountText.h"
#include "TableExporter.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <filesystem>
#include <fstream>

QString ExportWithProgress(QWidget& parent, TIBDatabase& database, const std::string& table, const std::string& sql,
                           const std::vector<TFbParam>& params, const std::string& fileName)
{
    const std::filesystem::path path(fileName);
    const std::string extension = path.extension().string();
    const gui::TDelimitedFormat format =
        extension == ".txt" || extension == ".tsv" ? gui::TDelimitedFormat::Tsv : gui::TDelimitedFormat::Csv;
    std::uint64_t written = 0;
    bool finished = false;
    {
        // Stream and dialog live in this block, so the file is closed before a cancelled export
        // removes it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out)
            throw std::runtime_error("Cannot write the file " + fileName);
        QProgressDialog progress(QStringLiteral("Exporting %1...").arg(QString::fromStdString(table)),
                                 QStringLiteral("Cancel"), 0, 0, &parent);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.show();
        finished = ExportSelect(database, sql, params, format, out, [&](std::uint64_t rows) {
            written = rows;
            progress.setLabelText(gui::Plural(rows, "row written", "rows written"));
            // The export runs on the window's own thread; without this call a click on Cancel
            // would not be noticed.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
        if (finished && !out.flush())
            throw std::runtime_error("Cannot write the file " + fileName);
    }
    if (!finished) {
        std::filesystem::remove(path);
        return QStringLiteral("Export cancelled");
    }
    return gui::Plural(written, "row", "rows") + QStringLiteral(" exported to ") + QString::fromStdString(fileName);
}
