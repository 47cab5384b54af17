// Webscope behind the real web server (lighttpd with mod_cgi on 127.0.0.1),
// on databases served by the local Firebird server: parallel requests, and a
// visit in headless Chromium.

#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "cgi_request.h"
#include "headless_browser.h"
#include "served_site.h"
#include "test_database.h"
#include "webscope_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace webscope_test;
using testsupport::TempFolder;
using testsupport::TestDatabase;

namespace {

// The rows go in as 2, 1, 3, so each order gives a different list: 2,1,3 unsorted, 1,2,3 and 3,2,1
// by ID, and 1,3,2 by NAME, because '<' sorts before letters. The name of row 1 would set
// window.xssRan if a page let it through as markup.
const char* const kPartsSchema =
    "CREATE TABLE PARTS (ID INTEGER, NAME VARCHAR(80));"
    "INSERT INTO PARTS VALUES (2, 'nut');"
    "INSERT INTO PARTS VALUES (1, '</xmp><script>window.xssRan=\"stored\"</script>');"
    "INSERT INTO PARTS VALUES (3, 'axle');";

// Eight requests run at once, in two kinds that differ in the sort posted. A first press on ID
// must answer ascending; a press that already carries ID and A must flip to D. Since the two
// answers list the rows in opposite orders, a page handed to the wrong client shows up in the
// checks.
TEST(WebscopeServed, ParallelRequestsEachGetTheirWholePage)
{
    TestDatabase parts("CREATE TABLE PARTS (ID INTEGER, NAME VARCHAR(80));"
                       "INSERT INTO PARTS VALUES (2, 'nut');"
                       "INSERT INTO PARTS VALUES (1, 'bolt');",
                       TestDatabase::Access::Server);
    ServedSite site(AliasFile({{"Main", parts.location()}}));
    struct Case {
        std::string body;
        std::string orderField;
        std::string sortOrder;
        std::string rows;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 4; ++i) {
        cases.push_back({"Databases=Main&Old_Database=Main&tables=PARTS&Pressed_Button=ID", "ID", "A",
                         "<TR><TD><pre>1</pre></TD><TD><pre>bolt</pre></TD></TR>\r\n"
                         "<TR><TD><pre>2</pre></TD><TD><pre>nut</pre></TD></TR>\r\n"});
        cases.push_back({"Databases=Main&Old_Database=Main&tables=PARTS&Pressed_Button=ID&Order_Field=ID&Sort_Order=A",
                         "ID", "D",
                         "<TR><TD><pre>2</pre></TD><TD><pre>nut</pre></TD></TR>\r\n"
                         "<TR><TD><pre>1</pre></TD><TD><pre>bolt</pre></TD></TR>\r\n"});
    }
    // Sized before the threads start: each thread writes its own element and the vector never
    // reallocates, so no lock is needed.
    std::vector<testsupport::ProcessResult> results(cases.size());
    std::vector<std::thread> clients;
    // The index is captured by value because the loop goes on changing it. The vectors and the
    // site are captured by reference and outlive the threads, which are joined below.
    for (size_t i = 0; i < cases.size(); ++i)
        clients.emplace_back([&, i] {
            results[i] = testsupport::runProcess("curl", {"-s", "-i", "--max-time", "60", "--data-binary",
                                                          cases[i].body, site.Url()});
        });
    // The results may be read only after the joins.
    for (auto& client : clients)
        client.join();

    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string& out = results[i].out;
        // curl exits 0 for an HTTP error status too, so this catches transport failures and the
        // timeout. It stops the test, as there would be no response to look at.
        ASSERT_EQ(results[i].exitCode, 0) << results[i].err;
        EXPECT_EQ(out.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << out;
        EXPECT_NE(out.find("\r\nContent-Type: text/html; charset=utf-8\r\n"), std::string::npos);
        std::string content = contentOf(out);
        // The announced length must match the bytes that arrived, which catches a page cut short
        // or mixed with another.
        EXPECT_NE(out.find("\r\nContent-Length: " + std::to_string(content.size()) + "\r\n"), std::string::npos);
        // These hidden fields carry the sort to the next post, so they must hold the new state and
        // not the posted one: ID with A comes back as ID with D.
        std::string expected = "<input type=\"hidden\" name=\"Order_Field\" value=\"" + cases[i].orderField +
                               "\" >\r\n<input type=\"hidden\" name=\"Sort_Order\" value=\"" + cases[i].sortOrder +
                               "\" >\r\n";
        EXPECT_NE(content.find(expected), std::string::npos) << content;
        // The rows must stand together in this order and end right at the closing table tag, so a
        // missing, swapped or trailing row fails.
        EXPECT_NE(content.find("</TR>\r\n" + cases[i].rows + "</Table>\r\n"), std::string::npos) << content;
        EXPECT_TRUE(content.ends_with("</html>\r\n")) << content;
    }
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A body far over the limit, through the web server: refused 413 by the
// web server itself, so the program never runs for it (the wrapper notes
// each run); the next request runs it.
TEST(WebscopeServed, ABodyOverTheLimitIsRefused413BeforeTheProgramRuns)
{
    namespace fs = std::filesystem;
    TempFolder measured; // the web server's user runs the program from here
    // The mode replaces the folder's own: others may enter and read, but only the owner may create
    // files here. That is why the log file is created in advance below.
    fs::permissions(measured.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    const std::string program = measured.file("webscope");
    const std::string runs = measured.file("runs");
    fs::copy_file(SUITE_BIN_DIR "/webscope", program);
    testsupport::writeFile(runs, "");
    // All bits less the execute bits give 0666, so the wrapper can append to the log although it
    // runs as another user.
    fs::permissions(runs, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    const std::string wrapper = measured.file("noted-webscope");
    // One line is logged for each start. The exec then replaces the shell with the program, which
    // keeps the CGI environment, the standard input and the arguments.
    testsupport::writeFile(wrapper, "#!/bin/sh\necho run >> " + runs + "\nexec " + program + " \"$@\"\n");
    // Adds to the mode the file has. Replacing it would leave execute bits alone, and the shell
    // must also be able to read the script.
    fs::permissions(wrapper, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
    const std::string body = measured.file("body");
    {
        // The inner block closes the stream, so the whole body is on disk before curl reads it.
        std::ofstream out(body, std::ios::binary);
        out << "Databases=Main&tables=";
        // One chunk is written 100 times: 104,857,600 bytes plus the 22 of the field prefix,
        // without holding the whole body in memory.
        const std::string chunk(1024 * 1024, 'a');
        for (int megabytes = 0; megabytes < 100; ++megabytes)
            out << chunk;
    }
    ServedSite site(AliasFile({{"Main", measured.file("none.fdb")}}), {}, {"--program", wrapper});

    // The empty Expect header stops curl from asking for a 100 Continue first, so it starts
    // sending the body without waiting for the server's consent.
    testsupport::ProcessResult r = testsupport::runProcess(
        "curl", {"-s", "-i", "-H", "Expect:", "--max-time", "300", "--data-binary", "@" + body, site.Url()});
    EXPECT_TRUE(r.out.starts_with("HTTP/1.1 413")) << r.out.substr(0, 400);
    // Must be read before the next request, which adds its own line.
    EXPECT_EQ(testsupport::readFile(runs), "") << "the program ran for the refused body";
    testsupport::ProcessResult next = testsupport::runProcess("curl", {"-s", "-i", "--max-time", "60", site.Url()});
    // The program answers the next request: 500, since the alias names no file.
    EXPECT_TRUE(next.out.starts_with("HTTP/1.1 500")) << next.out.substr(0, 400);
    // The title is the program's own, so this 500 is its page and not an error page of the web
    // server.
    EXPECT_NE(next.out.find("<title>Firebird tables</title>"), std::string::npos);
    // Exactly one line also proves that the wrapper can write the log, without which the empty log
    // above would mean nothing.
    EXPECT_EQ(testsupport::readFile(runs), "run\n");
}

// The embedded serving path: the web server's user reaches the listed
// database and the engine's lock folder, never the alias file nor the
// server's security database; stop takes every grant back (the lock
// folder's stay while another running site uses them).
TEST(WebscopeServed, EmbeddedPathGrantsTheDatabaseOnly)
{
    const std::string webUser = "www-data";
    const std::string securityDatabase = "/var/lib/firebird/3.0/system/security3.fdb";
    // Gives the exit code of a command run as the web server's user, which is what the checks
    // below compare. The -- keeps runuser from reading the command's options as its own.
    auto runAs = [&](std::vector<std::string> command) {
        command.insert(command.begin(), {"-u", webUser, "--"});
        return testsupport::runProcess("runuser", command).exitCode;
    };
    auto aclOf = [](const std::string& path) { return testsupport::runProcess("getfacl", {"-p", path}).out; };
    TestDatabase parts(kPartsSchema);
    {
        // The site lives in this block: the grants are checked inside it, and their removal after
        // its destructor has run.
        ServedSite site(AliasFile({{"Main", parts.location()}}));
        testsupport::ProcessResult page = testsupport::runProcess("curl", {"-s", "-i", "--max-time", "60", site.Url()});
        EXPECT_TRUE(Contains(page.out, "<TD><pre>axle</pre></TD>")) << page.out;
        // Two spellings of the alias file's name and a path that climbs out of the served folder.
        // With --path-as-is curl sends the ../ as written instead of resolving it first.
        for (const std::string path : {"Firebird_Aliases.ini", "firebird_aliases.INI", "../run/lighttpd.conf"}) {
            testsupport::ProcessResult r = testsupport::runProcess("curl", {"-s", "-i", "--max-time", "60",
                                                                            "--path-as-is", site.Url(path)});
            EXPECT_FALSE(r.out.starts_with("HTTP/1.1 200")) << path << ": " << r.out;
            // Even a refusal must not give away where the database lies.
            EXPECT_FALSE(Contains(r.out, parts.path())) << path;
        }
        EXPECT_NE(runAs({"head", "-c", "1", securityDatabase}), 0);
        // Without membership in the firebird group, the access found below cannot come from that
        // group's rights.
        EXPECT_FALSE(Contains(testsupport::runProcess("id", {"-nG", webUser}).out, "firebird"));
        // test exits 0 only when the file is both readable and writable for this user.
        EXPECT_EQ(runAs({"test", "-r", parts.path(), "-a", "-w", parts.path()}), 0);
        EXPECT_TRUE(Contains(aclOf("/tmp/firebird"), "user:" + webUser + ":rwx"));
    }
    // Asks for reading alone: with -w added, the loss of write access would be enough to pass
    // while the file could still be read.
    EXPECT_NE(runAs({"test", "-r", parts.path()}), 0);
    EXPECT_FALSE(Contains(aclOf(parts.path()), webUser));
    if (!LockFolderInUse()) {
        EXPECT_FALSE(Contains(aclOf("/tmp/firebird"), webUser));
    }
}

// The web server compresses the page for a client that accepts it; the
// page inflates to exactly the uncompressed one.
TEST(WebscopeServed, CompressesThePageForClientsThatAcceptIt)
{
    TestDatabase parts(kPartsSchema);
    ServedSite site(AliasFile({{"Main", parts.location()}}));
    const std::string body = "Databases=Main&Old_Database=Main&tables=PARTS&Pressed_Button=ID";
    // Posts the same sorted request each time with the given curl options in front, and returns
    // what curl wrote to standard output. The exit code is checked with EXPECT, since ASSERT
    // cannot be used in a lambda that returns a value.
    auto fetch = [&](std::vector<std::string> options) {
        std::vector<std::string> args{"-s", "--max-time", "60", "--data-binary", body, site.Url()};
        args.insert(args.begin(), options.begin(), options.end());
        testsupport::ProcessResult r = testsupport::runProcess("curl", args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    const std::string plain = fetch({});
    // Headers go to standard output and the body is dropped, so no compressed bytes mix with the
    // text searched. The header given by hand asks for gzip without making curl inflate it.
    const std::string headers = fetch({"-D", "-", "-o", "/dev/null", "-H", "Accept-Encoding: gzip"});
    EXPECT_TRUE(Contains(headers, "\r\nContent-Encoding: gzip\r\n")) << headers;
    EXPECT_FALSE(Contains(fetch({"-D", "-", "-o", "/dev/null"}), "Content-Encoding")) << "not asked for";
    // Here curl asks for compression and inflates the answer itself, so the comparison is between
    // decoded pages.
    EXPECT_EQ(fetch({"--compressed"}), plain);
    // Makes sure that the equal pages hold the table and are not the same error twice.
    EXPECT_TRUE(Contains(plain, "<TD><pre>axle</pre></TD>")) << plain;
}

// What a login may do through the client library directly: "read" when
// the select gives its rows, else the server's message.
std::string TryAs(const std::string& location, const std::string& user, const std::string& password,
                  const std::string& sql)
{
    try {
        // Locals are destroyed in reverse order: the query first, then the transaction, then the
        // database that both refer to.
        TIBDatabase database;
        TIBTransaction transaction;
        TIBQuery query;
        database.SetDatabaseName(location);
        database.SetUserName(user);
        database.SetPassword(password);
        transaction.SetDefaultDatabase(&database);
        database.SetDefaultTransaction(&transaction);
        query.SetDatabase(&database);
        query.SetTransaction(&transaction);
        // The login happens here, inside the try, so a refused user or password comes back as text
        // just like a refused statement.
        database.Open();
        query.SetSQL(sql);
        // The test for select is case-sensitive, so statements that return rows must start in
        // lower case; anything else goes to ExecSQL.
        if (sql.starts_with("select")) {
            query.Open();
            return "read";
        }
        query.ExecSQL();
        return "written";
    } catch (const std::exception& error) {
        return error.what();
    }
}

// Through the server as the reader: SELECT on the tables there were at
// start, nothing else, even asked directly; its password in no page; stop
// drops it.
TEST(WebscopeServed, ReaderMayOnlyReadTheTablesOfItsGrants)
{
    TestDatabase db("CREATE TABLE PARTS (ID INTEGER); INSERT INTO PARTS VALUES (41);", TestDatabase::Access::Server);
    const std::string reader = "FBSUITE_READER";
    // The quotes and the semicolon would end a string or a statement if the password were pasted
    // unescaped into SQL. The direct logins below work only if it was stored exactly as written
    // here.
    const std::string password = "r'd;\"x";
    // The site gets the password through the environment, so it must be set before the constructor
    // runs. It is removed right after, so that processes started later do not inherit it.
    setenv("WEBSCOPE_READER_PASSWORD", password.c_str(), 1);
    {
        ServedSite site(AliasFile({{"Main", db.location()}}), {}, {"--reader", reader});
        unsetenv("WEBSCOPE_READER_PASSWORD");
        // Created after the site has started, so this table lies outside the reader's grants.
        db.isql("CREATE TABLE SECRET (X INTEGER);\nINSERT INTO SECRET VALUES (7);\n");
        auto page = [&](const std::string& table) {
            return testsupport::runProcess("curl", {"-s", "--max-time", "60", "--data-binary",
                                                    "Databases=Main&Old_Database=Main&tables=" + table, site.Url()})
                .out;
        };
        const std::string parts = page("PARTS");
        EXPECT_TRUE(Contains(parts, "<TD><pre>41</pre></TD>")) << parts;
        const std::string secret = page("SECRET");
        // The page names the statement it tried, so the request got as far as the select; the next
        // check shows that the row's value 7 did not come back.
        EXPECT_TRUE(Contains(secret, "<li>sql = select * from &quot;SECRET&quot;</ul>")) << secret;
        EXPECT_FALSE(Contains(secret, "<pre>7</pre>")) << secret;
        EXPECT_FALSE(Contains(parts + secret, password));

        struct Case {
            const char* sql;
            const char* outcome;
        } cases[] = {
            {"select * from PARTS", "read"},
            {"select * from SECRET", "no permission for SELECT access to TABLE SECRET"},
            {"insert into PARTS values (1)", "no permission for INSERT access to TABLE PARTS"},
            {"update PARTS set ID = 0", "no permission for UPDATE access to TABLE PARTS"},
            {"delete from PARTS", "no permission for DELETE access to TABLE PARTS"},
            {"create table MINE (X INTEGER)", "CREATE TABLE MINE failed"},
        };
        // Same login but without the web program, so a refusal here comes from the database
        // server's own rights.
        for (const Case& c : cases)
            EXPECT_TRUE(Contains(TryAs(db.location(), reader, password, c.sql), c.outcome)) << c.sql;
    }
    // A login error, not a permission error, shows that the user itself is gone once the site has
    // stopped.
    EXPECT_TRUE(Contains(TryAs(db.location(), reader, password, "select * from PARTS"),
                         "Your user name and password are not defined"));
}

// What the page in the browser shows: titles with their colour, the first
// column, the chosen alias and whether an injected script ran.
const char* const kDescribe = R"(
  (() => {
    const titles = [...document.querySelectorAll('th button')].map(b => {
      const f = b.querySelector('font');
      return b.textContent + (f ? '(' + f.getAttribute('color') + ')' : '');
    });
    const rows = [...document.querySelectorAll('tr')].slice(1).map(r => r.cells[0].textContent);
    const db = document.querySelector('select[name=Databases]');
    return 'titles=' + titles.join(',') + ' rows=' + rows.join(',') + ' database=' + (db ? db.value : '') +
           ' xss=' + (window.xssRan || 'none');
  })())";

// Builds a script that clicks the button whose whole text equals the title. textContent ignores
// the font element around a sorted title, so the same call finds it before and after sorting.
std::string ClickTitle(const std::string& title)
{
    return "[...document.querySelectorAll('th button')].find(b => b.textContent == " + JsonString(title) +
           ").click()";
}

// Builds a script that picks an alias as a user would. A value the list lacks is first added as an
// option, since a select cannot take a value it has no option for. Setting the value from script
// fires no event, so the change event that submits the form is sent by hand.
std::string ChooseAlias(const std::string& value)
{
    return "const s = document.querySelector('select[name=Databases]');"
           "if (![...s.options].some(o => o.value == " + JsonString(value) + ")) s.add(new Option('x', " +
           JsonString(value) + "));"
           "s.value = " + JsonString(value) + "; s.dispatchEvent(new Event('change'))";
}

TEST(WebscopeBrowser, SortsByTitleSwitchesAliasAndRunsNoInjectedScript)
{
    TestDatabase parts(kPartsSchema, TestDatabase::Access::Server);
    TestDatabase bins("CREATE TABLE BINS (CODE VARCHAR(5)); INSERT INTO BINS VALUES ('b1');",
                      TestDatabase::Access::Server);
    ServedSite site(AliasFile({{"Main", parts.location()}, {"Other", bins.location()}}));
    HeadlessBrowser browser;

    browser.Navigate(site.Url());
    EXPECT_EQ(browser.Evaluate(kDescribe), "titles=ID,NAME rows=2,1,3 database=Main xss=none");
    // Cells count across the rows: 0 and 1 are the row with ID 2, so 3 is the NAME of the row with
    // ID 1. Its text must read as the stored markup, character for character.
    EXPECT_EQ(browser.Evaluate("document.querySelectorAll('td pre')[3].textContent"),
              "</xmp><script>window.xssRan=\"stored\"</script>");

    // A first click sorts ascending (blue), a second on the same title descending (green), and a
    // click on another title starts ascending again and takes the colour along.
    browser.RunAndWaitForNewPage(ClickTitle("ID"));
    EXPECT_EQ(browser.Evaluate(kDescribe), "titles=ID(blue),NAME rows=1,2,3 database=Main xss=none");
    browser.RunAndWaitForNewPage(ClickTitle("ID"));
    EXPECT_EQ(browser.Evaluate(kDescribe), "titles=ID(green),NAME rows=3,2,1 database=Main xss=none");
    browser.RunAndWaitForNewPage(ClickTitle("NAME"));
    EXPECT_EQ(browser.Evaluate(kDescribe), "titles=ID,NAME(blue) rows=1,3,2 database=Main xss=none");

    // The sort by NAME must not carry over to the other database, whose one title is CODE and
    // shows no colour.
    browser.RunAndWaitForNewPage(ChooseAlias("Other"));
    EXPECT_EQ(browser.Evaluate(kDescribe), "titles=CODE rows=b1 database=Other xss=none");

    // Put unencoded into a double-quoted attribute, this text would close the attribute and the
    // tag and start a script.
    std::string posted = "Q\"><script>window.xssRan='posted'</script>";
    browser.RunAndWaitForNewPage(ChooseAlias(posted));
    EXPECT_EQ(browser.Evaluate("window.xssRan || 'none'"), "none");
    // The browser decodes the attribute, so equality means that the alias was encoded without
    // losing or changing a character.
    EXPECT_EQ(browser.Evaluate("document.querySelector('input[name=Old_Database]').value"), posted);
    EXPECT_NE(browser.Evaluate("document.body.textContent").find("Warning: The following database is not connected"),
              std::string::npos);
}

TEST(WebscopeBrowser, ShowsStoredTextAsStored)
{
    // NAME goes in as UTF-8. OLD has no character set and holds the single byte E9 after "Caf",
    // which is not valid UTF-8 by itself; the page must still show it as é, the bytes C3 A9
    // expected below.
    TestDatabase db("CREATE TABLE FIRMS (NAME VARCHAR(20), OLD VARCHAR(20) CHARACTER SET NONE);"
                    "INSERT INTO FIRMS VALUES ('M\xC3\xBCller GmbH', CAST(x'436166E9' AS VARCHAR(4) CHARACTER SET NONE));",
                    TestDatabase::Access::Server);
    ServedSite site(AliasFile({{"Main", db.location()}}));
    HeadlessBrowser browser;
    browser.Navigate(site.Url());
    EXPECT_EQ(browser.Evaluate("[...document.querySelectorAll('td pre')].map(p => p.textContent).join('|')"),
              "M\xC3\xBCller GmbH|Caf\xC3\xA9");
}

// A paged table in the browser: a title sorts, Next and Previous keep that
// sort and go by the rows shown (the table has a primary key), the settings
// file is not served.
TEST(WebscopeBrowser, FollowsNextAndPreviousThroughAPagedTable)
{
    // The loop inserts the IDs 5, 4, 3, 2, 1, so a first page of 1,2 comes from ordering by the
    // key and not from the order of insertion. SET TERM lets the block hold semicolons without
    // ending early.
    TestDatabase parts("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(9));\nSET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 1;"
                       " BEGIN WHILE (I <= 5) DO BEGIN INSERT INTO T VALUES (6 - :I, 'n' || :I); I = I + 1; END END^\n"
                       "SET TERM ;^\n");
    // Two rows to a page split the five rows into pages of 2, 2 and 1.
    ServedSite site(AliasFile({{"Main", parts.location()}}), "[Paging]\r\nPageSize=2\r\n");
    HeadlessBrowser browser;
    // Gives the IDs shown, without the title row, and the texts of the links, which tell whether
    // there is a page before or after.
    const std::string describe = "[...document.querySelectorAll('tr')].slice(1).map(r => r.cells[0].textContent)"
                                 ".join(',') + ' links=' + [...document.querySelectorAll('a')].map(a => a.textContent)"
                                 ".join(',')";
    auto follow = [](const std::string& text) {
        return "[...document.querySelectorAll('a')].find(a => a.textContent == " + JsonString(text) + ").click()";
    };
    browser.Navigate(site.Url());
    EXPECT_EQ(browser.Evaluate(describe), "1,2 links=Next");
    // The first click sorts ascending, the second turns it to descending.
    browser.RunAndWaitForNewPage(ClickTitle("ID"));
    browser.RunAndWaitForNewPage(ClickTitle("ID"));
    EXPECT_EQ(browser.Evaluate(describe), "5,4 links=Next");
    browser.RunAndWaitForNewPage(follow("Next"));
    EXPECT_EQ(browser.Evaluate(describe), "3,2 links=Previous,Next");
    // Next carries the key of the last row shown: the page was 5,4, so After is '4' (quoted, %27)
    // and the next page starts at 3.
    EXPECT_NE(browser.Evaluate("location.search").find("Order_Field=ID&Sort_Order=D&Page=2&After=%274%27"),
              std::string::npos);
    // A click on a title flips the sort and goes back to the first page, so 1,2 appears with no
    // Previous link.
    browser.RunAndWaitForNewPage(ClickTitle("ID"));
    EXPECT_EQ(browser.Evaluate(describe), "1,2 links=Next");
    browser.RunAndWaitForNewPage(follow("Next"));
    EXPECT_EQ(browser.Evaluate(describe), "3,4 links=Previous,Next");
    browser.RunAndWaitForNewPage(follow("Next"));
    EXPECT_EQ(browser.Evaluate(describe), "5 links=Previous");
    browser.RunAndWaitForNewPage(follow("Previous"));
    EXPECT_EQ(browser.Evaluate(describe), "3,4 links=Previous,Next");
    // Previous carries the key of the first row shown, here '5', and the page holds the two rows
    // before it, still in ascending order.
    EXPECT_NE(browser.Evaluate("location.search").find("Order_Field=ID&Sort_Order=A&Page=2&Before=%275%27"),
              std::string::npos);

    testsupport::ProcessResult r = testsupport::runProcess("curl", {"-s", "-i", "--max-time", "60", site.Url("Webscope.ini")});
    EXPECT_FALSE(r.out.starts_with("HTTP/1.1 200")) << r.out;
}

} // namespace
