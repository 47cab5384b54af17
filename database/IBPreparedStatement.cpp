#include "IBPreparedStatement.h"

#include "DBErrors.h"
#include "FbStatement.h"
#include "IBDatabase.h"
#include "IBTransaction.h"

#include <string_view>

TIBPreparedStatement::TIBPreparedStatement(TIBDatabase& database, TIBTransaction& transaction,
                                           const std::string& sql)
    : FTransaction(transaction)
{
    // Connects as a query does, so a refused attachment gives the engine's message.
    database.Open();
    StartIfNeeded();
    FStatement = std::make_unique<TFbStatement>(database.CheckedHandle(), transaction.CheckedHandle(), sql);
}

TIBPreparedStatement::~TIBPreparedStatement() = default;

namespace {

// The lines before the engine's message when a parameter's value does not convert.
constexpr std::string_view ParameterErrorLines = "Dynamic SQL Error\r\nSQL error code = -303\r\n";

// Runs `run`; a value that does not convert is said as for the same value
// written in a statement's text, without the lines about dynamic SQL.
template <typename Run> auto AsInStatementText(Run run)
{
    try {
        return run();
    } catch (const EIBInterBaseError& error) {
        const std::string message = error.what();
        if (!message.starts_with(ParameterErrorLines))
            throw;
        throw EIBInterBaseError({message.substr(ParameterErrorLines.size())}, error.IBErrorCode());
    }
}

} // namespace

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
    AsInStatementText([this] { FStatement->Execute(FTransaction.CheckedHandle(), FParams); });
}

TRow TIBPreparedStatement::SelectOne(const TRow& values)
{
    SetValues(values);
    std::vector<TRow> rows;
    AsInStatementText([&] {
        FStatement->OpenCursor(FTransaction.CheckedHandle(), FParams);
        try {
            // Reading past the one row closes the cursor and keeps the statement.
            FStatement->Fetch(2, rows);
        } catch (...) {
            FStatement->CloseCursor();
            throw;
        }
    });
    return rows.empty() ? TRow{} : rows.front();
}
