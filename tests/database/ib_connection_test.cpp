// Attaching and detaching with the embedded engine, and the faults around it.

#include "ib_fixture.h"

#include "EngineRoot.h"
#include "FbClient.h"
#include "process.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testsupport::TestDatabase;

// Takes TIBDatabase through attaching, detaching and failing on real database files. Some tests
// need a second process: one holds the file with isql-fb, another runs this test program again as
// a user without root's rights. That second run selects EmbeddedAttachAsThisUser, which skips
// itself unless an environment variable gives it a database path. The last test sets a cancelling
// thread against repeated opens and closes.
extern char** environ;

TEST(IBDatabase, AttachesOnceAndAnswersTheBaseLevel)
{
    TestDatabase db("CREATE TABLE P (ID INTEGER);");
    TIBDatabase database;
    EXPECT_FALSE(database.Connected());
    database.SetDatabaseName(db.location());
    database.Open();
    ASSERT_TRUE(database.Connected());
    Firebird::IAttachment* first = database.Handle();
    database.SetConnected(true);
    // The same handle shows that connecting an open database keeps its attachment rather than
    // making a new one.
    EXPECT_EQ(database.Handle(), first);
    EXPECT_GT(database.BaseLevel(), 0);
    // The location is fixed while attached.
    EXPECT_THROW(database.SetDatabaseName("/elsewhere.fdb"), EDatabaseError);
    database.SetConnected(false);
    EXPECT_FALSE(database.Connected());
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { database.BaseLevel(); }), "Database not connected");
}

TEST(IBDatabase, AttachesAsTheUserNamedWithDialect3AndUtf8)
{
    TestDatabase db("CREATE TABLE P (ID INTEGER);");
    IBConnection c(db.location());
    // Setting the user here is early enough, because the fixture's constructor only wires the
    // objects together and the first query makes the attachment.
    c.Database.SetUserName("ALICE");
    // In dialect 1, 1/2 would be 0.5.
    EXPECT_EQ(c.Rows("SELECT CURRENT_USER, 1/2, TRIM(cs.RDB$CHARACTER_SET_NAME) FROM MON$ATTACHMENTS a"
                     " JOIN RDB$CHARACTER_SETS cs ON cs.RDB$CHARACTER_SET_ID = a.MON$CHARACTER_SET_ID"
                     " WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
              (std::vector<std::vector<std::string>>{{"ALICE", "0", "UTF8"}}));
}

TEST(IBDatabase, UserNameComesFromTheEnvironmentOrIsSysdba)
{
    const char* saved = std::getenv("ISC_USER");
    // The text is copied because the pointer from getenv may dangle once the variable changes;
    // afterwards the pointer serves only to tell whether the variable was set.
    std::string restore = saved ? saved : "";
    unsetenv("ISC_USER");
    // A new object is made for each check, so that no name kept from the earlier environment can
    // answer.
    EXPECT_EQ(TIBDatabase().UserName(), "sysdba");
    setenv("ISC_USER", "reader", 1);
    EXPECT_EQ(TIBDatabase().UserName(), "reader");
    if (saved)
        setenv("ISC_USER", restore.c_str(), 1);
    else
        unsetenv("ISC_USER");
}

TEST(IBDatabase, AWrongLocationGivesTheServersMessage)
{
    testsupport::TempFolder folder;
    TIBDatabase database;
    database.SetDatabaseName(folder.file("missing.fdb"));
    std::string m = ErrorOf<EIBInterBaseError>([&] { database.Open(); });
    EXPECT_EQ(m, "I/O error during \"open\" operation for file \"" + folder.file("missing.fdb") +
                     "\"\r\nError while trying to open file\r\nNo such file or directory");
    EXPECT_FALSE(database.Connected());
    // Nothing is attached at this point, and ForceClose must accept that without throwing.
    database.ForceClose();
}

TEST(IBDatabase, AMissingClientLibraryIsTheLayersError)
{
    std::string m = ErrorOf<EDatabaseError>([] { fbclient::LoadClientLibrary("libfbclient-missing.so.9"); });
    // What follows the colon comes from the system's loader and can vary, so only the beginning is
    // compared.
    EXPECT_EQ(m.rfind("The Firebird client library libfbclient-missing.so.9 could not be loaded: ", 0), 0u) << m;
}

TEST(IBDatabase, AFileHeldByAnotherProcessGivesAClearError)
{
    TestDatabase db("CREATE TABLE P (ID INTEGER);");
    // isql-fb attaches with the embedded engine in its exclusive mode and
    // waits on its input.
    testsupport::TempFolder roots;
    // Only the child gets this root, through FIREBIRD on its own command line; the test process
    // keeps the root it has.
    fbclient::TEngineRoot exclusive = fbclient::EngineRoot(roots.path(), "Super");
    ASSERT_FALSE(exclusive.Empty());
    // sleep writes nothing but keeps the pipe open, so isql-fb holds the file for about 4 seconds,
    // then meets the end of its input and exits.
    std::string command = "sleep 4 | FIREBIRD='" + exclusive.Path() + "' isql-fb -q '" + db.path() + "'";
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t holder = 0;
    ASSERT_EQ(posix_spawnp(&holder, "sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // Gives the child 1.5 seconds to attach, which leaves about 2.5 seconds of its hold for the
    // failing open below.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    TIBDatabase database;
    database.SetDatabaseName(db.location());
    std::string m = ErrorOf<EIBInterBaseError>([&] { database.Open(); });
    EXPECT_NE(m.find("lock"), std::string::npos) << m;
    EXPECT_FALSE(database.Connected());

    int status = 0;
    // The shell ends after isql-fb does, so the file is free from here on. The same object must
    // then open, which shows that a failed open leaves it usable.
    waitpid(holder, &status, 0);
    database.Open();
    EXPECT_TRUE(database.Connected());
}

// Run as another user by the test below; attaches with the embedded engine.
TEST(IBDatabase, EmbeddedAttachAsThisUser)
{
    const char* path = std::getenv("IB_TEST_EMBEDDED_DB");
    if (!path)
        GTEST_SKIP() << "run by NonRootUserCanUseTheEmbeddedEngine";
    IBConnection c(path);
    EXPECT_EQ(c.Rows("SELECT COUNT(*) FROM P"), (std::vector<std::vector<std::string>>{{"0"}}));
}

TEST(IBDatabase, NonRootUserCanUseTheEmbeddedEngine)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a child process as another user";
    TestDatabase db("CREATE TABLE P (ID INTEGER);");
    // The whole folder changes hands, since the engine needs write access for the other user.
    ASSERT_EQ(testsupport::runProcess("chown", {"-R", "nobody", db.folder()}).exitCode, 0);
    // The link is resolved here because setpriv, following /proc/self/exe itself, would find its
    // own program.
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    testsupport::ProcessOptions options;
    options.env["IB_TEST_EMBEDDED_DB"] = db.path();
    options.env["FIREBIRD_LOCK"] = std::nullopt;
    options.env["FIREBIRD"] = std::nullopt; // this process's engine root is in root's cache
    options.env["HOME"] = "/nonexistent";
    options.env["ASAN_OPTIONS"] = "detect_leaks=0"; // the leak checker cannot run after the user change
    testsupport::ProcessResult r = testsupport::runProcess(
        "setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", self,
                    "--gtest_filter=IBDatabase.EmbeddedAttachAsThisUser"},
        options);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The exit code is also 0 when the test is skipped or the filter matches nothing; this line
    // shows that it ran.
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

// A cancel from another thread (the window's, while a job closes its
// connection) waits for the close rather than reach a freed handle.
TEST(IBDatabase, ACancelRacingTheCloseNeverReachesAFreedHandle)
{
    TestDatabase db("CREATE TABLE P (ID INTEGER);");
    TIBDatabase database;
    database.SetDatabaseName(db.location());
    std::atomic<bool> closing{true};
    std::atomic<long> cancels{0};
    std::thread canceller([&] {
        while (closing) {
            // Called without regard to the connection's state, so it also falls before an open and
            // after a close.
            database.CancelOperation();
            ++cancels;
        }
    });
    for (int i = 0; i < 100; ++i) {
        database.Open();
        try {
            database.Close();
        } catch (const EIBInterBaseError&) {
            // Leaves the database detached whatever became of the close, so the next round can
            // open it again.
            database.ForceClose(); // the cancel reached the detach itself
        }
    }
    // The flag must fall before the join, or the thread would loop for ever.
    closing = false;
    canceller.join();
    EXPECT_FALSE(database.Connected());
    // More cancels than rounds shows that the thread was really running against the closes.
    EXPECT_GT(cancels, 100);
}
