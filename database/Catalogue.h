#pragma once
// The one reader of the database's catalogue: names of tables and views, and
// everything about one table or view. Each question is read in a read-only
// snapshot of its own, so its answers agree with one another; nothing of the
// connection's own transactions is touched.

#include "CatalogueNames.h"
#include "CatalogueTypes.h"

#include <functional>
#include <string>
#include <vector>

class TIBDatabase;

class TCatalogue {
public:
    // Reads through `database`'s connection, connecting first when needed.
    explicit TCatalogue(TIBDatabase& database) : FDatabase(database) {}

    // The user's tables and views, by name, trailing blanks removed.
    std::vector<std::string> TableNames();
    std::vector<std::string> ViewNames();
    // Everything about one table or view. EDatabaseError when there is none
    // of that name.
    TCatalogueRelation Relation(const std::string& name);
    // Every name of the user's tables, views, procedures and their columns,
    // read in three queries of one snapshot. `relationsRead`, when given,
    // gets the names without columns as soon as they are read.
    TCatalogueNames Names(const std::function<void(const TCatalogueNames&)>& relationsRead = {});

private:
    TIBDatabase& FDatabase;
};
