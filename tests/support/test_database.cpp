/*
 * Gives each test its own database by copying a template file instead of building one. The
 * TestDatabase constructor makes a folder, asks templateFor for a finished file matching the
 * schema, and copies it in; only a missing template leads to createDatabase. For server access the
 * files are handed to the server's user, and isql logs in with the credentials read from the
 * package's file. Templates stay behind for later runs, while the folders of TestDatabase and
 * TempFolder go with their objects.
 */
#include "test_database.h"

#include "process.h"
#include "sql_script.h"

#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {
namespace {

const char* const kCredentialsFile = "/etc/firebird/3.0/SYSDBA.password";

// The caller has already checked that the line starts with the prefix. One pair of enclosing
// quotes is removed, so "abc" in quotes yields abc.
std::string valueAfter(const std::string& line, const std::string& prefix)
{
    std::string value = line.substr(prefix.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

void giveToServerUser(const std::string& path)
{
    // The server runs as "firebird": it must be able to reach, read and write.
    ProcessResult r = runProcess("chown", {"-R", "firebird:firebird", path});
    if (r.exitCode != 0)
        throw std::runtime_error("chown failed for " + path + ": " + r.err);
}

// Creates a database with the embedded engine and runs the schema's
// statements, each committed on its own as isql does with DDL.
void createDatabase(const std::string& path, const std::string& schema)
{
    // Destruction runs in reverse order, so the query goes before the transaction and the
    // transaction before the database.
    TIBDatabase database;
    TIBTransaction transaction;
    TIBQuery query;
    database.SetDatabaseName(path);
    database.SetUserName("SYSDBA");
    database.SetPassword("");
    transaction.SetDefaultDatabase(&database);
    query.SetDatabase(&database);
    query.SetTransaction(&transaction);
    database.CreateDatabase(false);
    for (const std::string& statement : splitSqlScript(schema)) {
        query.SetSQL(statement);
        query.ExecSQL();
        // Firebird makes new tables usable to later statements only after a commit, so a schema
        // may create a table and then fill it.
        if (transaction.InTransaction())
            transaction.Commit();
    }
    database.Close();
}

// Creating a database costs about two seconds; copying one a few
// milliseconds. So each schema is created once, into a template that later
// tests copy. Forced writes are off: tests need no crash safety.
std::string templateFor(const std::string& schema)
{
    fs::path folder = fs::temp_directory_path() / "fbsuite-templates";
    fs::create_directories(folder);
    // The name depends on the schema text alone. A change to how createDatabase works therefore
    // needs a new prefix, or existing templates go on being used.
    fs::path file = folder / ("v2-" + std::to_string(std::hash<std::string>{}(schema)) + "-" +
                              std::to_string(schema.size()) + ".fdb");
    if (fs::exists(file))
        return file.string();

    // Built in a private folder, so a schema that fails halfway leaves no template behind.
    TempFolder work;
    std::string draft = work.file("draft.fdb");
    createDatabase(draft, schema);
    // A test running at the same time may finish the same template first;
    // the rename puts one complete file in place either way.
    std::string unique = file.string() + "." + std::to_string(getpid());
    // The copy comes first because a rename is atomic only within one file system; the process id
    // keeps simultaneous builders from writing the same file.
    fs::copy_file(draft, unique);
    fs::rename(unique, file);
    return file.string();
}

} // namespace

ServerCredentials serverCredentials()
{
    std::ifstream in(kCredentialsFile);
    if (!in)
        throw std::runtime_error(std::string("cannot read ") + kCredentialsFile);
    ServerCredentials c;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("ISC_USER=", 0) == 0)
            c.user = valueAfter(line, "ISC_USER=");
        else if (line.rfind("ISC_PASSWORD=", 0) == 0)
            c.password = valueAfter(line, "ISC_PASSWORD=");
    }
    // Both values are required; where a key occurs twice, the later line wins.
    if (c.user.empty() || c.password.empty())
        throw std::runtime_error(std::string("no credentials in ") + kCredentialsFile);
    return c;
}

TempFolder::TempFolder()
{
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    std::string pattern = (fs::temp_directory_path() / "fbsuite-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
    // mkdtemp gives access to the owner alone; this widens it to 0775 so that other accounts can
    // enter and read.
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                               fs::perms::others_exec);
}

TempFolder::~TempFolder()
{
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Flushing here brings out a late write error, such as a full disk, that the stream's
    // destructor would swallow.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TestDatabase::TestDatabase(const std::string& schema, Access access) : access_(access)
{
    std::string pattern = (fs::temp_directory_path() / "fbtest-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    folder_ = pattern;
    path_ = folder_ + "/test.fdb";
    location_ = access_ == Access::Server ? "localhost:" + path_ : path_;
    if (access_ == Access::Server)
        giveToServerUser(folder_);

    fs::copy_file(templateFor(schema), path_);
    // Repeated because the file just copied belongs to the test's own user, not the server's.
    if (access_ == Access::Server)
        giveToServerUser(folder_);
}

TestDatabase::~TestDatabase()
{
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::string TestDatabase::isql(const std::string& sql) const
{
    std::vector<std::string> args{"-q", "-bail", "-ch", "UTF8"};
    ProcessOptions options;
    if (access_ == Access::Server) {
        ServerCredentials c = serverCredentials();
        options.env["ISC_USER"] = c.user;
        options.env["ISC_PASSWORD"] = c.password;
    } else {
        // Embedded access needs a user name but no password, so an inherited ISC_PASSWORD is
        // removed.
        options.env["ISC_USER"] = "SYSDBA";
        options.env["ISC_PASSWORD"] = std::nullopt;
    }
    args.push_back(location_);
    options.input = sql;
    ProcessResult r = runProcess("isql-fb", args, options);
    // Text on standard error counts as failure even when the exit code is 0.
    if (r.exitCode != 0 || !r.err.empty())
        throw std::runtime_error("isql-fb failed on " + location_ + ": " + r.err);
    return r.out;
}

} // namespace testsupport
