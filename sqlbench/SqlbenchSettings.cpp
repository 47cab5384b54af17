/*
 * Keeps the last alias and the transaction mode in one section of an INI file that is opened once,
 * at construction. Getters read through the INI component at each call; setters compare with the
 * stored value first and write through Save when it differs.
 */
#include "SqlbenchSettings.h"

#include "ErrorBox.h"
#include "ktCommon.h"
#include "ktIniUpdate.h"
#include "ktSuite.h"

#include <exception>

namespace {

const char* const Section = "Sqlbench";
const char* const LastAliasKey = "LastAlias";
const char* const TransactionModeKey = "TransactionMode";
const char* const Manual = "Manual";

} // namespace

TSqlbenchSettings::TSqlbenchSettings() : ktINI_File1(std::make_unique<TktINI_File>())
{
    // Options and location must be set before Loaded, which opens the file by them.
    ConfigureIniFile(*ktINI_File1);
    ktSuite::UsePerUserFile(*ktINI_File1, true);
    try {
        ktINI_File1->Loaded();
    } catch (const std::exception&) {
        // Settings only: the window opens without them (an alias file named
        // by /ini that cannot be read is reported by the alias registry).
    }
}

void TSqlbenchSettings::ConfigureIniFile(TktINI_File& ini)
{
    ini.SetOpenOnLoad(true);
    ini.SetAutoOpenDialog(false);
    ini.SetMakeBackup(false);
    ini.SetCmdLineParms("/ini");
    ini.SetCmdLineHelp({"Usage: sqlbench [/ini FILE] [--version]",
                        "   /ini FILE \t- the alias file and settings file to use (sqlbench.ini beside the "
                        "program, else in ~/.config/" + std::string(ktSuite::Name) + "/)",
                        "   --version \t- prints the version",
                        "   --help, /?\t- prints this help"});
}

std::string TSqlbenchSettings::LastAlias()
{
    return ktINI_File1->ReadString(Section, LastAliasKey, "");
}

void TSqlbenchSettings::SetLastAlias(const std::string& Alias)
{
    // An empty alias never replaces the remembered one.
    if (Alias.empty() || Alias == LastAlias())
        return;
    Save(LastAliasKey, Alias);
}

bool TSqlbenchSettings::ManualTransactions()
{
    // A missing key, or any value that does not match Manual, reads as Autocommit.
    return SameText_kt(ktINI_File1->ReadString(Section, TransactionModeKey, ""), Manual);
}

void TSqlbenchSettings::SetManualTransactions(bool manual)
{
    // With no key stored yet, setting false writes nothing: the missing key already means
    // Autocommit.
    if (manual != ManualTransactions())
        Save(TransactionModeKey, manual ? Manual : "Autocommit");
}

void TSqlbenchSettings::Save(const std::string& key, const std::string& value)
{
    gui::Guarded([&] { ktUpdateIniFile(*ktINI_File1, [&] { ktINI_File1->WriteString(Section, key, value); }); })();
}
