#pragma once
// The reserved words and keywords of Firebird 3's SQL.

#include <QString>
#include <QStringList>

// All of them, upper case, in alphabetical order.
const QStringList& SqlKeywords();
// Whether a word, in any case, is one of them.
bool IsSqlKeyword(const QString& word);
