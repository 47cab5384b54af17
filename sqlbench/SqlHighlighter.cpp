#include "SqlHighlighter.h"

#include <QSet>

namespace {

const QSet<QString>& Keywords()
{
    static const QSet<QString> words = [] {
        const char* list =
            "ABS ACCENT ACOS ACTION ACTIVE ADD ADMIN AFTER ALL ALTER ALWAYS AND ANY AS ASC ASCENDING ASCII_CHAR "
            "ASCII_VAL ASIN AT ATAN ATAN2 AUTO AUTONOMOUS AVG BACKUP BEFORE BEGIN BETWEEN BIGINT BIN_AND BIN_NOT "
            "BIN_OR BIN_SHL BIN_SHR BIN_XOR BIT_LENGTH BLOB BLOCK BODY BOOLEAN BOTH BREAK BY CALLER CASCADE CASE "
            "CAST CEIL CEILING CHAR CHARACTER CHARACTER_LENGTH CHAR_LENGTH CHAR_TO_UUID CHECK CLOSE COALESCE "
            "COLLATE COLLATION COLUMN COMMENT COMMIT COMMITTED COMMON COMPUTED CONDITIONAL CONNECT CONSTRAINT "
            "CONTAINING CONTINUE COS COSH COT COUNT CREATE CROSS CSTRING CURRENT CURRENT_CONNECTION CURRENT_DATE "
            "CURRENT_ROLE CURRENT_TIME CURRENT_TIMESTAMP CURRENT_TRANSACTION CURRENT_USER CURSOR DATA DATABASE "
            "DATE DATEADD DATEDIFF DAY DDL DEC DECIMAL DECLARE DECODE DECRYPT DEFAULT DELETE DELETING DENSE_RANK "
            "DESC DESCENDING DESCRIPTOR DETERMINISTIC DIFFERENCE DISCONNECT DISTINCT DO DOMAIN DOUBLE DROP ELSE "
            "ENCRYPT END ENGINE ENTRY_POINT ESCAPE EXCEPTION EXECUTE EXISTS EXIT EXP EXTERNAL EXTRACT FALSE FETCH "
            "FILE FILTER FIRST FIRSTNAME FIRST_VALUE FLOAT FLOOR FOR FOREIGN FREE_IT FROM FULL FUNCTION GDSCODE "
            "GENERATED GENERATOR GEN_ID GEN_UUID GLOBAL GRANT GRANTED GROUP HASH HAVING HOUR IDENTITY IF IGNORE "
            "IIF IN INACTIVE INCREMENT INDEX INNER INPUT_TYPE INSENSITIVE INSERT INSERTING INT INTEGER INTO IS "
            "ISOLATION JOIN KEY LAG LAST LASTNAME LAST_VALUE LEAD LEADING LEAVE LEFT LENGTH LEVEL LIKE LIMBO "
            "LINGER LIST LN LOCK LOG LOG10 LONG LOWER LPAD MANUAL MAPPING MATCHED MATCHING MAX MAXVALUE MERGE "
            "MIDDLENAME MILLISECOND MIN MINUTE MINVALUE MOD MODULE_NAME MONTH NAME NAMES NATIONAL NATURAL NCHAR "
            "NEXT NO NOT NTH_VALUE NULL NULLIF NULLS NUMERIC OCTET_LENGTH OF OFFSET ON ONLY OPEN OPTION OR ORDER "
            "OS_NAME OUTER OUTPUT_TYPE OVER OVERFLOW OVERLAY OVERRIDING PACKAGE PAD PAGE PAGES PAGE_SIZE "
            "PARAMETER PARTITION PASSWORD PI PLACING PLAN PLUGIN POSITION POST_EVENT POWER PRECISION PRESERVE "
            "PRIMARY PRIVILEGES PROCEDURE PROTECTED RAND RANK RDB$DB_KEY RDB$GET_CONTEXT RDB$RECORD_VERSION "
            "RDB$SET_CONTEXT READ REAL RECORD_VERSION RECREATE RECURSIVE REFERENCES RELATIVE RELEASE REPLACE "
            "REQUESTS RESERV RESERVING RESTART RESTRICT RETAIN RETURN RETURNING RETURNS RETURNING_VALUES REVERSE "
            "REVOKE RIGHT ROLE ROLLBACK ROUND ROW ROWS ROW_COUNT ROW_NUMBER RPAD SAVEPOINT SCALAR_ARRAY SCHEMA "
            "SCROLL SECOND SEGMENT SELECT SENSITIVE SEQUENCE SERVERWIDE SET SHADOW SHARED SIGN SIMILAR SIN SINGULAR "
            "SINH SIZE SKIP SMALLINT SNAPSHOT SOME SORT SOURCE SPACE SQLCODE SQLSTATE SQRT STABILITY START "
            "STARTING STARTS STATEMENT STATISTICS SUBSTRING SUB_TYPE SUM SUSPEND TABLE TAN TANH TEMPORARY THEN "
            "TIME TIMESTAMP TO TRAILING TRANSACTION TRIGGER TRIM TRUE TRUNC TRUSTED TWO_PHASE TYPE UNCOMMITTED "
            "UNDO UNION UNIQUE UNKNOWN UPDATE UPDATING UPPER USAGE USER USING UUID_TO_CHAR VALUE VALUES VARCHAR "
            "VARIABLE VARYING VIEW WAIT WEEK WEEKDAY WHEN WHERE WHILE WITH WORK WRITE YEAR YEARDAY";
        QSet<QString> set;
        for (const QString& word : QString::fromLatin1(list).split(QLatin1Char(' ')))
            set.insert(word);
        return set;
    }();
    return words;
}

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

TSqlHighlighter::TSqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    keyword_.setForeground(QColor(0x00, 0x33, 0x99));
    keyword_.setFontWeight(QFont::Bold);
    string_.setForeground(QColor(0x0a, 0x7a, 0x2a));
    quotedName_.setForeground(QColor(0x8a, 0x4b, 0x00));
    number_.setForeground(QColor(0xa0, 0x10, 0x70));
    comment_.setForeground(QColor(0x80, 0x80, 0x80));
    comment_.setFontItalic(true);
}

bool TSqlHighlighter::IsKeyword(const QString& word)
{
    return Keywords().contains(word.toUpper());
}

int TSqlHighlighter::CloseRun(const QString& text, int start, int opener, const QString& closing, TState state,
                              const QTextCharFormat& format)
{
    const int end = text.indexOf(closing, start + opener);
    if (end < 0) {
        setFormat(start, static_cast<int>(text.size()) - start, format);
        setCurrentBlockState(state);
        return static_cast<int>(text.size());
    }
    const int after = end + static_cast<int>(closing.size());
    setFormat(start, after - start, format);
    return after;
}

void TSqlHighlighter::highlightBlock(const QString& text)
{
    setCurrentBlockState(Plain);
    int i = 0;
    switch (previousBlockState()) {
    case InComment: i = CloseRun(text, 0, 0, QStringLiteral("*/"), InComment, comment_); break;
    case InString: i = CloseRun(text, 0, 0, QStringLiteral("'"), InString, string_); break;
    case InQuotedName: i = CloseRun(text, 0, 0, QStringLiteral("\""), InQuotedName, quotedName_); break;
    default: break;
    }
    const int size = static_cast<int>(text.size());
    while (i < size) {
        const QChar c = text[i];
        if (text.mid(i, 2) == QLatin1String("--")) {
            setFormat(i, size - i, comment_);
            return;
        }
        if (text.mid(i, 2) == QLatin1String("/*"))
            i = CloseRun(text, i, 2, QStringLiteral("*/"), InComment, comment_);
        else if (c == QLatin1Char('\''))
            i = CloseRun(text, i, 1, QStringLiteral("'"), InString, string_);
        else if (c == QLatin1Char('"'))
            i = CloseRun(text, i, 1, QStringLiteral("\""), InQuotedName, quotedName_);
        else if (IsWordChar(c)) {
            int end = i;
            while (end < size && (IsWordChar(text[end]) || (c.isDigit() && text[end] == QLatin1Char('.'))))
                ++end;
            const QString word = text.mid(i, end - i);
            if (c.isDigit())
                setFormat(i, end - i, number_);
            else if (IsKeyword(word))
                setFormat(i, end - i, keyword_);
            i = end;
        } else
            ++i;
    }
}
