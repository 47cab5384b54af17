// Several processes of the suite on one embedded database file: the engine
// root that puts the engine in Classic mode, and programs of two users (root
// and a member of the firebird group) reading each other's commits.

#include "EngineRoot.h"
#include "process.h"
#include "sharing_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::readFile;
using testsupport::runProcess;
using testsupport::TempFolder;
using testsupport::TestDatabase;
using testsupport::writeFile;

namespace {

const char* const kGroupUser = "fbsuite-share";


// ------------------------------------------------------------------ the root

class EngineRootTest : public ::testing::Test {
protected:
    EngineRootTest()
    {
        writeFile(package.file("firebird.conf"), "# package text\nServerMode = Super\nUdfAccess = None\n");
        writeFile(package.file("firebird.msg"), "messages");
        fs::create_directory(package.file("plugins"));
        fs::create_directory(package.file("intl"));
        writeFile(package.file("intl/libfbintl.so"), "character sets");
        writeFile(package.file("fbintl.conf"), "intl_module = fbintl");
        fs::create_symlink(package.file("fbintl.conf"), package.file("intl/fbintl.conf"));
    }
    fbclient::TEngineRoot Root() { return fbclient::EngineRoot(cache.path(), "Classic", package.path()); }

    TempFolder package;
    TempFolder cache;
};

TEST_F(EngineRootTest, TakesThePackageEntriesAndSetsItsOwnMode)
{
    fbclient::TEngineRoot held = Root();
    const std::string& root = held.Path();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(fs::read_symlink(root + "/plugins"), package.file("plugins"));
    EXPECT_EQ(fs::read_symlink(root + "/firebird.msg"), package.file("firebird.msg"));
    EXPECT_FALSE(fs::is_symlink(root + "/firebird.conf"));
    std::string config = readFile(root + "/firebird.conf");
    EXPECT_NE(config.find("UdfAccess = None"), std::string::npos) << config;
    EXPECT_EQ(config.find("ServerMode = Super"), std::string::npos) << config;
    EXPECT_NE(config.find("ServerMode = Classic"), std::string::npos) << config;
    // The character sets' module is loaded only from a real file in a real folder.
    EXPECT_FALSE(fs::is_symlink(root + "/intl"));
    EXPECT_FALSE(fs::is_symlink(root + "/intl/libfbintl.so"));
    EXPECT_EQ(readFile(root + "/intl/libfbintl.so"), "character sets");
    EXPECT_EQ(fs::read_symlink(root + "/intl/fbintl.conf"), package.file("intl/fbintl.conf"));
    EXPECT_EQ(Root().Path(), root) << "kept while the package stays the same";
}

// A change of the package's files gives a new root; the old one goes only
// when no process holds it any more.
TEST_F(EngineRootTest, ARootInUseIsNeverRemoved)
{
    for (const char* changed : {"firebird.conf", "intl/libfbintl.so"}) {
        SCOPED_TRACE(changed);
        fbclient::TEngineRoot old = Root();
        ASSERT_FALSE(old.Empty());
        writeFile(package.file(changed), readFile(package.file(changed)) + "\n# edited\n");
        fbclient::TEngineRoot root = Root();
        ASSERT_FALSE(root.Empty());
        EXPECT_NE(root.Path(), old.Path());
        EXPECT_TRUE(fs::exists(old.Path() + "/firebird.conf")) << "held by a running program";
        std::string oldPath = old.Path();
        old = {};
        EXPECT_EQ(Root().Path(), root.Path());
        EXPECT_FALSE(fs::exists(oldPath)) << "removed once nobody holds it";
        EXPECT_TRUE(fs::exists(root.Path())) << "the root still held stays";
    }
    EXPECT_NE(readFile(Root().Path() + "/firebird.conf").find("# edited"), std::string::npos);
    EXPECT_TRUE(fs::exists(package.file("intl/libfbintl.so"))) << "the package's files stay";
}

TEST_F(EngineRootTest, NoRootWithoutThePackage)
{
    EXPECT_TRUE(fbclient::EngineRoot(cache.path(), "Classic", package.file("missing")).Empty());
}

// The engine roots made under `cache`, at any depth.
std::vector<std::string> RootsUnder(const std::string& cache)
{
    std::vector<std::string> roots;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(cache))
        if (entry.path().filename().string().rfind("engine-root-", 0) == 0)
            roots.push_back(entry.path().string());
    return roots;
}

// Each start places the package's files in the root anew only when they
// changed: starts seconds apart (a file's status change time moves when the
// root links to it) find the root the first one made.
TEST(EngineRootOfAProgram, ThreeStartsFindOneRoot)
{
    TestDatabase db("CREATE TABLE ITEMS (ID INTEGER); INSERT INTO ITEMS VALUES (42);");
    TempFolder cache;
    TempFolder program;
    writeFile(program.file("aliases.ini"), "[Databases]\r\nMain = " + db.location() + "\r\n");
    ProcessOptions options;
    options.env = {{"FIREBIRD", std::nullopt}, {"XDG_CACHE_HOME", cache.path()}, {"REQUEST_METHOD", "GET"},
                   {"SERVER_PROTOCOL", std::nullopt}};
    std::vector<std::string> first;
    for (int start = 0; start < 3; ++start) {
        if (start > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        ProcessResult r = runProcess(SUITE_BIN_DIR "/webscope", {"/ini", program.file("aliases.ini")}, options);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_NE(r.out.find("<pre>42</pre>"), std::string::npos) << "the engine read the table: " << r.out;
        const std::vector<std::string> roots = RootsUnder(cache.path());
        ASSERT_EQ(roots.size(), 1u) << "after start " << start + 1;
        if (start == 0)
            first = roots;
        EXPECT_EQ(roots, first) << "start " << start + 1 << " made a root of its own";
    }
}

// ------------------------------------------------------------------ processes

// Runs `command` and fails the test when it does not succeed.
void MustRun(const std::string& program, const std::vector<std::string>& args)
{
    ProcessResult r = runProcess(program, args);
    ASSERT_EQ(r.exitCode, 0) << program << ": " << r.out << r.err;
}

// A member of the firebird group, made when missing and then removed again;
// Name() empty with Reason() when impossible.
class GroupUser {
public:
    GroupUser()
    {
        if (geteuid() != 0) {
            Reason_ = "needs root to run processes as another user";
            return;
        }
        if (runProcess("id", {"-u", kGroupUser}).exitCode != 0) {
            ProcessResult r =
                runProcess("useradd", {"-M", "-N", "-s", "/usr/sbin/nologin", "-G", "firebird", kGroupUser});
            if (r.exitCode != 0) {
                Reason_ = "cannot create a user in the firebird group: " + r.err;
                return;
            }
            Created_ = true;
        }
        if (runProcess("id", {"-nG", kGroupUser}).out.find("firebird") == std::string::npos)
            Reason_ = std::string(kGroupUser) + " exists outside the firebird group";
    }
    ~GroupUser()
    {
        if (Created_)
            runProcess("userdel", {kGroupUser});
    }
    GroupUser(const GroupUser&) = delete;
    GroupUser& operator=(const GroupUser&) = delete;

    std::string Name() const { return Reason_.empty() ? kGroupUser : ""; }
    const std::string& Reason() const { return Reason_; }

private:
    bool Created_ = false;
    std::string Reason_;
};

// The command line that runs `args` as `user` with the environment a login
// would give: no FIREBIRD inherited from this process, a cache folder of its own.
std::vector<std::string> AsUser(const std::string& user, const std::string& cache, std::vector<std::string> args)
{
    std::vector<std::string> line{"-u", user, "--", "env", "-u", "FIREBIRD", "-u", "FIREBIRD_LOCK", "-u", "DISPLAY",
                                  "HOME=/nonexistent", "XDG_CACHE_HOME=" + cache, "ASAN_OPTIONS=detect_leaks=0"};
    line.insert(line.end(), args.begin(), args.end());
    return line;
}

class SharingTest : public SessionTest {
protected:
    SharingTest() : db(kSharedSchema)
    {
        // The database's folder and file belong to the firebird group.
        MustRun("chgrp", {"-R", "firebird", db.folder()});
        MustRun("chmod", {"-R", "g+rwX", db.folder()});
        AliasFile("[Databases]\nShared = " + db.path() + "\n");
        fs::copy_file(SUITE_BIN_DIR "/datloader", program.file("datloader"));
        MustRun("chmod", {"-R", "a+rX", program.path(), data.path()});
    }

    // Datloader run as `user`, loading one row into ITEMS.
    ProcessResult LoadAs(const std::string& user, int id, const std::string& name)
    {
        std::string file = data.file(name + ".dat");
        writeFile(file, "[Database]\r\nalias = Shared\r\n\r\n[ITEMS]\r\nID\tNAME\r\n" + std::to_string(id) + "\t" +
                            name + "\r\n");
        TempFolder cache;
        MustRun("chown", {user, cache.path()});
        return runProcess("runuser", AsUser(user, cache.path(), {program.file("datloader"), "/in", file}));
    }

    TestDatabase db;
    TempFolder data;
};

// Sqlbench's way to run a SELECT: the session's query, then its commit.
std::vector<std::string> QueryNames(TBasic_DataModule& session)
{
    session.OpenQuery("SELECT NAME FROM ITEMS ORDER BY ID");
    TIBQuery& query = *session.IBQuery_Basic;
    std::vector<std::string> names;
    for (query.First(); !query.Eof(); query.Next())
        names.push_back(query.Fields(0).DisplayText());
    query.Close();
    session.CommitTransaction("Basic");
    return names;
}

// Waits (up to a minute) until `names` gives `expected`, and returns what it gave last.
template <typename TNames>
std::vector<std::string> AwaitNames(TNames names, const std::vector<std::string>& expected)
{
    std::vector<std::string> seen;
    for (int i = 0; i < 600 && (seen = names()) != expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return seen;
}

const std::vector<std::string> kAllThree{"dbscope", "sqlbench", "datloader"};

} // namespace

// Run as a separate process by the test below: Sqlbench's session adds its
// row, then waits until Datloader's row arrives and prints what it sees.
TEST_F(SessionTest, SqlbenchSessionInAnotherProcess)
{
    const char* folder = std::getenv("SHARING_TEST_PROGRAM_FOLDER");
    if (!folder)
        GTEST_SKIP() << "run by SharingTest.ThreeProgramsOfTwoUsersShareOneDatabase";
    ktSetProgramPath(std::string(folder) + "/prog");
    FreeFirebird_Location();
    TBasic_DataModule sqlbench(TSessionProgram::Sqlbench);
    sqlbench.SetDatabaseAlias("Shared");
    ASSERT_TRUE(sqlbench.IBDatabase_Basic->Connected()) << sqlbench.ConnectError();
    sqlbench.ExecuteSQL("INSERT INTO ITEMS VALUES (2, 'sqlbench')");
    std::vector<std::string> seen = AwaitNames([&] { return QueryNames(sqlbench); }, kAllThree);
    EXPECT_EQ(seen, kAllThree);
    EXPECT_NE(std::getenv("FIREBIRD"), nullptr) << "the layer names its engine root";
}

TEST_F(SharingTest, ThreeProgramsOfTwoUsersShareOneDatabase)
{
    GroupUser groupUser;
    const std::string user = groupUser.Name();
    if (user.empty())
        GTEST_SKIP() << groupUser.Reason();

    // Dbscope's session (this process, root) holds the database throughout.
    TChild_DataModule dbscope(TSessionProgram::Dbscope);
    dbscope.SetDatabaseAlias("Shared");
    ASSERT_TRUE(dbscope.IBDatabase_Basic->Connected()) << dbscope.ConnectError();
    dbscope.ExecuteSQL("INSERT INTO ITEMS VALUES (1, 'dbscope')");
    ASSERT_EQ(TableNames(dbscope), std::vector<std::string>{"dbscope"});

    // Sqlbench's session in a second process (root) adds its row and stays attached.
    ProcessOptions options;
    options.env["SHARING_TEST_PROGRAM_FOLDER"] = program.path();
    std::string self = fs::read_symlink("/proc/self/exe");
    std::future<ProcessResult> sqlbench = std::async(std::launch::async, [&] {
        return runProcess(self, {"--gtest_filter=SessionTest.SqlbenchSessionInAnotherProcess"}, options);
    });
    std::vector<std::string> both{"dbscope", "sqlbench"};
    EXPECT_EQ(AwaitNames([&] { return TableNames(dbscope); }, both), both);

    // Datloader, run by the group's member while both sessions are attached.
    ProcessResult load = LoadAs(user, 3, "datloader");
    EXPECT_EQ(load.exitCode, 0) << load.out << load.err;

    ProcessResult r = sqlbench.get();
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
    EXPECT_EQ(TableNames(dbscope), kAllThree);
}

TEST_F(SharingTest, AUserOutsideTheGroupGetsTheLockMessage)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    // The file is open to everyone, so only the lock decides.
    MustRun("chmod", {"-R", "o+rwX", db.folder()});
    TChild_DataModule dbscope(TSessionProgram::Dbscope);
    dbscope.SetDatabaseAlias("Shared");
    ASSERT_TRUE(dbscope.IBDatabase_Basic->Connected()) << dbscope.ConnectError();

    ProcessResult load = LoadAs("nobody", 1, "outsider");
    EXPECT_NE(load.exitCode, 0);
    EXPECT_NE(load.err.find("Database already opened with engine instance, incompatible with current"),
              std::string::npos)
        << load.out << load.err;
    EXPECT_EQ(TableNames(dbscope), std::vector<std::string>{});
}

TEST_F(SharingTest, WebscopeServedOnTheEmbeddedEngineWhileDbscopeHoldsTheFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the script gives the file to the web server's group only as root";
    TChild_DataModule dbscope(TSessionProgram::Dbscope);
    dbscope.SetDatabaseAlias("Shared");
    ASSERT_TRUE(dbscope.IBDatabase_Basic->Connected()) << dbscope.ConnectError();
    dbscope.ExecuteSQL("INSERT INTO ITEMS VALUES (1, 'dbscope')");

    WebscopeSite site("Shared", db.path());
    EXPECT_NE(site.ServedAliases().find("Shared = " + db.path() + "\r\n"), std::string::npos)
        << "the plain path is served as it is: " << site.ServedAliases();
    std::string page = site.Page("Shared", "ITEMS");
    EXPECT_TRUE(Shows(page, "dbscope")) << page;

    dbscope.ExecuteSQL("INSERT INTO ITEMS VALUES (2, 'more')");
    page = site.Page("Shared", "ITEMS");
    EXPECT_TRUE(Shows(page, "more")) << page;
}
