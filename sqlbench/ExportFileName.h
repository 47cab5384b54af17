#pragma once
// The export dialog's file names: one proposed from the statement, and the
// chosen format's extension added to a typed name that has none.

#include <QString>

// "<TABLE>.csv" for a statement that reads one named table ("... from
// TABLE ..."), else "result.csv".
QString ProposedExportName(const QString& sql);

// The name with ".csv" or ".tsv" after it, by the chosen name filter, when
// it has no extension of its own.
QString WithFormatExtension(const QString& fileName, const QString& chosenFilter);
