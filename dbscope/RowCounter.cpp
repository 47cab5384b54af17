/*
 * Runs a counting select on a background job and reports the outcome by signal. Start drops the
 * previous job, has Attach prepare the connection, then gives the job one function that runs the
 * query and one that emits Counted or Failed.
 */
#include "RowCounter.h"

#include "IBForwardQuery.h"
#include "IBTransaction.h"

#include <memory>

TRowCounter::TRowCounter(QObject* parent) : QObject(parent) {}

void TRowCounter::Attach(const std::string& location, const std::string& user)
{
    // The open attachment is used again only when both the database and the user are the same.
    if (FDatabase.Connected() && FDatabase.DatabaseName() == location && FDatabase.UserName() == user)
        return;
    FDatabase.Close();
    FDatabase.SetDatabaseName(location);
    FDatabase.SetUserName(user);
    FDatabase.Open();
}

void TRowCounter::Start(const std::string& location, const std::string& user, const std::string& sql,
                        const std::vector<TFieldValue>& params)
{
    // Must come before Attach, which may close the database the old job is using.
    FJob.Abandon();
    try {
        Attach(location, user);
    } catch (const std::exception& e) {
        // Emitted before Start returns; simplified() folds a message of several lines into one.
        emit Failed(QString::fromStdString(e.what()).simplified());
        return;
    }
    // Both functions share ownership, so the number outlives Start and whichever function goes
    // first.
    auto rows = std::make_shared<qint64>(-1);
    FJob.Start(
        FDatabase,
        [this, sql, params, rows] {
            TIBTransaction transaction;
            transaction.SetDefaultDatabase(&FDatabase);
            transaction.SetReadOnly(true);
            transaction.SetDefaultAction(TTransactionAction::taRollback);
            TIBForwardQuery count(FDatabase, transaction, sql, params);
            std::vector<TRow> result;
            count.Fetch(1, result);
            *rows = std::stoll(result.at(0).at(0).Data);
        },
        [this, rows](const gui::TJobOutcome& outcome) {
            if (!outcome.Error) {
                emit Counted(*rows);
                return;
            }
            try {
                std::rethrow_exception(outcome.Error);
            } catch (const std::exception& e) {
                emit Failed(QString::fromStdString(e.what()).simplified());
            }
        });
}
