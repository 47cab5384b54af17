#pragma once
// What Sqlbench's status line says after a run, by how it left its transaction.

#include "SqlbenchTransaction.h"
#include "StatementRun.h"

#include <QString>

#include <exception>

// "1.234 s".
QString Seconds(qint64 milliseconds);
// The message of an error, "Unknown error" when it has none.
QString MessageOf(const std::exception_ptr& error);

// "2 statements, 3 rows changed".
QString TallyText(const TTransactionTally& tally);
// A statement of Run Query that returned no rows; `holdsWork`: the open
// transaction holds work afterwards.
QString StatementDoneText(const TStatementRun& run, bool holdsWork);
// A script that went through.
QString ScriptDoneText(const TStatementRun& run, bool holdsWork);
// A run that stopped at a failed statement; empty when there is nothing to
// add to the error box (a statement of Run Query in Autocommit mode);
// `holdsWork`: the open transaction holds work afterwards.
QString StoppedText(const TStatementRun& run, bool holdsWork);
// What becomes of the open transaction after a statement of Manual mode was undone.
QString StaysOpenText(bool holdsWork);
