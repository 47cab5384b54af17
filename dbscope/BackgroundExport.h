#pragma once
// Exports the rows of a select to a file on the background job, with a
// progress dialog over the window that can cancel it: CSV, or tab-separated
// text for a .txt or .tsv name. The file takes its name only when every row
// was written; a failure or a cancel leaves the previous file as it was.

#include "BackgroundJob.h"
#include "DBValues.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QProgressDialog;
class QWidget;
class TIBDatabase;

class TBackgroundExport : public QObject {
public:
    // `report` gets what the status line says when an export has ended.
    TBackgroundExport(QWidget& window, std::function<void(const QString&)> report);
    // Closes the progress dialog of a running export, whose file is not saved.
    ~TBackgroundExport() override;

    void Start(TIBDatabase& database, const std::string& table, const std::string& sql,
               std::vector<TFieldValue> params, const std::string& fileName);
    bool Running() const { return FJob.Running(); }
    // Cancels a running export and waits for it; the status line says so.
    void Stop() { FJob.Stop(); }

private:
    void ShowProgress(const std::string& table);
    void Finished(const gui::TJobOutcome& outcome, std::uint64_t rows, bool complete, const std::string& fileName);

    QWidget& FWindow;
    std::function<void(const QString&)> FReport;
    QPointer<QProgressDialog> FProgress;
    gui::TBackgroundJob FJob;
};
