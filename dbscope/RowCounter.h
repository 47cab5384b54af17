#pragma once
// Counts rows with a select count(*) on the background job, on an attachment
// of its own to the database (kept for the next count), so that the window
// goes on reading; a count can be cancelled (the server stops the statement).

#include "BackgroundJob.h"
#include "DBValues.h"
#include "IBDatabase.h"

#include <QObject>

#include <string>
#include <vector>

class TRowCounter : public QObject {
    Q_OBJECT

public:
    explicit TRowCounter(QObject* parent = nullptr);

    // Starts counting (a running count is dropped first). The answer comes
    // as Counted or Failed, on the owner's thread.
    void Start(const std::string& location, const std::string& user, const std::string& sql,
               const std::vector<TFieldValue>& params);
    // Asks the server to stop the running count; it then fails.
    void Cancel() { FJob.Cancel(); }
    bool Running() const { return FJob.Running(); }
    // Cancels a running count and drops its answer.
    void Abandon() { FJob.Abandon(); }

signals:
    void Counted(qint64 rows);
    void Failed(const QString& message);

private:
    void Attach(const std::string& location, const std::string& user);

    TIBDatabase FDatabase; // outlives the job that uses it
    gui::TBackgroundJob FJob;
};
