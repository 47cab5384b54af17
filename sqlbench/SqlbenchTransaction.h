#pragma once
// The transactions Sqlbench's runs work in, used as isql uses them.
// Autocommit: each run starts a transaction of its own, which sees all that
// was committed before it, and ends it: committed when the run went through,
// rolled back when it stopped. A result still read lazily keeps that
// transaction, committed and retained, until the result is closed, so that
// its old view holds no later run. Manual: the runs share one transaction
// until Commit or Rollback. In both modes DDL is committed as it runs, in a
// transaction of its own (isql's AUTODDL), and the statements COMMIT,
// ROLLBACK and SET TRANSACTION end or start the shared one.

#include "DBErrors.h"
#include "IBQuery.h"
#include "IBTransaction.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TIBDatabase;
class TIBCustomDataSet;

enum class TTransactionMode { Autocommit, Manual };

// What a transaction holds: the statements run in it and the rows they changed.
struct TTransactionTally {
    int Statements = 0;
    std::uint64_t RowsChanged = 0;
};

// The connection was lost while the transaction held work: the work is gone, not committed.
class ETransactionLost : public EDatabaseError {
public:
    explicit ETransactionLost(const TTransactionTally& lost)
        : EDatabaseError("The connection was lost: the open transaction was not committed"), Lost(lost)
    {
    }
    TTransactionTally Lost;
};

// The transactions kept open only for results that still read in them.
struct TResultsHold {
    int Transactions = 0;
    std::chrono::steady_clock::duration OldestAge{};
};

// How a run left its transaction.
enum class TRunEnd { Nothing, Committed, RolledBack, KeptOpen };

class TSqlbenchTransaction {
public:
    explicit TSqlbenchTransaction(TIBDatabase& database);
    // An open transaction is rolled back.
    ~TSqlbenchTransaction();
    TSqlbenchTransaction(const TSqlbenchTransaction&) = delete;
    TSqlbenchTransaction& operator=(const TSqlbenchTransaction&) = delete;

    TTransactionMode Mode() const { return FMode; }
    // EDatabaseError when leaving Manual mode while work is held: end it first.
    void SetMode(TTransactionMode mode);

    // --- a run, on the background job's worker

    // In Autocommit mode the run gets a new transaction; the retained ones
    // whose results were closed are ended.
    void BeginRun();
    // Makes a closed data set read in the run's transaction.
    void Bind(TIBCustomDataSet& dataSet);
    // The run's transaction, for a result to read in.
    TIBTransaction& Work() { return *FWork; }
    // The database's type of a statement (isc_info_sql_stmt_*), prepared in
    // the run's transaction; 0 when it does not prepare.
    unsigned StatementType(const std::string& sql);
    // Runs a statement that returns no rows, by its type, as isql does;
    // returns the rows it changed.
    std::uint64_t Execute(const std::string& sql, unsigned type);
    // The row of values the last Execute's statement returned, handed over once.
    std::unique_ptr<TDataSet> TakeReturned() { return FStatement.TakeReturned(); }
    // Counts a select opened in the run's transaction.
    void CountSelect();
    // Autocommit: commits the run's work when it went through, else rolls it
    // back. Manual: the work stays. A failed commit raises, the work still
    // pending: end the run again with `wentThrough` false.
    TRunEnd EndRun(bool wentThrough);
    // The run's statements that COMMIT or AUTODDL committed (Autocommit mode).
    int CommittedInRun() const { return FCommitted; }
    // What the run's end committed or rolled back.
    const TTransactionTally& Ended() const { return FEnded; }
    // What SET TRANSACTION rolled back in this run (isql does the same).
    const TTransactionTally& DroppedBySetTransaction() const { return FDropped; }
    // A rollback failed: the connection must be dropped so that nothing commits later.
    bool RollbackFailed() const { return FRollbackFailed; }

    // --- the window's thread, between runs

    // Whether the shared transaction holds statements.
    bool HoldsWork() const;
    const TTransactionTally& Tally() const { return FTally; }
    std::chrono::steady_clock::duration Age() const { return std::chrono::steady_clock::now() - FStarted; }
    // What results hold: the transactions kept for them, and the oldest's age.
    TResultsHold ResultsHold() const;
    // Ends those transactions: the results keep the rows read so far, the rest is not read.
    void LetResultsGo();

    // End the held work; both close the results read in it. When the
    // connection was lost the work is gone: the connection is dropped and
    // ETransactionLost raised.
    TTransactionTally Commit() { return End(true); }
    TTransactionTally Rollback() { return End(false); }

    // The connection is dropped, its transactions rolled back, so that
    // nothing commits later (after a failed rollback, or a lost connection).
    void DropConnection();

private:
    TTransactionTally End(bool commit);
    bool ConnectionAlive();
    void StartIfNeeded();
    // A new transaction for the next statements; the one before waits among
    // the retained ones until no result reads in it.
    void SetAside();
    void Restart();
    void ExecuteDdl(const std::string& sql);
    void StartBySetTransaction(const std::string& sql);
    // Rolls back, noting a failure instead of raising it.
    void RollBackQuietly(TIBTransaction& transaction);
    // Autocommit: the last run's transaction, committed and retained for its results.
    bool KeptForResults() const;
    // Ends the retained transactions no result reads in, or all of them.
    void ReleaseResults(bool evenRead);
    bool ReadsOn(const TIBTransaction& transaction) const;

    TIBDatabase& FDatabase;
    TTransactionMode FMode = TTransactionMode::Autocommit;
    std::unique_ptr<TIBTransaction> FWork;
    struct TRetained {
        std::unique_ptr<TIBTransaction> Transaction;
        std::chrono::steady_clock::time_point Started;
    };
    std::vector<TRetained> FRetained; // committed, still read by results
    TIBQuery FStatement; // declared last: gone before the transactions
    TTransactionTally FTally;
    TTransactionTally FEnded;
    TTransactionTally FDropped;
    std::chrono::steady_clock::time_point FStarted;
    int FCommitted = 0;
    bool FRollbackFailed = false;
};
