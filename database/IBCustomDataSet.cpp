/*
 * Runs SQL for a data set, either as a select read in chunks or as a statement executed once. Both
 * ways go through PrepareConnection, which connects and starts the transaction, and then use the
 * handles of the two. An opened select lives in FStatement: InternalOpen sets it, InternalFetch
 * reads from it, and a null pointer there means that no more rows can come. The executing methods
 * work with a local statement instead and do not touch FStatement themselves.
 */
#include "IBCustomDataSet.h"

#include "DBErrors.h"
#include "FaultInjection.h"
#include "FbStatement.h"
#include "IBDatabase.h"
#include "IBTransaction.h"
#include "ReturnedRow.h"

namespace {

// The digits the storage of a scaled number holds: 5 in 2 bytes, 10 in 4, 19 in 8, 39 in 16.
int StoredDigits(const TFbColumn& column)
{
    switch (column.Length) {
    case 2: return 5;
    case 4: return 10;
    case 8: return 19;
    default: return 39;
    }
}

void RequireText(const std::string& sql)
{
    if (sql.find_first_not_of(" \t\r\n") == std::string::npos)
        throw EDatabaseError("The SQL text is empty");
}

} // namespace

TIBCustomDataSet::TIBCustomDataSet() = default;

TIBCustomDataSet::~TIBCustomDataSet()
{
    // SetTransaction refuses a change while the data set is open, so closing comes first. The
    // transaction and the connection then drop their pointers to this object before it goes away.
    ForceClose();
    SetTransaction(nullptr);
    if (FDatabase)
        FDatabase->RemoveDataSet(this);
}

void TIBCustomDataSet::SetDatabase(TIBDatabase* database)
{
    if (database == FDatabase)
        return;
    CheckInactive();
    if (FDatabase)
        FDatabase->RemoveDataSet(this);
    FDatabase = database;
    if (FDatabase)
        FDatabase->AddDataSet(this);
}

void TIBCustomDataSet::SetSelectParams(const std::vector<TFbParam>& params)
{
    FSelectParams = params;
}

TIBTransaction* TIBCustomDataSet::Transaction() const
{
    if (FTransaction)
        return FTransaction;
    return FDatabase ? FDatabase->DefaultTransaction() : nullptr;
}

void TIBCustomDataSet::SetTransaction(TIBTransaction* transaction)
{
    if (transaction == FTransaction)
        return;
    CheckInactive();
    if (FTransaction)
        FTransaction->RemoveDataSet(this);
    FTransaction = transaction;
    if (FTransaction) {
        FTransaction->AddDataSet(this);
        if (!FDatabase && FTransaction->DefaultDatabase())
            SetDatabase(FTransaction->DefaultDatabase());
    }
}

void TIBCustomDataSet::PrepareConnection()
{
    if (!FDatabase)
        throw EDatabaseError("Database not assigned");
    TIBTransaction* transaction = Transaction();
    if (!transaction)
        throw EDatabaseError("Transaction not assigned");
    // A transaction that has no connection yet adopts this one; one that belongs to another is
    // refused below, before anything is opened or started.
    if (!transaction->DefaultDatabase())
        transaction->SetDefaultDatabase(FDatabase);
    if (transaction->DefaultDatabase() != FDatabase)
        throw EDatabaseError("The data set's transaction works on another database");
    FDatabase->Open();
    if (!transaction->Active())
        transaction->StartTransaction();
}

std::vector<TDataSet::TFieldDef> TIBCustomDataSet::InternalOpen()
{
    PrepareConnection();
    std::string sql = SelectSQL();
    RequireText(sql);
    Firebird::ITransaction* transaction = Transaction()->CheckedHandle();
    // Held locally until the cursor is open: when a step before that raises, the local pointer
    // frees the handles and FStatement stays as it was.
    auto statement = std::make_unique<TFbStatement>(FDatabase->CheckedHandle(), transaction, sql);
    if (!statement->ReturnsRows())
        throw EDatabaseError("The statement returns no rows: execute it instead of opening it");
    statement->OpenCursor(transaction, FSelectParams);
    RowStore().SetFormats(statement->CellFormats());
    FReadingEnded = false;
    FStatement = std::move(statement);
    return FieldDefsOf(*FStatement);
}

std::vector<TDataSet::TFieldDef> TIBCustomDataSet::FieldDefsOf(const TFbStatement& statement)
{
    std::vector<TFieldDef> defs;
    for (const TFbColumn& c : statement.Columns()) {
        // For example, an ftBCD column stored in 4 bytes with Scale -2 gets size 10 and 2
        // decimals; a positive Scale counts as 0 decimals.
        const int size = c.FieldType() == TFieldType::ftBCD ? StoredDigits(c) : c.CharLength();
        // Text in the connection's character set arrives converted; NONE (0) and OCTETS (1) as stored.
        const bool raw = c.FieldType() == TFieldType::ftString && c.CharSet <= 1;
        defs.push_back(TFieldDef{c.Name, c.FieldType(), size, c.Scale < 0 ? -c.Scale : 0, !c.Nullable, raw});
    }
    return defs;
}

void TIBCustomDataSet::InternalClose()
{
    FReadingEnded = false;
    // Moved out before closing, since Close can raise: FStatement is then already null and the
    // local pointer destroys the statement.
    std::unique_ptr<TFbStatement> statement = std::move(FStatement);
    if (statement)
        statement->Close();
}

bool TIBCustomDataSet::InternalFetch(int count, TRowStore& rows)
{
    return FStatement && FStatement->Fetch(count, rows);
}

void TIBCustomDataSet::EndReading()
{
    if (!Active() || !FStatement)
        return;
    std::unique_ptr<TFbStatement> statement = std::move(FStatement);
    statement->CloseForced();
    // Asked before FetchAll, since afterwards the result counts as fully read and the unread rest
    // could no longer be told.
    FReadingEnded = !AllFetched();
    FetchAll(); // with no statement left: marks the end, reads nothing
}

// Keeping rows takes precedence over force. Without force, a pending edit is settled first,
// through CheckBrowseMode or Cancel, and errors from that or from Close reach the caller.
void TIBCustomDataSet::Ended(bool postPending, bool force)
{
    if (FKeepsRows) {
        EndReading();
        return;
    }
    if (force) {
        ForceClose();
        return;
    }
    if (postPending)
        CheckBrowseMode();
    else
        Cancel();
    Close();
}

void TIBCustomDataSet::ForceClose()
{
    // The statement is freed and dropped first, so that InternalClose finds none to close and
    // raises no server error.
    if (FStatement)
        FStatement->CloseForced();
    FStatement.reset();
    Close();
}

std::uint64_t TIBCustomDataSet::ExecuteWithParams(const std::string& sql, const std::vector<TFbParam>& params,
                                                  TRow* output)
{
    PrepareConnection();
    Firebird::ITransaction* transaction = Transaction()->CheckedHandle();
    TFbStatement statement(FDatabase->CheckedHandle(), transaction, sql);
    statement.Execute(transaction, params, output);
    std::uint64_t affected = statement.AffectedRecords();
    // Closing explicitly lets an error surface, which the destructor would swallow.
    statement.Close();
    return affected;
}

bool TIBCustomDataSet::IsSelectType(unsigned type)
{
    return TFbStatement::IsSelect(type);
}

unsigned TIBCustomDataSet::PreparedType(const std::string& sql)
{
    PrepareConnection();
    TFbStatement statement(FDatabase->CheckedHandle(), Transaction()->CheckedHandle(), sql);
    const unsigned type = statement.Type();
    statement.Close();
    return type;
}

TStatementResult TIBCustomDataSet::PreparedResult(const std::string& sql)
{
    PrepareConnection();
    TFbStatement statement(FDatabase->CheckedHandle(), Transaction()->CheckedHandle(), sql);
    const TStatementResult result = statement.ReturnsRows()     ? TStatementResult::Rows
                                    : statement.ReturnsValues() ? TStatementResult::Values
                                                                : TStatementResult::Nothing;
    statement.Close();
    return result;
}

void TIBCustomDataSet::ExecuteImmediate(const std::string& sql)
{
    RequireText(sql);
    PrepareConnection();
    TFbStatement::ExecuteImmediate(FDatabase->CheckedHandle(), Transaction()->CheckedHandle(), sql);
}

std::uint64_t TIBCustomDataSet::ExecuteStatement(const std::string& sql, std::unique_ptr<TDataSet>* returned)
{
    RequireText(sql);
    PrepareConnection();
    TIBTransaction* owner = Transaction();
    Firebird::ITransaction* transaction = owner->CheckedHandle();
    TFbStatement statement(FDatabase->CheckedHandle(), transaction, sql);
    if (statement.ReturnsRows())
        throw EDatabaseError("The statement returns rows: open it instead of executing it");
    const bool commits = statement.Type() == isc_info_sql_stmt_commit;
    // Cursors do not survive the end of their transaction, so the owner's data sets are dealt with
    // before the statement runs.
    if (statement.EndsTransaction())
        owner->CloseDataSets(commits, this);
    if (commits)
        fbfault::Check("commit", fbfault::TWhen::Before);
    Firebird::ITransaction* after = statement.Execute(transaction);
    // "commit" and "rollback" end the transaction inside the client library,
    // which then holds no handle (or a new one after "set transaction").
    if (after != transaction) {
        // The owner learns of the new handle before Close, which can raise; otherwise it could go
        // on using a transaction that has ended. No record count is asked for on this path, so the
        // result is 0.
        owner->HandleReplaced(after);
        statement.Close();
        if (commits)
            fbfault::Check("commit", fbfault::TWhen::After);
        return 0;
    }
    const std::uint64_t affected = statement.AffectedRecords();
    // The row and the column definitions are taken while the statement is still prepared, because
    // the returned data set lives on after it is closed.
    if (returned && statement.ReturnsValues()) {
        TRowStore row;
        row.SetFormats(statement.CellFormats());
        statement.StoreReturnedRow(row);
        *returned = std::make_unique<TReturnedRow>(FieldDefsOf(statement), std::move(row));
    }
    statement.Close();
    return affected;
}
