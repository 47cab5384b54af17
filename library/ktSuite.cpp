#include "ktSuite.h"

#include <cstdlib>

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

} // namespace ktSuite
