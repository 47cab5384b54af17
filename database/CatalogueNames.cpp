#include "Catalogue.h"

#include "CatalogueRead.h"

namespace {

const char* const kRelationsSql =
    "select RDB$RELATION_NAME, iif(RDB$VIEW_BLR is null, 0, 1) from RDB$RELATIONS "
    "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by RDB$RELATION_NAME";

const char* const kProceduresSql =
    "select RDB$PROCEDURE_NAME from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
    "and RDB$PACKAGE_NAME is null order by RDB$PROCEDURE_NAME";

const char* const kColumnsSql =
    "select rf.RDB$RELATION_NAME, rf.RDB$FIELD_NAME from RDB$RELATION_FIELDS rf "
    "join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
    "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 order by rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION";

} // namespace

TCatalogueNames TCatalogue::Names()
{
    TCatalogueRead read(FDatabase);
    TCatalogueNames names;
    for (const TRow& row : read.Rows(kRelationsSql))
        (CellInt(row, 1) == 1 ? names.Views : names.Tables).push_back(CellText(row, 0));
    names.Procedures = read.Names(kProceduresSql);
    for (const TRow& row : read.Rows(kColumnsSql))
        names.Columns[CellText(row, 0)].push_back(CellText(row, 1));
    return names;
}
