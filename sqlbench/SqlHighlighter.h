#pragma once
// Colours SQL in a text document: keywords of Firebird 3, strings, quoted
// identifiers, numbers and both comment forms (which may span lines).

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
    enum TState { Plain = 0, InComment = 1, InString = 2, InQuotedName = 3 };
    // Colours a run from `start` (its opener `opener` characters long) to its
    // `closing`; returns where the run ends (the block's length when it goes on).
    int CloseRun(const QString& text, int start, int opener, const QString& closing, TState state,
                 const QTextCharFormat& format);

    QTextCharFormat keyword_;
    QTextCharFormat string_;
    QTextCharFormat quotedName_;
    QTextCharFormat number_;
    QTextCharFormat comment_;
};
