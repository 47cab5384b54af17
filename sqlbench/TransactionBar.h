#pragma once
// The transaction controls of Sqlbench's window: the switch between
// Autocommit and Manual (remembered in the settings), Commit and Rollback
// with their shortcuts, the open transaction on the status line (its age,
// statements and rows changed), and the question before held work is left.

#include "SqlbenchSettings.h"
#include "SqlbenchTransaction.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <exception>
#include <functional>

class QMainWindow;

class TTransactionBar : public QToolBar {
public:
    enum class TEnd { Commit, Rollback, Cancel };

    // Takes the mode from the settings; adds itself and its label to the window.
    TTransactionBar(TSqlbenchTransaction& transaction, TSqlbenchSettings& settings, QMainWindow& window);

    QComboBox* TransactionMode_ComboBox;
    QPushButton* Commit_UIButton;
    QPushButton* Rollback_UIButton;
    QPushButton* ReleaseResults_UIButton; // ends the transactions that results keep open
    QLabel* Transaction_UILabel; // on the status line

    // How the user wants held work ended; by default a message box with
    // Commit, Rollback and Cancel.
    std::function<TEnd(const QString& question)> AskEnd;

    // Before held work is left by `leaving` ("closing the window", ...): asks,
    // and commits or rolls back. On a termination signal it rolls back and
    // says so on standard error. False when the work stays: Cancel, or the
    // end failed (its error shown).
    bool ConfirmEnd(const QString& leaving);
    void SetBusy(bool busy);
    // The label and the buttons as the transaction is now.
    void ShowState();

    // The status line's text of ended work: "Committed: 2 statements, 3 rows changed".
    static QString EndedText(bool committed, const TTransactionTally& tally);
    // When `error` is ETransactionLost: says what was lost, on the status line
    // and in the error box, and returns true.
    bool ReportIfLost(const std::exception_ptr& error);

private:
    void ModeChosen(int index);
    void ReportLost(const TTransactionTally& lost);

    TSqlbenchTransaction& FTransaction;
    TSqlbenchSettings& FSettings;
    QMainWindow& FWindow;
    QTimer FAgeTimer;
    bool FBusy = false;
};
