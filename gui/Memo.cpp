/*
 * Maps a Qt text box to the text control interface, converting between Qt's "\n" line ends and
 * lists of lines or CR LF text.
 */
#include "Memo.h"

#include <QStringList>
#include <QTextDocument>

namespace gui {

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

TStringList TMemo::Lines() const
{
    TStringList lines;
    lines.SetText(toPlainText().toStdString());
    return lines;
}

// Joining puts no line end after the last line: "a" and "b" become "a\nb". An empty list and a
// single empty line both give an empty box. Setting the text also clears the undo history.
void TMemo::SetLines(const TStringList& lines)
{
    QStringList text;
    for (const std::string& line : lines)
        text << QString::fromStdString(line);
    setPlainText(text.join(QLatin1Char('\n')));
}

bool TMemo::Modified() const
{
    return document()->isModified();
}

void TMemo::SetModified(bool modified)
{
    document()->setModified(modified);
}

std::string TMemo::Text() const
{
    return toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")).toStdString();
}

void TMemo::SetText(const std::string& text)
{
    setPlainText(QString::fromStdString(text));
}

} // namespace gui
