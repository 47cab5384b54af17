/*
 * Lets the user bring earlier statements back into the editor, from a list or with Ctrl+Up and
 * Ctrl+Down. Both ways end in ReplaceText and share FIndex, the entry last brought back, or -1
 * after a new statement has been remembered. Load and Remember change the history, then show its
 * problem text, if any, and fill the list again.
 */
#include "HistoryBrowser.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>

namespace {

// The list shows this many entries at most; the keys step through the whole history.
constexpr int Listed = 20;

// The first line of a text, shortened, for the list.
QString Headline(const QString& text)
{
    // Line breaks and runs of spaces become single spaces, so a statement over several lines shows
    // as one. A longer text is cut to 77 characters and three dots, 80 in all.
    QString line = text.simplified();
    return line.size() > 80 ? line.left(77) + QStringLiteral("...") : line;
}

// Puts `text` in place of the editor's whole text as one step that Undo takes back.
void ReplaceText(QPlainTextEdit& editor, const QString& text)
{
    // Edits through a cursor because setPlainText would clear the undo history. The cursor ends up
    // behind the new text.
    QTextCursor cursor(editor.document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    editor.setTextCursor(cursor);
}

QString Tip(const THistoryEntry& entry)
{
    QStringList parts;
    if (!entry.Alias.isEmpty())
        parts << entry.Alias;
    if (entry.Time.isValid())
        parts << entry.Time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    parts << (entry.Failed ? QStringLiteral("failed") : QStringLiteral("ran"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace

THistoryBrowser::THistoryBrowser(QPlainTextEdit& editor, QComboBox& list, QLabel& problem, QObject* parent)
    : QObject(parent), FEditor(editor), FList(list), FProblem(problem)
{
    // The activated signal comes only from the user's choice, so filling the list in ShowEntries
    // does not change the editor.
    connect(&FList, &QComboBox::activated, this, &THistoryBrowser::Choose);
    FEditor.installEventFilter(this);
}

void THistoryBrowser::Load(const QString& fileName)
{
    ShowProblem(FHistory.Load(fileName));
    ShowEntries();
}

void THistoryBrowser::Remember(const QString& text, const QString& alias, bool failed)
{
    ShowProblem(FHistory.Add({text, alias, QDateTime::currentDateTimeUtc(), failed}));
    // Stepping starts again from before the first entry.
    FIndex = -1;
    ShowEntries();
}

void THistoryBrowser::Choose(int index)
{
    const auto& entries = FHistory.Entries();
    // Rows of the list and entries of the history have the same index, since ShowEntries adds them
    // in order from 0.
    if (index >= 0 && index < static_cast<int>(entries.size()))
        ReplaceText(FEditor, entries[static_cast<std::size_t>(index)].Text);
    FIndex = index;
    FEditor.setFocus();
}

void THistoryBrowser::Step(int step)
{
    const auto& entries = FHistory.Entries();
    const int count = static_cast<int>(entries.size());
    // From -1 a step of 1 gives entry 0; if the editor already holds that text, the loop goes on
    // to entry 1.
    int index = FIndex + step;
    // An entry the editor already shows is passed over.
    while (index >= 0 && index < count && entries[static_cast<std::size_t>(index)].Text == FEditor.toPlainText())
        index += step;
    // Past either end the editor's text and FIndex stay as they are.
    if (index < 0 || index >= count)
        return;
    FIndex = index;
    ReplaceText(FEditor, entries[static_cast<std::size_t>(index)].Text);
}

void THistoryBrowser::ShowEntries()
{
    FList.clear();
    const QIcon failed = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    const auto& entries = FHistory.Entries();
    for (int i = 0; i < std::min<int>(Listed, static_cast<int>(entries.size())); ++i) {
        const THistoryEntry& entry = entries[static_cast<std::size_t>(i)];
        FList.addItem(entry.Failed ? failed : QIcon(), Headline(entry.Text));
        FList.setItemData(i, Tip(entry), Qt::ToolTipRole);
    }
    // A combo box selects the first item added to it, so the selection is cleared after the
    // filling.
    FList.setCurrentIndex(-1);
}

void THistoryBrowser::ShowProblem(const QString& problem)
{
    // An empty text hides the label, which also clears the message of an earlier failure.
    FProblem.setText(problem);
    FProblem.setVisible(!problem.isEmpty());
}

bool THistoryBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &FEditor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be Ctrl alone, so Ctrl+Shift with an arrow still reaches the editor.
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            Step(key->key() == Qt::Key_Up ? 1 : -1);
            // The key counts as handled and does not reach the editor.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
