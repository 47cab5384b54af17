#pragma once
// A user of the local server for tests about logins, a process environment
// changed for a while, and a search of files for a text (a password that must
// never be written to one).

#include "test_database.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Sets environment variables for the object's lifetime (nullopt removes one).
class TEnvironment {
public:
    explicit TEnvironment(const std::map<std::string, std::optional<std::string>>& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            previous_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
    }
    ~TEnvironment()
    {
        for (const auto& [name, value] : previous_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;

private:
    std::map<std::string, std::optional<std::string>> previous_;
};

// A user of the local server with a password and a role granted to it, on a
// database of the server; the role gets `grants` ("SELECT ON T"); the user is
// dropped at the end.
class TServerUser {
public:
    TServerUser(const TestDatabase& db, const std::string& grants)
        : User("H40_CLERK_" + std::to_string(::getpid())), Password("Pw " + std::to_string(::getpid()) + "!x"),
          Role("H40_READER"), db_(db)
    {
        db_.isql("CREATE OR ALTER USER " + User + " PASSWORD '" + Password + "';\n" + "CREATE ROLE " + Role + ";\n" +
                 "GRANT " + Role + " TO " + User + ";\nGRANT " + grants + " TO ROLE " + Role + ";\nCOMMIT;\n");
    }
    ~TServerUser()
    {
        try {
            db_.isql("DROP USER " + User + ";\nCOMMIT;\n");
        } catch (const std::exception&) {
        }
    }
    TServerUser(const TServerUser&) = delete;
    TServerUser& operator=(const TServerUser&) = delete;

    // The alias file's lines that give alias this user and role.
    std::string AliasLines(const std::string& alias) const
    {
        return "[Database Users]\r\n" + alias + " = " + User + "\r\n[Database Roles]\r\n" + alias + " = " + Role + "\r\n";
    }

    const std::string User;
    const std::string Password;
    const std::string Role;

private:
    const TestDatabase& db_;
};

// The files under folder that hold text.
inline std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text)
{
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error || !it->is_regular_file())
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (content.find(text) != std::string::npos)
            found.push_back(it->path().string());
    }
    return found;
}

} // namespace testsupport
