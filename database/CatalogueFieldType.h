#pragma once
// Reading a data type from the catalogue's field rows (RDB$FIELDS aliased f).

#include "CatalogueTypes.h"
#include "DBFields.h"

#include <string>

class TCatalogueRead;

// The select list of a type, appended to a query's own columns.
extern const char* const kTypeColumns;
// The joins the type's columns need; `collationId` names the collation in
// force (a column's own, else its domain's).
std::string TypeJoins(const std::string& collationId);

// The type whose columns start at `first`. `databaseCharacterSet` is the
// default that needs no mention.
TCatalogueType ReadType(TCatalogueRead& read, const TRow& row, size_t first,
                        const std::string& databaseCharacterSet);
