#pragma once
// The alias registry: one per process, it reads "Firebird_Aliases.ini" once
// and maps short aliases (section "Databases") to database locations.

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

    // Empties the help text: the registry never shows help nor stops a program.
    void ktINI_File1CmdLnHelp(std::string& Text);

    std::unique_ptr<TktINI_File> ktINI_File1;
};

// The process's registry, created on first use. An error while reading the
// alias file reaches the caller and keeps no instance; the next call tries again.
TFirebird_Location& Firebird_Location();

// Frees the registry if it was created; the next Firebird_Location() reads anew.
void FreeFirebird_Location();
