/*
 * Prepares one SQL statement, runs it and turns its rows into field values or cells of a row
 * store. The constructor reads the output columns and sizes a single buffer, which each fetch and
 * each execution that returns a row overwrites, so a row must be decoded or stored before the next
 * one arrives. OpenCursor and Execute lay out the parameters through Input and remember the
 * transaction. BLOB texts are read in that transaction, so it must still be active when a row is
 * decoded.
 */
#include "FbStatement.h"

#include "FaultInjection.h"
#include "FbInputMessage.h"
#include "FbRef.h"

#include "DBErrors.h"
#include "InfoAnswer.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

using namespace Firebird;
using fbclient::TStatus;

namespace {

// The client library saves and restores the floating-point environment
// around each call unless it is the default one (exception flags that any
// earlier arithmetic left raised count): fetching in the default one spares
// that work on every row.
void UseDefaultFloatingPointEnvironment()
{
    std::fesetenv(FE_DFL_ENV);
}

const unsigned kCharSetOctets = 1;
const unsigned kCharSetUtf8 = 4;

template <typename T> T ReadAt(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T> void WriteAt(unsigned char* p, T value) { std::memcpy(p, &value, sizeof value); }

std::string TrimRightBlanks(std::string text)
{
    // For a text of blanks only, the search gives npos, and npos + 1 is 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace

TFieldType TFbColumn::FieldType() const
{
    switch (Type) {
    case SQL_VARYING:
    case SQL_TEXT:
    case SQL_NULL: return TFieldType::ftString;
    // A negative scale marks a decimal number kept as an integer: 1234 with scale -2 is 12.34.
    // Such columns become ftBCD here and in the two wider integer types.
    case SQL_SHORT: return Scale < 0 ? TFieldType::ftBCD : TFieldType::ftSmallint;
    case SQL_LONG: return Scale < 0 ? TFieldType::ftBCD : TFieldType::ftInteger;
    case SQL_INT64: return Scale < 0 ? TFieldType::ftBCD : TFieldType::ftLargeint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return TFieldType::ftFloat;
    case SQL_BOOLEAN: return TFieldType::ftBoolean;
    case SQL_TYPE_DATE: return TFieldType::ftDate;
    case SQL_TYPE_TIME: return TFieldType::ftTime;
    case SQL_TIMESTAMP: return TFieldType::ftDateTime;
    case SQL_BLOB: return SubType == 1 ? TFieldType::ftMemo : TFieldType::ftBlob;
    case SQL_ARRAY: return TFieldType::ftBlob;
    default: return TFieldType::ftUnknown;
    }
}

TCellFormat TFbColumn::CellFormat() const
{
    switch (Type) {
    case SQL_VARYING:
    case SQL_TEXT: return {TCellKind::Text, 0};
    case SQL_SHORT: return {TCellKind::Int16, Scale};
    case SQL_LONG: return {TCellKind::Int32, Scale};
    case SQL_INT64: return {TCellKind::Int64, Scale};
    case SQL_FLOAT: return {TCellKind::Float, 0};
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return {TCellKind::Double, 0};
    case SQL_BOOLEAN: return {TCellKind::Boolean, 0};
    case SQL_TYPE_DATE: return {TCellKind::Date, 0};
    case SQL_TYPE_TIME: return {TCellKind::Time, 0};
    case SQL_TIMESTAMP: return {TCellKind::Timestamp, 0};
    // Kind Text sends the BLOB to ReadBlobText. Other subtypes get Empty, and their content is not
    // read.
    case SQL_BLOB: return {SubType == 1 ? TCellKind::Text : TCellKind::Empty, 0};
    default: return {};
    }
}

int TFbColumn::CharLength() const
{
    if (Type != SQL_VARYING && Type != SQL_TEXT)
        return 0;
    // Length counts bytes, and UTF-8 columns reserve four for each character: 80 bytes are 20
    // characters.
    return CharSet == kCharSetUtf8 ? static_cast<int>(Length / 4) : static_cast<int>(Length);
}

TFbStatement::TFbStatement(IAttachment* attachment, ITransaction* transaction, const std::string& sql)
    : FAttachment(attachment), FTransaction(transaction)
{
    fbfault::Check("prepare", fbfault::TWhen::Before);
    TStatus s;
    FStatement = attachment->prepare(s.get(), transaction, static_cast<unsigned>(sql.size()), sql.c_str(), 3,
                                     IStatement::PREPARE_PREFETCH_METADATA);
    s.Check();
    // The destructor does not run for an object whose constructor throws, so the handles obtained
    // so far are ended here.
    try {
        FType = FStatement->getType(s.get());
        s.Check();
        FOutput = FStatement->getOutputMetadata(s.get());
        s.Check();
        unsigned count = FOutput->getCount(s.get());
        s.Check();
        for (unsigned i = 0; i < count; ++i) {
            TFbColumn c;
            c.Name = FOutput->getAlias(s.get(), i);
            c.Relation = FOutput->getRelation(s.get(), i);
            // The lowest bit only marks a nullable column; with it left in, no case of the type
            // switches would match.
            c.Type = FOutput->getType(s.get(), i) & ~1u;
            c.SubType = FOutput->getSubType(s.get(), i);
            c.Length = FOutput->getLength(s.get(), i);
            c.Scale = FOutput->getScale(s.get(), i);
            c.CharSet = FOutput->getCharSet(s.get(), i);
            c.Nullable = FOutput->isNullable(s.get(), i);
            c.Offset = FOutput->getOffset(s.get(), i);
            c.NullOffset = FOutput->getNullOffset(s.get(), i);
            s.Check();
            FColumns.push_back(std::move(c));
        }
        // Sized for one whole output message, null flags included; the offsets above point into
        // it.
        FBuffer.resize(FOutput->getMessageLength(s.get()));
        s.Check();
    } catch (...) {
        CloseForced();
        throw;
    }
}

void TFbStatement::ExecuteImmediate(IAttachment* attachment, ITransaction* transaction, const std::string& sql)
{
    // The fault seam sees the prepare and the execution this one call makes.
    fbfault::Check("prepare", fbfault::TWhen::Before);
    fbfault::Check("execute", fbfault::TWhen::Before);
    TStatus s;
    attachment->execute(s.get(), transaction, static_cast<unsigned>(sql.size()), sql.c_str(), 3, nullptr, nullptr,
                        nullptr, nullptr);
    s.Check();
    fbfault::Check("execute", fbfault::TWhen::After);
}

TFbStatement::~TFbStatement() { CloseForced(); }

bool TFbStatement::IsSelect(unsigned type)
{
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

bool TFbStatement::EndsTransaction() const
{
    // Goes by the type found at prepare time, so a caller can ask before running the statement.
    return FType == isc_info_sql_stmt_commit || FType == isc_info_sql_stmt_rollback;
}

TFbInputMessage& TFbStatement::Input(const std::vector<TFbParam>& params)
{
    // Made at the first run and kept, so later runs reuse its layout. Callers set FTransaction
    // first, because Fill creates the BLOBs of parameters in it.
    if (!FInput)
        FInput = std::make_unique<TFbInputMessage>(FStatement);
    FInput->Fill(FAttachment, FTransaction, params);
    return *FInput;
}

void TFbStatement::OpenCursor(ITransaction* transaction, const std::vector<TFbParam>& params)
{
    FTransaction = transaction;
    TFbInputMessage& input = Input(params);
    fbfault::Check("open", fbfault::TWhen::Before);
    TStatus s;
    // Passing FOutput makes the rows arrive in the layout whose offsets the columns recorded.
    FCursor = FStatement->openCursor(s.get(), transaction, input.Metadata(), input.Buffer(), FOutput, 0);
    s.Check();
    // FCursor is set by now, so when this check raises, the cursor is still ended by Close or the
    // destructor.
    fbfault::Check("open", fbfault::TWhen::After);
}

bool TFbStatement::Fetch(int count, std::vector<TRow>& rows)
{
    // FetchNext drops the cursor at the end, so a further call just returns false.
    if (!FCursor)
        return false;
    UseDefaultFloatingPointEnvironment();
    TStatus s;
    for (int i = 0; i < count; ++i) {
        fbfault::Check("fetch", fbfault::TWhen::Before);
        // False means the end was reached, and rows added before it stay. With 2500 rows and a
        // count of 1000, the calls return true, true and false, the last one adding 500; with
        // exactly 1000 rows, the second call returns false and adds none.
        if (!FetchNext(s))
            return false;
        rows.push_back(DecodeRow(FBuffer.data()));
    }
    return true;
}

ITransaction* TFbStatement::Execute(ITransaction* transaction, const std::vector<TFbParam>& params, TRow* output)
{
    FTransaction = transaction;
    TFbInputMessage& input = Input(params);
    TStatus s;
    bool returns = !FColumns.empty();
    fbfault::Check("execute", fbfault::TWhen::Before);
    // The result is the transaction as the statement leaves it, and the caller must go on with
    // that one. A returned row lands in FBuffer, where StoreReturnedRow can still find it
    // afterwards.
    ITransaction* after = FStatement->execute(s.get(), transaction, input.Metadata(), input.Buffer(),
                                              returns ? FOutput : nullptr, returns ? FBuffer.data() : nullptr);
    s.Check();
    if (output && returns)
        *output = DecodeRow(FBuffer.data());
    // A "commit" statement has ended the transaction by now: it is the caller's to drop.
    if (after == transaction)
        fbfault::Check("execute", fbfault::TWhen::After);
    return after;
}

std::uint64_t TFbStatement::AffectedRecords()
{
    TStatus s;
    std::uint64_t count = FStatement->getAffectedRecords(s.get());
    s.Check();
    return count;
}

std::string TFbStatement::Plan()
{
    const unsigned char items[] = {isc_info_sql_get_plan};
    const TInfoAnswer answer([&](unsigned size, unsigned char* buffer) {
        TStatus s;
        FStatement->getInfo(s.get(), sizeof items, items, size, buffer);
        s.Check();
    });
    std::string_view plan = answer.Find(isc_info_sql_get_plan);
    // Drops the line breaks and blanks before the plan's first word.
    while (!plan.empty() && (plan.front() == '\n' || plan.front() == ' '))
        plan.remove_prefix(1);
    return std::string(plan);
}

TRow TFbStatement::DecodeRow(const unsigned char* buffer)
{
    TRow row(FColumns.size());
    for (size_t i = 0; i < FColumns.size(); ++i) {
        const TFbColumn& c = FColumns[i];
        TFieldValue& value = row[i];
        // A flag of -1 marks NULL. The cell's own bytes are then not read, and Data stays empty.
        value.Null = ReadAt<short>(buffer + c.NullOffset) == -1;
        if (value.Null)
            continue;
        const unsigned char* p = buffer + c.Offset;
        const TCellFormat format = c.CellFormat();
        // Text depends on the column's type and may need a BLOB read from the server, while the
        // other kinds are formatted from the message bytes alone.
        if (format.Kind == TCellKind::Text)
            value.Data = CellTextOf(c, p);
        else
            value.Data = FormatCell(format, p);
    }
    return row;
}

std::string TFbStatement::CellTextOf(const TFbColumn& c, const unsigned char* p)
{
    switch (c.Type) {
    case SQL_VARYING: return std::string(reinterpret_cast<const char*>(p + 2), ReadAt<unsigned short>(p));
    case SQL_TEXT: {
        // A CHAR value fills its declared length with blanks, which are cut off. In an OCTETS
        // column a trailing blank may be data, so all bytes stay.
        std::string text(reinterpret_cast<const char*>(p), c.Length);
        return c.CharSet == kCharSetOctets ? text : TrimRightBlanks(std::move(text));
    }
    case SQL_BLOB: return ReadBlobText(ReadAt<ISC_QUAD>(p));
    default: return {};
    }
}

std::vector<TCellFormat> TFbStatement::CellFormats() const
{
    std::vector<TCellFormat> formats;
    for (const TFbColumn& c : FColumns)
        formats.push_back(c.CellFormat());
    return formats;
}

bool TFbStatement::Fetch(int count, TRowStore& rows)
{
    if (!FCursor)
        return false;
    // Worked out once for the batch instead of for each row. StoreRow relies on the formats
    // standing in the order of FColumns.
    const std::vector<TCellFormat> formats = CellFormats();
    UseDefaultFloatingPointEnvironment();
    TStatus s;
    for (int i = 0; i < count; ++i) {
        fbfault::Check("fetch", fbfault::TWhen::Before);
        if (!FetchNext(s))
            return false;
        StoreRow(rows, formats);
    }
    return true;
}

void TFbStatement::StoreReturnedRow(TRowStore& rows)
{
    // Reads the row that Execute left in FBuffer, so it must be called before anything else fills
    // the buffer.
    StoreRow(rows, CellFormats());
}

void TFbStatement::StoreRow(TRowStore& rows, const std::vector<TCellFormat>& formats)
{
    rows.BeginRow();
    // StoreCell adds exactly one cell on each of its paths, which keeps the cells of the row in
    // step with the columns.
    for (size_t column = 0; column < FColumns.size(); ++column)
        StoreCell(rows, FColumns[column], formats[column].Kind);
    rows.EndRow();
}

void TFbStatement::StoreCell(TRowStore& rows, const TFbColumn& c, TCellKind kind)
{
    const unsigned char* p = FBuffer.data() + c.Offset;
    if (ReadAt<short>(FBuffer.data() + c.NullOffset) == -1) {
        rows.AddNull();
        return;
    }
    if (kind != TCellKind::Text) {
        // The bytes go in as the message holds them, without the formatting to text that DecodeRow
        // does.
        rows.AddFixed(p);
        return;
    }
    if (c.Type == SQL_VARYING) {
        // Taken straight from the message, which spares a temporary string for each cell.
        rows.AddText(reinterpret_cast<const char*>(p + 2), ReadAt<unsigned short>(p));
    } else if (c.Type == SQL_TEXT) {
        size_t size = c.Length;
        // The same trimming as in CellTextOf, done by shortening the size: "ab" in a CHAR of five
        // bytes is stored with size 2.
        while (c.CharSet != kCharSetOctets && size > 0 && p[size - 1] == ' ')
            --size;
        rows.AddText(reinterpret_cast<const char*>(p), size);
    } else {
        const std::string text = CellTextOf(c, p);
        rows.AddText(text.data(), text.size());
    }
}

bool TFbStatement::FetchNext(TStatus& s)
{
    int result = FCursor->fetchNext(s.get(), FBuffer.data());
    // An error raised here leaves the cursor in place for Close or the destructor to end.
    s.Check();
    if (result == IStatus::RESULT_OK)
        return true;
    // The end: give the server its cursor back now.
    FCursor->close(s.get());
    // A failed close has not released the cursor, so that is done here. The pointer is cleared
    // before raising; otherwise the destructor would end the same cursor again.
    if (s.Failed()) {
        FCursor->release();
        FCursor = nullptr;
        s.Raise();
    }
    FCursor = nullptr;
    return false;
}

std::string TFbStatement::ReadBlobText(const ISC_QUAD& id)
{
    TStatus s;
    // A copy, because openBlob takes a pointer it could write through.
    ISC_QUAD blobId = id;
    TRef<IBlob> blob(FAttachment->openBlob(s.get(), FTransaction, &blobId, 0, nullptr));
    s.Check();
    std::string text;
    char piece[32768];
    for (;;) {
        unsigned length = 0;
        int result = blob->getSegment(s.get(), sizeof piece, piece, &length);
        s.Check();
        // RESULT_SEGMENT means the piece was filled and the segment goes on, so its bytes count
        // too. A segment of 40000 bytes comes as 32768 with RESULT_SEGMENT and then 7232 with
        // RESULT_OK; any other result ends the text.
        if (result != IStatus::RESULT_OK && result != IStatus::RESULT_SEGMENT)
            break;
        text.append(piece, length);
    }
    blob->close(s.get());
    s.Check();
    // The successful close has released the BLOB, so TRef must not do it again.
    blob.take();
    return text;
}

void TFbStatement::Close()
{
    TStatus s;
    // Ends the cursor before the statement it belongs to. Unlike CloseForced, this reports a
    // failure, but only after everything is let go: the failed handle is released and cleared, and
    // CloseForced ends the rest. That call uses statuses of its own, so s still holds the first
    // error for Raise.
    if (FCursor) {
        FCursor->close(s.get());
        if (s.Failed()) {
            FCursor->release();
            FCursor = nullptr;
            CloseForced();
            s.Raise();
        }
        FCursor = nullptr;
    }
    if (FStatement) {
        FStatement->free(s.get());
        if (s.Failed()) {
            FStatement->release();
            FStatement = nullptr;
            CloseForced();
            s.Raise();
        }
        FStatement = nullptr;
    }
    // Cursor and statement are null by now, so this only releases the output metadata.
    CloseForced();
}

void TFbStatement::CloseCursor()
{
    // The statement stays prepared, so OpenCursor can run it again with other values.
    fbclient::CloseForced(FCursor);
}

void TFbStatement::CloseForced()
{
    // Each handle is null after its ending, so a second call does nothing; the destructor relies
    // on this after Close.
    fbclient::CloseForced(FCursor);
    fbclient::FreeForced(FStatement);
    if (FOutput) {
        FOutput->release();
        FOutput = nullptr;
    }
}

std::vector<TRow> SelectAll(IAttachment* attachment, ITransaction* transaction, const std::string& sql,
                            const std::vector<TFbParam>& params)
{
    TFbStatement statement(attachment, transaction, sql);
    statement.OpenCursor(transaction, params);
    std::vector<TRow> rows;
    // Fetch appends, so the rows of all batches gather in one vector. The false that ends the loop
    // may come with a last partial batch.
    while (statement.Fetch(1000, rows)) {
    }
    // Called explicitly because the destructor would ignore an error while ending the statement;
    // here it reaches the caller.
    statement.Close();
    return rows;
}
