#pragma once
// The suite's own name and version, and the per-user folders named after it.

#include <string>

namespace ktSuite {

// The name of the suite's folders and package.
inline constexpr const char* Name = "firebird-table-tools";
// The version the build was made with.
inline constexpr const char* Version = SUITE_VERSION;

// $XDG_CONFIG_HOME/<Name>, by default ~/.config/<Name>; not created here.
std::string ConfigFolder();
// $XDG_CACHE_HOME/<Name>, by default ~/.cache/<Name>; not created here.
std::string CacheFolder();

} // namespace ktSuite
