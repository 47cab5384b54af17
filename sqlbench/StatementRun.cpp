#include "StatementRun.h"

#include "CountText.h"
#include "DBErrors.h"

#include <algorithm>

TStatementRun::TStatementRun(TChild_DataModule& session, std::vector<TScriptStatement> statements, bool script)
    : FSession(session), FStatements(std::move(statements)), FScript(script)
{
}

int TStatementRun::SqlStatements(std::size_t count) const
{
    return static_cast<int>(std::count_if(FStatements.begin(), FStatements.begin() + static_cast<std::ptrdiff_t>(count),
                                          [](const TScriptStatement& s) { return s.Kind != TScriptStatement::TKind::SetTerm; }));
}

void TStatementRun::Run(const std::function<bool()>& stopRequested)
{
    for (int i = 0; i < static_cast<int>(FStatements.size()) && !stopRequested(); ++i) {
        try {
            RunOne(i);
        } catch (...) {
            FOutcome.FailedStatement = i;
            FOutcome.Error = std::current_exception();
            return;
        }
        if (FStatements[i].Kind != TScriptStatement::TKind::SetTerm)
            ++FOutcome.StatementsRun;
    }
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
    const std::string sql = FScript ? statement.Text.toStdString()
                                    : QString(statement.Text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
    const QString title = ResultTitle(SqlStatements(static_cast<std::size_t>(index)) + 1, statement.Text);
    if (ResultOf(FSession, sql) == TStatementResult::Rows) {
        OpenResult(sql, title);
        FOutcome.LastReturnedRows = true;
        return;
    }
    if (FScript) {
        ExecuteInOwnTransaction(sql, title);
        return;
    }
    try {
        FSession.ExecuteSQL(sql);
    } catch (...) {
        RollBack(*FSession.IBTransaction_Query_Basic);
        throw;
    }
    FOutcome.RowsChanged += FSession.RowsAffected();
    FOutcome.LastReturnedRows = false;
    KeepReturned(FSession.TakeReturned(), title);
}

void TStatementRun::OpenResult(const std::string& sql, const QString& title)
{
    FResults.push_back(TRunResult::OpenSelect(*FSession.IBDatabase_Basic, nullptr, sql, title));
}

void TStatementRun::KeepReturned(std::unique_ptr<TDataSet> returned, const QString& title)
{
    if (returned)
        FResults.push_back(std::make_unique<TRunResult>(std::move(returned), title));
}

void TStatementRun::ExecuteInOwnTransaction(const std::string& sql, const QString& title)
{
    TIBTransaction transaction;
    transaction.SetDefaultDatabase(FSession.IBDatabase_Basic.get());
    transaction.SetDefaultAction(TTransactionAction::taRollback);
    TIBQuery query;
    query.SetDatabase(FSession.IBDatabase_Basic.get());
    query.SetTransaction(&transaction);
    query.SetSQL(sql);
    try {
        query.ExecSQL();
        FOutcome.RowsChanged += query.RowsAffected();
        std::unique_ptr<TDataSet> returned = query.TakeReturned();
        query.Close();
        if (transaction.InTransaction())
            transaction.Commit();
        KeepReturned(std::move(returned), title);
    } catch (...) {
        RollBack(transaction);
        throw;
    }
}

void TStatementRun::RollBack(TIBTransaction& transaction)
{
    if (!transaction.InTransaction())
        return;
    transaction.SetDefaultAction(TTransactionAction::taRollback);
    try {
        transaction.Rollback();
    } catch (const std::exception&) {
        FOutcome.RollbackFailed = true;
    }
}

void TStatementRun::DropConnectionIfNeeded()
{
    if (!FOutcome.RollbackFailed)
        return;
    TIBDatabase& database = *FSession.IBDatabase_Basic;
    std::vector<std::pair<TIBTransaction*, TTransactionAction>> actions;
    for (TIBTransaction* transaction : database.Transactions()) {
        actions.emplace_back(transaction, transaction->DefaultAction());
        transaction->SetDefaultAction(TTransactionAction::taRollback);
    }
    database.ForceClose();
    for (const auto& [transaction, action] : actions)
        transaction->SetDefaultAction(action);
}

QString TStatementRun::CancelledText() const
{
    if (Completed()) {
        if (FOutcome.StatementsRun == 0 || (!FScript && FOutcome.LastReturnedRows))
            return {};
        return FScript ? QStringLiteral("Cancelled too late: the statements were committed")
                       : QStringLiteral("Cancelled too late: the statement was committed");
    }
    const int committed = FScript ? FOutcome.StatementsRun : 0;
    if (committed == 0)
        return QStringLiteral("Cancelled; nothing was committed");
    return QStringLiteral("Cancelled; the statement stopped was not committed, ") +
           gui::Plural(static_cast<std::uint64_t>(committed), "statement before it was", "statements before it were");
}

TStatementResult ResultOf(TChild_DataModule& session, const std::string& sql)
{
    if (!session.IBDatabase_Basic->Connected())
        return TStatementResult::Nothing;
    try {
        return session.IBQuery_Basic->Returns(sql);
    } catch (const std::exception&) {
        return TStatementResult::Nothing;
    }
}
