#pragma once
// A fresh Firebird database per test, created from a short schema text in a
// temporary folder and removed again when the object goes.

#include <memory>
#include <string>

namespace testsupport {

// The package's administrator login for the local server, read from the file
// the server package writes. Never printed.
struct ServerCredentials {
    std::string user;
    std::string password;
};
ServerCredentials serverCredentials();

class TestDatabase {
public:
    enum class Access { Embedded, Server };

    // Creates the database and runs `schema` (SQL statements ended by ";").
    explicit TestDatabase(const std::string& schema = {}, Access access = Access::Embedded);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // What a program puts in its alias file: a plain path, or "localhost:" and the path.
    const std::string& location() const { return location_; }
    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }

    // Runs SQL through isql-fb on this database and returns what it printed.
    // Throws when isql-fb reports an error.
    std::string isql(const std::string& sql) const;

private:
    Access access_;
    std::string folder_;
    std::string path_;
    std::string location_;
};

// A unique new folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);

} // namespace testsupport
