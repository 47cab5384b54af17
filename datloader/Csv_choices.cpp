/*
 * Keeps four of a CSV file's load options in an ini file, in a section named by the file's path.
 * Reading and writing share Configure, so both use the same file and settings. Since the choices
 * are a convenience, standard exceptions end here: a failed read gives no options and a failed
 * write is dropped.
 */
#include "Csv_choices.h"

#include <filesystem>

#include "ktINI_File.h"
#include "ktSuite.h"

namespace datloader {

namespace {

const char* const ChoicesFile = "datloader-csv.ini";

void Configure(TktINI_File& ini)
{
    ini.SetIgnore_CmdLine(true);
    ini.SetAutoOpenDialog(false);
    ini.SetMakeBackup(false);
    ini.SetFilename(ktSuite::ConfigFolder() + "/" + ChoicesFile);
    ini.Loaded();
}

// CsvDelimiter reads the word back as a tab; the other delimiters are stored as themselves.
std::string DelimiterText(char delimiter) { return delimiter == '\t' ? "tab" : std::string(1, delimiter); }

} // namespace

std::optional<TCsvOptions> RememberedCsvOptions(const std::string& path)
{
    try {
        TktINI_File ini;
        Configure(ini);
        TCsvOptions options;
        options.Table = ini.ReadString(path, "table", "");
        // The table serves as the sign that a section exists: without one, nothing counts as
        // remembered, whatever the other keys hold.
        if (options.Table.empty())
            return std::nullopt;
        options.Alias = ini.ReadString(path, "alias", "");
        options.Fields = CsvFields(ini.ReadString(path, "fields", ""));
        options.Delimiter = CsvDelimiter(ini.ReadString(path, "delimiter", ","));
        return options;
    } catch (const std::exception&) {
        return std::nullopt; // choices only: the dialog proposes its own
    }
}

void RememberCsvOptions(const std::string& path, const TCsvOptions& options)
{
    try {
        std::error_code ignored; // the save below reports a folder it cannot use
        std::filesystem::create_directories(ktSuite::ConfigFolder(), ignored);
        TktINI_File ini;
        Configure(ini);
        ini.WriteString(path, "alias", options.Alias);
        ini.WriteString(path, "table", options.Table);
        ini.WriteString(path, "fields", CsvFieldsText(options.Fields));
        ini.WriteString(path, "delimiter", DelimiterText(options.Delimiter));
        ini.SetWriteMode(ktWM_AddSection);
        ini.Save();
    } catch (const std::exception&) {
        // Choices only: the load does not depend on them.
    }
}

} // namespace datloader
