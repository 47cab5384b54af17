#pragma once
// A data set over an SQL text.

#include "IBCustomDataSet.h"

class TIBQuery : public TIBCustomDataSet {
public:
    TIBQuery() = default;
    ~TIBQuery() override;

    const std::string& SQL() const { return FSQL; }
    // Setting another text closes the query.
    void SetSQL(const std::string& sql);

    // Runs a statement that returns no rows. Raises EDatabaseError for an
    // empty text or a statement that returns rows (open those instead).
    // "commit" and "rollback" end the transaction in the server: its other
    // data sets are closed first, and the transaction object becomes inactive.
    void ExecSQL();
    // Runs a statement that returns no rows and leaves the transaction
    // open, in one call to the database: faster for many small statements,
    // and RowsAffected is not counted.
    void ExecSQLImmediate();
    // The rows the last ExecSQL changed.
    std::uint64_t RowsAffected() const { return FRowsAffected; }
    // The row of values the last ExecSQL's statement returned (EXECUTE
    // PROCEDURE's output parameters, RETURNING), handed over once; none
    // when it returned none.
    std::unique_ptr<TDataSet> TakeReturned() { return std::move(FReturned); }
    // Prepares a text without running it (connecting and starting the
    // transaction if needed) and tells what running it gives: rows (a
    // select, to be opened rather than executed), values, or nothing.
    TStatementResult Returns(const std::string& sql) { return PreparedResult(sql); }
    // Prepares a text the same way: the database's statement type
    // (isc_info_sql_stmt_*, from ibase.h).
    unsigned StatementType(const std::string& sql) { return PreparedType(sql); }

protected:
    std::string SelectSQL() override;

private:
    std::string FSQL;
    std::uint64_t FRowsAffected = 0;
    std::unique_ptr<TDataSet> FReturned;
};
