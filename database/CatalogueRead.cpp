/*
 * Runs catalogue queries in one transaction that lasts as long as the object. The constructor
 * opens the database and starts the transaction, Rows and Names select within it, and the
 * destructor ends it. CellText and CellInt then turn the cells into plain values.
 */
#include "CatalogueRead.h"

#include "FbClient.h"
#include "FbStatement.h"
#include "IBDatabase.h"

#include <firebird/Interface.h>

TCatalogueRead::TCatalogueRead(TIBDatabase& database)
{
    database.Open();
    FAttachment = database.CheckedHandle();
    // Concurrency isolation shows each query the same committed state; nowait reports a lock
    // conflict at once instead of waiting.
    static const unsigned char kReadOnlySnapshot[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_nowait,
                                                      isc_tpb_read};
    fbclient::TStatus s;
    FTransaction = FAttachment->startTransaction(s.get(), sizeof kReadOnlySnapshot, kReadOnlySnapshot);
    s.Check();
}

TCatalogueRead::~TCatalogueRead()
{
    fbclient::CommitForced(FTransaction);
}

std::vector<TRow> TCatalogueRead::Rows(const std::string& sql, const std::vector<std::string>& params)
{
    std::vector<TFbParam> values;
    for (const std::string& param : params)
        values.push_back(TFbParam{TFieldValue{false, param}});
    return SelectAll(FAttachment, FTransaction, sql, values);
}

std::vector<std::string> TCatalogueRead::Names(const std::string& sql, const std::vector<std::string>& params)
{
    std::vector<std::string> names;
    for (const TRow& row : Rows(sql, params))
        names.push_back(CellText(row, 0));
    return names;
}

std::string CellText(const TRow& row, size_t column)
{
    const TFieldValue& cell = row.at(column);
    if (cell.Null)
        return {};
    // Only blanks at the end go; leading ones stay, and a cell of blanks alone becomes empty.
    size_t end = cell.Data.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : cell.Data.substr(0, end + 1);
}

int CellInt(const TRow& row, size_t column, int fallback)
{
    const TFieldValue& cell = row.at(column);
    // Text that doesn't start with a number makes std::stoi throw; the fallback covers NULL only.
    return cell.Null ? fallback : std::stoi(cell.Data);
}
