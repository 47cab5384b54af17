#include "StatementPlan.h"

#include "FbStatement.h"
#include "IBDatabase.h"
#include "IBTransaction.h"

std::string PreparedPlan(TIBDatabase& database, const std::string& sql)
{
    TIBTransaction transaction;
    transaction.SetDefaultDatabase(&database);
    transaction.SetDefaultAction(TTransactionAction::taRollback);
    transaction.SetReadOnly(true);
    transaction.StartTransaction();
    TFbStatement statement(database.CheckedHandle(), transaction.CheckedHandle(), sql);
    std::string plan = statement.Plan();
    statement.Close();
    transaction.Rollback();
    return plan;
}
