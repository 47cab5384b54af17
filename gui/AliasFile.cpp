/*
 * Changes aliases by editing the text of the alias file rather than rewriting it from parsed
 * values. SaveAlias and RemoveAlias check and trim their input, then pass EditAliasFile a function
 * from old text to new. EditAliasFile alone locks, reads, writes and commits, and afterwards hands
 * the new text to the registry, from which ReadAlias answers. An exception thrown before the
 * commit leaves both the file and the registry as they were.
 */
#include "AliasFile.h"

#include "Firebird_Location_DM.h"
#include "ReplacingFile.h"
#include "ktCommon.h"
#include "ktFileLock.h"
#include "ktFileUtils.h"
#include "ktINI_File.h"
#include "ktIniLines.h"
#include "ktTextEncoding.h"

#include <QFileInfo>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace gui {

namespace {

const char* const DatabasesSection = TFirebird_Location::DatabasesSection;
const char* const UsersSection = TFirebird_Location::UsersSection;
const char* const RolesSection = TFirebird_Location::RolesSection;

std::string Trimmed(const std::string& text)
{
    // Only blanks and tabs are trimmed. A line break at either end survives, so that HasLineBreak
    // still finds it in a trimmed name or location.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // For "  ab " the first kept position is 2 and the last 3, giving a length of 3 - 2 + 1 = 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Replacing a file needs a writable folder (the new text is renamed into
// place) and, for an existing file, write access to it.
void CheckWritable(const std::string& file)
{
    const std::filesystem::path path(file);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        throw std::runtime_error("Cannot create the folder " + path.parent_path().string() + ": " + error.message());
    // For a file that does not exist yet, only the folder's permission counts.
    const bool exists = std::filesystem::exists(path, error);
    if ((exists && ::access(file.c_str(), W_OK) != 0) || ::access(path.parent_path().c_str(), W_OK) != 0)
        throw std::runtime_error("Cannot write the alias file " + file +
                                 ": no write permission. Start the program with /ini=FILE naming an alias file "
                                 "you can write.");
}

bool AliasInText(const std::string& text, const std::string& alias)
{
    TktINI_File ini;
    std::istringstream stream(text);
    ini.ReadFromText(stream);
    // An alias with an empty value counts as absent, so its name can be taken by a rename.
    return !ini.ReadString(DatabasesSection, alias, "").empty();
}

// The key's line with the value, or no line for an empty value.
std::string SetOrRemove(const std::string& text, const char* section, const std::string& key,
                        const std::string& value, const std::string& oldKey)
{
    // This text is used only for an empty value. Both names are then cleared: renaming "emp" to
    // "staff" with no user leaves a user line under neither.
    const std::string unnamed = ktIniRemoveKey(text, section, oldKey);
    return value.empty() ? ktIniRemoveKey(unnamed, section, key) : ktIniSetKey(text, section, key, value, oldKey);
}

// Reads the alias file, edits its text and writes it back, all under its
// lock; the registry then reads the new text. Returns the file written.
std::string EditAliasFile(const std::function<std::string(std::string)>& edit)
{
    const std::string target = AliasFileForWriting();
    if (target.empty())
        throw std::runtime_error("The alias file could not be read, so no alias can be added to it.");
    CheckWritable(target);
    TktFileLock lock(target);
    // Read again under the lock instead of using the registry's text, since another program may
    // have added aliases after this one started.
    std::string text = ktFileExists(target) ? ktReadFile(target) : std::string();
    // The mark is taken off so that the edit sees the first line as plain text; it is put back on
    // writing if the file had one.
    const bool mark = ktStripByteOrderMark(text);
    // The edit may throw, as for a name already taken. Nothing has been written at this point.
    text = edit(std::move(text));
    TReplacingFile file(target);
    file.Write((mark ? ktUtf8ByteOrderMark : "") + text);
    file.Commit();
    // Follows the commit, so the registry does not offer an alias that failed to reach the file.
    // It gets the text without the mark.
    Firebird_Location().TakeText(text);
    return target;
}

} // namespace

std::string AliasFileForWriting()
{
    try {
        return Firebird_Location().ktINI_File1->FullPath();
    } catch (const std::exception&) {
        return {}; // the file could not be read; its error was reported when it was
    }
}

QString AliasFileTip(const std::string& aliasFile)
{
    const QString file = QString::fromStdString(aliasFile);
    if (file.isEmpty())
        return QStringLiteral("The alias file could not be read");
    return QFileInfo::exists(file) ? QStringLiteral("Aliases from %1").arg(file)
                                   : QStringLiteral("No alias file yet: Add Database… writes %1").arg(file);
}

std::string AliasNameProblem(const std::string& alias)
{
    const std::string name = Trimmed(alias);
    if (name.empty())
        return "Give the alias a name.";
    // The first "=" ends the key in an INI line: "a=b" as a name would be read back as key "a".
    // The characters refused below would make the line a section header or a comment.
    if (name.find('=') != std::string::npos || HasLineBreak(name))
        return "An alias name cannot hold \"=\" or a line break.";
    if (name.front() == '[' || name.front() == ';' || name.front() == '#')
        return "An alias name cannot begin with \"[\", \";\" or \"#\".";
    return {};
}

TAliasEntry ReadAlias(const std::string& Alias)
{
    TFirebird_Location& registry = Firebird_Location();
    return {Alias, registry.GetDatabasePath(Alias), registry.GetUserName(Alias), registry.GetRoleName(Alias)};
}

std::string AddAlias(const std::string& Alias, const std::string& Location)
{
    // The empty user and role also remove login lines stored under this name, so adding over an
    // existing alias resets its login.
    return SaveAlias({Alias, Location, {}, {}});
}

std::string SaveAlias(const TAliasEntry& Entry, const std::string& OldName)
{
    if (const std::string problem = AliasNameProblem(Entry.Name); !problem.empty())
        throw std::runtime_error(problem);
    const std::string name = Trimmed(Entry.Name);
    const std::string location = Trimmed(Entry.Location);
    if (location.empty() || HasLineBreak(location))
        throw std::runtime_error("Give the database's location: a .fdb file or host:path.");
    if (HasLineBreak(Entry.User) || HasLineBreak(Entry.Role))
        throw std::runtime_error("A user name or role cannot hold a line break.");
    const std::string user = Trimmed(Entry.User);
    const std::string role = Trimmed(Entry.Role);
    const std::string oldName = Trimmed(OldName);
    // When SameText_kt finds both names equal this is no rename, so the alias is not refused on
    // account of its own entry. An empty old name means adding, where an existing alias of that
    // name is overwritten.
    const bool renamed = !oldName.empty() && !SameText_kt(oldName, name);
    return EditAliasFile([&](std::string text) {
        // Checked inside the edit, on the text read under the lock, so that an alias another
        // program has just added is seen as well.
        if (renamed && AliasInText(text, name))
            throw std::runtime_error("An alias named " + name + " exists already.");
        text = ktIniSetKey(text, DatabasesSection, name, location, oldName);
        // The login sections use the alias name as their key too, so a rename has to move all
        // three together.
        text = SetOrRemove(text, UsersSection, name, user, oldName);
        return SetOrRemove(text, RolesSection, name, role, oldName);
    });
}

std::string RemoveAlias(const std::string& Alias)
{
    const std::string name = Trimmed(Alias);
    return EditAliasFile([&](std::string text) {
        // A login left behind would apply to a later alias of the same name.
        for (const char* section : {DatabasesSection, UsersSection, RolesSection})
            text = ktIniRemoveKey(text, section, name);
        return text;
    });
}

} // namespace gui
