// Webscope's FastCGI mode behind the real web server (lighttpd with
// mod_fastcgi on 127.0.0.1): one process answers request after request,
// keeping its connections, exactly as a CGI process answers each.

#include "served_site.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fastcgi.h>
#include <filesystem>
#include <functional>
#include <regex>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace webscope_test;
using testsupport::TempFolder;
using testsupport::TestDatabase;

namespace {

// Neither the ID nor the NAME order is the order of insertion (2 nut, 1 bolt, 3 axle), so a sorted
// page can be told from an unsorted one: by ID it is bolt, nut, axle, by NAME axle, bolt, nut.
const char* const kPartsSchema = "CREATE TABLE PARTS (ID INTEGER, NAME VARCHAR(60));"
                                 "CREATE TABLE STOCK (QTY INTEGER);"
                                 "INSERT INTO PARTS VALUES (2, 'nut');"
                                 "INSERT INTO PARTS VALUES (1, 'bolt');"
                                 "INSERT INTO PARTS VALUES (3, 'axle');"
                                 "INSERT INTO STOCK VALUES (7);";
// CODE has room for five characters, which the longest value a later step inserts, 'r3999', just
// fills.
const char* const kBinsSchema = "CREATE TABLE BINS (CODE VARCHAR(5)); INSERT INTO BINS VALUES ('b1');";

// With a single process, each request meets whatever the requests before it left in memory, which
// is what these tests look for.
const std::vector<std::string> kFastCgi = {"--fastcgi", "--processes", "1"};

// The steps fill this by position, so the order of the fields matters; an empty {} is a plain GET
// with no query.
struct Request {
    std::string method = "GET";
    std::string query{};
    std::string body{};
};

// The whole response, status line and headers included, less the date.
std::string Fetch(const ServedSite& site, const Request& request, const TempFolder& scratch)
{
    // The -i option puts the status line and headers in the output, so they are compared too; the
    // time limit turns a server that hangs into a failed check.
    std::vector<std::string> args = {"-s", "-i", "--max-time", "60", "-X", request.method};
    // The body goes through a file because the one of more than 1 MiB would not fit in a single
    // command-line argument on Linux. With --data-binary curl sends the bytes as they are, line
    // ends included.
    if (request.method == "POST") {
        testsupport::writeFile(scratch.file("body"), request.body);
        args.insert(args.end(), {"--data-binary", "@" + scratch.file("body")});
    }
    args.push_back(site.Url() + (request.query.empty() ? "" : "?" + request.query));
    testsupport::ProcessResult r = testsupport::runProcess("curl", args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Two answers fetched at different moments may differ in their date alone. The pattern stops
    // before the carriage return that ends the Date line, so the next header keeps its own line
    // start.
    return std::regex_replace(r.out, std::regex("\r\nDate: [^\r]*"), "");
}

// The site's own copies of the alias file and of Webscope.ini.
std::string SiteAliasFile(const ServedSite& site)
{
    return site.Folder() + "/run/config/firebird-table-tools/Firebird_Aliases.ini";
}
std::string SiteSettings(const ServedSite& site)
{
    return site.Folder() + "/htdocs/Webscope.ini";
}

// Each step sends one request to both sites and expects equal answers. The steps run in order on
// the same databases and files, so a step sees what earlier ones changed, and some exist to undo
// the one before them.
TEST(WebscopeFastCgi, AnswersEachRequestAsTheCgiModeDoes)
{
    TestDatabase parts(kPartsSchema);
    TestDatabase bins(kBinsSchema, TestDatabase::Access::Server);
    TempFolder scratch;
    // Main and Served lead to working databases. Gone names a file that does not exist, and Down a
    // local port picked for being free, so that connecting to it fails.
    const std::string aliases = AliasFile(
        {{"Main", parts.location()}, {"Served", bins.location()}, {"Gone", scratch.file("missing.fdb")},
         {"Down", "localhost/" + std::to_string(testsupport::freeLocalPort()) + ":" + scratch.file("down.fdb")}});
    ServedSite cgi(aliases);
    ServedSite fastCgi(aliases, {}, kFastCgi);
    // Each site has its own alias file and settings, so a change made to one alone would make the
    // answers differ for a reason the test is not about.
    auto onBothSites = [&](const std::function<void(const ServedSite&)>& change) {
        change(cgi);
        change(fastCgi);
    };
    // The name the PARTS database file bears between the step that renames it and the step that
    // puts it back.
    const std::string moved = parts.path() + ".moved";
    const std::string bins1 = "<TD><pre>b1</pre></TD>";
    const std::string trace = "{WebModuleCreate}";
    // The optional action in before runs once, ahead of both fetches, so the two sites answer from
    // the same state of the databases.
    struct Step {
        std::string what;
        Request request;
        std::string shows; // what the CGI mode's answer holds
        std::function<void()> before{};
    } steps[] = {
        {"first visit", {}, "<TD><pre>nut</pre></TD>"},
        {"sorted by a title", {"POST", {}, "Databases=Main&Old_Database=Main&tables=PARTS&Pressed_Button=NAME"},
         "<font color=blue>NAME"},
        {"sorted down",
         {"POST", {}, "Databases=Main&Old_Database=Main&tables=PARTS&Pressed_Button=NAME&Order_Field=NAME&Sort_Order=A"},
         "<font color=green>NAME"},
        {"a visit after a sort", {}, "<TH><button onclick=\"Button_Clicked('NAME')\">NAME</button>"},
        {"kept link", {"GET", "Databases=Main&tables=PARTS&Order_Field=ID&Sort_Order=D"}, "<font color=green>ID"},
        {"other table", {"POST", {}, "Databases=Main&Old_Database=Main&tables=STOCK"}, "<TD><pre>7</pre></TD>"},
        {"database through the server", {"POST", {}, "Databases=Served&Old_Database=Main&tables=PARTS"}, bins1},
        {"unknown alias", {"POST", {}, "Databases=Nowhere&Old_Database=Main&tables=PARTS"}, trace},
        {"unlisted table", {"POST", {}, "Databases=Main&Old_Database=Main&tables=RDB%24RELATIONS"}, trace},
        {"malformed field", {"POST", {}, "Databases=%zz&tables=PARTS"}, trace},
        {"missing database file", {"POST", {}, "Databases=Gone&Old_Database=Main"}, "missing.fdb"},
        {"status of a missing file", {"POST", {}, "Databases=Gone&Old_Database=Main"}, "HTTP/1.1 500 "},
        {"server not reachable", {"POST", {}, "Databases=Down&Old_Database=Down"}, "\r\nRetry-After: 5\r\n"},
        {"status of an unknown alias", {"POST", {}, "Databases=Nowhere&Old_Database=Main"}, "HTTP/1.1 404 "},
        {"page number that is none", {"GET", "Databases=Main&tables=PARTS&Page=x"}, "HTTP/1.1 400 "},
        {"NUL in a field", {"POST", {}, "Databases=Ma%00in&Old_Database=Main&Pressed_Button=%00"}, trace},
        {"body over the limit", {"POST", {}, std::string(1024 * 1024 + 1, 'x')}, "HTTP/1.1 413"},
        {"a visit after a refused body", {}, "<TD><pre>nut</pre></TD>"},
        {"row committed meanwhile",
         {"POST", {}, "Databases=Served&Old_Database=Served&tables=BINS"},
         "<TD><pre>b2</pre></TD>",
         [&] { bins.isql("INSERT INTO BINS VALUES ('b2');\nCOMMIT;\n"); }},
        {"paged by settings read anew",
         {"GET", "Databases=Main&tables=PARTS&Order_Field=ID&Sort_Order=A&Page=2"},
         "Link to this page",
         [&] {
             // With two rows to a page, page 2 of the three parts sorted by ID has only ID 3 left.
             // The next step removes the file and asks for the same link, looking for ID 1 to tell
             // that paging is off again.
             onBothSites([](const ServedSite& site) {
                 testsupport::writeFile(SiteSettings(site), "[Paging]\r\nPageSize=2\r\n[Links]\r\nOffer=1\r\n");
             });
         }},
        {"whole again without them",
         {"GET", "Databases=Main&tables=PARTS&Order_Field=ID&Sort_Order=A&Page=2"},
         "<TD><pre>1</pre></TD>",
         [&] { onBothSites([](const ServedSite& site) { std::filesystem::remove(SiteSettings(site)); }); }},
        {"alias added meanwhile",
         {},
         "<OPTION  VALUE=\"Added\"",
         [&] {
             onBothSites([&](const ServedSite& site) {
                 // The new line is appended to what the file already holds, as later steps still
                 // ask for Main and Served.
                 testsupport::writeFile(SiteAliasFile(site),
                                        testsupport::readFile(SiteAliasFile(site)) + "Added = " + bins.location() + "\r\n");
             });
         }},
        {"server connection dropped",
         {"POST", {}, "Databases=Served&Old_Database=Served&tables=BINS"},
         bins1,
         [&] { bins.isql("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION;\nCOMMIT;\n"); }},
        {"database file renamed",
         {"POST", {}, "Databases=Main&Old_Database=Main&tables=PARTS"},
         "The following database is not connected",
         [&] { std::filesystem::rename(parts.path(), moved); }},
        {"database file back",
         {"POST", {}, "Databases=Main&Old_Database=Main&tables=PARTS"},
         "<TD><pre>nut</pre></TD>",
         [&] { std::filesystem::rename(moved, parts.path()); }},
        {"a page longer than a FastCGI record",
         {"POST", {}, "Databases=Served&Old_Database=Served&tables=BINS"},
         "<TD><pre>r3999</pre></TD>",
         [&] {
             // The block adds r0 to r3999. A FastCGI record holds at most 65,535 bytes of content,
             // and the cells alone take over 95,000, so the answer needs several records. SET TERM
             // lets the semicolons inside the block pass without ending the statement.
             bins.isql("SET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 4000) DO BEGIN "
                       "INSERT INTO BINS VALUES ('r' || :I); I = I + 1; END END^\nSET TERM ;^\nCOMMIT;\n");
         }},
    };
    for (const Step& step : steps) {
        if (step.before)
            step.before();
        // The CGI answer is the measure: a new process makes it for each request, with nothing
        // kept from earlier ones.
        const std::string expected = Fetch(cgi, step.request, scratch);
        EXPECT_EQ(Fetch(fastCgi, step.request, scratch), expected) << step.what;
        // Equal answers could still be equally wrong, so the CGI answer must also contain the text
        // that proves the step did what it is named for.
        EXPECT_NE(expected.find(step.shows), std::string::npos) << step.what << ": " << expected;
    }
}

// The program's attachments to a database and their open transactions, as
// the server sees them.
std::string ProgramAttachments(const TestDatabase& db)
{
    // The filter on the remote process leaves out the attachment of the isql that runs this query.
    // Each match gives a line such as "attachment 12 transactions 0", and without a match the word
    // "attachment" does not appear, which the callers test for.
    return db.isql("SET HEADING OFF;\n"
                   "SELECT 'attachment ' || A.MON$ATTACHMENT_ID || ' transactions ' || "
                   "(SELECT COUNT(*) FROM MON$TRANSACTIONS T WHERE T.MON$ATTACHMENT_ID = A.MON$ATTACHMENT_ID) "
                   "FROM MON$ATTACHMENTS A WHERE A.MON$REMOTE_PROCESS CONTAINING 'Webscope.exe';\n");
}

// One process keeps one connection from request to request, with no
// transaction open between them; stopping the site closes it.
TEST(WebscopeFastCgi, KeepsItsConnectionBetweenRequests)
{
    TestDatabase bins(kBinsSchema, TestDatabase::Access::Server);
    TempFolder scratch;
    {
        // The site lives in this inner block so that it is stopped before the last check, which
        // expects its connection to be gone.
        ServedSite site(AliasFile({{"Served", bins.location()}}), {}, kFastCgi);
        EXPECT_EQ(ProgramAttachments(bins).find("attachment"), std::string::npos) << "none before a request";
        const Request request{"POST", {}, "Databases=Served&Old_Database=Served&tables=BINS&Pressed_Button=CODE"};
        std::vector<std::string> seen;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(Fetch(site, request, scratch).find("<TD><pre>b1</pre></TD>"), std::string::npos);
            // Runs of white space become one blank, so that isql's padding and blank lines do not
            // matter when the texts are compared.
            seen.push_back(std::regex_replace(ProgramAttachments(bins), std::regex("\\s+"), " "));
        }
        // The expression must match the whole text, so a second attachment fails the check as
        // surely as an open transaction does.
        EXPECT_TRUE(std::regex_match(seen[0], std::regex(" ?attachment \\d+ transactions 0 ?"))) << seen[0];
        // The attachment number is part of the text: a process that had connected anew would show
        // another number, even with one connection open at a time.
        EXPECT_EQ(seen[1], seen[0]);
        EXPECT_EQ(seen[2], seen[0]);
    }
    EXPECT_EQ(ProgramAttachments(bins).find("attachment"), std::string::npos) << "none after stop";
}

// ------------------------------------------------ a web server that never reads

// One FastCGI record of `type` for request 1.
std::string Record(unsigned char type, const std::string& content)
{
    // The braces zero the fields not set below, among them the padding length and the high byte of
    // the request number.
    FCGI_Header header{};
    header.version = FCGI_VERSION_1;
    header.type = type;
    header.requestIdB0 = 1;
    // The length is split into two bytes, high one first: 300 bytes of content give 1 and 44.
    // Content must therefore stay below 65,536 bytes.
    header.contentLengthB1 = static_cast<unsigned char>(content.size() >> 8);
    header.contentLengthB0 = static_cast<unsigned char>(content.size());
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + content;
}

// A name-value pair of the PARAMS stream (both shorter than 128 bytes).
std::string Param(const std::string& name, const std::string& value)
{
    // A length below 128 takes a single byte; longer ones would need the four-byte form.
    // REQUEST_METHOD with GET starts with the bytes 14 and 3, followed by both texts without a
    // separator.
    return std::string(1, static_cast<char>(name.size())) + std::string(1, static_cast<char>(value.size())) + name +
           value;
}

// Webscope started as a web server's FastCGI process: listening on a socket
// of its own, given as its standard input. Killed when still running at the end.
class FastCgiProcess {
public:
    explicit FastCgiProcess(const std::string& program, const std::string& socketPath)
    {
        const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
        // The socket listens before the fork, so the connection made below succeeds even if the
        // new process has not yet begun to accept: it waits in the queue.
        if (listening < 0 || bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listening, 4) != 0)
            throw std::runtime_error("cannot listen on " + socketPath);
        FPid = fork();
        if (FPid == 0) {
            // A FastCGI program finds its listening socket at descriptor 0, where a CGI program
            // has its request body.
            dup2(listening, 0);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. Leaving with _exit keeps the copy of the test program
            // from running the parent's exit handlers and flushing its buffers a second time.
            _exit(127);
        }
        close(listening);
        // Made after the fork and closed on exec, so neither this process nor a program started
        // later holds the client end open.
        FConnection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(FConnection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect to " + socketPath);
    }
    ~FastCgiProcess()
    {
        // A process that has already ended is only reaped here. Otherwise it is killed and waited
        // for, so that none outlives the test or stays a zombie.
        if (FPid > 0 && !Ended(std::chrono::seconds(0))) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        close(FConnection);
    }
    // A copy would kill the same process and close the same descriptor a second time.
    FastCgiProcess(const FastCgiProcess&) = delete;
    FastCgiProcess& operator=(const FastCgiProcess&) = delete;

    // Sends a GET request, whole; its answer is never read.
    void SendGet()
    {
        // The flags stay zero, so the request does not ask to keep the connection open after the
        // answer.
        FCGI_BeginRequestBody begin{};
        begin.roleB0 = FCGI_RESPONDER;
        std::string params = Param("REQUEST_METHOD", "GET") + Param("SERVER_PROTOCOL", "HTTP/1.1") +
                             Param("GATEWAY_INTERFACE", "CGI/1.1") + Param("SCRIPT_NAME", "/Webscope.exe");
        // The empty PARAMS and STDIN records mark the ends of those two streams; without them the
        // process would go on waiting for the rest of the request.
        const std::string bytes = Record(FCGI_BEGIN_REQUEST, std::string(reinterpret_cast<char*>(&begin), sizeof begin)) +
                                  Record(FCGI_PARAMS, params) + Record(FCGI_PARAMS, "") + Record(FCGI_STDIN, "");
        // The request is a few hundred bytes at most, which one write to a fresh connection takes
        // whole. A failed ASSERT leaves this method only, not the test that called it.
        ASSERT_EQ(write(FConnection, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Bytes of the answer waiting on the connection, unread.
    int Waiting() const
    {
        // FIONREAD counts the bytes without taking them, so asking makes no room for the writer.
        // The count stays 0 if the call fails.
        int bytes = 0;
        ioctl(FConnection, FIONREAD, &bytes);
        return bytes;
    }
    void Signal(int signal) const { kill(FPid, signal); }
    // Whether the process ended within `wait`.
    bool Ended(std::chrono::milliseconds wait)
    {
        const auto until = std::chrono::steady_clock::now() + wait;
        // The body runs before the time is looked at, so even a wait of zero checks the process
        // once.
        do {
            if (waitpid(FPid, nullptr, WNOHANG) == FPid) {
                // The process is now reaped and its number may be given to another, so the
                // destructor must not signal it any more.
                FPid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

private:
    pid_t FPid = -1;
    int FConnection = -1;
};

// A process asked to end while the web server does not read its page ends
// all the same, without waiting for the reader.
TEST(WebscopeFastCgi, EndsWhenAskedWhileItsAnswerIsNotRead)
{
    // Each of the 20,000 rows has a text padded to 150 characters, so the page carries about 3 MB.
    TestDatabase wide("CREATE TABLE WIDE (ID INTEGER, TXT VARCHAR(200));\nSET TERM ^;\n"
                      "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 20000) DO BEGIN"
                      " INSERT INTO WIDE VALUES (:I, RPAD('x', 150, 'y')); I = I + 1; END END^\nSET TERM ;^\n");
    TempFolder folder;
    std::filesystem::copy_file(SUITE_BIN_DIR "/webscope", folder.file("Webscope.exe"));
    testsupport::writeFile(folder.file("Firebird_Aliases.ini"), AliasFile({{"Main", wide.location()}}));
    FastCgiProcess process(folder.file("Webscope.exe"), folder.file("socket"));
    process.SendGet();
    // The page is far larger than the connection holds: the process waits
    // for the reader once the connection is full.
    int waiting = 0;
    // Up to 600 tries 100 ms apart give the process a minute to start, read the table and put its
    // first 64 KiB on the connection.
    for (int i = 0; i < 600 && (waiting = process.Waiting()) < 64 * 1024; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_GE(waiting, 64 * 1024) << "the answer began";
    // The extra second lets the process fill what room is left and block in its write, the state
    // in which the signal has to reach it.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_FALSE(process.Ended(std::chrono::milliseconds(0))) << "still writing, as the reader does not read";
    process.Signal(SIGTERM);
    EXPECT_TRUE(process.Ended(std::chrono::seconds(5)));
}

// --------------------------------------------- what a kept connection serves

const Request kBinsPage{"POST", {}, "Databases=Served&Old_Database=Served&tables=BINS"};

// A server's database file replaced by another under its name: the kept
// connection, which the web server's user cannot look at the file for, is
// left for the new file within seconds, as the CGI mode shows it at once.
TEST(WebscopeFastCgi, LeavesAFileReplacedOnTheServer)
{
    TestDatabase bins(kBinsSchema, TestDatabase::Access::Server);
    TestDatabase replacement("CREATE TABLE BINS (CODE VARCHAR(5)); INSERT INTO BINS VALUES ('new');",
                             TestDatabase::Access::Server);
    TempFolder scratch;
    const std::string aliases = AliasFile({{"Served", bins.location()}});
    ServedSite cgi(aliases);
    ServedSite fastCgi(aliases, {}, kFastCgi);
    // This fetch makes the process open the connection it will keep. If it fails there is no kept
    // connection to test, hence ASSERT.
    ASSERT_NE(Fetch(fastCgi, kBinsPage, scratch).find("<pre>b1</pre>"), std::string::npos);
    // The rename puts the new file under the old name in one step. A program that has the old file
    // open goes on reading the old one, so a kept connection would still show b1.
    std::filesystem::rename(replacement.path(), bins.path());
    EXPECT_NE(Fetch(cgi, kBinsPage, scratch).find("<pre>new</pre>"), std::string::npos);
    std::string page;
    // A hundred pauses of 100 ms make the ten seconds; the time the fetches take comes on top.
    for (int i = 0; i < 100 && page.find("<pre>new</pre>") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        page = Fetch(fastCgi, kBinsPage, scratch);
    }
    EXPECT_NE(page.find("<pre>new</pre>"), std::string::npos) << "the new file, within ten seconds: " << page;
    EXPECT_EQ(page, Fetch(cgi, kBinsPage, scratch));
}

// A column added while requests keep the processes busy: each request that
// begins after the change is committed shows the table with it, and sorts by it.
TEST(WebscopeFastCgi, ShowsATableAsCommittedWhenTheRequestBegan)
{
    TestDatabase bins(kBinsSchema, TestDatabase::Access::Server);
    TempFolder scratch;
    ServedSite site(AliasFile({{"Served", bins.location()}}), {}, {"--fastcgi", "--processes", "2"});
    using Clock = std::chrono::steady_clock;
    const auto loadEnds = Clock::now() + std::chrono::seconds(6);
    // Starting at the largest time value, it lets no request count as late until the change is
    // recorded. It is atomic because the client threads read it while the test writes it.
    std::atomic<Clock::rep> committedAt{Clock::time_point::max().time_since_epoch().count()};
    std::atomic<int> late{0}, lateWithout{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c)
        clients.emplace_back([&] {
            // Bounded: a few seconds, a few hundred requests.
            for (int i = 0; i < 300 && Clock::now() < loadEnds; ++i) {
                // Taken before curl starts, so a request that overlaps the change is not counted:
                // it may rightly show either form of the table.
                const auto began = Clock::now().time_since_epoch().count();
                testsupport::ProcessResult r = testsupport::runProcess(
                    "curl", {"-s", "--max-time", "30", "--data-binary", kBinsPage.body, site.Url()});
                if (began > committedAt) {
                    ++late;
                    if (r.out.find(">EXTRA2</button>") == std::string::npos)
                        ++lateWithout;
                }
            }
        });
    // Two of the six seconds pass before the change, so both processes are serving the old table
    // by then and about four seconds remain for late requests.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    bins.isql("ALTER TABLE BINS ADD EXTRA2 INTEGER;\nCOMMIT;\n");
    // Recorded once isql has returned, thus after the commit: a request counted as late has surely
    // begun after it.
    committedAt = Clock::now().time_since_epoch().count();
    for (std::thread& client : clients)
        client.join();
    // Without a late request the next check would pass having tested nothing.
    EXPECT_GT(late, 0) << "requests began after the change";
    EXPECT_EQ(lateWithout, 0) << "of " << late << " requests after the change";
    // Four requests give both processes a chance to answer. In these pages blue marks the title of
    // a first sort, green a descending one.
    for (int i = 0; i < 4; ++i) {
        const std::string sorted = Fetch(site, {"POST", {}, kBinsPage.body + "&Pressed_Button=EXTRA2"}, scratch);
        EXPECT_NE(sorted.find("<font color=blue>EXTRA2</button>"), std::string::npos) << sorted;
    }
}

} // namespace
