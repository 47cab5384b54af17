/*
 * Prepares a statement just to read its plan, in a read-only transaction that the planner's calls
 * share.
 */
#include "StatementPlan.h"

#include "FbStatement.h"
#include "IBDatabase.h"

TStatementPlanner::TStatementPlanner(TIBDatabase& database) : FDatabase(database)
{
    FTransaction.SetDefaultDatabase(&database);
    FTransaction.SetDefaultAction(TTransactionAction::taRollback);
    FTransaction.SetReadOnly(true);
    FTransaction.SetReadCommitted(true);
}

std::string TStatementPlanner::Plan(const std::string& sql)
{
    // Tested on each call: closing the connection ends the transaction, and the next plan then
    // needs a new one.
    if (!FTransaction.Active())
        FTransaction.StartTransaction();
    TFbStatement statement(FDatabase.CheckedHandle(), FTransaction.CheckedHandle(), sql);
    std::string plan = statement.Plan();
    statement.Close();
    return plan;
}
