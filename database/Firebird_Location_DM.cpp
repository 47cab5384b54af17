/*
 * Maps database aliases to locations and logins through one object, created on demand, that wraps
 * an INI file. The constructor configures the file and then loads it; the getters read from the
 * loaded sections, and TakeText replaces their content from memory.
 */
#include "Firebird_Location_DM.h"

#include "ktSuite.h"

#include <sstream>

namespace {

std::unique_ptr<TFirebird_Location>& Instance()
{
    static std::unique_ptr<TFirebird_Location> instance;
    return instance;
}

} // namespace

TFirebird_Location::TFirebird_Location() : ktINI_File1(std::make_unique<TktINI_File>())
{
    TktINI_File& ini = *ktINI_File1;
    ini.SetFilename("Firebird_Aliases.ini");
    ini.SetOpenOnLoad(true);
    ini.SetAutoOpenDialog(false);
    ini.SetMakeBackup(false);
    ini.SetCmdLineParms("/ini");
    // The handler captures this, so the object must stay at its address. It is installed before
    // Loaded, which takes the command line.
    ini.OnCmdLnHelp = [this](std::string& Text) { ktINI_File1CmdLnHelp(Text); };
    ktSuite::UsePerUserFile(ini, false);
    ini.Loaded();
}

std::string TFirebird_Location::GetDatabasePath(const std::string& Alias)
{
    return ktINI_File1->ReadString("databases", Alias);
}

std::string TFirebird_Location::GetUserName(const std::string& Alias)
{
    return ktINI_File1->ReadString(UsersSection, Alias, "");
}

std::string TFirebird_Location::GetRoleName(const std::string& Alias)
{
    return ktINI_File1->ReadString(RolesSection, Alias, "");
}

void TFirebird_Location::TakeText(const std::string& Text)
{
    ktINI_File1->Clear();
    std::istringstream text(Text);
    ktINI_File1->ReadFromText(text);
}

void TFirebird_Location::ktINI_File1CmdLnHelp(std::string& Text)
{
    Text.clear();
}

TFirebird_Location& Firebird_Location()
{
    auto& instance = Instance();
    if (!instance)
        instance = std::make_unique<TFirebird_Location>();
    return *instance;
}

void FreeFirebird_Location()
{
    // References handed out earlier by Firebird_Location() dangle after this.
    Instance().reset();
}
