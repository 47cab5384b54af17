/*
 * Holds the attachment to a Firebird database and coordinates the data sets and transactions that
 * work through it. Open and CreateDatabase build a parameter block, attach and then store the
 * handle; CloseConnection winds down in order: data sets, transactions, cached catalogue
 * statements, handle. FDetaching guards the handle against CancelOperation, which may run on
 * another thread while a statement is busy. Registered data sets and transactions are not owned.
 * The catalogue queries use either a transaction of their own or the caller's.
 */
#include "IBDatabase.h"

#include "DBErrors.h"
#include "FaultInjection.h"
#include "FbClient.h"
#include "FbStatement.h"
#include "IBCustomDataSet.h"
#include "IBTransaction.h"

#include <algorithm>
#include <cstdlib>

using namespace Firebird;
using fbclient::TStatus;

namespace {

// A NULL system flag fails the comparison with 0, so such relations are left out as well as views.
const char* const kTableNamesSql =
    "Select RDB$RELATION_NAME from RDB$RELATIONS where RDB$VIEW_BLR is NULL and RDB$SYSTEM_FLAG = 0";
const char* const kFieldNamesSql =
    "Select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? order by RDB$FIELD_POSITION";

// The first cell of each row, trailing blanks removed (names come padded).
std::vector<std::string> TrimmedFirstCells(const std::vector<TRow>& rows)
{
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const TRow& row : rows) {
        std::string name = row.at(0).Data;
        // "ID  " has its last other character at 1, so erasing starts at 2; for an all-blank name
        // npos + 1 wraps to 0 and the name becomes empty.
        name.erase(name.find_last_not_of(' ') + 1);
        names.push_back(std::move(name));
    }
    return names;
}

std::string EnvironmentOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value && *value ? value : fallback;
}

// "host:path", "host/port:path" and "inet://host/path" name a server; a
// plain path or alias (and "C:..." with a one-letter drive) does not.
bool NamesServer(const std::string& location)
{
    if (location.find("://") != std::string::npos)
        return true;
    // "srv:alias" has its colon at 3 and names a server; "C:/a.fdb" has it at 1 and does not. A
    // path such as "/data/a:b" passes this test and is turned down by its first character.
    size_t colon = location.find(':');
    if (colon == std::string::npos || colon < 2)
        return false;
    char first = location.front();
    return first != '/' && first != '.' && first != '~';
}

} // namespace

// Holds an attach parameter block while it is in use.
class TParameterBlock {
public:
    TParameterBlock()
    {
        TStatus s;
        FBuilder = fbclient::Util()->getXpbBuilder(s.get(), IXpbBuilder::DPB, nullptr, 0);
        s.Check();
    }
    ~TParameterBlock() { FBuilder->dispose(); }
    TParameterBlock(const TParameterBlock&) = delete;
    TParameterBlock& operator=(const TParameterBlock&) = delete;

    void Add(unsigned char tag, int value)
    {
        TStatus s;
        FBuilder->insertInt(s.get(), tag, value);
        s.Check();
    }
    void Add(unsigned char tag, const std::string& value)
    {
        TStatus s;
        FBuilder->insertString(s.get(), tag, value.c_str());
        s.Check();
    }
    unsigned Length()
    {
        TStatus s;
        unsigned length = FBuilder->getBufferLength(s.get());
        s.Check();
        return length;
    }
    // The bytes belong to the builder, so the block has to outlive the attach call that reads
    // them.
    const unsigned char* Buffer()
    {
        TStatus s;
        const unsigned char* buffer = FBuilder->getBuffer(s.get());
        s.Check();
        return buffer;
    }

private:
    IXpbBuilder* FBuilder;
};

TIBDatabase::TIBDatabase()
    : FUserName(EnvironmentOr("ISC_USER", "sysdba")), FPassword(EnvironmentOr("ISC_PASSWORD", ""))
{
}

TIBDatabase::~TIBDatabase()
{
    // The connection closes while the lists are still complete. The survivors then lose their
    // pointer, so that a data set destroyed later does not call RemoveDataSet on a database that
    // is gone.
    ForceClose();
    for (TIBTransaction* t : FTransactions)
        t->FDatabase = nullptr;
    for (TIBCustomDataSet* d : FDataSets)
        d->FDatabase = nullptr;
}

void TIBDatabase::SetDatabaseName(const std::string& location)
{
    if (location == FDatabaseName)
        return;
    if (Connected())
        throw EDatabaseError("Cannot change the database name of a connected database");
    FDatabaseName = location;
}

void TIBDatabase::SetConnected(bool connected)
{
    if (connected)
        Open();
    else
        Close();
}

void TIBDatabase::FillAttachParameters(TParameterBlock& dpb) const
{
    if (FDatabaseName.empty())
        throw EDatabaseError("Database name is missing");
    dpb.Add(isc_dpb_sql_dialect, 3);
    dpb.Add(isc_dpb_lc_ctype, std::string("UTF8"));
    if (!FUserName.empty())
        dpb.Add(isc_dpb_user_name, FUserName);
    if (!FPassword.empty())
        dpb.Add(isc_dpb_password, FPassword);
    if (!FRoleName.empty())
        dpb.Add(isc_dpb_sql_role_name, FRoleName);
    if (!NamesServer(FDatabaseName))
        dpb.Add(isc_dpb_config, std::string("Providers=Engine12")); // never through a server by loopback
}

void TIBDatabase::Open()
{
    if (Connected())
        return;
    TParameterBlock dpb;
    FillAttachParameters(dpb);
    fbfault::Check("attach", fbfault::TWhen::Before);
    TStatus s;
    IAttachment* attachment = fbclient::Dispatcher()->attachDatabase(
        s.get(), FDatabaseName.c_str(), dpb.Length(), dpb.Buffer());
    // A failed attach raises here, before FAttachment is set. The lock is taken just for the
    // assignment, so CancelOperation need not wait for a slow attach.
    s.Check();
    const std::lock_guard<std::mutex> detaching(FDetaching);
    FAttachment = attachment;
}

void TIBDatabase::CreateDatabase(bool forcedWrites)
{
    if (Connected())
        throw EDatabaseError("Cannot create a database while connected");
    TParameterBlock dpb;
    FillAttachParameters(dpb);
    dpb.Add(isc_dpb_set_db_charset, std::string("UTF8"));
    dpb.Add(isc_dpb_force_write, forcedWrites ? 1 : 0);
    TStatus s;
    IAttachment* attachment = fbclient::Dispatcher()->createDatabase(
        s.get(), FDatabaseName.c_str(), dpb.Length(), dpb.Buffer());
    s.Check();
    const std::lock_guard<std::mutex> detaching(FDetaching);
    FAttachment = attachment;
}

void TIBDatabase::Close() { CloseConnection(false); }

void TIBDatabase::ForceClose() { CloseConnection(true); }

void TIBDatabase::CloseConnection(bool force)
{
    if (!Connected())
        return;
    // A copy is walked, so that a data set that unregisters on the way does not invalidate the
    // loop. Cursors are freed before the transactions end below.
    for (TIBCustomDataSet* d : std::vector<TIBCustomDataSet*>(FDataSets)) {
        if (d->KeepsRows())
            d->EndReading();
        else if (force)
            d->ForceClose();
        else
            d->Close();
    }
    for (TIBTransaction* t : std::vector<TIBTransaction*>(FTransactions))
        t->EndForced();
    // These statements belong to the attachment and must be freed before it detaches.
    FCatalogueStatements.clear();
    const std::lock_guard<std::mutex> detaching(FDetaching);
    if (force) {
        fbclient::DetachForced(FAttachment);
        return;
    }
    TStatus s;
    FAttachment->detach(s.get());
    s.Check();
    FAttachment = nullptr;
}

void TIBDatabase::SetDefaultTransaction(TIBTransaction* transaction)
{
    FDefaultTransaction = transaction;
    if (transaction && !transaction->DefaultDatabase())
        transaction->SetDefaultDatabase(this);
}

IAttachment* TIBDatabase::CheckedHandle() const
{
    if (!FAttachment)
        throw EDatabaseError("Database not connected");
    return FAttachment;
}

// Returns false instead of raising, both with no connection and when the request fails. Holding
// the lock keeps CloseConnection from detaching the handle during the call.
bool TIBDatabase::CancelOperation()
{
    const std::lock_guard<std::mutex> detaching(FDetaching);
    IAttachment* attachment = FAttachment;
    if (!attachment)
        return false;
    TStatus s;
    attachment->cancelOperation(s.get(), fb_cancel_raise);
    return !s.Failed();
}

int TIBDatabase::BaseLevel()
{
    const unsigned char items[] = {isc_info_base_level, isc_info_end};
    unsigned char answer[64] = {};
    TStatus s;
    CheckedHandle()->getInfo(s.get(), sizeof items, items, sizeof answer, answer);
    s.Check();
    // The answer is the item byte, a two-byte length with the low byte first, then the data from
    // index 3, hence at most 61 bytes. Length bytes 2 and 0 give 2, and the level is the second
    // data byte, answer[4]; a single data byte is the level itself.
    unsigned length = answer[1] | (answer[2] << 8);
    if (answer[0] != isc_info_base_level || length < 1 || length > sizeof answer - 3)
        throw EDatabaseError("The server's answer to the base level request was not understood");
    return length >= 2 ? answer[4] : answer[3];
}

std::vector<std::string> TIBDatabase::GetTableNames()
{
    return CatalogueNames(kTableNamesSql, {});
}

std::vector<std::string> TIBDatabase::GetFieldNames(const std::string& relation)
{
    return CatalogueNames(kFieldNamesSql, {TFbParam{TFieldValue{false, relation}}});
}

std::vector<std::string> TIBDatabase::GetTableNames(TIBTransaction& Transaction)
{
    return CatalogueNames(kTableNamesSql, {}, Transaction);
}

std::vector<std::string> TIBDatabase::GetFieldNames(const std::string& relation, TIBTransaction& Transaction)
{
    return CatalogueNames(kFieldNamesSql, {TFbParam{TFieldValue{false, relation}}}, Transaction);
}

// Reads in a short transaction of its own; a failed read or commit rolls it back and raises again.
std::vector<std::string> TIBDatabase::CatalogueNames(const char* sql, const std::vector<TFbParam>& params)
{
    Open();
    TStatus s;
    ITransaction* transaction = FAttachment->startTransaction(s.get(), 0, nullptr);
    s.Check();
    std::vector<TRow> rows;
    try {
        rows = SelectAll(FAttachment, transaction, sql, params);
        transaction->commit(s.get());
        s.Check();
    } catch (...) {
        fbclient::RollbackForced(transaction);
        throw;
    }
    return TrimmedFirstCells(rows);
}

std::vector<std::string> TIBDatabase::CatalogueNames(const char* sql, const std::vector<TFbParam>& params,
                                                     TIBTransaction& transaction)
{
    Open();
    if (!transaction.InTransaction())
        transaction.StartTransaction();
    // The statement is kept per sql and reused by later calls, which pass their own transaction
    // handle and parameters to OpenCursor. The caller's transaction is left open.
    std::unique_ptr<TFbStatement>& statement = FCatalogueStatements[sql];
    try {
        if (!statement)
            statement = std::make_unique<TFbStatement>(FAttachment, transaction.CheckedHandle(), sql);
        statement->OpenCursor(transaction.CheckedHandle(), params);
        std::vector<TRow> rows;
        // Rows from the last call count too although it returns false: 2500 rows arrive as 1000,
        // 1000 and 500. Reading to the end also closes the cursor, which lets the statement be
        // opened again.
        while (statement->Fetch(1000, rows)) {
        }
        return TrimmedFirstCells(rows);
    } catch (...) {
        statement.reset(); // prepared anew next time
        throw;
    }
}

void TIBDatabase::AddTransaction(TIBTransaction* t) { FTransactions.push_back(t); }

void TIBDatabase::RemoveTransaction(TIBTransaction* t)
{
    std::erase(FTransactions, t);
    // Otherwise data sets without a transaction of their own would go on using a pointer to a
    // removed one.
    if (FDefaultTransaction == t)
        FDefaultTransaction = nullptr;
}

void TIBDatabase::AddDataSet(TIBCustomDataSet* d) { FDataSets.push_back(d); }

void TIBDatabase::RemoveDataSet(TIBCustomDataSet* d) { std::erase(FDataSets, d); }
