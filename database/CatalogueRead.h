#pragma once
// One read of the catalogue: a read-only snapshot transaction on a
// connection, its rows as trimmed texts and numbers.

#include "DBFields.h"

#include <string>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
}
class TIBDatabase;

class TCatalogueRead {
public:
    explicit TCatalogueRead(TIBDatabase& database);
    // Commits (a read-only snapshot: nothing is written).
    ~TCatalogueRead();
    TCatalogueRead(const TCatalogueRead&) = delete;
    TCatalogueRead& operator=(const TCatalogueRead&) = delete;

    std::vector<TRow> Rows(const std::string& sql, const std::vector<std::string>& params = {});
    // The first column of each row.
    std::vector<std::string> Names(const std::string& sql, const std::vector<std::string>& params = {});

private:
    Firebird::IAttachment* FAttachment;
    Firebird::ITransaction* FTransaction = nullptr;
};

// A cell's text without trailing blanks (CHAR names come padded); empty for NULL.
std::string CellText(const TRow& row, size_t column);
// A cell as a whole number; `fallback` for NULL.
int CellInt(const TRow& row, size_t column, int fallback = 0);
