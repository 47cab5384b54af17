#pragma once
// What TIBQuery and TIBTable share: a connection, a transaction and one
// statement whose result rows are read in chunks as readers ask.

#include "DataSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TIBDatabase;
class TIBTransaction;
class TFbStatement;
struct TFbParam;

// What running a statement gives: rows to read through a cursor (a select),
// one row of values (EXECUTE PROCEDURE with output parameters, RETURNING),
// or nothing.
enum class TStatementResult { Nothing, Rows, Values };

class TIBCustomDataSet : public TDataSet {
public:
    TIBCustomDataSet();
    ~TIBCustomDataSet() override;

    TIBDatabase* Database() const { return FDatabase; }
    // EDatabaseError while open.
    void SetDatabase(TIBDatabase* database);
    // The transaction it works in; when none is set, the connection's
    // default transaction. Setting one with no connection set takes the
    // transaction's connection. EDatabaseError while open.
    TIBTransaction* Transaction() const;
    void SetTransaction(TIBTransaction* transaction);

    // Whether a statement type (isc_info_sql_stmt_*) opens as a result set.
    static bool IsSelectType(unsigned type);

    // Values for the "?" markers of the select, in their order; they take
    // effect at the next Open.
    void SetSelectParams(const std::vector<TFbParam>& params);

    // A data set that keeps its rows stays open when its transaction or
    // connection ends, with the rows read so far, and reads no more (as
    // EndReading does). Off by default: the data set closes.
    bool KeepsRows() const { return FKeepsRows; }
    void SetKeepsRows(bool keep) { FKeepsRows = keep; }
    // Frees the cursor and statement of an open data set and keeps the rows
    // read so far: it stays open and reads no more. Errors are ignored.
    void EndReading();
    // Whether EndReading left rows of the result unread (until it is closed).
    bool ReadingEnded() const { return FReadingEnded; }

protected:
    // The select that Open runs.
    virtual std::string SelectSQL() = 0;

    // Connects the connection and starts the transaction if needed.
    void PrepareConnection();
    // Prepares and runs a statement that opens no cursor, in this data set's
    // transaction, with parameters. `output`, when given, receives what the
    // statement returns (INSERT/UPDATE ... RETURNING). Returns the number of
    // rows it changed.
    std::uint64_t ExecuteWithParams(const std::string& sql, const std::vector<TFbParam>& params,
                                    TRow* output = nullptr);
    // Runs `sql` in this data set's transaction; rows returned raise
    // EDatabaseError. Handles the statements that end the transaction.
    // Returns the number of rows it changed. `returned`, when given, gets the
    // row of values the statement returned as a data set (none when it
    // returned none).
    std::uint64_t ExecuteStatement(const std::string& sql, std::unique_ptr<TDataSet>* returned = nullptr);
    // Runs `sql`, which returns no rows and leaves the transaction open, in
    // this data set's transaction in one call.
    void ExecuteImmediate(const std::string& sql);
    // Prepares `sql` without running it: the database's statement type
    // (isc_info_sql_stmt_*).
    unsigned PreparedType(const std::string& sql);
    // Prepares `sql` without running it and tells what running it gives:
    // rows for what the database types as a select (plain, WITH, FOR UPDATE,
    // a selectable EXECUTE BLOCK).
    TStatementResult PreparedResult(const std::string& sql);

    std::vector<TFieldDef> InternalOpen() override;
    void InternalClose() override;
    bool InternalFetch(int count, TRowStore& rows) override;

private:
    friend class TIBTransaction;
    friend class TIBDatabase;
    // Closes after its transaction or connection went away: every handle
    // is freed or dropped, errors are ignored.
    void ForceClose();
    // The end of its transaction or connection: a data set that keeps its
    // rows ends its reading, any other closes (forced: every error ignored).
    void Ended(bool postPending, bool force);
    static std::vector<TFieldDef> FieldDefsOf(const TFbStatement& statement);

    TIBDatabase* FDatabase = nullptr;
    TIBTransaction* FTransaction = nullptr;
    std::unique_ptr<TFbStatement> FStatement;
    std::vector<TFbParam> FSelectParams;
    bool FKeepsRows = false;
    bool FReadingEnded = false;
};
