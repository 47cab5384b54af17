// The serve script on a shared machine: the FastCGI processes under a user
// of their own with their login in a file only they read, grants and server
// users shared by several sites, a stop that ends and undoes everything its
// start did, and nothing root trusts in the web server's user's hands.

#include "served_site.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace webscope_test;
using testsupport::ProcessResult;
using testsupport::TempFolder;
using testsupport::TestDatabase;
namespace fs = std::filesystem;

namespace {

const std::string kWebUser = "www-data";
const std::string kProgramUser = "webscope";
const std::string kLockFolder = "/tmp/firebird";
const std::string kGrantRecord = "/var/lib/webscope-serve/grants";
const char* const kSchema = "CREATE TABLE PARTS (ID INTEGER, NAME VARCHAR(20));"
                            "INSERT INTO PARTS VALUES (1, 'bolt');"
                            "INSERT INTO PARTS VALUES (2, 'nut');";
const std::string kRow = "<TD><pre>bolt</pre></TD>";

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

ProcessResult RunAs(const std::string& user, std::vector<std::string> command)
{
    command.insert(command.begin(), {"-u", user, "--"});
    return testsupport::runProcess("runuser", command);
}

std::string AclOf(const std::string& path)
{
    return testsupport::runProcess("getfacl", {"-pE", path}).out;
}

std::string Page(const ServedSite& site, const std::string& alias, const std::string& table = "PARTS")
{
    ProcessResult r = testsupport::runProcess(
        "curl", {"-s", "--max-time", "60", "--data-binary",
                 "Databases=" + alias + "&Old_Database=" + alias + "&tables=" + table, site.Url()});
    return r.exitCode == 0 ? r.out : "curl failed: " + r.err;
}

// The serve script's start of a site of the test's own, on port (free when 0).
ProcessResult StartSite(const std::string& site, const std::string& aliases, int port,
                        const std::vector<std::string>& moreOptions = {})
{
    std::vector<std::string> args = {kServeScript, "start", "--site", site, "--aliases", aliases, "--port",
                                     std::to_string(port ? port : testsupport::freeLocalPort()), "--program",
                                     SUITE_BIN_DIR "/webscope"};
    args.insert(args.end(), moreOptions.begin(), moreOptions.end());
    return testsupport::runProcess("bash", args);
}

// Whether the server accepts a login on a database.
bool LogsIn(const TestDatabase& db, const std::string& user, const std::string& password)
{
    testsupport::ProcessOptions options;
    options.input = "select 1 from rdb$database;\n";
    options.env = {{"ISC_USER", user}, {"ISC_PASSWORD", password}};
    return testsupport::runProcess("isql-fb", {"-q", "-bail", db.location()}, options).exitCode == 0;
}

// The reader's password for the next start, in the script's environment.
class ReaderPassword {
public:
    explicit ReaderPassword(const std::string& password) { setenv("WEBSCOPE_READER_PASSWORD", password.c_str(), 1); }
    ~ReaderPassword() { unsetenv("WEBSCOPE_READER_PASSWORD"); }
    ReaderPassword(const ReaderPassword&) = delete;
    ReaderPassword& operator=(const ReaderPassword&) = delete;
};

// The processes (by id) that `chosen` picks by their /proc folder and program file.
std::vector<int> Processes(const std::function<bool(const fs::path&, const std::string&)>& chosen)
{
    std::vector<int> pids;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code error;
        const std::string exe = fs::read_symlink(entry.path() / "exe", error);
        if (!error && chosen(entry.path(), exe))
            pids.push_back(std::stoi(name));
    }
    return pids;
}

// The processes whose program file lies in folder (a replaced or deleted
// file included).
std::vector<int> ProcessesFrom(const std::string& folder)
{
    return Processes([&](const fs::path&, const std::string& exe) { return exe.starts_with(folder + "/"); });
}

// The processes of a program (by its file) whose command line names text.
std::vector<int> ProcessesOf(const std::string& program, const std::string& text)
{
    return Processes([&](const fs::path& proc, const std::string& exe) {
        return exe == program && Contains(testsupport::readFile(proc / "cmdline"), text);
    });
}

uid_t OwnerOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

std::string UserName(uid_t uid)
{
    return testsupport::runProcess("id", {"-nu", std::to_string(uid)}).out.substr(0, 64);
}

// The engine's name for a database file's lock table in its lock folder.
std::string LockFileOf(const std::string& database)
{
    struct stat info {};
    ::stat(database.c_str(), &info);
    std::string name = kLockFolder + "/fb_lock_";
    char byte[3];
    for (unsigned long long value : {static_cast<unsigned long long>(info.st_dev),
                                     static_cast<unsigned long long>(info.st_ino)})
        for (int i = 0; i < 8; ++i) {
            std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>((value >> (8 * i)) & 0xff));
            name += byte;
        }
    return name;
}

// isql-fb holding a database open with the embedded engine until released.
class Holder {
public:
    explicit Holder(const std::string& database)
    {
        if (::mkfifo(release.file("f").c_str(), 0600) != 0)
            throw std::runtime_error("no fifo for the holder");
        thread = std::thread([this, database] {
            testsupport::runProcess("bash", {"-c", "(echo 'select count(*) from rdb$database;'; cat " +
                                                       release.file("f") + ") | isql-fb -q " + database});
        });
    }
    ~Holder()
    {
        testsupport::writeFile(release.file("f"), "");
        thread.join();
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

private:
    TempFolder release;
    std::thread thread;
};

void WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 100 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The FastCGI processes run as a user of their own and read the server
// login from a file only that user may read: nothing the web server's user
// runs finds the password, in an environment, a file of the site or the
// processes' memory.
TEST(WebscopeServing, FastCgiLoginIsOutOfTheWebServerUsersReach)
{
    TestDatabase db(kSchema, TestDatabase::Access::Server);
    const std::string password = "Pw-6-secret";
    const std::string reader = "H38_READER_6";
    auto served = [&] { // the password stays out of this test's own environment after start
        ReaderPassword given(password);
        const std::vector<std::string> options = {"--fastcgi", "--processes", "2", "--reader", reader};
        return std::make_unique<ServedSite>(AliasFile({{"Main", db.location()}}), std::string{}, options);
    }();
    const ServedSite& site = *served;
    EXPECT_TRUE(Contains(Page(site, "Main"), kRow));

    const std::vector<int> programs = ProcessesFrom(site.Folder());
    ASSERT_EQ(programs.size(), 2u);
    for (int pid : programs) {
        EXPECT_EQ(UserName(OwnerOf("/proc/" + std::to_string(pid))), kProgramUser + "\n") << pid;
        ProcessResult environment = RunAs(kWebUser, {"cat", "/proc/" + std::to_string(pid) + "/environ"});
        EXPECT_NE(environment.exitCode, 0) << "the web server's user read a FastCGI process's environment";
        EXPECT_FALSE(Contains(environment.out, password));
        EXPECT_NE(RunAs(kWebUser, {"head", "-c", "1", "/proc/" + std::to_string(pid) + "/mem"}).exitCode, 0);
    }
    const std::string loginFile = site.Folder() + "/run/login";
    EXPECT_TRUE(Contains(testsupport::readFile(loginFile), "password=" + password + "\n"));
    EXPECT_EQ(fs::status(loginFile).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(RunAs(kWebUser, {"cat", loginFile}).exitCode, 0);
    // Whatever the web server's user can read: every environment and every file of the site.
    const std::string search = "cat /proc/[0-9]*/environ 2>/dev/null | tr '\\0' '\\n' | grep -F -- '" + password +
                               "'; grep -rF -- '" + password + "' '" + site.Folder() + "' 2>/dev/null";
    ProcessResult found = RunAs(kWebUser, {"sh", "-c", search});
    EXPECT_EQ(found.out, "");
}

// A login file its group or others may read is refused before any request,
// with a message naming the file and its mode.
TEST(WebscopeServing, RefusesALoginFileOthersMayRead)
{
    TempFolder folder;
    const std::string file = folder.file("login");
    testsupport::writeFile(file, "user=SYSDBA\npassword=x\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    testsupport::ProcessOptions options;
    options.env = {{"GATEWAY_INTERFACE", "CGI/1.1"}, {"REQUEST_METHOD", "GET"}, {"WEBSCOPE_LOGIN_FILE", file}};
    ProcessResult r = testsupport::runProcess(SUITE_BIN_DIR "/webscope", {}, options);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(Contains(r.err, file) && Contains(r.err, "0640")) << r.err;
    EXPECT_FALSE(Contains(r.out + r.err, "password=x"));
}

// Any printable password reaches the program whole, in both modes.
TEST(WebscopeServing, AnyPrintablePasswordWorks)
{
    TestDatabase db(kSchema, TestDatabase::Access::Server);
    const std::string reader = "H38_READER_7";
    for (const std::string password : {"back\\slash", "q\"uote\\\"d", "ends in \\"})
        for (const bool fastCgi : {false, true}) {
            ReaderPassword given(password);
            std::vector<std::string> options = {"--reader", reader};
            if (fastCgi)
                options.insert(options.end(), {"--fastcgi", "--processes", "1"});
            ServedSite site(AliasFile({{"Main", db.location()}}), {}, options);
            EXPECT_TRUE(Contains(Page(site, "Main"), kRow)) << password << (fastCgi ? " FastCGI" : " CGI");
            EXPECT_TRUE(LogsIn(db, reader, password)) << password;
        }
}

// The lock folder is granted only where plain-path databases are served,
// and of its files only the engine's own and the served databases'; after
// stop nothing there is the program's user's.
TEST(WebscopeServing, GrantsOnlyWhatTheEmbeddedEngineNeeds)
{
    {
        TestDatabase served(kSchema, TestDatabase::Access::Server);
        ReaderPassword given("Pw-10");
        ServedSite site(AliasFile({{"Main", served.location()}}), {}, {"--fastcgi", "--reader", "H38_READER_10"});
        EXPECT_TRUE(Contains(Page(site, "Main"), kRow));
        const std::string record = testsupport::readFile(kGrantRecord);
        EXPECT_FALSE(Contains(record, site.Folder() + "\t")) << "a server-only site holds no grant";
        if (!LockFolderInUse()) {
            EXPECT_FALSE(Contains(AclOf(kLockFolder), ":" + kProgramUser + ":")) << "a server-only site";
        }
    }
    TestDatabase served(kSchema);
    TestDatabase other(kSchema);
    Holder holder(other.path());
    WaitFor([&] { return fs::exists(LockFileOf(other.path())); });
    ASSERT_TRUE(fs::exists(LockFileOf(other.path())));
    {
        ServedSite site(AliasFile({{"Main", served.path()}}), {}, {"--fastcgi"});
        EXPECT_TRUE(Contains(Page(site, "Main"), kRow));
        EXPECT_FALSE(Contains(AclOf(LockFileOf(other.path())), kProgramUser)) << "another database's lock table";
        EXPECT_EQ(RunAs(kProgramUser, {"test", "-r", served.path(), "-a", "-w", served.path()}).exitCode, 0);
        EXPECT_NE(RunAs(kWebUser, {"test", "-r", served.path()}).exitCode, 0) << "the program's user gets the grants";
    }
    if (!LockFolderInUse()) {
        ProcessResult left = testsupport::runProcess("find", {kLockFolder, "-user", kProgramUser});
        EXPECT_EQ(left.out, "") << "files of the program's user left in the lock folder";
        EXPECT_FALSE(Contains(AclOf(kLockFolder), kProgramUser));
    }
    EXPECT_NE(RunAs(kProgramUser, {"test", "-r", served.path()}).exitCode, 0);
}

// Two sites at once: a stop takes nothing the other still uses; a reader is
// one server user for both, made by the first, dropped by the last.
TEST(WebscopeServing, TwoSitesAtOnceKeepWhatTheOtherUses)
{
    TestDatabase embedded(kSchema);
    TestDatabase server(kSchema, TestDatabase::Access::Server);
    const std::string reader = "H38_READER_2";
    const std::string aliases = AliasFile({{"Main", embedded.path()}, {"Served", server.location()}});
    // A plain-path database is opened as the reader too; its grants there are the owner's to give.
    embedded.isql("GRANT SELECT ON PARTS TO USER " + reader + ";\nCOMMIT;\n");
    ReaderPassword given("Pw-2");
    auto b = std::make_unique<ServedSite>(aliases, std::string{}, std::vector<std::string>{"--reader", reader});
    {
        ServedSite a(aliases, {}, {"--reader", reader});
        EXPECT_TRUE(Contains(Page(a, "Main"), kRow));
        EXPECT_TRUE(Contains(Page(a, "Served"), kRow));
        {
            ReaderPassword another("Pw-2-other");
            ServedSite c(aliases);
            ProcessResult refused =
                StartSite(c.Folder(), fs::path(c.Folder()).parent_path() / "aliases.ini", 0, {"--reader", reader});
            EXPECT_NE(refused.exitCode, 0);
            EXPECT_TRUE(Contains(refused.err, reader) && Contains(refused.err, "password")) << refused.err;
        }
        EXPECT_TRUE(LogsIn(server, reader, "Pw-2"));
    }
    EXPECT_TRUE(Contains(Page(*b, "Main"), kRow)) << "the embedded database after the other site stopped";
    EXPECT_TRUE(Contains(Page(*b, "Served"), kRow)) << "the reader after the other site stopped";
    b.reset();
    EXPECT_FALSE(LogsIn(server, reader, "Pw-2"));
    EXPECT_FALSE(Contains(AclOf(embedded.path()), kWebUser));
}

// What the administrator set before start is there after stop.
TEST(WebscopeServing, StopPutsBackTheEntriesThatWereThere)
{
    TestDatabase db(kSchema);
    struct Case {
        std::string path;
        std::string entry;
    } cases[] = {{db.path(), "user:" + kWebUser + ":r--"}, {db.folder(), "user:" + kWebUser + ":r-x"}};
    for (const Case& c : cases)
        testsupport::runProcess("setfacl", {"-m", c.entry, c.path});
    {
        ServedSite site(AliasFile({{"Main", db.path()}}));
        EXPECT_TRUE(Contains(Page(site, "Main"), kRow));
        EXPECT_TRUE(Contains(AclOf(db.path()), "user:" + kWebUser + ":rw-"));
    }
    for (const Case& c : cases)
        EXPECT_TRUE(Contains(AclOf(c.path), c.entry + "\n")) << c.path << ":\n" << AclOf(c.path);
}

// Nothing that root creates, changes or trusts is the web server's user's
// to change; stop ends what it started whatever a file says.
TEST(WebscopeServing, NothingRootTrustsIsTheWebServerUsers)
{
    TestDatabase db(kSchema);
    TempFolder scratch;
    ProcessResult bystander = testsupport::runProcess("bash", {"-c", "sleep 600 >/dev/null 2>&1 & echo $!"});
    const int bystanderPid = std::stoi(bystander.out);
    {
        ServedSite site(AliasFile({{"Main", db.path()}}));
        EXPECT_TRUE(Contains(Page(site, "Main"), kRow));
        const std::string run = site.Folder() + "/run";
        const std::string attempts[] = {
            "echo " + std::to_string(bystanderPid) + " > " + run + "/lighttpd.pid",
            "ln -s /root " + run + "/elsewhere",
            "mv " + run + "/cache " + run + "/moved",
            "mv " + run + "/config " + run + "/moved",
            "echo '[Databases]' > " + run + "/config/firebird-table-tools/Firebird_Aliases.ini",
            "echo x > " + site.Folder() + "/htdocs/Webscope.ini",
            "echo x >> " + run + "/lighttpd.conf",
        };
        for (const std::string& attempt : attempts)
            EXPECT_NE(RunAs(kWebUser, {"sh", "-c", attempt}).exitCode, 0) << attempt;
        // The web server's own log and, in the CGI mode, the program's engine root are its user's.
        ProcessResult writable = RunAs(kWebUser, {"find", site.Folder(), "-writable", "!", "-path", run + "/cache*",
                                                  "!", "-path", run + "/error.log"});
        EXPECT_EQ(writable.out, "");
        testsupport::writeFile(run + "/lighttpd.pid", std::to_string(bystanderPid) + "\n");
    }
    EXPECT_EQ(::kill(bystanderPid, 0), 0) << "stop ended a process it did not start";
    ::kill(bystanderPid, SIGKILL);
}

// After the web server died, stop still ends the FastCGI processes.
TEST(WebscopeServing, StopEndsTheFastCgiProcessesAfterTheWebServerDied)
{
    TestDatabase db(kSchema);
    ServedSite site(AliasFile({{"Main", db.path()}}), {}, {"--fastcgi", "--processes", "2"});
    EXPECT_TRUE(Contains(Page(site, "Main"), kRow));
    ASSERT_EQ(ProcessesFrom(site.Folder()).size(), 2u);
    for (int pid : ProcessesOf("/usr/sbin/lighttpd", site.Folder()))
        ::kill(pid, SIGKILL);
    for (int pid : ProcessesOf("/usr/bin/multiwatch", site.Folder()))
        ::kill(pid, SIGKILL);
    ProcessResult stop = site.Script("stop", {});
    EXPECT_EQ(stop.exitCode, 0) << stop.err;
    EXPECT_TRUE(ProcessesFrom(site.Folder()).empty());
    EXPECT_FALSE(Contains(AclOf(db.path()), kProgramUser));
}

// A reader that names a server user this script did not make is refused,
// and the user keeps its password.
TEST(WebscopeServing, RefusesAReaderThatIsAnotherUser)
{
    TestDatabase db(kSchema, TestDatabase::Access::Server);
    struct ServerUser {
        const TestDatabase& db;
        explicit ServerUser(const TestDatabase& d) : db(d)
        {
            db.isql("CREATE OR ALTER USER H38_APP PASSWORD 'app-8';\nCOMMIT;\n");
        }
        ~ServerUser()
        {
            try {
                db.isql("DROP USER H38_APP;\nCOMMIT;\n");
            } catch (const std::exception& error) {
                ADD_FAILURE() << "H38_APP was dropped by someone else: " << error.what();
            }
        }
    } application(db);
    {
        ReaderPassword given("Pw-8");
        TempFolder folder;
        testsupport::writeFile(folder.file("aliases.ini"), AliasFile({{"Main", db.location()}}));
        ProcessResult r = StartSite(folder.file("site"), folder.file("aliases.ini"), 0, {"--reader", "h38_app"});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(Contains(r.err, "H38_APP exists")) << r.err;
        testsupport::runProcess("bash", {kServeScript, "stop", "--site", folder.file("site")});
    }
    EXPECT_TRUE(LogsIn(db, "H38_APP", "app-8"));
}

// A stop that cannot reach the server says so and keeps its record; a
// later stop drops the reader.
TEST(WebscopeServing, AStopThatCannotReachTheServerSaysSo)
{
    TestDatabase db(kSchema, TestDatabase::Access::Server);
    const std::string reader = "H38_READER_9";
    ReaderPassword given("Pw-9");
    ServedSite site(AliasFile({{"Main", db.location()}}), {}, {"--reader", reader});
    EXPECT_TRUE(Contains(Page(site, "Main"), kRow));
    // In a network of its own the script finds no server.
    ProcessResult cut =
        testsupport::runProcess("unshare", {"-n", "bash", kServeScript, "stop", "--site", site.Folder()});
    EXPECT_NE(cut.exitCode, 0);
    EXPECT_TRUE(Contains(cut.err, reader) && Contains(cut.err, "next stop")) << cut.err;
    EXPECT_TRUE(LogsIn(db, reader, "Pw-9"));
    ProcessResult later = site.Script("stop", {});
    EXPECT_EQ(later.exitCode, 0) << later.err;
    EXPECT_FALSE(LogsIn(db, reader, "Pw-9"));
}

// On an empty lock folder (as after a reboot) start works; a start that
// fails says why and leaves nothing set up.
TEST(WebscopeServing, StartsOnAnEmptyLockFolderAndSaysWhyAStartFails)
{
    TestDatabase db(kSchema);
    TempFolder folder;
    testsupport::writeFile(folder.file("aliases.ini"), AliasFile({{"Main", db.path()}}));
    const std::string port = std::to_string(testsupport::freeLocalPort());
    const std::string inPrivateLockFolder =
        "mount -t tmpfs -o mode=0770 tmpfs " + kLockFolder + " && chown firebird:firebird " + kLockFolder +
        " && bash " + kServeScript + " start --site " + folder.file("site") + " --aliases " +
        folder.file("aliases.ini") + " --port " + port + " --program " SUITE_BIN_DIR "/webscope" +
        " && curl -s --max-time 60 --data-binary 'Databases=Main&Old_Database=Main&tables=PARTS' " +
        "http://127.0.0.1:" + port + "/Webscope.exe; bash " + kServeScript + " stop --site " + folder.file("site");
    ProcessResult empty =
        testsupport::runProcess("unshare", {"-m", "--propagation", "private", "bash", "-c", inPrivateLockFolder});
    EXPECT_TRUE(Contains(empty.out, kRow)) << empty.out << empty.err;

    // A port some other program holds.
    int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::listen(taken, 1);
    ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
    ProcessResult failed = StartSite(folder.file("site"), folder.file("aliases.ini"), ntohs(address.sin_port));
    ::close(taken);
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_TRUE(Contains(failed.err, "web server did not start")) << failed.err;
    EXPECT_FALSE(Contains(AclOf(db.path()), kWebUser)) << "a failed start left its grants";
    EXPECT_TRUE(ProcessesFrom(folder.file("site")).empty());
    EXPECT_TRUE(ProcessesOf("/usr/sbin/lighttpd", folder.file("site")).empty());
}

// The web server refuses a body over the program's limit before storing
// any of it, and drops a client that stops sending its request.
TEST(WebscopeServing, TheWebServerHoldsRequestsToLimits)
{
    TestDatabase db(kSchema);
    TempFolder scratch;
    ServedSite site(AliasFile({{"Main", db.path()}}));
    const std::string body = scratch.file("body");
    ASSERT_EQ(testsupport::runProcess("truncate", {"-s", "300M", body}).exitCode, 0);
    ProcessResult big = testsupport::runProcess(
        "curl", {"-s", "-o", "/dev/null", "-H", "Expect:", "-w", "%{http_code} %{size_upload}", "--max-time", "120",
                 "--data-binary", "@" + body, site.Url()});
    EXPECT_TRUE(big.out.starts_with("413 ")) << big.out;
    EXPECT_LT(std::stoull(big.out.substr(4)), 100ull * 1024 * 1024) << "uploaded bytes: " << big.out;

    // A request begun and left: the connection is closed after the read idle time.
    ProcessResult left = testsupport::runProcess(
        "bash", {"-c", "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(site.Port()) +
                           "; printf 'GET /Webscope.exe HTTP/1.1\\r\\n' >&3; start=$SECONDS;"
                           " timeout 120 cat <&3 >/dev/null; echo $((SECONDS - start))"});
    EXPECT_LT(std::stoi(left.out), 60) << "seconds until the web server dropped the idle client";
    EXPECT_TRUE(Contains(Page(site, "Main"), kRow));
}

// A site removed without a stop (its web server gone too) gives back what
// it held at the next start or stop of any site.
TEST(WebscopeServing, ASiteRemovedWithoutAStopGivesBackItsGrants)
{
    TestDatabase db(kSchema);
    TempFolder folder;
    testsupport::writeFile(folder.file("aliases.ini"), AliasFile({{"Main", db.path()}}));
    ProcessResult start = StartSite(folder.file("site"), folder.file("aliases.ini"), 0);
    ASSERT_EQ(start.exitCode, 0) << start.err;
    ASSERT_TRUE(Contains(AclOf(db.path()), kWebUser));
    for (int pid : ProcessesOf("/usr/sbin/lighttpd", folder.file("site")))
        ::kill(pid, SIGKILL);
    WaitFor([&] { return ProcessesOf("/usr/sbin/lighttpd", folder.file("site")).empty(); });
    fs::remove_all(folder.file("site"));
    ProcessResult other = testsupport::runProcess("bash", {kServeScript, "stop", "--site", folder.file("other")});
    EXPECT_EQ(other.exitCode, 0) << other.err;
    EXPECT_FALSE(Contains(AclOf(db.path()), kWebUser));
}

// --page-size writes the site's Webscope.ini; the given settings stay.
TEST(WebscopeServing, PageSizeOptionPagesTheTable)
{
    TestDatabase db(kSchema);
    const std::string settings = "[Links]\r\nOffer=1\r\n[Paging]\r\nPageSize=50\r\n";
    ServedSite site(AliasFile({{"Main", db.path()}}), settings, {"--page-size", "1"});
    EXPECT_EQ(testsupport::readFile(site.Folder() + "/htdocs/Webscope.ini"),
              "[Links]\r\nOffer=1\r\n[Paging]\r\nPageSize=1\r\n");
    const std::string page = Page(site, "Main");
    EXPECT_TRUE(Contains(page, kRow)) << page;
    EXPECT_FALSE(Contains(page, "<TD><pre>nut</pre></TD>")) << page;
    EXPECT_TRUE(Contains(page, "Link to this page")) << page;
}

} // namespace
