#pragma once
// One run of Sqlbench: its statements, run in turn on the session's
// connection (on the background job's worker), stopping at the first error,
// in the transactions that TSqlbenchTransaction gives them. A select opens a
// result of its own, read in the run's transaction; anything else is
// executed, and the values it returned become a result too. In Autocommit
// mode the run commits when it went through and rolls back when it stopped,
// so that nothing of a failed or cancelled run is committed later; in Manual
// mode the work stays in the open transaction (the engine undoes a failed
// statement alone).

#include "Child_Datamodule.h"
#include "RunResult.h"
#include "SqlScript.h"
#include "SqlbenchTransaction.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

struct TRunOutcome {
    int StatementsRun = 0;       // SET TERM not counted
    std::uint64_t RowsChanged = 0;
    bool LastReturnedRows = false;
    int FailedStatement = -1;    // index into the run's statements
    std::exception_ptr Error;
    bool RollbackFailed = false; // the connection must be dropped
    TRunEnd Ended = TRunEnd::Nothing;
    TTransactionTally EndedTally;   // what the end committed or rolled back
    TTransactionTally Dropped;      // what SET TRANSACTION rolled back
    qint64 Milliseconds = 0;        // what the statements took: the one figure of the run's time
};

class TStatementRun {
public:
    // A script's statements are run as written; a query's single text has
    // its line ends made CR LF.
    TStatementRun(TChild_DataModule& session, TSqlbenchTransaction& transaction,
                  std::vector<TScriptStatement> statements, bool script);

    // The worker's part; `stopRequested` is asked before each statement.
    void Run(const std::function<bool()>& stopRequested);
    // Called on the worker with each SQL statement's text before it runs.
    std::function<void(const std::string& sql)> BeforeStatement;

    const TRunOutcome& Outcome() const { return FOutcome; }
    const std::vector<TScriptStatement>& Statements() const { return FStatements; }
    bool Script() const { return FScript; }
    // The statements among the run's first `count`, SET TERM not counted.
    int SqlStatements(std::size_t count) const;
    int SqlStatements() const { return SqlStatements(FStatements.size()); }
    // The results of the run, in the order of their statements, handed over once.
    std::vector<std::unique_ptr<TRunResult>> TakeResults() { return std::move(FResults); }
    // Whether every statement ran to its end.
    bool Completed() const { return !FOutcome.Error && FOutcome.StatementsRun == SqlStatements(); }

    // Back on the window's thread after a rollback failed: the connection is
    // dropped, its transactions rolled back, so that nothing commits later.
    void DropConnectionIfNeeded();

    // The status line's text for a run that was cancelled.
    QString CancelledText() const;

private:
    // The statements in turn; false when one failed or a stop came first.
    bool RunStatements(const std::function<bool()>& stopRequested);
    void RunOne(int index);
    // Ends the run's transaction; a failed commit fails the last statement.
    void EndTransaction(bool wentThrough);
    bool Manual() const { return FTransaction.Mode() == TTransactionMode::Manual; }
    // Where a select's result is made: read in the run's transaction.
    void OpenResult(const std::string& sql, const QString& title);
    // A statement's returned values, if any, become a result.
    void KeepReturned(std::unique_ptr<TDataSet> returned, const QString& title);

    TChild_DataModule& FSession;
    TSqlbenchTransaction& FTransaction;
    std::vector<TScriptStatement> FStatements;
    bool FScript;
    TRunOutcome FOutcome;
    std::vector<std::unique_ptr<TRunResult>> FResults;
};

