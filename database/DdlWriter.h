#pragma once
// The DDL that creates tables and views as the catalogue describes them, in
// the layout of isql's metadata extract: generators and domains, the tables
// with their primary and unique keys, their indices, then what may refer to
// other objects (foreign keys, views, domain and table checks, computed
// columns, triggers), comments last. Several relations make one script, each
// domain and generator written once.

#include "CatalogueTypes.h"

#include <string>
#include <vector>

std::string WriteDdl(const std::vector<TCatalogueRelation>& relations);
