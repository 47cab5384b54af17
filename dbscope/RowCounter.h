#pragma once
// Counts rows with a select count(*) in a thread of its own, on a second
// attachment to the database, so that the window goes on reading; a count
// can be cancelled (the server stops the statement).

#include "FbStatement.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Firebird {
class IAttachment;
}

class TRowCounter : public QObject {
    Q_OBJECT

public:
    explicit TRowCounter(QObject* parent = nullptr);
    // Cancels a running count and waits for its thread.
    ~TRowCounter() override;

    // Starts counting (a running count is cancelled first). The answer comes
    // as Counted or Failed, on the owner's thread.
    void Start(const std::string& location, const std::string& user, const std::string& sql,
               const std::vector<TFbParam>& params);
    // Asks the server to stop the running count; it then fails.
    void Cancel();
    bool Running() const { return running_; }
    // Cancels a running count and drops its answer.
    void Abandon();

signals:
    void Counted(qint64 rows);
    void Failed(const QString& message);

private:
    void Count(int generation, std::string location, std::string user, std::string sql, std::vector<TFbParam> params);
    void Publish(Firebird::IAttachment* attachment);

    std::thread thread_;
    std::mutex mutex_;
    Firebird::IAttachment* attachment_ = nullptr; // while the count runs, under mutex_
    bool cancelled_ = false;                       // under mutex_
    bool running_ = false;                         // the owner's thread only
    int generation_ = 0;                           // the owner's thread only: the count whose answer counts
};
