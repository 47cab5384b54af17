/*
 * Holds one SQL text, which is either opened as a select or run as a statement.
 */
#include "IBQuery.h"

TIBQuery::~TIBQuery() = default;

void TIBQuery::SetSQL(const std::string& sql)
{
    if (sql == FSQL)
        return;
    Close();
    FSQL = sql;
}

std::string TIBQuery::SelectSQL() { return FSQL; }

void TIBQuery::ExecSQL()
{
    CheckInactive();
    // Cleared first, so a run that fails leaves no earlier count or row.
    FRowsAffected = 0;
    FReturned.reset();
    FRowsAffected = ExecuteStatement(FSQL, &FReturned);
}

void TIBQuery::ExecSQLImmediate()
{
    CheckInactive();
    FRowsAffected = 0;
    ExecuteImmediate(FSQL);
}
