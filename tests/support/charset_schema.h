#pragma once
// A database kept as many long-lived ones are: WIN1252 by default, with
// columns in other character sets and collations beside it.

namespace testsupport {

inline const char* const kCharsetSchema =
    "ALTER DATABASE SET DEFAULT CHARACTER SET WIN1252;"
    "CREATE TABLE PEOPLE (ID INTEGER NOT NULL PRIMARY KEY,"
    " WESTERN VARCHAR(20),"
    " LATIN VARCHAR(20) CHARACTER SET ISO8859_1 COLLATE DE_DE,"
    " CYRILLIC VARCHAR(20) CHARACTER SET WIN1251,"
    " UNI VARCHAR(20) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI,"
    " RAW VARCHAR(20) CHARACTER SET NONE);";

// The columns, each with a text only its character set (and UTF-8) holds.
struct TCharsetColumn {
    const char* Name;
    const char* Text;
};
inline const TCharsetColumn kCharsetColumns[] = {
    {"WESTERN", "Zürich € Œuvre"},
    {"LATIN", "Ärger ß"},
    {"CYRILLIC", "Привет"},
    {"UNI", "Ærø Café 日本"},
    {"RAW", "naïve"},
};

// Row 1 with each column's text; RAW holds the Windows-1252 bytes of "naïve".
inline const char* const kCharsetRow =
    "INSERT INTO PEOPLE VALUES (1, 'Zürich € Œuvre', 'Ärger ß', 'Привет', 'Ærø Café 日本',"
    " CAST(x'6E61EF7665' AS VARCHAR(20) CHARACTER SET NONE))";

} // namespace testsupport
