/*
 * Builds the status line's sentences from a run's outcome. They divide on whether the run kept its
 * transaction open: then they say whether work is still uncommitted, otherwise what was committed
 * or rolled back. Callers pass `holdsWork` because the outcome tells how the run ended, while the
 * open transaction may also hold work from before it. The small note functions return an empty
 * string when they have nothing to say, so they can be appended without a test.
 */
#include "RunStatus.h"

#include "CountText.h"

namespace {

bool Manual(const TStatementRun& run) { return run.Outcome().Ended == TRunEnd::KeptOpen; }

QString RowsChanged(std::uint64_t rows) { return gui::Plural(rows, "row changed", "rows changed"); }

// What SET TRANSACTION rolled back, as isql does; empty when nothing.
QString DroppedNote(const TStatementRun& run)
{
    const TTransactionTally& dropped = run.Outcome().Dropped;
    if (dropped.Statements == 0)
        return {};
    return QStringLiteral("; SET TRANSACTION rolled back the work before it (") + TallyText(dropped) +
           QStringLiteral("), as isql does");
}

QString NotCommittedNote(bool holdsWork) { return holdsWork ? QStringLiteral(", not committed yet") : QString(); }

} // namespace

QString Seconds(qint64 milliseconds)
{
    // Dividing by 1000.0 keeps the fraction: 1234 becomes "1.234 s", 50 becomes "0.050 s".
    return QString::number(milliseconds / 1000.0, 'f', 3) + QStringLiteral(" s");
}

QString MessageOf(const std::exception_ptr& error)
{
    try {
        // Rethrowing is how the stored exception's type is found out. The pointer must not be
        // null, which rethrow_exception does not allow.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString TallyText(const TTransactionTally& tally)
{
    return gui::Plural(static_cast<std::uint64_t>(tally.Statements), "statement", "statements") + QStringLiteral(", ") +
           RowsChanged(tally.RowsChanged);
}

QString StatementDoneText(const TStatementRun& run, bool holdsWork)
{
    const QString rows = RowsChanged(run.Outcome().RowsChanged);
    if (!Manual(run))
        return QStringLiteral("Statement executed and committed, ") + rows;
    return QStringLiteral("Statement executed, ") + rows + NotCommittedNote(holdsWork) + DroppedNote(run);
}

QString ScriptDoneText(const TStatementRun& run, bool holdsWork)
{
    const TRunOutcome& outcome = run.Outcome();
    // Work is called uncommitted only when the run kept its transaction open, whatever `holdsWork`
    // says.
    return gui::Plural(static_cast<std::uint64_t>(outcome.StatementsRun), "statement ran", "statements ran") +
           QStringLiteral(", ") + RowsChanged(outcome.RowsChanged) + NotCommittedNote(holdsWork && Manual(run)) +
           DroppedNote(run);
}

QString StaysOpenText(bool holdsWork)
{
    return holdsWork ? QStringLiteral("the transaction stays open") : QStringLiteral("no transaction is open");
}

QString StoppedText(const TStatementRun& run, bool holdsWork)
{
    const TRunOutcome& outcome = run.Outcome();
    // A single statement has no position to report. Outside Manual the text is empty, and the
    // error box says it alone.
    if (!run.Script())
        return Manual(run) ? QStringLiteral("The statement failed and was undone; ") + StaysOpenText(holdsWork)
                           : QString();
    // The count for the failed statement's index gets 1 added, so that numbering starts at 1: a
    // count of 2 reads as "statement 3".
    const QString stopped = QStringLiteral("Stopped at statement %1 of %2")
                                .arg(run.SqlStatements(static_cast<std::size_t>(outcome.FailedStatement)) + 1)
                                .arg(run.SqlStatements());
    if (Manual(run))
        return stopped + QStringLiteral(", ") + RowsChanged(outcome.RowsChanged) + QStringLiteral("; ") +
               StaysOpenText(holdsWork) + DroppedNote(run);
    // A rollback that undid no statements is worded like no rollback at all.
    if (outcome.Ended != TRunEnd::RolledBack || outcome.EndedTally.Statements == 0)
        return stopped + QStringLiteral(", nothing to roll back") + DroppedNote(run);
    return stopped + QStringLiteral("; rolled back what ran since the last commit: ") + TallyText(outcome.EndedTally) +
           DroppedNote(run);
}
