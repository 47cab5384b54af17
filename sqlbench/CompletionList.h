#pragma once
// The names and keywords that complete the word at a place in SQL text.

#include "CatalogueNames.h"
#include "CompletionPlace.h"

#include <QString>

#include <vector>

struct TCompletionItem {
    enum class TKind { Column, Table, View, Procedure, Keyword };
    QString Text; // as it goes into the text: a name quoted where it must be
    TKind Kind;
};

// After a qualifier, the columns of its table or view in their order; else
// the columns of the statement's tables and views, then tables, views,
// procedures and keywords, each by name. Only those that start with the
// place's prefix, in any case; keywords in lower case when the prefix starts
// in lower case. `names` null (not read yet): keywords only.
std::vector<TCompletionItem> CompletionItems(const TCatalogueNames* names, const TCompletionPlace& place);
