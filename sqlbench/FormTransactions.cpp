// TForm1's part in ending the open transaction and in changing the connection:
// Commit, Rollback and another alias, each through the window's owner of the connection.
#include "Sqlbench_frm.h"

#include "ErrorBox.h"
#include "RunStatus.h"

#include <QStatusBar>

#include <memory>

// True when the alias does not leave the present connection or the owner agrees to the change;
// otherwise the box goes back to the alias in use.
bool TForm1::AliasChangeConfirmed(const QString& alias)
{
    if (!Owner->Leaves(alias.toStdString()) || Owner->Change(QStringLiteral("choosing another alias"), {}))
        return true;
    ShowRunAlias();
    return false;
}

// Records the alias only once the owner has opened it, so runAlias_ keeps the previous one after a
// failure.
bool TForm1::ConnectTo(const QString& alias)
{
    if (Owner->OpenAlias(alias.toStdString(), QStringLiteral("choosing another alias"))) {
        runAlias_ = alias;
        return true;
    }
    // No problem text means that the change was not made, yet nothing failed that needs a message.
    if (Owner->Problem().isEmpty()) {
        if (!alias.isEmpty())
            ShowRunAlias(); // the held work stays, or another change is under way
        return false;
    }
    // Without a connection the unpinned results and the plan are taken away; while one is still
    // open they stay.
    if (!Child_DataModule.IBDatabase_Basic->Connected()) {
        Results->DropUnpinned();
        PlanView->Clear();
    }
    statusBar()->showMessage(Owner->Problem());
    return false;
}

void TForm1::ShowRunAlias()
{
    // The text is set last because choosing an index also changes it, and an alias missing from
    // the list gives index -1.
    Database_ComboBox->setCurrentIndex(Database_ComboBox->findText(runAlias_, Qt::MatchFixedString));
    Database_ComboBox->setEditText(runAlias_);
}

void TForm1::EndTransaction(bool commit)
{
    if (Running() || !Transaction->HoldsWork())
        return;
    Owner->Change({}, [this, commit] {
        statusBar()->clearMessage();
        auto ended = std::make_shared<TTransactionTally>();
        // Detached before the job starts and attached again in FinishEndTransaction, whatever the
        // outcome.
        Child_DataModule.Query_DataSource->SetDataSet(nullptr);
        // Both functions share the tally: the first fills it, the second reads it once the job has
        // ended.
        StartJob(
            TRunKind::EndTransaction,
            [this, commit, ended] { *ended = commit ? Transaction->Commit() : Transaction->Rollback(); },
            [this, commit, ended](const gui::TJobOutcome& outcome) { FinishEndTransaction(outcome, commit, *ended); });
    });
}

// Lets the results go without a commit or rollback, and not while a job runs.
void TForm1::ReleaseResults()
{
    if (Running())
        return;
    Owner->Change({}, [this] {
        Transaction->LetResultsGo();
        TransactionBar->ShowState();
        ShowQueryStatus();
    });
}

void TForm1::FinishEndTransaction(const gui::TJobOutcome& outcome, bool commit, const TTransactionTally& ended)
{
    Child_DataModule.Query_DataSource->SetDataSet(Child_DataModule.IBQuery_Basic.get());
    TransactionBar->ShowState();
    // Tested before the plain error, so a cancelled job brings no error box. A cancel without an
    // error counts as a normal end.
    if (outcome.Cancelled && outcome.Error) {
        statusBar()->showMessage(QStringLiteral("Cancelled; the transaction stays open"));
        return;
    }
    // A lost connection is reported by the bar itself, so the messages below are skipped.
    if (TransactionBar->ReportIfLost(outcome.Error))
        return;
    if (outcome.Error) {
        const QString message = MessageOf(outcome.Error);
        statusBar()->showMessage((commit ? QStringLiteral("Commit failed: ") : QStringLiteral("Rollback failed: ")) +
                                 message);
        gui::ShowErrorBox(message);
        return;
    }
    statusBar()->showMessage(TTransactionBar::EndedText(commit, ended) + QStringLiteral("  ·  took ") +
                             Seconds(statementMilliseconds_));
}
