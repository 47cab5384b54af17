/*
 * Asks the user how a CSV file is to be loaded and returns the answers as options. AskCsvOptions
 * fetches the choices remembered for the path, runs the dialog with them and, once it is accepted,
 * remembers the new ones. The constructor first fills the fields with guesses from the file's name
 * and first line, then lets remembered choices replace them. Options reads the widgets as they
 * stand, so it is called after the dialog has closed with Load.
 */
#include "Csv_dialog.h"

#include "AliasNames.h"
#include "Csv_choices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

namespace datloader {

namespace {

std::string FirstLine(const std::string& path)
{
    // A file that cannot be opened gives an empty line, for which GuessedDelimiter answers a
    // comma.
    std::ifstream file(path, std::ios::binary);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string TableNamedAs(const std::string& path)
{
    // The path /data/customer.csv proposes CUSTOMER. The cast to unsigned char is needed because
    // toupper is undefined for negative values, which bytes outside ASCII can have.
    std::string name = std::filesystem::path(path).stem().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

} // namespace

char GuessedDelimiter(const std::string& firstLine)
{
    const auto count = [&](char c) { return std::count(firstLine.begin(), firstLine.end(), c); };
    const auto commas = count(',');
    // A tab must beat the commas and at least equal the semicolons; a semicolon must beat the
    // commas. So "a;b;c,d" gives a semicolon (2 to 1), while "a;b,c" is a tie and gives a comma.
    if (count('\t') > commas && count('\t') >= count(';'))
        return '\t';
    return count(';') > commas ? ';' : ',';
}

TCsvDialog::TCsvDialog(const std::string& path, const std::optional<TCsvOptions>& remembered, QWidget* parent)
    : QDialog(parent), Path_(path)
{
    setWindowTitle(QStringLiteral("Load CSV file"));
    auto* form = new QFormLayout(this);
    Alias_ComboBox = new QComboBox(this);
    Alias_ComboBox->setEditable(true);
    for (const std::string& alias : gui::ReadAliasNames())
        Alias_ComboBox->addItem(QString::fromStdString(alias));
    Table_Edit = new QLineEdit(QString::fromStdString(TableNamedAs(path)), this);
    Fields_Edit = new QLineEdit(this);
    Fields_Edit->setPlaceholderText(QStringLiteral("from the file's header row"));
    Delimiter_ComboBox = new QComboBox(this);
    // Each item carries its delimiter as an int: findData selects by it and Options casts it back.
    // A delimiter without an item here is not found and leaves nothing selected.
    Delimiter_ComboBox->addItem(QStringLiteral("Comma"), QVariant(int(',')));
    Delimiter_ComboBox->addItem(QStringLiteral("Semicolon"), QVariant(int(';')));
    Delimiter_ComboBox->addItem(QStringLiteral("Tab"), QVariant(int('\t')));
    Delimiter_ComboBox->setCurrentIndex(Delimiter_ComboBox->findData(int(GuessedDelimiter(FirstLine(path)))));
    Clear_CheckBox = new QCheckBox(QStringLiteral("Empty the table first"), this);
    Modify_CheckBox = new QCheckBox(QStringLiteral("Update rows whose primary key is in the file"), this);
    Commit_SpinBox = new QSpinBox(this);
    // The range comes before the value, since a spin box starts with a maximum of 99 and would cut
    // a larger value down to it.
    Commit_SpinBox->setRange(1, 1000000000);
    Commit_SpinBox->setValue(static_cast<int>(CsvCommitEvery));
    Commit_SpinBox->setSuffix(QStringLiteral(" records"));
    Check_CheckBox = new QCheckBox(QStringLiteral("Only check the file against the table; load nothing"), this);
    Rejects_Edit = new QLineEdit(this);
    Rejects_Edit->setPlaceholderText(QStringLiteral("none: the first failing record ends the load"));
    // Just these four choices are remembered. Emptying the table, updating by key, the commit
    // interval, checking and the rejects file start afresh each time, so a table is emptied only
    // when that is ticked for this load.
    if (remembered) {
        Alias_ComboBox->setCurrentText(QString::fromStdString(remembered->Alias));
        Table_Edit->setText(QString::fromStdString(remembered->Table));
        Fields_Edit->setText(QString::fromStdString(CsvFieldsText(remembered->Fields)));
        Delimiter_ComboBox->setCurrentIndex(Delimiter_ComboBox->findData(int(remembered->Delimiter)));
    }
    form->addRow(QString::fromStdString(std::filesystem::path(path).filename().string()), new QWidget(this));
    form->addRow(QStringLiteral("&Database alias:"), Alias_ComboBox);
    form->addRow(QStringLiteral("&Table:"), Table_Edit);
    form->addRow(QStringLiteral("&Columns:"), Fields_Edit);
    form->addRow(QStringLiteral("&Delimiter:"), Delimiter_ComboBox);
    form->addRow(Clear_CheckBox);
    form->addRow(Modify_CheckBox);
    form->addRow(QStringLiteral("Co&mmit every:"), Commit_SpinBox);
    form->addRow(Check_CheckBox);
    form->addRow(QStringLiteral("&Rejects file:"), Rejects_Edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Load"));
    // Loads only once an alias and a table are named.
    const auto enableLoad = [this, buttons] {
        // Blanks alone do not count as a name, which matches the trimming in Options.
        buttons->button(QDialogButtonBox::Ok)
            ->setEnabled(!Alias_ComboBox->currentText().trimmed().isEmpty() && !Table_Edit->text().trimmed().isEmpty());
    };
    connect(Alias_ComboBox, &QComboBox::currentTextChanged, this, enableLoad);
    connect(Table_Edit, &QLineEdit::textChanged, this, enableLoad);
    // The signals fire only on later changes, so the button's first state has to be set by this
    // call.
    enableLoad();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

TCsvOptions TCsvDialog::Options() const
{
    TCsvOptions options;
    options.Alias = Alias_ComboBox->currentText().trimmed().toStdString();
    options.Table = Table_Edit->text().trimmed().toStdString();
    options.Fields = CsvFields(Fields_Edit->text().toStdString());
    options.Delimiter = static_cast<char>(Delimiter_ComboBox->currentData().toInt());
    options.Clear = Clear_CheckBox->isChecked();
    options.Modify = Modify_CheckBox->isChecked();
    options.CommitEvery = Commit_SpinBox->value();
    options.Check = Check_CheckBox->isChecked();
    // Joining paths keeps an absolute name as it is: beside /data/c.csv, bad.txt becomes
    // /data/bad.txt, while /tmp/bad.txt stays. An empty text leaves Rejects at its default.
    const std::string rejects = Rejects_Edit->text().trimmed().toStdString();
    // A name without a folder stands beside the CSV file.
    if (!rejects.empty())
        options.Rejects = (std::filesystem::path(Path_).parent_path() / rejects).lexically_normal().string();
    return options;
}

std::optional<TCsvOptions> AskCsvOptions(const std::string& path, QWidget* parent)
{
    TCsvDialog dialog(path, RememberedCsvOptions(path), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const TCsvOptions options = dialog.Options();
    // Remembered on acceptance, before any loading, so a load that fails still finds its choices
    // proposed the next time.
    RememberCsvOptions(path, options);
    return options;
}

} // namespace datloader
