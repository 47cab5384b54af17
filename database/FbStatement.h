#pragma once
// One prepared statement of the client library: its result columns, its
// cursor, and the conversion of result rows into field values. Used inside
// the layer only.

#include "DBValues.h"
#include "FbClient.h"
#include "RowStore.h"

#include <memory>
#include <string>
#include <vector>

class TFbInputMessage;

struct TFbColumn {
    std::string Name;      // the alias, i.e. the name the result shows
    std::string Relation;
    unsigned Type = 0;     // SQL_* without the nullable bit
    int SubType = 0;
    unsigned Length = 0;   // bytes
    int Scale = 0;
    unsigned CharSet = 0;
    bool Nullable = true;
    unsigned Offset = 0;
    unsigned NullOffset = 0;

    TFieldType FieldType() const;
    // How the row store keeps its cells.
    TCellFormat CellFormat() const;
    int CharLength() const; // characters of a CHAR/VARCHAR column
};

class TFbStatement {
public:
    // Runs `sql`, which takes no parameters, returns no rows and does not
    // end the transaction, in one call: no statement handle is kept.
    static void ExecuteImmediate(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                                 const std::string& sql);

    // Prepares `sql` (dialect 3). Raises EIBInterBaseError when the server
    // rejects it.
    TFbStatement(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, const std::string& sql);
    // Frees cursor and statement, ignoring errors.
    ~TFbStatement();
    TFbStatement(const TFbStatement&) = delete;
    TFbStatement& operator=(const TFbStatement&) = delete;

    unsigned Type() const { return FType; }
    bool ReturnsRows() const { return IsSelect(FType); } // a select: open a cursor on it
    static bool IsSelect(unsigned type);
    // Not a select, but executing it returns one row of values (EXECUTE
    // PROCEDURE's output parameters, RETURNING).
    bool ReturnsValues() const { return !ReturnsRows() && !FColumns.empty(); }
    bool EndsTransaction() const; // "commit" or "rollback"
    const std::vector<TFbColumn>& Columns() const { return FColumns; }
    // How a row store keeps each column's cells.
    std::vector<TCellFormat> CellFormats() const;

    void OpenCursor(Firebird::ITransaction* transaction, const std::vector<TFbParam>& params = {});
    // Appends up to `count` rows; false once the result has ended.
    bool Fetch(int count, std::vector<TRow>& rows);
    bool Fetch(int count, TRowStore& rows);
    // Runs a statement that opens no cursor; returns the transaction handle
    // the client library holds afterwards (null after "commit"). `output`,
    // when given, receives what the statement returned.
    Firebird::ITransaction* Execute(Firebird::ITransaction* transaction, const std::vector<TFbParam>& params = {},
                                    TRow* output = nullptr);
    std::uint64_t AffectedRecords();
    // The engine's plan of the prepared statement, one PLAN a line; empty
    // for a statement that reads no table.
    std::string Plan();
    // Appends the row the last Execute returned (the store has CellFormats).
    void StoreReturnedRow(TRowStore& rows);

    // Closes the cursor, if one is open, ignoring errors; the statement stays
    // prepared (a read that failed leaves its cursor open).
    void CloseCursor();
    // Closes cursor and frees statement; errors propagate, handles are gone either way.
    void Close();
    // The same with every error ignored.
    void CloseForced();

private:
    TRow DecodeRow(const unsigned char* buffer);
    // The text of a Text cell at p (a text BLOB is read).
    std::string CellTextOf(const TFbColumn& c, const unsigned char* p);
    void StoreCell(TRowStore& rows, const TFbColumn& c, TCellKind kind);
    // Appends the row in the buffer.
    void StoreRow(TRowStore& rows, const std::vector<TCellFormat>& formats);
    // Reads the next row into the buffer; false (cursor closed) at the end.
    bool FetchNext(fbclient::TStatus& s);
    std::string ReadBlobText(const ISC_QUAD& id);
    // The input message, holding `params`.
    TFbInputMessage& Input(const std::vector<TFbParam>& params);

    Firebird::IAttachment* FAttachment;
    Firebird::ITransaction* FTransaction; // the one rows and BLOBs are read in
    Firebird::IStatement* FStatement = nullptr;
    Firebird::IMessageMetadata* FOutput = nullptr;
    Firebird::IResultSet* FCursor = nullptr;
    unsigned FType = 0;
    std::vector<TFbColumn> FColumns;
    std::vector<unsigned char> FBuffer;
    std::unique_ptr<TFbInputMessage> FInput;
};

// Runs a select to its end and returns all rows (small catalogue queries).
std::vector<TRow> SelectAll(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                            const std::string& sql, const std::vector<TFbParam>& params = {});
