#pragma once
// Exports the rows of a select to a file with a progress dialog that can
// cancel it: CSV, or tab-separated text for a .txt or .tsv name.

#include <QString>

#include <string>
#include <vector>

class QWidget;
class TIBDatabase;
struct TFbParam;

// What the status line says afterwards: the rows exported, or that the
// export was cancelled (the file is then removed).
QString ExportWithProgress(QWidget& parent, TIBDatabase& database, const std::string& table, const std::string& sql,
                           const std::vector<TFbParam>& params, const std::string& fileName);
