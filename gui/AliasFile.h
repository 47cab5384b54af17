#pragma once
// Adding, changing and removing an alias in the alias file: its lines in
// [Databases] (and its login's in [Database Users] and [Database Roles]) are
// edited in place, every other line of the file stays as it was. Each edit
// reads, changes and writes the file under its lock, so that programs adding
// aliases at once keep each other's.

#include <QString>

#include <string>

namespace gui {

// The alias file the registry read, or the per-user file it would read when
// it found none: the file a new alias goes to. Empty when the alias file
// could not be read.
std::string AliasFileForWriting();
// Says which alias file that is, for a tooltip.
QString AliasFileTip(const std::string& aliasFile);

// Empty when `alias` can be a key of the alias file, else why not.
std::string AliasNameProblem(const std::string& alias);

// An alias as the alias file has it.
struct TAliasEntry {
    std::string Name;
    std::string Location;
    std::string User; // empty: the login of the environment, else SYSDBA
    std::string Role;
};

// The alias as the registry read it; empty fields for an unknown one.
TAliasEntry ReadAlias(const std::string& Alias);

// Adds Alias = Location to the alias file (an alias of that name gets the new
// location) and to the registry read at start, so that it opens at once.
// Returns the file written. Throws std::runtime_error, with nothing written,
// for a bad name or location or a file that cannot be written: a file the
// registry read and cannot be replaced is never shadowed by another one.
std::string AddAlias(const std::string& Alias, const std::string& Location);
// The same with the alias's login; with OldName, changes that alias instead
// (renamed when the name differs; refused when another alias has the new name).
std::string SaveAlias(const TAliasEntry& Entry, const std::string& OldName = {});
// Removes the alias and its login; returns the file written.
std::string RemoveAlias(const std::string& Alias);

} // namespace gui
