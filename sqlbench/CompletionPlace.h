#pragma once
// Where the cursor stands in SQL text, as name completion sees it: the word
// being typed, the table or view a qualifier before it names ("t." for a
// table alias t, or a table's own name and a dot), and the tables and views
// the statement reads or writes.

#include <QString>
#include <QStringList>

#include <optional>

struct TCompletionPlace {
    int Start = 0;          // where the word being typed starts
    QString Prefix;         // its characters before the cursor
    bool Qualified = false; // a name and a dot come before it
    QString Relation;       // the table or view that name stands for, spelt as the catalogue spells it
    QStringList StatementRelations; // those after FROM, JOIN, UPDATE and INTO, in their order
};

// The place at `cursor` in `text` (a script: only its statement around the
// cursor counts); none inside a string, a quoted name or a comment, or after
// a number.
std::optional<TCompletionPlace> CompletionPlaceAt(const QString& text, int cursor);
