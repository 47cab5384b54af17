#pragma once
// The suite's own name and version, and the per-user folders named after it.

#include <string>

class TktINI_File;

namespace ktSuite {

// The name of the suite's folders and package.
inline constexpr const char* Name = SUITE_NAME;
// The version the build was made with.
inline constexpr const char* Version = SUITE_VERSION;

// $XDG_CONFIG_HOME/<Name>, by default ~/.config/<Name>; not created here.
std::string ConfigFolder();
// $XDG_CACHE_HOME/<Name>, by default ~/.cache/<Name>; not created here.
std::string CacheFolder();

// "<program> (<Name>) <Version>" on standard output when an argument after
// argv[0] is "--version"; answers whether it was written.
bool AnswerVersion(int argc, const char* const* argv, const char* program);

// Settles, once, where ini's file lives when the command line names none
// (/ini): beside the program when the file is there, else in ConfigFolder()
// (created when `forSaving`, so that a save can create the file). Call before
// ini.Loaded(); reading and saving then use the same file.
void UsePerUserFile(TktINI_File& ini, bool forSaving);

} // namespace ktSuite
