#pragma once
// The alias registry: one per process, it reads "Firebird_Aliases.ini" once
// and maps short aliases (section "Databases") to database locations. An
// alias's own login, when it has one, is its user name in section
// "Database Users" and its role in "Database Roles", keyed by the alias too.

#include "ktINI_File.h"

#include <memory>
#include <string>

class TFirebird_Location {
public:
    // Configures ktINI_File1 and runs its after-load step, which takes /ini
    // from the command line and reads the alias file when it exists.
    TFirebird_Location();

    // The location of Alias, empty when the alias is unknown.
    std::string GetDatabasePath(const std::string& Alias);

    // The alias's own user name and role; empty when it has none.
    std::string GetUserName(const std::string& Alias);
    std::string GetRoleName(const std::string& Alias);

    // Reads the alias file's new text after this process rewrote it.
    void TakeText(const std::string& Text);

    // Empties the help text: the registry never shows help nor stops a program.
    void ktINI_File1CmdLnHelp(std::string& Text);

    std::unique_ptr<TktINI_File> ktINI_File1;

    static constexpr const char* DatabasesSection = "Databases";
    static constexpr const char* UsersSection = "Database Users";
    static constexpr const char* RolesSection = "Database Roles";
};

// The process's registry, created on first use. An error while reading the
// alias file reaches the caller and keeps no instance; the next call tries again.
TFirebird_Location& Firebird_Location();

// Frees the registry if it was created; the next Firebird_Location() reads anew.
void FreeFirebird_Location();
