#pragma once
// Adding an alias to the alias file: the [Databases] section gets the alias,
// every other line of the file stays as it was.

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

// Adds Alias = Location to the alias file (an alias of that name gets the new
// location) and to the registry read at start, so that it opens at once.
// Returns the file written. Throws std::runtime_error, with nothing written,
// for a bad name or location or a file that cannot be written: a file the
// registry read and cannot be replaced is never shadowed by another one.
std::string AddAlias(const std::string& Alias, const std::string& Location);

} // namespace gui
