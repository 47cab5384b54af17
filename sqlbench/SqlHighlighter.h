#pragma once
// Colours SQL in a text document as the SQL scanner reads it: keywords of
// Firebird 3, strings (q'…' too), quoted identifiers, numbers and both
// comment forms (a string, quoted name or block comment may span lines).

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class TSqlHighlighter : public QSyntaxHighlighter {
public:
    explicit TSqlHighlighter(QTextDocument* document);

    // Whether a word is one of Firebird 3's reserved words or keywords.
    static bool IsKeyword(const QString& word);

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat keyword_;
    QTextCharFormat string_;
    QTextCharFormat quotedName_;
    QTextCharFormat number_;
    QTextCharFormat comment_;
};
