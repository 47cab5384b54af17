#pragma once
// The history as the window shows it: the drop-down of the last texts (alias,
// time and outcome in each entry's tip, a failed one marked), Ctrl+Up and
// Ctrl+Down in the editor to step through it, and the status line's note
// when the file cannot be read or written.

#include "QueryHistory.h"

#include <QObject>

class QComboBox;
class QLabel;
class QPlainTextEdit;

class THistoryBrowser : public QObject {
public:
    THistoryBrowser(QPlainTextEdit& editor, QComboBox& list, QLabel& problem, QObject* parent);

    void Load(const QString& fileName);
    // Adds a text that ran, with the alias it ran on and whether it failed.
    void Remember(const QString& text, const QString& alias, bool failed);
    // Ctrl+Up goes back to older texts (step 1), Ctrl+Down forward again (-1).
    void Step(int step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Choose(int index);
    void ShowEntries();
    void ShowProblem(const QString& problem);

    QPlainTextEdit& FEditor;
    QComboBox& FList;
    QLabel& FProblem;
    TQueryHistory FHistory;
    int FIndex = -1;
};
