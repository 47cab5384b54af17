// TForm1's part in ending the open transaction: Commit, Rollback and another alias.
#include "Sqlbench_frm.h"

#include "ErrorBox.h"
#include "RunStatus.h"

#include <QStatusBar>

#include <memory>

bool TForm1::AliasChangeConfirmed(const QString& alias)
{
    if (runAlias_.isEmpty() || alias.compare(runAlias_, Qt::CaseInsensitive) == 0 ||
        TransactionBar->ConfirmEnd(QStringLiteral("choosing another alias")))
        return true;
    Database_ComboBox->setCurrentIndex(Database_ComboBox->findText(runAlias_, Qt::MatchFixedString));
    Database_ComboBox->setEditText(runAlias_);
    return false;
}

void TForm1::EndTransaction(bool commit)
{
    if (Running() || !Transaction->HoldsWork())
        return;
    statusBar()->clearMessage();
    auto ended = std::make_shared<TTransactionTally>();
    Child_DataModule.Query_DataSource->SetDataSet(nullptr);
    StartJob(
        TRunKind::EndTransaction,
        [this, commit, ended] { *ended = commit ? Transaction->Commit() : Transaction->Rollback(); },
        [this, commit, ended](const gui::TJobOutcome& outcome) { FinishEndTransaction(outcome, commit, *ended); });
}

void TForm1::FinishEndTransaction(const gui::TJobOutcome& outcome, bool commit, const TTransactionTally& ended)
{
    Child_DataModule.Query_DataSource->SetDataSet(Child_DataModule.IBQuery_Basic.get());
    TransactionBar->ShowState();
    if (outcome.Cancelled && outcome.Error) {
        statusBar()->showMessage(QStringLiteral("Cancelled; the transaction stays open"));
        return;
    }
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
