/*
 * Runs statements in a shared transaction and keeps count of what it holds, so that a run can be
 * committed, rolled back or left open. A run goes through BeginRun, then StatementType and Execute
 * or CountSelect for its statements, then EndRun. FWork is the current transaction and FTally its
 * uncommitted statements; transactions that open results may still read in move to FRetained. An
 * open FWork with an empty tally holds no work, and much of the logic rests on that difference.
 */
#include "SqlbenchTransaction.h"

#include "DBErrors.h"
#include "IBDatabase.h"

#include <ibase.h>

#include <algorithm>
#include <utility>

namespace {

// Each statement sees what others committed before it, also the tables that
// DDL committed as it ran.
const char* const ReadCommitted = "set transaction read write wait isolation level read committed record_version";

std::unique_ptr<TIBTransaction> NewTransaction(TIBDatabase& database)
{
    auto transaction = std::make_unique<TIBTransaction>();
    transaction->SetDefaultDatabase(&database);
    // Nothing is committed that the user or the run did not commit.
    transaction->SetDefaultAction(TTransactionAction::taRollback);
    return transaction;
}

} // namespace

TSqlbenchTransaction::TSqlbenchTransaction(TIBDatabase& database)
    : FDatabase(database), FWork(NewTransaction(database))
{
    FStatement.SetDatabase(&database);
    FStatement.SetTransaction(FWork.get());
}

TSqlbenchTransaction::~TSqlbenchTransaction() = default;

void TSqlbenchTransaction::SetMode(TTransactionMode mode)
{
    if (mode == TTransactionMode::Autocommit && HoldsWork())
        throw EDatabaseError("The transaction holds work: commit or roll it back first");
    // A transaction kept open for a lazily read result is left behind here, so that the new mode
    // starts with a fresh one.
    if (mode != FMode)
        SetAside();
    FMode = mode;
}

void TSqlbenchTransaction::BeginRun()
{
    FEnded = {};
    FDropped = {};
    FCommitted = 0;
    FRollbackFailed = false;
    // Setting aside comes before releasing: the last run's transaction joins the retained ones and
    // is ended at once below if no result reads in it any more.
    if (FMode == TTransactionMode::Autocommit)
        SetAside();
    ReleaseResults(false);
}

void TSqlbenchTransaction::SetAside()
{
    if (!FWork->InTransaction())
        return;
    // The start time moves along, so that ResultsHold can still tell the age. FStatement points at
    // the old transaction until the next line moves it to the new one.
    FRetained.push_back({std::exchange(FWork, NewTransaction(FDatabase)), FStarted});
    FStatement.SetTransaction(FWork.get());
}

void TSqlbenchTransaction::Bind(TIBCustomDataSet& dataSet)
{
    dataSet.SetTransaction(FWork.get());
}

unsigned TSqlbenchTransaction::StatementType(const std::string& sql)
{
    if (!FDatabase.Connected())
        return 0;
    try {
        // Preparing needs an open transaction, so one may be open with nothing run in it; its
        // tally stays 0 and HoldsWork stays false.
        StartIfNeeded();
        return FStatement.StatementType(sql);
    } catch (const std::exception&) {
        return 0; // its execution reports why
    }
}

std::uint64_t TSqlbenchTransaction::Execute(const std::string& sql, unsigned type)
{
    switch (type) {
    case isc_info_sql_stmt_ddl:
        ExecuteDdl(sql);
        // Counted at once: a later rollback of the run's other work does not undo DDL.
        ++FCommitted;
        return 0;
    case isc_info_sql_stmt_start_trans:
        StartBySetTransaction(sql);
        return 0;
    default:
        break;
    }
    StartIfNeeded();
    FStatement.SetSQL(sql);
    FStatement.ExecSQL();
    if (type == isc_info_sql_stmt_commit || type == isc_info_sql_stmt_rollback) {
        // After three inserts a COMMIT adds 3 to FCommitted, while ROLLBACK adds nothing; both
        // then empty the tally.
        if (type == isc_info_sql_stmt_commit)
            FCommitted += FTally.Statements;
        Restart(); // "commit retain" keeps the transaction, not its count
        return 0;
    }
    ++FTally.Statements;
    FTally.RowsChanged += FStatement.RowsAffected();
    return FStatement.RowsAffected();
}

void TSqlbenchTransaction::CountSelect()
{
    ++FTally.Statements;
}

TRunEnd TSqlbenchTransaction::EndRun(bool wentThrough)
{
    if (FMode == TTransactionMode::Manual)
        return TRunEnd::KeptOpen;
    if (!FWork->InTransaction())
        return TRunEnd::Nothing;
    // Copied before Restart clears it. When the commit below raises, FTally is still whole and a
    // second EndRun can roll the same work back.
    FEnded = FTally;
    if (!wentThrough) {
        RollBackQuietly(*FWork);
        Restart();
        return TRunEnd::RolledBack;
    }
    // A plain commit would close the cursor of a result that is still being read; the retaining
    // one keeps it open.
    if (ReadsOn(*FWork))
        FWork->CommitRetaining(); // the next run starts a new one
    else
        FWork->Commit();
    Restart();
    return TRunEnd::Committed;
}

bool TSqlbenchTransaction::HoldsWork() const
{
    return FWork->InTransaction() && FTally.Statements > 0;
}

TTransactionTally TSqlbenchTransaction::End(bool commit)
{
    const TTransactionTally held = FTally;
    try {
        if (FWork->InTransaction())
            commit ? FWork->Commit() : FWork->Rollback();
    } catch (const std::exception&) {
        // With the connection alive the failure is the commit's or rollback's own: the tally is
        // untouched and the user can try again.
        if (ConnectionAlive())
            throw;
        DropConnection();
        Restart();
        throw ETransactionLost(held);
    }
    Restart();
    return held;
}

bool TSqlbenchTransaction::ConnectionAlive()
{
    if (!FDatabase.Connected())
        return false;
    try {
        // Connected alone may not notice a broken link, so a value is asked of the database; any
        // exception counts as lost.
        FDatabase.BaseLevel();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TSqlbenchTransaction::DropConnection()
{
    std::vector<std::pair<TIBTransaction*, TTransactionAction>> actions;
    // Covers every transaction of the database, not just this class's own, as closing ends each by
    // its default action. The actions are put back afterwards for the next connection.
    for (TIBTransaction* transaction : FDatabase.Transactions()) {
        actions.emplace_back(transaction, transaction->DefaultAction());
        transaction->SetDefaultAction(TTransactionAction::taRollback);
    }
    FDatabase.ForceClose();
    for (const auto& [transaction, action] : actions)
        transaction->SetDefaultAction(action);
}

void TSqlbenchTransaction::StartIfNeeded()
{
    if (FWork->InTransaction())
        return;
    FWork->StartTransaction(ReadCommitted);
    Restart();
}

void TSqlbenchTransaction::Restart()
{
    FTally = {};
    FStarted = std::chrono::steady_clock::now();
}

void TSqlbenchTransaction::ExecuteDdl(const std::string& sql)
{
    // Declared before the query, so the query is destroyed first. A failed DDL statement rolls
    // back here and leaves FWork's work alone.
    const std::unique_ptr<TIBTransaction> ddl = NewTransaction(FDatabase);
    TIBQuery query;
    query.SetTransaction(ddl.get());
    query.SetSQL(sql);
    try {
        query.ExecSQL();
        ddl->Commit();
    } catch (...) {
        RollBackQuietly(*ddl);
        throw;
    }
}

void TSqlbenchTransaction::StartBySetTransaction(const std::string& sql)
{
    if (HoldsWork()) {
        if (FMode == TTransactionMode::Manual)
            throw EDatabaseError("The open transaction holds work: commit or roll it back before SET TRANSACTION");
        FDropped = FTally;
    }
    // Also ends an open transaction without work, such as one started just to prepare this
    // statement.
    if (FWork->InTransaction())
        FWork->Rollback();
    FWork->StartTransaction(sql);
    Restart();
}

void TSqlbenchTransaction::RollBackQuietly(TIBTransaction& transaction)
{
    if (!transaction.InTransaction())
        return;
    try {
        transaction.Rollback();
    } catch (const std::exception&) {
        FRollbackFailed = true;
    }
}

void TSqlbenchTransaction::ReleaseResults(bool evenRead)
{
    for (auto i = FRetained.begin(); i != FRetained.end();) {
        TIBTransaction& transaction = *i->Transaction;
        // A transaction still being read is skipped unless the caller gives up its results. The
        // iterator advances by hand because erase already returns the next entry.
        if (!evenRead && ReadsOn(transaction)) {
            ++i;
            continue;
        }
        try {
            if (transaction.InTransaction())
                transaction.Commit(); // what a lazily read result wrote since
        } catch (const std::exception&) {
            // Rolled back as it goes.
        }
        i = FRetained.erase(i);
    }
}

TResultsHold TSqlbenchTransaction::ResultsHold() const
{
    TResultsHold hold;
    const auto count = [&](const TIBTransaction& transaction, std::chrono::steady_clock::time_point started) {
        if (!transaction.InTransaction() || !ReadsOn(transaction))
            return;
        ++hold.Transactions;
        // The oldest has the largest age: of 5 and 90 seconds, 90 is kept.
        hold.OldestAge = std::max(hold.OldestAge, std::chrono::steady_clock::now() - started);
    };
    for (const TRetained& retained : FRetained)
        count(*retained.Transaction, retained.Started);
    if (KeptForResults())
        count(*FWork, FStarted);
    return hold;
}

void TSqlbenchTransaction::LetResultsGo()
{
    ReleaseResults(true);
    if (!KeptForResults())
        return;
    try {
        FWork->Commit();
    } catch (const std::exception&) {
        // Rolled back as it goes: it held no work.
    }
    Restart();
}

bool TSqlbenchTransaction::KeptForResults() const
{
    // In Autocommit an open transaction without work is what EndRun's retaining commit leaves, so
    // it can be ended without losing changes.
    return FMode == TTransactionMode::Autocommit && FWork->InTransaction() && !HoldsWork();
}

bool TSqlbenchTransaction::ReadsOn(const TIBTransaction& transaction) const
{
    const std::vector<TIBCustomDataSet*>& dataSets = FDatabase.DataSets();
    return std::any_of(dataSets.begin(), dataSets.end(), [&](const TIBCustomDataSet* d) {
        // A closed data set may still point at the transaction but no longer needs it.
        return d->Active() && d->Transaction() == &transaction;
    });
}
