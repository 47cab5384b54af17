#pragma once
// The window's questions before a CSV file is loaded: the database alias,
// the table, the columns when the file has no header row, the delimiter,
// and whether the table is emptied first or its rows updated by key.

#include <optional>
#include <string>

#include "Csv_load.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

namespace datloader {

class TCsvDialog : public QDialog {
    Q_OBJECT

public:
    // Proposes the table named as the file and the delimiter its first line uses.
    TCsvDialog(const std::string& path, QWidget* parent = nullptr);

    // The options as chosen (commit count and lock timeout left at their defaults).
    TCsvOptions Options() const;

    QComboBox* Alias_ComboBox;
    QLineEdit* Table_Edit;
    QLineEdit* Fields_Edit;
    QComboBox* Delimiter_ComboBox;
    QCheckBox* Clear_CheckBox;
    QCheckBox* Modify_CheckBox;
};

// Asks for a CSV file's options; none when the user cancels.
std::optional<TCsvOptions> AskCsvOptions(const std::string& path, QWidget* parent);

// The delimiter of a CSV line: the one of ; and tab that occurs more often
// than commas, else a comma.
char GuessedDelimiter(const std::string& firstLine);

} // namespace datloader
