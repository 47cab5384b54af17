#pragma once
// Splits a script into statements by the rules of isql: a statement ends with
// the terminator (";" until SET TERM changes it), which counts only outside
// the strings, quoted names and comments the SQL scanner finds.

#include <QString>

#include <vector>

struct TScriptStatement {
    enum class TKind { Sql, SetTerm, IsqlCommand };
    TKind Kind = TKind::Sql;
    QString Text;      // without the terminator and without leading blanks and comments
    int Position = 0;  // of Text's first character in the script
    int Line = 1;      // of that character, 1-based
    QString Command;   // IsqlCommand: the command's words, as "SHOW TABLES"
};

std::vector<TScriptStatement> SplitScript(const QString& script);
