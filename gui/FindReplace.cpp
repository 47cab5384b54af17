/*
 * Searches a plain text editor and replaces text in it from a modeless window, so the user can go
 * on editing meanwhile. The editor's own cursor carries the state between steps: a match found
 * becomes the selection, and a later replacement acts on that selection. Single steps go through
 * the editor and wrap round, while replacing everything works on the document directly in one
 * pass. The options are read from the check boxes at each search, so a change counts from the next
 * press.
 */
#include "FindReplace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace gui {

// The editor is kept by reference and must outlive this window. The widgets are children of the
// dialog, which deletes them.
TFindReplace::TFindReplace(QPlainTextEdit& editor, QWidget* parent) : QDialog(parent), FEditor(editor)
{
    setModal(false);
    auto* fields = new QGridLayout;
    Find_Edit = new QLineEdit(this);
    Replace_Edit = new QLineEdit(this);
    FReplaceLabel = new QLabel(QStringLiteral("Replace with:"), this);
    fields->addWidget(new QLabel(QStringLiteral("Find:"), this), 0, 0);
    fields->addWidget(Find_Edit, 0, 1);
    fields->addWidget(FReplaceLabel, 1, 0);
    fields->addWidget(Replace_Edit, 1, 1);
    MatchCase_CheckBox = new QCheckBox(QStringLiteral("Match case"), this);
    WholeWords_CheckBox = new QCheckBox(QStringLiteral("Whole words"), this);
    fields->addWidget(MatchCase_CheckBox, 2, 1);
    fields->addWidget(WholeWords_CheckBox, 3, 1);

    auto* buttons = new QVBoxLayout;
    FindNext_Button = new QPushButton(QStringLiteral("Find Next"), this);
    FindNext_Button->setDefault(true);
    FindPrevious_Button = new QPushButton(QStringLiteral("Find Previous"), this);
    Replace_Button = new QPushButton(QStringLiteral("Replace"), this);
    ReplaceAll_Button = new QPushButton(QStringLiteral("Replace All"), this);
    for (QPushButton* button : {FindNext_Button, FindPrevious_Button, Replace_Button, ReplaceAll_Button})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    Result_Label = new QLabel(this);
    layout->addWidget(Result_Label);

    connect(FindNext_Button, &QPushButton::clicked, this, [this] { FindNext(false); });
    connect(FindPrevious_Button, &QPushButton::clicked, this, [this] { FindNext(true); });
    connect(Replace_Button, &QPushButton::clicked, this, &TFindReplace::ReplaceOne);
    connect(ReplaceAll_Button, &QPushButton::clicked, this, &TFindReplace::ReplaceAll);
}

void TFindReplace::ShowFind()
{
    ShowMode(false);
}

void TFindReplace::ShowReplace()
{
    ShowMode(true);
}

void TFindReplace::ShowMode(bool replace)
{
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    for (QWidget* widget : {static_cast<QWidget*>(FReplaceLabel), static_cast<QWidget*>(Replace_Edit),
                            static_cast<QWidget*>(Replace_Button), static_cast<QWidget*>(ReplaceAll_Button)})
        widget->setVisible(replace);
    // A selection becomes the search text only when it lies within one line: Qt marks a line break
    // in selectedText() with the paragraph separator, which the one-line field could not search
    // for. Otherwise the previous search text stays.
    const QString selected = FEditor.textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        Find_Edit->setText(selected);
    Result_Label->clear();
    show();
    raise();
    activateWindow();
    Find_Edit->setFocus();
    Find_Edit->selectAll();
}

QTextDocument::FindFlags TFindReplace::Flags(bool backward) const
{
    QTextDocument::FindFlags flags;
    if (backward)
        flags |= QTextDocument::FindBackward;
    if (MatchCase_CheckBox->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (WholeWords_CheckBox->isChecked())
        flags |= QTextDocument::FindWholeWords;
    return flags;
}

// Searches from the cursor first, then once more from the far end. A lone match that is already
// selected is therefore found again by the second search, and the answer is still true.
bool TFindReplace::FindNext(bool backward)
{
    const QString text = Find_Edit->text();
    Result_Label->clear();
    if (text.isEmpty())
        return false;
    if (FEditor.find(text, Flags(backward)))
        return true;
    // Round the end of the text to its other end.
    const QTextCursor before = FEditor.textCursor();
    FEditor.moveCursor(backward ? QTextCursor::End : QTextCursor::Start);
    if (FEditor.find(text, Flags(backward)))
        return true;
    // The second search began by moving the cursor, so a failure puts back the old position and
    // selection.
    FEditor.setTextCursor(before);
    Result_Label->setText(QStringLiteral("Not found"));
    return false;
}

// Tells whether the selection is the search text itself, so that text the user selected for
// another purpose is not overwritten.
bool TFindReplace::SelectionMatches() const
{
    const QTextCursor cursor = FEditor.textCursor();
    if (!cursor.hasSelection())
        return false;
    const Qt::CaseSensitivity sensitivity = MatchCase_CheckBox->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return cursor.selectedText().compare(Find_Edit->text(), sensitivity) == 0;
}

// With no match selected, the first press only finds one and the next press replaces it. After a
// replacement the cursor stands behind the new text, so the search goes on from there.
void TFindReplace::ReplaceOne()
{
    if (SelectionMatches())
        FEditor.textCursor().insertText(Replace_Edit->text());
    FindNext(false);
}

int TFindReplace::ReplaceAll()
{
    const QString text = Find_Edit->text();
    if (text.isEmpty())
        return 0;
    QTextDocument* document = FEditor.document();
    QTextCursor edit(document);
    // The edit block belongs to the document, so replacements made through the other cursors below
    // join it and are undone together.
    edit.beginEditBlock();
    int count = 0;
    // Each search starts behind the text just inserted, so replacing "a" with "aa" turns "aba"
    // into "aabaa" and ends with a count of 2. It does not wrap, which would find its own
    // replacements.
    for (QTextCursor found = document->find(text, 0, Flags(false)); !found.isNull();
         found = document->find(text, found, Flags(false))) {
        found.insertText(Replace_Edit->text());
        ++count;
    }
    edit.endEditBlock();
    Result_Label->setText(count == 0 ? QStringLiteral("Not found")
                                     : QStringLiteral("%1 replaced").arg(count));
    return count;
}

} // namespace gui
