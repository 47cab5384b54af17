#include "AliasFile.h"

#include "Firebird_Location_DM.h"
#include "ktINI_File.h"

#include <QFileInfo>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace gui {

namespace {

const char* const DatabasesSection = "Databases";

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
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
    const bool exists = std::filesystem::exists(path, error);
    if ((exists && ::access(file.c_str(), W_OK) != 0) || ::access(path.parent_path().c_str(), W_OK) != 0)
        throw std::runtime_error("Cannot write the alias file " + file +
                                 ": no write permission. Start the program with /ini=FILE naming an alias file "
                                 "you can write.");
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
    if (name.find('=') != std::string::npos || HasLineBreak(name))
        return "An alias name cannot hold \"=\" or a line break.";
    if (name.front() == '[' || name.front() == ';' || name.front() == '#')
        return "An alias name cannot begin with \"[\", \";\" or \"#\".";
    return {};
}

std::string AddAlias(const std::string& Alias, const std::string& Location)
{
    if (const std::string problem = AliasNameProblem(Alias); !problem.empty())
        throw std::runtime_error(problem);
    const std::string name = Trimmed(Alias);
    const std::string location = Trimmed(Location);
    if (location.empty() || HasLineBreak(location))
        throw std::runtime_error("Give the database's location: a .fdb file or host:path.");

    const std::string target = AliasFileForWriting();
    if (target.empty())
        throw std::runtime_error("The alias file could not be read, so no alias can be added to it.");
    CheckWritable(target);
    // The file as it is now, so that aliases another program added meanwhile stay.
    TktINI_File file;
    file.SetFilename(target);
    file.SetAutoOpenDialog(false);
    file.SetMakeBackup(false);
    file.SetIgnore_CmdLine(true);
    file.SetOpenOnLoad(true);
    file.Loaded();
    file.WriteString(DatabasesSection, name, location);
    file.SetWriteMode(ktWM_AddSection);
    file.SaveToFile(target);
    Firebird_Location().ktINI_File1->WriteString(DatabasesSection, name, location);
    return target;
}

} // namespace gui
