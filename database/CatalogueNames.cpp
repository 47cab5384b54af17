/*
 * Collects the names of user relations, procedures and columns with three queries in one snapshot,
 * so the lists agree with one another. The optional callback gets the result after the first two
 * queries, while Columns is still empty; the full result is returned at the end.
 */
#include "Catalogue.h"

#include "CatalogueRead.h"

#include <algorithm>

namespace {

// A relation with a stored view definition is a view. A NULL system flag counts as the user's own.
const char* const kRelationsSql =
    "select RDB$RELATION_NAME, iif(RDB$VIEW_BLR is null, 0, 1) from RDB$RELATIONS "
    "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by RDB$RELATION_NAME";

const char* const kProceduresSql =
    "select RDB$PROCEDURE_NAME from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
    "and RDB$PACKAGE_NAME is null order by RDB$PROCEDURE_NAME";

// Unordered: the engine's sort of wide name columns costs more than the read.
const char* const kColumnsSql =
    "select RDB$RELATION_NAME, RDB$FIELD_NAME, RDB$FIELD_POSITION from RDB$RELATION_FIELDS "
    "where coalesce(RDB$SYSTEM_FLAG, 0) = 0";

// The columns of each relation in their order.
std::map<std::string, std::vector<std::string>> ColumnsInOrder(const std::vector<TRow>& rows)
{
    // Sorting the pairs orders columns by position, then by name where positions are equal: (1,
    // B), (0, C), (1, A) gives C, A, B.
    std::map<std::string, std::vector<std::pair<int, std::string>>> positioned;
    for (const TRow& row : rows)
        positioned[CellText(row, 0)].emplace_back(CellInt(row, 2), CellText(row, 1));
    std::map<std::string, std::vector<std::string>> columns;
    for (auto& [relation, fields] : positioned) {
        std::sort(fields.begin(), fields.end());
        std::vector<std::string>& names = columns[relation];
        for (auto& field : fields)
            names.push_back(std::move(field.second));
    }
    return columns;
}

} // namespace

TCatalogueNames TCatalogue::Names(const std::function<void(const TCatalogueNames&)>& relationsRead)
{
    TCatalogueRead read(FDatabase);
    TCatalogueNames names;
    for (const TRow& row : read.Rows(kRelationsSql))
        (CellInt(row, 1) == 1 ? names.Views : names.Tables).push_back(CellText(row, 0));
    names.Procedures = read.Names(kProceduresSql);
    // The callback runs inside the open transaction, so a slow one delays the column query and the
    // commit.
    if (relationsRead)
        relationsRead(names);
    names.Columns = ColumnsInOrder(read.Rows(kColumnsSql));
    return names;
}
