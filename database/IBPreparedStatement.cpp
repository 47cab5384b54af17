#include "IBPreparedStatement.h"

#include "FbStatement.h"
#include "IBDatabase.h"
#include "IBTransaction.h"

TIBPreparedStatement::TIBPreparedStatement(TIBDatabase& database, TIBTransaction& transaction,
                                           const std::string& sql)
    : FTransaction(transaction)
{
    StartIfNeeded();
    FStatement = std::make_unique<TFbStatement>(database.CheckedHandle(), transaction.CheckedHandle(), sql);
}

TIBPreparedStatement::~TIBPreparedStatement() = default;

void TIBPreparedStatement::StartIfNeeded()
{
    if (!FTransaction.InTransaction())
        FTransaction.StartTransaction();
}

void TIBPreparedStatement::SetValues(const TRow& values)
{
    StartIfNeeded();
    FParams.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        FParams[i].Value = values[i];
}

void TIBPreparedStatement::Execute(const TRow& values)
{
    SetValues(values);
    FStatement->Execute(FTransaction.CheckedHandle(), FParams);
}

TRow TIBPreparedStatement::SelectOne(const TRow& values)
{
    SetValues(values);
    std::vector<TRow> rows;
    FStatement->OpenCursor(FTransaction.CheckedHandle(), FParams);
    // Reading past the one row closes the cursor and keeps the statement.
    FStatement->Fetch(2, rows);
    return rows.empty() ? TRow{} : rows.front();
}
