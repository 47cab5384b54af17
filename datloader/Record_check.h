#pragma once
// Checks records against one table as a load would meet them, and writes
// nothing: every value is converted to its column's type, through the
// column's domain where that domain has a CHECK or NOT NULL of its own; a
// NULL is refused where the column is NOT NULL; and a record whose key
// repeats one met earlier in the file, or (for inserts) one already in the
// table, is found as a record the load would skip. Table CHECKs, foreign
// keys and what triggers do are not known without running the insert.

#include <memory>
#include <unordered_set>
#include <string>
#include <vector>

#include "ConversionSelect.h"
#include "DBFields.h"

class TIBDatabase;
class TIBPreparedStatement;
class TIBTransaction;
struct TCatalogueRelation;

namespace datloader {

class TRecordCheck {
public:
    struct TOptions {
        bool Modify = false;   // update or insert: keys may repeat
        bool Emptied = false;  // the load empties the table first
    };
    // Reads the table from the catalogue and prepares the conversion of
    // parameter values; raises the database's error for an unknown table or
    // column, and the load's error for a NOT NULL column that the records
    // leave empty. database and transaction must outlive the check.
    TRecordCheck(TIBDatabase& database, TIBTransaction& transaction, const std::string& table,
                 const std::vector<std::string>& columns, TOptions options);
    ~TRecordCheck();

    // Checks a record given as values (text the server converts; Null for
    // NULL). Raises the error the load would meet, its column named; returns
    // why the load would skip the record, or empty.
    std::string Check(const TRow& values);
    // The same for a record written as SQL constants ("'a'", "12", "NULL").
    std::string CheckConstants(const std::vector<std::string>& constants);

private:
    struct TKey {
        std::string Name;
        std::vector<size_t> Positions;           // of its columns among the record's
        std::unordered_set<std::string> InTable; // the key's values in the table's rows
        std::unordered_set<std::string> Seen;    // ...and in the records checked
    };
    void ReadTable(const TCatalogueRelation& relation);
    void ReadKeys(const TCatalogueRelation& relation);
    void ReadKeysInTable();
    std::string Checked(const TRow& converted);
    // Rethrows the current error with the column whose value it refuses named.
    [[noreturn]] void FailNamed(const TRow& values);
    // The key's values in `row`, in one text; empty when one is NULL.
    static std::string KeyText(const TRow& row, const std::vector<size_t>& positions);
    std::string KeyShown(const TKey& key, const TRow& row) const;

    TIBDatabase& Database_;
    TIBTransaction& Transaction_;
    std::string Table_;
    TOptions Options_;
    std::vector<TConversionColumn> Columns_;
    std::vector<bool> NotNull_;   // per column: a NULL fails the load
    std::vector<TKey> Keys_;
    std::unique_ptr<TIBPreparedStatement> Convert_;
};

} // namespace datloader
