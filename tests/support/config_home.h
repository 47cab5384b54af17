#pragma once
// A fresh, empty $XDG_CONFIG_HOME for the object's lifetime, so that a test
// never reads nor writes the user's own configuration folder.

#include "ktSuite.h"
#include "test_database.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class ConfigHome {
public:
    ConfigHome()
    {
        if (const char* value = std::getenv("XDG_CONFIG_HOME"))
            previous_ = value;
        setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
    }
    ~ConfigHome()
    {
        if (previous_)
            setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

    // A file of the suite's configuration folder (which may not exist yet).
    std::string file(const std::string& name) const { return ktSuite::ConfigFolder() + "/" + name; }

private:
    TempFolder home_;
    std::optional<std::string> previous_;
};

} // namespace testsupport
