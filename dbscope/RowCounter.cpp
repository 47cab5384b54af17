#include "RowCounter.h"

#include "FbClient.h"
#include "IBDatabase.h"
#include "IBTransaction.h"

namespace {

// Makes an attachment reachable for cancelling while it lives.
class TPublished {
public:
    TPublished(const std::function<void(Firebird::IAttachment*)>& publish, Firebird::IAttachment* attachment)
        : publish_(publish)
    {
        publish_(attachment);
    }
    ~TPublished() { publish_(nullptr); }
    TPublished(const TPublished&) = delete;
    TPublished& operator=(const TPublished&) = delete;

private:
    std::function<void(Firebird::IAttachment*)> publish_;
};

} // namespace

TRowCounter::TRowCounter(QObject* parent) : QObject(parent) {}

TRowCounter::~TRowCounter()
{
    Abandon();
}

void TRowCounter::Start(const std::string& location, const std::string& user, const std::string& sql,
                        const std::vector<TFbParam>& params)
{
    Abandon();
    {
        const std::lock_guard lock(mutex_);
        cancelled_ = false;
    }
    running_ = true;
    thread_ = std::thread(&TRowCounter::Count, this, ++generation_, location, user, sql, params);
}

void TRowCounter::Cancel()
{
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (!attachment_)
        return;
    fbclient::TStatus status;
    attachment_->cancelOperation(status.get(), fb_cancel_raise);
}

void TRowCounter::Abandon()
{
    if (!thread_.joinable())
        return;
    Cancel();
    thread_.join();
    running_ = false;
    ++generation_; // its answer, still queued, is dropped
}

void TRowCounter::Publish(Firebird::IAttachment* attachment)
{
    const std::lock_guard lock(mutex_);
    if (attachment && cancelled_)
        throw std::runtime_error("The count was cancelled");
    attachment_ = attachment;
}

void TRowCounter::Count(int generation, std::string location, std::string user, std::string sql, std::vector<TFbParam> params)
{
    qint64 rows = -1;
    std::string error;
    try {
        TIBDatabase database;
        database.SetDatabaseName(location);
        database.SetUserName(user);
        database.Open();
        TIBTransaction transaction;
        transaction.SetDefaultDatabase(&database);
        transaction.SetReadOnly(true);
        transaction.SetDefaultAction(TTransactionAction::taRollback);
        transaction.StartTransaction();
        const TPublished published([this](Firebird::IAttachment* a) { Publish(a); }, database.CheckedHandle());
        const std::vector<TRow> result =
            SelectAll(database.CheckedHandle(), transaction.CheckedHandle(), sql, params);
        rows = std::stoll(result.at(0).at(0).Data);
    } catch (const std::exception& e) {
        error = e.what();
    }
    QMetaObject::invokeMethod(
        this,
        [this, generation, rows, error] {
            if (generation != generation_)
                return;
            if (thread_.joinable())
                thread_.join();
            running_ = false;
            if (error.empty())
                emit Counted(rows);
            else
                emit Failed(QString::fromStdString(error).simplified());
        },
        Qt::QueuedConnection);
}
