/*
 * Runs a list of statements one after another in the window's transaction and gathers what
 * happened in FOutcome and the result sets in FResults. Run binds the session's query,
 * RunStatements works through the list until a stop or an error, and EndTransaction then ends the
 * run according to whether all went through. Errors of statements are stored in the outcome, not
 * thrown to the caller. CancelledText and DropConnectionIfNeeded read that outcome, so they belong
 * after Run.
 */
#include "StatementRun.h"

#include "CountText.h"
#include "RunStatus.h"
#include "DBErrors.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>

TStatementRun::TStatementRun(TChild_DataModule& session, TSqlbenchTransaction& transaction,
                             std::vector<TScriptStatement> statements, bool script)
    : FSession(session), FTransaction(transaction), FStatements(std::move(statements)), FScript(script)
{
}

// Counts the SQL among the first `count` statements, leaving out SET TERM. `count` must not exceed
// the number of statements.
int TStatementRun::SqlStatements(std::size_t count) const
{
    return static_cast<int>(std::count_if(FStatements.begin(), FStatements.begin() + static_cast<std::ptrdiff_t>(count),
                                          [](const TScriptStatement& s) { return s.Kind != TScriptStatement::TKind::SetTerm; }));
}

// The query is closed before it is bound to the run's transaction. The dropped and failed-rollback
// flags are read last, since ending the run can still change them.
void TStatementRun::Run(const std::function<bool()>& stopRequested)
{
    FSession.IBQuery_Basic->Close(); // ExecuteSQL's query, in the run's transaction
    FTransaction.BeginRun();
    FTransaction.Bind(*FSession.IBQuery_Basic);
    EndTransaction(RunStatements(stopRequested));
    FOutcome.Dropped = FTransaction.DroppedBySetTransaction();
    FOutcome.RollbackFailed = FTransaction.RollbackFailed();
}

bool TStatementRun::RunStatements(const std::function<bool()>& stopRequested)
{
    for (int i = 0; i < static_cast<int>(FStatements.size()); ++i) {
        // Asked between statements, so a stop seen here leaves the next one unstarted.
        if (stopRequested())
            return false;
        try {
            RunOne(i);
        } catch (...) {
            // This index counts SET TERM entries too, unlike StatementsRun and the numbers in the
            // titles.
            FOutcome.FailedStatement = i;
            FOutcome.Error = std::current_exception();
            return false;
        }
        if (FStatements[i].Kind != TScriptStatement::TKind::SetTerm)
            ++FOutcome.StatementsRun;
    }
    return true;
}

void TStatementRun::RunOne(int index)
{
    using TKind = TScriptStatement::TKind;
    const TScriptStatement& statement = FStatements[static_cast<std::size_t>(index)];
    if (statement.Kind == TKind::SetTerm)
        return;
    if (statement.Kind == TKind::IsqlCommand)
        throw EDatabaseError(statement.Command.toStdString() +
                             " is a command of isql, not SQL: Sqlbench does not run it");
    // A single statement gets its line breaks as CR LF, so "a\nb" is sent as "a\r\nb"; script text
    // goes unchanged.
    const std::string sql = FScript ? statement.Text.toStdString()
                                    : QString(statement.Text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
    if (BeforeStatement)
        BeforeStatement(sql);
    QElapsedTimer clock;
    clock.start();
    const std::size_t resultsBefore = FResults.size();
    // The guard fires on every way out, exceptions included, so a failed statement's time counts
    // as well. A result gets its own time only if this statement added one.
    const auto measured = qScopeGuard([&] {
        FOutcome.Milliseconds += clock.elapsed();
        if (FResults.size() > resultsBefore)
            FResults.back()->SetMilliseconds(clock.elapsed());
    });
    // Numbers start at 1 and skip SET TERM: with one at index 0, the statement at index 1 has none
    // before it and becomes number 1.
    const QString title = ResultTitle(SqlStatements(static_cast<std::size_t>(index)) + 1, statement.Text);
    // A text that does not prepare goes the way of a statement, whose execution reports why.
    const unsigned type = FTransaction.StatementType(sql);
    if (TIBCustomDataSet::IsSelectType(type)) {
        OpenResult(sql, title);
        FTransaction.CountSelect();
        FOutcome.LastReturnedRows = true;
        return;
    }
    // Each statement overwrites this flag, so after the run it speaks for the last one executed.
    FOutcome.LastReturnedRows = false;
    if (!FScript && !Manual()) {
        FSession.ExecuteSQL(sql); // executed and committed at once
        FOutcome.RowsChanged += FSession.RowsAffected();
        KeepReturned(FSession.TakeReturned(), title);
        return;
    }
    FOutcome.RowsChanged += FTransaction.Execute(sql, type);
    KeepReturned(FTransaction.TakeReturned(), title);
}

void TStatementRun::OpenResult(const std::string& sql, const QString& title)
{
    FResults.push_back(TRunResult::OpenSelect(*FSession.IBDatabase_Basic, &FTransaction.Work(), sql, title));
}

// A statement that returned nothing hands over null and adds no result.
void TStatementRun::KeepReturned(std::unique_ptr<TDataSet> returned, const QString& title)
{
    if (returned)
        FResults.push_back(std::make_unique<TRunResult>(std::move(returned), title));
}

// The tally is read after whichever EndRun succeeded, so it describes how the work really ended.
void TStatementRun::EndTransaction(bool wentThrough)
{
    try {
        FOutcome.Ended = FTransaction.EndRun(wentThrough);
    } catch (...) {
        // The commit failed: the run stops at its last statement, and its work is rolled back.
        FOutcome.FailedStatement = static_cast<int>(FStatements.size()) - 1;
        FOutcome.Error = std::current_exception();
        FOutcome.Ended = FTransaction.EndRun(false);
    }
    FOutcome.EndedTally = FTransaction.Ended();
}

void TStatementRun::DropConnectionIfNeeded()
{
    if (FOutcome.RollbackFailed)
        FTransaction.DropConnection();
}

// An empty text means there is nothing to say about the cancel.
QString TStatementRun::CancelledText() const
{
    if (Manual())
        return Completed() ? QString()
                           : QStringLiteral("Cancelled; the statement stopped was undone, ") +
                                 StaysOpenText(FTransaction.HoldsWork());
    // The cancel came after everything had gone through. A run without SQL, or a single select,
    // has no commit worth reporting.
    if (Completed()) {
        if (FOutcome.StatementsRun == 0 || (!FScript && FOutcome.LastReturnedRows))
            return {};
        return FScript ? QStringLiteral("Cancelled too late: the statements were committed")
                       : QStringLiteral("Cancelled too late: the statement was committed");
    }
    // Statements may have been committed before the stop; with none, the text says so plainly
    // instead of giving a count.
    const int committed = FTransaction.CommittedInRun();
    if (committed == 0)
        return QStringLiteral("Cancelled; nothing was committed");
    return QStringLiteral("Cancelled; ") +
           gui::Plural(static_cast<std::uint64_t>(committed), "statement was", "statements were") +
           QStringLiteral(" committed before, the rest rolled back");
}
