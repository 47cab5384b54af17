#pragma once
// The names a SQL editor offers while typing: the user's tables, views and
// procedures, and the columns of each table and view.

#include <map>
#include <string>
#include <vector>

struct TCatalogueNames {
    std::vector<std::string> Tables;     // by name
    std::vector<std::string> Views;      // by name
    std::vector<std::string> Procedures; // by name, those outside packages
    // The columns of each table and view, in their order.
    std::map<std::string, std::vector<std::string>> Columns;

    bool operator==(const TCatalogueNames&) const = default;
};
