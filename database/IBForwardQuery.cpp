/*
 * Reads a select straight from an open cursor, chunk by chunk. The constructor starts the
 * transaction if needed, prepares the text and opens the cursor; each fetch then continues from
 * where the last one stopped.
 */
#include "IBForwardQuery.h"

#include "DBErrors.h"
#include "FbStatement.h"
#include "IBDatabase.h"
#include "IBTransaction.h"

TIBForwardQuery::TIBForwardQuery(TIBDatabase& database, TIBTransaction& transaction, const std::string& sql,
                                 const std::vector<TFieldValue>& params)
{
    if (!transaction.InTransaction())
        transaction.StartTransaction();
    FStatement = std::make_unique<TFbStatement>(database.CheckedHandle(), transaction.CheckedHandle(), sql);
    // Checked before a cursor is opened. When this throws, a transaction started above stays
    // active.
    if (!FStatement->ReturnsRows())
        throw EDatabaseError("The statement returns no rows");
    // Kept so that Fetch can cut each row to the declared columns, as a fetched row may carry more
    // values at its end.
    FColumns = static_cast<int>(FStatement->Columns().size());
    std::vector<TFbParam> values;
    for (const TFieldValue& value : params)
        values.push_back({value});
    FStatement->OpenCursor(transaction.CheckedHandle(), values);
}

TIBForwardQuery::~TIBForwardQuery() = default;

std::vector<std::string> TIBForwardQuery::ColumnNames() const
{
    std::vector<std::string> names;
    for (const TFbColumn& column : FStatement->Columns())
        names.push_back(column.Name);
    return names;
}

bool TIBForwardQuery::Fetch(int count, std::vector<TRow>& rows)
{
    rows.clear();
    const bool more = FStatement->Fetch(count, rows);
    for (TRow& row : rows)
        row.resize(static_cast<std::size_t>(FColumns)); // hidden columns dropped
    return more;
}
