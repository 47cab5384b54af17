#pragma once
// One run of Sqlbench: its statements, run in turn on the session's
// connection (on the background job's worker), stopping at the first error.
// A select opens a result of its own; anything else is executed and
// committed, and the values it returned become a result too. A statement
// that fails or is cancelled has its transaction rolled back, so that
// nothing of it can be committed later.

#include "Child_Datamodule.h"
#include "RunResult.h"
#include "SqlScript.h"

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
};

class TStatementRun {
public:
    // A script's statements are run as written, each in a transaction of its
    // own; a query's single text has its line ends made CR LF.
    TStatementRun(TChild_DataModule& session, std::vector<TScriptStatement> statements, bool script);

    // The worker's part; `stopRequested` is asked before each statement.
    void Run(const std::function<bool()>& stopRequested);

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
    void RunOne(int index);
    // Where a select's result is made: read in a transaction of its own.
    void OpenResult(const std::string& sql, const QString& title);
    // A statement's returned values, if any, become a result.
    void KeepReturned(std::unique_ptr<TDataSet> returned, const QString& title);
    void ExecuteInOwnTransaction(const std::string& sql, const QString& title);
    // Rolls back what a failed statement left; a failed rollback is noted.
    void RollBack(TIBTransaction& transaction);

    TChild_DataModule& FSession;
    std::vector<TScriptStatement> FStatements;
    bool FScript;
    TRunOutcome FOutcome;
    std::vector<std::unique_ptr<TRunResult>> FResults;
};

// What running the text gives (rows open as a result set): the database
// decides, by the type of the prepared text. A text that does not prepare,
// or no live connection, gives nothing and goes the way of a statement,
// whose execution reports why.
TStatementResult ResultOf(TChild_DataModule& session, const std::string& sql);
