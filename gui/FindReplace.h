#pragma once
// Find and Replace for a plain text editor: a small window beside it with
// the text to find, the replacement, match case and whole words; finding
// wraps around the text's end, Replace All is one undoable step.

#include <QDialog>
#include <QTextDocument>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace gui {

class TFindReplace : public QDialog {
public:
    TFindReplace(QPlainTextEdit& editor, QWidget* parent);

    // Shows the window for finding only (Ctrl+F) or with the replacement (Ctrl+H).
    void ShowFind();
    void ShowReplace();
    // Selects the next (or previous) match after the cursor; false when there is none.
    bool FindNext(bool backward = false);
    // Replaces the selected match and finds the next one.
    void ReplaceOne();
    // Replaces every match; answers how many.
    int ReplaceAll();

    QLineEdit* Find_Edit;
    QLineEdit* Replace_Edit;
    QCheckBox* MatchCase_CheckBox;
    QCheckBox* WholeWords_CheckBox;
    QPushButton* FindNext_Button;
    QPushButton* FindPrevious_Button;
    QPushButton* Replace_Button;
    QPushButton* ReplaceAll_Button;
    QLabel* Result_Label; // "Not found", "3 replaced"

private:
    void ShowMode(bool replace);
    QTextDocument::FindFlags Flags(bool backward) const;
    bool SelectionMatches() const;

    QPlainTextEdit& FEditor;
    QLabel* FReplaceLabel;
};

} // namespace gui
