#pragma once
// The window's questions before a CSV file is loaded: the database alias,
// the table, the columns when the file has no header row, the delimiter,
// whether the table is emptied first or its rows updated by key, the
// records per commit, whether the file is only checked, and where failing
// records go.

#include <optional>
#include <string>

#include "Csv_load.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>

namespace datloader {

class TCsvDialog : public QDialog {
    Q_OBJECT

public:
    // Proposes what `remembered` holds for the file, else the table named as
    // the file and the delimiter its first line uses.
    TCsvDialog(const std::string& path, const std::optional<TCsvOptions>& remembered, QWidget* parent = nullptr);

    // The options as chosen (the lock timeout left at its default).
    TCsvOptions Options() const;

    QComboBox* Alias_ComboBox;
    QLineEdit* Table_Edit;
    QLineEdit* Fields_Edit;
    QComboBox* Delimiter_ComboBox;
    QCheckBox* Clear_CheckBox;
    QCheckBox* Modify_CheckBox;
    QSpinBox* Commit_SpinBox;
    QCheckBox* Check_CheckBox;
    QLineEdit* Rejects_Edit;

private:
    std::string Path_;
};

// Asks for a CSV file's options, proposing those last chosen for it; none
// when the user cancels. The choice is remembered for the file.
std::optional<TCsvOptions> AskCsvOptions(const std::string& path, QWidget* parent);

// The delimiter of a CSV line: the one of ; and tab that occurs more often
// than commas, else a comma.
char GuessedDelimiter(const std::string& firstLine);

} // namespace datloader
