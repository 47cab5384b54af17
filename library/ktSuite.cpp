#include "ktSuite.h"

#include "ktFileUtils.h"
#include "ktINI_File.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The XDG base folder named by `variable`, else `fallback` under the home folder.
std::string UserFolder(const char* variable, const char* fallback)
{
    std::string base = Environment(variable);
    if (base.empty() || base.front() != '/')
        base = Environment("HOME") + "/" + fallback;
    return base + "/" + ktSuite::Name;
}

// Moves ini's file to the configuration folder unless /ini named it or it is beside the program.
void ChooseFolder(TktINI_File& ini, bool forSaving)
{
    if (!ini.CmdLineParm("INI").empty() || ktFileExists(ini.FullPath()))
        return;
    const std::string folder = ktSuite::ConfigFolder();
    if (forSaving) {
        std::error_code ignored;   // a save that follows reports the failure
        std::filesystem::create_directories(folder, ignored);
    }
    ini.SetDirectory(folder + "/");
}

} // namespace

namespace ktSuite {

std::string ConfigFolder()
{
    return UserFolder("XDG_CONFIG_HOME", ".config");
}

std::string CacheFolder()
{
    return UserFolder("XDG_CACHE_HOME", ".cache");
}

bool AnswerVersion(int argc, const char* const* argv, const char* program)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s (%s) %s\n", program, Name, Version);
            std::fflush(stdout);
            return true;
        }
    return false;
}

void UsePerUserFile(TktINI_File& ini, bool forSaving)
{
    // After the command line is parsed and before the file is read.
    ini.OnMapCmdLine = [mapped = std::move(ini.OnMapCmdLine), forSaving](TktCustomFile_IO& sender) {
        ChooseFolder(static_cast<TktINI_File&>(sender), forSaving);
        if (mapped)
            mapped(sender);
    };
}

} // namespace ktSuite
