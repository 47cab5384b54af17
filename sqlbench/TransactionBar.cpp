/*
 * Builds the toolbar and status label that show the open transaction, and settles held work before
 * it is left. The constructor applies the stored mode and starts a one-second timer; each refresh
 * then goes through ShowState, which reads the shared TSqlbenchTransaction afresh, so the bar
 * itself remembers just the busy flag. A switch to Autocommit passes through ConfirmEnd, which
 * asks by way of AskEnd and commits or rolls back. A lost connection is reported by ReportLost,
 * whether it shows up there or in an error handed to ReportIfLost.
 */
#include "TransactionBar.h"

#include "CountText.h"
#include "ErrorBox.h"
#include "MessageBox.h"
#include "RunStatus.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QMainWindow>
#include <QSignalBlocker>
#include <QStatusBar>

#include <cerrno>
#include <cstdio>

namespace {

// These are positions in the combo box and must follow the order of addItems in the constructor.
constexpr int AutocommitItem = 0;
constexpr int ManualItem = 1;

// "42 s", "1:05", "2:03:09".
QString AgeText(std::chrono::steady_clock::duration age)
{
    // The cast drops fractions, so 59.9 seconds still reads as 59 s.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(age).count();
    if (seconds < 60)
        return QString::number(seconds) + QStringLiteral(" s");
    // Whole hours are taken out of the minutes and the seconds get two digits: 65 gives 1:05, and
    // 7389 gives 3:09.
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return minutesAndSeconds;
    // The minutes are padded to two digits once hours precede them: for 7389, 3:09 becomes 03:09
    // and the result is 2:03:09.
    return QStringLiteral("%1:").arg(seconds / 3600) + minutesAndSeconds.rightJustified(5, QLatin1Char('0'));
}

TTransactionBar::TEnd AskInMessageBox(const QString& question)
{
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), question, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Without this Qt would guess the format and could take something in the question for markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton* commit = box.addButton(QStringLiteral("Commit"), QMessageBox::AcceptRole);
    QPushButton* rollback = box.addButton(QStringLiteral("Rollback"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(commit);
    box.exec();
    if (box.clickedButton() == commit)
        return TTransactionBar::TEnd::Commit;
    // Whatever closes the box other than the two buttons counts as Cancel, so the work stays open.
    return box.clickedButton() == rollback ? TTransactionBar::TEnd::Rollback : TTransactionBar::TEnd::Cancel;
}

} // namespace

TTransactionBar::TTransactionBar(TSqlbenchTransaction& transaction, TSqlbenchSettings& settings, QMainWindow& window)
    : QToolBar(QStringLiteral("Transaction"), &window), FTransaction(transaction), FSettings(settings), FWindow(window)
{
    // QMainWindow identifies a toolbar by its object name when it saves and restores its layout.
    setObjectName(QStringLiteral("TransactionBar"));
    setMovable(false);
    TransactionMode_ComboBox = new QComboBox(this);
    TransactionMode_ComboBox->addItems({QStringLiteral("Autocommit"), QStringLiteral("Manual")});
    TransactionMode_ComboBox->setToolTip(
        QStringLiteral("Autocommit: each run is committed when it goes through, rolled back when it stops.\n"
                       "Manual: the statements stay in one transaction until Commit or Rollback."));
    Commit_UIButton = new QPushButton(QStringLiteral("Commit"), this);
    Commit_UIButton->setToolTip(QStringLiteral("Commit the open transaction (Ctrl+Shift+C)"));
    Rollback_UIButton = new QPushButton(QStringLiteral("Rollback"), this);
    Rollback_UIButton->setToolTip(QStringLiteral("Roll back the open transaction (Ctrl+Shift+R)"));
    addWidget(TransactionMode_ComboBox);
    addWidget(Commit_UIButton);
    addWidget(Rollback_UIButton);
    ReleaseResults_UIButton = new QPushButton(QStringLiteral("Release Results"), this);
    ReleaseResults_UIButton->setToolTip(
        QStringLiteral("End the transactions that results keep open to read more rows; the rows read so far stay"));
    addWidget(ReleaseResults_UIButton);
    window.addToolBar(Qt::TopToolBarArea, this);

    Transaction_UILabel = new QLabel(&window);
    // A permanent widget stays visible while showMessage displays a temporary text.
    window.statusBar()->addPermanentWidget(Transaction_UILabel);

    // The mode and the box are set before the signal is connected, so that starting up does not
    // count as a choice by the user.
    const bool manual = FSettings.ManualTransactions();
    FTransaction.SetMode(manual ? TTransactionMode::Manual : TTransactionMode::Autocommit);
    TransactionMode_ComboBox->setCurrentIndex(manual ? ManualItem : AutocommitItem);
    connect(TransactionMode_ComboBox, &QComboBox::currentIndexChanged, this, &TTransactionBar::ModeChosen);
    AskEnd = AskInMessageBox;
    // The tick keeps the shown ages moving while nothing else happens.
    FAgeTimer.setInterval(1000);
    connect(&FAgeTimer, &QTimer::timeout, this, &TTransactionBar::ShowState);
    FAgeTimer.start();
    ShowState();
}

void TTransactionBar::ModeChosen(int index)
{
    const bool manual = index == ManualItem;
    // When the mode is already in force there is nothing to ask or save.
    if (manual == (FTransaction.Mode() == TTransactionMode::Manual))
        return;
    // Only leaving Manual can ask. If the work stays, the box is put back with its signals
    // blocked, and neither the mode nor the setting has changed.
    if (!manual && !ConfirmEnd(QStringLiteral("switching to Autocommit"))) {
        const QSignalBlocker quiet(TransactionMode_ComboBox);
        TransactionMode_ComboBox->setCurrentIndex(ManualItem);
        return;
    }
    FTransaction.SetMode(manual ? TTransactionMode::Manual : TTransactionMode::Autocommit);
    FSettings.SetManualTransactions(manual);
    ShowState();
}

// Returns true when the caller may go on. This includes the case of a lost connection, because no
// work is left to protect then.
bool TTransactionBar::ConfirmEnd(const QString& leaving)
{
    if (!FTransaction.HoldsWork())
        return true;
    const QString held = TallyText(FTransaction.Tally());
    // A program told to end does not wait for an answer. Even a failed rollback lets the closing
    // go on, since the work was never committed and ends with the connection.
    if (gui::TTerminationSignals::ClosingOnSignal()) {
        try {
            FTransaction.Rollback();
            std::fprintf(stderr, "%s: the open transaction (%s) was rolled back: the program was asked to end\n",
                         program_invocation_short_name, held.toUtf8().constData());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: the open transaction (%s) could not be rolled back (%s); closing the connection "
                         "undoes it\n", program_invocation_short_name, held.toUtf8().constData(), e.what());
        }
        return true;
    }
    const TEnd answer = AskEnd(QStringLiteral("A transaction is open, holding %1. Commit it before %2?").arg(held, leaving));
    if (answer == TEnd::Cancel)
        return false;
    try {
        const bool commit = answer == TEnd::Commit;
        const TTransactionTally ended = commit ? FTransaction.Commit() : FTransaction.Rollback();
        FWindow.statusBar()->showMessage(EndedText(commit, ended));
    } catch (const ETransactionLost& lost) {
        ReportLost(lost.Lost);
        return true; // nothing is held any more
    } catch (const std::exception& e) {
        // The work may still be open after such a failure, so the caller is told to stay and the
        // controls are refreshed.
        gui::ShowErrorBox(QString::fromStdString(e.what()));
        ShowState();
        return false;
    }
    ShowState();
    return true;
}

// The mode box is handled here and the buttons in ShowState, which works out their real state
// again when busy ends.
void TTransactionBar::SetBusy(bool busy)
{
    FBusy = busy;
    TransactionMode_ComboBox->setEnabled(!busy);
    ShowState();
}

void TTransactionBar::ShowState()
{
    // Returns before FTransaction is read, since a run uses it on its worker. The label keeps its
    // last text meanwhile, although the timer goes on firing.
    if (FBusy) {
        Commit_UIButton->setEnabled(false);
        Rollback_UIButton->setEnabled(false);
        ReleaseResults_UIButton->setEnabled(false);
        return;
    }
    const bool manual = FTransaction.Mode() == TTransactionMode::Manual;
    // Held work enables both buttons whatever the mode is.
    const bool open = FTransaction.HoldsWork();
    const TResultsHold hold = FTransaction.ResultsHold();
    Commit_UIButton->setEnabled(open);
    Rollback_UIButton->setEnabled(open);
    ReleaseResults_UIButton->setEnabled(hold.Transactions > 0);
    QStringList parts;
    if (open)
        parts << QStringLiteral("Open transaction: ") + AgeText(FTransaction.Age()) + QStringLiteral(", ") +
                     TallyText(FTransaction.Tally());
    else if (manual)
        parts << QStringLiteral("No open transaction");
    // Both parts can appear together, as in "Open transaction: 1:05, 2 statements, 3 rows changed
    // ·  Results keep 1 transaction open, the oldest 42 s". In Autocommit with neither part the
    // label is hidden.
    if (hold.Transactions > 0)
        parts << QStringLiteral("Results keep %1 open, the oldest %2")
                     .arg(gui::Plural(static_cast<std::uint64_t>(hold.Transactions), "transaction", "transactions"),
                          AgeText(hold.OldestAge));
    Transaction_UILabel->setVisible(!parts.isEmpty());
    Transaction_UILabel->setText(parts.join(QStringLiteral("  ·  ")));
}

// Rethrowing is how the type behind an exception_ptr is found out. A null pointer is skipped
// first, because rethrowing it is undefined.
bool TTransactionBar::ReportIfLost(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ETransactionLost& lost) {
        ReportLost(lost.Lost);
        return true;
    } catch (...) {
        // Another failure: the caller reports it.
    }
    return false;
}

void TTransactionBar::ReportLost(const TTransactionTally& lost)
{
    const QString text = QStringLiteral("The connection was lost: the open transaction (%1) was not committed")
                             .arg(TallyText(lost));
    // The controls and the status line are brought up to date before the error box appears.
    ShowState();
    FWindow.statusBar()->showMessage(text);
    gui::ShowErrorBox(text);
}

QString TTransactionBar::EndedText(bool committed, const TTransactionTally& tally)
{
    return (committed ? QStringLiteral("Committed: ") : QStringLiteral("Rolled back: ")) + TallyText(tally);
}
