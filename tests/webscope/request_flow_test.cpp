// Webscope's request flow: the program run as a CGI process against fresh
// embedded databases named in an alias file of the test's own.

#include "request_fixture.h"
#include "cgi_request.h"
#include "charset_schema.h"
#include "small_tmpfs.h"
#include "test_database.h"
#include "webscope_pages.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace webscope_test;
using testsupport::TempFolder;
using testsupport::TestDatabase;

namespace {

const std::vector<std::string> kPartsTitles = {"ID", "NAME"};
// The order of the INSERT statements in kPartsSchema, which the tests expect from a select without
// a sort column.
const std::vector<std::vector<std::string>> kPartsInServerOrder = {{"2", "nut"}, {"1", "bolt"}, {"3", "axle"}};
const std::vector<std::vector<std::string>> kPartsByName = {{"3", "axle"}, {"1", "bolt"}, {"2", "nut"}};
// Descending by name happens to equal the insertion order, so only the order fields and the title
// colour tell this page from an unsorted one.
const std::vector<std::vector<std::string>> kPartsByNameDown = {{"2", "nut"}, {"1", "bolt"}, {"3", "axle"}};
const std::vector<std::vector<std::string>> kPartsById = {{"1", "bolt"}, {"2", "nut"}, {"3", "axle"}};

TEST_F(WebscopeRequest, GetShowsTheFirstTableOfTheFirstAlias)
{
    // PARTS and STOCK come from this database and BINS from the other, so the table list shows
    // which alias was opened.
    TestDatabase parts(kPartsSchema);
    TestDatabase other(kOtherSchema);
    Aliases({{"Main", parts.location()}, {"Other", other.location()}});
    EXPECT_EQ(Get(), page({.databases = select("Databases", {"Main", "Other"}, 0),
                           .oldDatabase = "Main",
                           .tables = select("tables", {"PARTS", "STOCK"}, 0),
                           .table = table(kPartsTitles, kPartsInServerOrder)}));
}

// The new order is D only when the pressed title equals the posted order field and the posted
// order is A; any other combination gives A. Pressing NAME with NAME and A gives D, while pressing
// ID with NAME and A starts again at A. Two empty names count as equal too, which is why the last
// two cases alternate.
TEST_F(WebscopeRequest, TitleClicksCycleTheSortOrder)
{
    TestDatabase parts(kPartsSchema);
    Aliases({{"Main", parts.location()}});
    struct Case {
        const char* pressed;
        const char* orderField;
        const char* sortOrder;
        const char* newSortOrder;
        // A reference to one of the constants above, which outlive the array.
        const std::vector<std::vector<std::string>>& rows;
        const char* colour;
    } cases[] = {
        {"NAME", "", "", "A", kPartsByName, "blue"},
        {"NAME", "NAME", "A", "D", kPartsByNameDown, "green"},
        {"NAME", "NAME", "D", "A", kPartsByName, "blue"},
        {"NAME", "NAME", "x", "A", kPartsByName, "blue"},
        {"ID", "NAME", "A", "A", kPartsById, "blue"},
        {"ID", "NAME", "D", "A", kPartsById, "blue"},
        {"", "NAME", "A", "A", kPartsInServerOrder, ""},  // a list changed: no sort column
        {"", "", "A", "D", kPartsInServerOrder, ""},      // alternates without changing the rows
        {"", "", "D", "A", kPartsInServerOrder, ""},
    };
    for (const Case& c : cases) {
        std::string response = Post(Form("Main", "PARTS", c.pressed, c.orderField, c.sortOrder, "Main"));
        // The pressed title comes back as the order field, so the next post can compare a new
        // click with it. The posted order field itself is dropped, as the case with NAME posted
        // and nothing pressed shows.
        EXPECT_EQ(response, page({.orderField = c.pressed,
                                  .sortOrder = c.newSortOrder,
                                  .databases = select("Databases", {"Main"}, 0),
                                  .oldDatabase = "Main",
                                  .tables = select("tables", {"PARTS", "STOCK"}, 0),
                                  .table = table(kPartsTitles, c.rows, c.pressed, c.colour)}))
            << c.pressed << " " << c.orderField << " " << c.sortOrder;
    }
}

// The posted table is used when Databases and Old_Database are equal, even if both are empty.
// Otherwise it belongs to the list of another database, and the first table of the chosen one is
// shown instead.
TEST_F(WebscopeRequest, PostedTableCountsOnlyForTheSameDatabase)
{
    TestDatabase parts(kPartsSchema);
    TestDatabase other(kOtherSchema);
    Aliases({{"Main", parts.location()}, {"Other", other.location()}});
    struct Case {
        const char* database;
        const char* oldDatabase;
        const char* table;
        int databaseIndex;
        int tableIndex;
        // The expected table markup, built once for each case before the loop runs.
        std::string html;
    } cases[] = {
        {"Main", "Main", "STOCK", 0, 1, table({"QTY"}, {{"7"}})},
        {"Other", "Main", "STOCK", 1, 0, table({"CODE"}, {{"b1"}})},  // another database: its first table
        {"", "", "STOCK", 0, 1, table({"QTY"}, {{"7"}})},              // no alias: the first, with the table
        {"", "Main", "STOCK", 0, 0, table(kPartsTitles, kPartsInServerOrder)},
        {"Main", "Main", "", 0, 0, table(kPartsTitles, kPartsInServerOrder)},
    };
    for (const Case& c : cases) {
        // An empty alias falls back to the first, so index 0 covers both a posted Main and no
        // alias at all. Old_Database in the answer names the database that was opened, not the
        // value posted.
        bool main = c.databaseIndex == 0;
        EXPECT_EQ(Post(Form(c.database, c.table, "", "", "", c.oldDatabase)),
                  page({.orderField = "",
                        .sortOrder = "A",
                        .databases = select("Databases", {"Main", "Other"}, c.databaseIndex),
                        .oldDatabase = main ? "Main" : "Other",
                        .tables = main ? select("tables", {"PARTS", "STOCK"}, c.tableIndex) : select("tables", {"BINS"}, 0),
                        .table = c.html}))
            << c.database << " " << c.oldDatabase << " " << c.table;
    }
}

TEST_F(WebscopeRequest, EmptyAliasFileGivesThePageTheWarningAndTheTrace)
{
    // Replaces the alias file with an empty one, without even the section heading that Aliases
    // would write.
    testsupport::writeFile(ini, "");
    // The trace lists the steps in the order they ran: connect, query, then one entry for each tag
    // of the page template. The connection is tried a second time while the Databases list is
    // produced, so its lines appear again inside that tag's entry.
    std::string trace =
        "<br>{WebModuleCreate}\r\n"
        "<br>{WebModule1WebActionItem_ShowTableAction}\r\n"
        "<br>{Connect_to_Database}\r\n<ul><li>Database = \r\n<li>The ini file is empty\r\n"
        "<br>{Query_Current_Table}\r\n"
        "<br>{PageProducer1HTMLTag}\r\n<ul>\r\n <li>TagString = Button_OnClick\r\n"
        " <li>TagParams = xform=Select_Table\r\n\r\n</ul>\r\n"
        "<br>{PageProducer1HTMLTag}\r\n<ul>\r\n <li>TagString = Current_Table_Order\r\n <li>TagParams = \r\n</ul>\r\n"
        "<br>{PageProducer1HTMLTag}\r\n<ul>\r\n <li>TagString = string_list\r\n"
        " <li>TagParams = List=Databases\r\nOnChange=submit()\r\n\r\n"
        "<li>Current_Database = \r\n"
        "<br>{Connect_to_Database}\r\n<ul><li>Database = \r\n<li>The ini file is empty\r\n</ul>\r\n"
        "<br>{PageProducer1HTMLTag}\r\n<ul>\r\n <li>TagString = string_list\r\n"
        " <li>TagParams = List=tables\r\nOnChange=submit()\r\n\r\n"
        "<li>Current_Table = \r\n</ul>\r\n"
        "<br>{PageProducer1HTMLTag}\r\n<ul>\r\n <li>TagString = table\r\n <li>TagParams = \r\n"
        " <li>No table specified\r\n"
        " <li>If this is last line of the trace, may have slashes around <b>MachineID</b> in ini file\r\n"
        " <br>Correct - <b>MachineID:C:\\path\\employee.gdb</b>\r\n"
        " <br>Current - <b></b>\r\n</ul>\r\n";
    // The answer is the page, then the warning, then the trace. With no alias to name, the warning
    // carries *dummy*.
    EXPECT_EQ(Get(), page({.databases = select("Databases", {}, -1),
                           .tables = select("tables", {}, -1),
                           .table = kNoTable,
                           .script = false}) +
                         warning("*dummy*", "") + trace);
}

TEST_F(WebscopeRequest, UnknownAliasLeavesTheSessionUnconnected)
{
    TestDatabase parts(kPartsSchema);
    Aliases({{"Main", parts.location()}});
    // Form joins its values without encoding them, so the quote must already be written as %22. It
    // is decoded on arrival and has to come back as &quot; wherever the name is shown.
    std::string response = Post(Form("No%22Such", "", "", "", "", "No%22Such"));
    std::string expectedPage = page({.sortOrder = "A",
                                     .databases = select("Databases", {"Main"}, -1),
                                     .oldDatabase = "No&quot;Such",
                                     .tables = select("tables", {}, -1),
                                     .table = kNoTable,
                                     .script = false});
    // The page and the warning are compared in full, the trace behind them only in part. The
    // assertion also guards the substr below, which would throw if the response were shorter than
    // the page.
    ASSERT_EQ(response.substr(0, expectedPage.size()), expectedPage);
    std::string rest = response.substr(expectedPage.size());
    std::string warn = warning("No&quot;Such", "");
    ASSERT_EQ(rest.substr(0, warn.size()), warn);
    EXPECT_NE(rest.find("<ul><li>Database = No&quot;Such\r\n<li>The database is NOT connected\r\n</ul>"),
              std::string::npos);
    // A raw quote in the name would mean that the warning or the trace had printed it without
    // escaping.
    EXPECT_EQ(rest.find("No\"Such"), std::string::npos);
}

TEST_F(WebscopeRequest, FailingQueryAnswersWithTheTrace)
{
    TestDatabase parts(kPartsSchema);
    Aliases({{"Main", parts.location()}});
    // The plus and %26 decode to NO &SUCH, a name with a space and an ampersand that must be
    // quoted in the SQL and escaped in the trace.
    std::string response = Post(Form("Main", "NO+%26SUCH", "", "", "", "Main"));
    // rfind with position 0 is a prefix test: the answer starts with the trace, with no page in
    // front of it.
    EXPECT_EQ(response.rfind("<br>{WebModuleCreate}\r\n", 0), 0u);
    EXPECT_NE(response.find("<li>sql = select * from &quot;NO &amp;SUCH&quot;</ul>\r\n"), std::string::npos);
    // The trace breaks off at the failed query: the exception lines are the last output, and no
    // template tag is processed after them.
    EXPECT_TRUE(response.ends_with("<br>{Query_Current_Table}\r\n"
                                   "<ul><li>sql = select * from &quot;NO &amp;SUCH&quot;</ul>\r\n" +
                                   kExceptionLines))
        << response;
}

TEST_F(WebscopeRequest, FailingQueryWhileUnconnectedGivesTheTraceTwice)
{
    TestDatabase parts(kPartsSchema);
    // The second alias points to a file that is never created, in a folder that does exist, so
    // opening it fails with the system's file-not-found text.
    Aliases({{"Main", parts.location()}, {"Gone", parts.folder() + "/missing.fdb"}});
    std::string missing = parts.folder() + "/missing.fdb";
    // The first case fails at the connection and shows the alias, its location and the server's
    // message, with the quotes escaped. The second fails earlier, because %zz is not a valid
    // escape, so no alias is known and the warning names *dummy* with an empty location and
    // message.
    struct Case {
        std::string body;
        std::string alias;
        std::string location;
        std::string message;
    } cases[] = {
        {Form("Gone", "PARTS", "", "", "", "Gone"), "Gone", missing,
         "I/O error during &quot;open&quot; operation for file &quot;" + missing +
             "&quot;\r\nError while trying to open file\r\nNo such file or directory"},
        {"Databases=%zz", "*dummy*", "", ""},  // the fields cannot be read
    };
    for (const Case& c : cases) {
        std::string response = Post(c.body);
        size_t warningAt = response.find("<p><b>Warning:</b>");
        ASSERT_NE(warningAt, std::string::npos) << response;
        // What precedes the warning is taken as the trace and checked at both ends. The same text
        // must then follow the warning, which makes the answer trace, warning, trace.
        std::string trace = response.substr(0, warningAt);
        EXPECT_EQ(trace.rfind("<br>{WebModuleCreate}\r\n", 0), 0u);
        EXPECT_TRUE(trace.ends_with(kExceptionLines)) << trace;
        EXPECT_EQ(response.substr(warningAt), warning(c.alias, c.location, c.message) + trace);
    }
}

TEST_F(WebscopeRequest, StoredMarkupAndOddNamesAreShownAsText)
{
    // Doubled quotes inside a quoted identifier stand for one, so the table is named Odd "<T>.
    // Name and NAME are two columns that differ in case alone, and their values run in opposite
    // directions: sorting by NAME instead of Name would put the NULL row first.
    TestDatabase db("CREATE TABLE \"Odd \"\"<T>\" (\"A'b\" VARCHAR(40), \"Name\" INTEGER, NAME INTEGER);"
                    "INSERT INTO \"Odd \"\"<T>\" VALUES ('</xmp><script>alert(1)</script>', 1, 2);"
                    "INSERT INTO \"Odd \"\"<T>\" VALUES (NULL, 2, 1);");
    Aliases({{"A&B", db.location()}});
    // Written out by hand so that each kind of escaping is visible. The apostrophe is \x27 inside
    // the script argument but plain in the button's text, stored markup becomes entities, and NULL
    // shows as one space. Only the title Name is coloured, not NAME.
    std::string table = "<Table Border=1>\r\n<TR>"
                        "<TH><button onclick=\"Button_Clicked('A\\x27b')\">A'b</button></TH>"
                        "<TH><button onclick=\"Button_Clicked('Name')\"><font color=blue>Name</button></TH>"
                        "<TH><button onclick=\"Button_Clicked('NAME')\">NAME</button></TH></TR>\r\n"
                        "<TR><TD><pre>&lt;/xmp&gt;&lt;script&gt;alert(1)&lt;/script&gt;</pre></TD>"
                        "<TD><pre>1</pre></TD><TD><pre>2</pre></TD></TR>\r\n"
                        "<TR><TD><pre> </pre></TD><TD><pre>2</pre></TD><TD><pre>1</pre></TD></TR>\r\n"
                        "</Table>";
    // The table name as the page must show it, with the quote and both angle brackets as entities.
    std::string name = "Odd &quot;&lt;T&gt;";
    // The name is posted partly encoded: the plus is a space and %22 a quote, while the angle
    // brackets are sent as they are.
    EXPECT_EQ(Post(Form("A%26B", "Odd+%22<T>", "Name", "", "", "A%26B")),
              page({.orderField = "Name",
                    .sortOrder = "A",
                    .databases = select("Databases", {"A&amp;B"}, 0),
                    .oldDatabase = "A&amp;B",
                    .tables = select("tables", {name}, 0),
                    .table = table}));
}

TEST_F(WebscopeRequest, DatabaseErrorWhileRenderingStaysInThePage)
{
    // The rows after the first chunk fail on the server as they are read.
    TestDatabase db("CREATE TABLE T (A INTEGER, Q COMPUTED BY (10 / A));"
                    "SET TERM ^;"
                    "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN"
                    " WHILE (I < 1500) DO BEGIN INSERT INTO T VALUES (1); I = I + 1; END"
                    " INSERT INTO T VALUES (0); END^"
                    "SET TERM ;^");
    Aliases({{"Main", db.location()}});
    std::string response = Get();
    // The text for the table tag gives way to a notice followed by the trace, which starts in the
    // middle of the page.
    size_t frame = response.find("<!frame>\r\n<hr><p>This html parameter is not implemented - <b>table</b><hr><p>"
                                 "<br>{WebModuleCreate}\r\n");
    ASSERT_NE(frame, std::string::npos) << response.substr(0, 3000);
    // The trace ends in the cell formatting step, where the error arose, and the template's
    // closing lines still follow, so the HTML document is complete.
    EXPECT_TRUE(response.ends_with("<br>{DataSetTableProducer1FormatCell}\r\n"
                                   "<hr><p><p><font color=red>database error </font><p>\r\n"
                                   "\r\n</form>\r\n<!/frameset>\r\n</body>\r\n</html>\r\n"))
        << response.substr(response.size() - 500);
}

// Only what the page offers can be read: any other name gets the page of a
// table that does not exist, and nothing is selected from it.
TEST_F(WebscopeRequest, OnlyListedTablesAreRead)
{
    TestDatabase db(std::string(kPartsSchema) +
                    "CREATE VIEW V_PARTS AS SELECT * FROM PARTS;"
                    "SET TERM ^;"
                    "CREATE PROCEDURE P_WRITE RETURNS (N INTEGER) AS"
                    " BEGIN INSERT INTO STOCK VALUES (8); N = 1; SUSPEND; END^"
                    "SET TERM ;^");
    Aliases({{"Main", db.location()}});
    // Builds the expected answer from that of a table known not to exist, putting the tested name
    // in place of NO_SUCH. This works because the tested names hold just letters, $ and _, which
    // read the same in the form, the page and the trace.
    auto unknownPage = [&](const std::string& name) {
        std::string page = Post(Form("Main", "NO_SUCH", "", "", "", "Main"));
        // The search resumes behind the inserted name, so replaced text is not scanned again. The
        // 7 below is the length of NO_SUCH.
        for (size_t at = page.find("NO_SUCH"); at != std::string::npos; at = page.find("NO_SUCH", at + name.size()))
            page.replace(at, 7, name);
        return page;
    };
    // System and monitoring tables, a view and a selectable procedure: all of them could be
    // selected from, yet none is in the page's table list.
    for (std::string name : {"SEC$USERS", "MON$ATTACHMENTS", "RDB$RELATIONS", "V_PARTS", "P_WRITE"})
        EXPECT_EQ(Post(Form("Main", name, "", "", "", "Main")), unknownPage(name)) << name;
    // Selecting from P_WRITE would insert into STOCK. The schema gives STOCK one row, so a count
    // of 1 shows that the procedure left nothing behind.
    EXPECT_NE(db.isql("SELECT 'rows=' || COUNT(*) FROM STOCK;").find("rows=1"), std::string::npos);
}

TEST_F(WebscopeRequest, OnlyAColumnOfTheChosenTableSorts)
{
    TestDatabase parts(kPartsSchema);
    Aliases({{"Main", parts.location()}});
    // QTY belongs to STOCK, RDB$DB_KEY is Firebird's pseudo column that no title shows, and name
    // differs from NAME in case. Each comes back as the order field, but the rows stay in
    // insertion order and no title is coloured.
    for (std::string field : {"QTY", "RDB$DB_KEY", "name"})
        EXPECT_EQ(Post(Form("Main", "PARTS", field, "", "", "Main")),
                  page({.orderField = field,
                        .sortOrder = "A",
                        .databases = select("Databases", {"Main"}, 0),
                        .oldDatabase = "Main",
                        .tables = select("tables", {"PARTS", "STOCK"}, 0),
                        .table = table(kPartsTitles, kPartsInServerOrder)}))
            << field;
}

// Stored text in any encoding reaches the browser as UTF-8, with its charset named.
TEST_F(WebscopeRequest, PageIsUtf8WithItsCharsetNamed)
{
    // OLD holds the bytes 43 61 66 E9 with no character set declared, so the server cannot convert
    // them. The E9 must reach the page as the two UTF-8 bytes C3 A9.
    TestDatabase db("CREATE TABLE FIRMS (NAME VARCHAR(20), OLD VARCHAR(20) CHARACTER SET NONE);"
                    "INSERT INTO FIRMS VALUES ('M\xC3\xBCller GmbH', CAST(x'436166E9' AS VARCHAR(4) CHARACTER SET NONE));");
    testsupport::writeFile(ini, "[Databases]\r\nM\xFCnchen = " + db.location() + "\r\n"); // written in Latin-1
    // Calls runCgi directly because Run gives SERVER_PROTOCOL no value, and the answer then has no
    // headers to check.
    testsupport::ProcessResult r = runCgi(kWebscope, {.method = "GET", .args = {"/ini", ini}});
    std::string content = contentOf(r.out);
    // Cutting the content off the end leaves the complete header block, so an extra or reordered
    // header fails here. Content-Length counts bytes, not characters: each ü and é in the page
    // counts as two.
    EXPECT_EQ(r.out.substr(0, r.out.size() - content.size()),
              "Status: 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                  std::to_string(content.size()) + "\r\n\r\n");
    EXPECT_EQ(content, page({.databases = select("Databases", {"M\xC3\xBCnchen"}, 0),
                             .oldDatabase = "M\xC3\xBCnchen",
                             .tables = select("tables", {"FIRMS"}, 0),
                             .table = table({"NAME", "OLD"}, {{"M\xC3\xBCller GmbH", "Caf\xC3\xA9"}})}));
}

// A request lists the tables once, in the transaction its select then runs
// in: the list is the only statement prepared before the select, and a
// connection lost while it is read ends the action where the trace would
// name the tables.
TEST_F(WebscopeRequest, TheTablesAreListedOnceARequest)
{
    TestDatabase parts(kPartsSchema);
    Aliases({{"Main", parts.location()}});
    // Runs the build that reads SUITE_FAULT, with the given fault set. The ordinary program is not
    // used in this test.
    auto withFault = [&](const std::string& fault) {
        return Run({.method = "GET", .env = {{"SUITE_FAULT", fault}}}, kWebscopeWithFaultSeam);
    };
    // The reference comes from the same build with no fault set, so any difference below is due to
    // the fault alone. The check for a table cell makes sure that it is a real page and not an
    // error answer.
    const std::string page = Run({.method = "GET"}, kWebscopeWithFaultSeam);
    ASSERT_NE(page.find("<TD><pre>"), std::string::npos) << page;
    // A fault on the third prepare changes nothing, so the request never gets that far: the table
    // list is the first and the table's select the second.
    EXPECT_EQ(withFault("prepare:3:before:connection shutdown"), page);

    // Here the connection is lost at the first prepare, the table list. The trace stops right
    // after naming the default database, and no list box of the page was written.
    std::string lost = withFault("prepare:1:before:connection shutdown");
    EXPECT_TRUE(lost.ends_with("<li>The default database = Main\r\n"
                               "<ul><li>Exception - Most likely do to a Delphi 5 IBX design problem\r\n</ul> \r\n"))
        << lost;
    EXPECT_EQ(lost.find("<SELECT"), std::string::npos) << lost;
}

TEST_F(WebscopeRequest, UnopenedDatabaseAddsItsMessageToTheWarning)
{
    TempFolder other;
    // Angle brackets are legal in the file name, so the path itself tests the escaping in both the
    // location and the server's message.
    std::string missing = other.file("no<such>.fdb");
    Aliases({{"Gone", missing}});
    std::string response = Get();
    // Only the file name is written with entities; this relies on the temporary folder's own path
    // having no characters to escape.
    std::string encoded = other.file("no&lt;such&gt;.fdb");
    size_t warningAt = response.find("<p><b>Warning:</b>");
    ASSERT_NE(warningAt, std::string::npos) << response;
    std::string expectedStart = "<p><b>Warning:</b> The following database is not connected\r\n<ul><pre>\r\n"
                                "Gone -> " + encoded + "\r\nI/O error during";
    EXPECT_EQ(response.substr(warningAt, expectedStart.size()), expectedStart) << response.substr(warningAt);
    // The 16 is the length of "I/O error during", so the message starts with those words and not
    // behind them. The next line cuts it off where the warning's block closes.
    std::string message = response.substr(warningAt + expectedStart.size() - 16);
    message = message.substr(0, message.find("\r\n</pre></ul>"));
    EXPECT_NE(message.find(encoded), std::string::npos) << message;
    // Any raw less-than sign left in the message would be the unescaped file name, since the
    // closing tags have been cut off.
    EXPECT_EQ(message.find('<'), std::string::npos) << message;
}

// A web server may pass a query string as arguments: a CGI run takes none,
// so the alias file is the one beside the program.
TEST_F(WebscopeRequest, CgiRunIgnoresItsCommandLine)
{
    // The two databases have different tables, so the page shows which alias file was read.
    TestDatabase beside(kOtherSchema);
    TestDatabase chosen(kPartsSchema);
    Aliases({{"FromArguments", chosen.location()}});
    // The program is copied into the test's folder because the alias file it looks for by itself
    // lies in its own folder.
    std::string program = folder.file("Webscope.exe");
    std::filesystem::copy_file(kWebscope, program);
    testsupport::writeFile(folder.file("Firebird_Aliases.ini"), "[Databases]\r\nBeside = " + beside.location() + "\r\n");
    CgiRequest request{.method = "GET", .env = {{"SERVER_PROTOCOL", std::nullopt}}, .args = {"/ini", ini}};
    // The control run: without GATEWAY_INTERFACE the same arguments are obeyed. Without this check
    // the test would also pass if /ini were never read.
    std::string withoutGateway = runCgi(program, request).out;
    EXPECT_NE(withoutGateway.find("VALUE=\"FromArguments\""), std::string::npos);
    // The one change between the two runs, so it alone must make the program ignore /ini.
    request.env["GATEWAY_INTERFACE"] = "CGI/1.1";
    testsupport::ProcessResult r = runCgi(program, request);
    EXPECT_EQ(r.out, page({.databases = select("Databases", {"Beside"}, 0),
                           .oldDatabase = "Beside",
                           .tables = select("tables", {"BINS"}, 0),
                           .table = table({"CODE"}, {{"b1"}})}));
}

// A page that outgrows memory goes to a file in TMPDIR; where that folder
// fills up, the request fails with the error answer and no page is sent.
TEST_F(WebscopeRequest, APageTheTemporaryFolderCannotHoldIsNotSent)
{
    // 40000 rows with 150 characters each come to 6,000,000 characters before any markup, far more
    // than the 2m file system below can hold.
    TestDatabase wide("CREATE TABLE WIDE (ID INTEGER, TXT VARCHAR(200));\nSET TERM ^;\n"
                      "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 40000) DO BEGIN"
                      " INSERT INTO WIDE VALUES (:I, RPAD('x', 150, 'y')); I = I + 1; END END^\nSET TERM ;^\n");
    Aliases({{"Main", wide.location()}});
    SmallTmpfs small(folder.file("tmp"), "2m");
    // The test fails, rather than being skipped, where the small file system cannot be mounted,
    // and reports the reason.
    ASSERT_TRUE(small.Mounted()) << small.Why();
    // The same request runs with two temporary folders: the small mount, which fills up, and the
    // folder around it, which has room. The second case shows that the size of the page is not
    // itself the cause of the failure.
    struct Case {
        std::string tmpdir;
        std::string status;
    } cases[] = {
        {folder.file("tmp"), "Status: 500 The text could not be written to a temporary file in " + folder.file("tmp") +
                                 ": No space left on device\r\n"},
        {folder.path(), "Status: 200 OK\r\n"},
    };
    for (const Case& c : cases) {
        testsupport::ProcessResult r = runCgi(kWebscope, {.env = {{"TMPDIR", c.tmpdir}}, .args = {"/ini", ini}});
        EXPECT_EQ(r.out.substr(0, c.status.size()), c.status);
        // IDs run from 0 to 39999, so finding the last one and the closing tag means that the page
        // arrived to its end.
        const bool whole = r.out.find("<pre>39999</pre>") != std::string::npos && r.out.ends_with("</html>\r\n");
        EXPECT_EQ(whole, c.status.ends_with("OK\r\n"));
        // A failed request must not contain even the start of the table: the status can say 500
        // only if no part of the page has been sent before the failure.
        EXPECT_EQ(r.out.find("<Table") == std::string::npos, !whole);
    }
}

// A NUL in a field reaches the page as the replacement character.
TEST_F(WebscopeRequest, ANulInAFieldNeverReachesThePageRaw)
{
    TestDatabase parts(kPartsSchema);
    Aliases({{"Main", parts.location()}});
    // The NUL is sent in both the pressed title and the old order field. The pressed one returns
    // as the value of Order_Field, which is checked below.
    std::string response = Post(Form("Main", "PARTS", "I%00D", "I%00D", "A", "Main"));
    EXPECT_EQ(response.find('\0'), std::string::npos);
    // The replacement is written as a character reference, and the letters on both sides survive,
    // so the value is not cut off at the NUL.
    EXPECT_NE(response.find("name=\"Order_Field\" value=\"I&#xFFFD;D\""), std::string::npos);
}

// Text of several character sets arrives intact; 8-bit text in a column of
// character set NONE shows as Windows-1252.
TEST_F(WebscopeRequest, ShowsTheTextOfEachCharacterSet)
{
    TestDatabase people(testsupport::kCharsetSchema);
    // The row is committed explicitly because the program reads it later through a connection of
    // its own.
    people.isql(std::string(testsupport::kCharsetRow) + ";\nCOMMIT;\n");
    Aliases({{"People", people.location()}});
    const std::string page = Post(Form("People", "PEOPLE", "ID", "", "", "People"));
    // Looks for each column's text anywhere in the page, so this checks the conversion and not the
    // layout of the table.
    for (const auto& column : testsupport::kCharsetColumns)
        EXPECT_NE(page.find(column.Text), std::string::npos) << column.Name << " in\n" << page;
}

// The status says what happened, the page's text aside: a name that is not
// there, a field that is not a value of its kind, a server that cannot be
// reached for now (and when to try again), any other failure.
TEST_F(WebscopeRequest, TheStatusSaysWhatHappened)
{
    // KEYED has a primary key and one row; the cases for kept links, page numbers and bounds use
    // it.
    TestDatabase parts(kPartsSchema + std::string("CREATE TABLE KEYED (ID INTEGER NOT NULL PRIMARY KEY);"
                                                  "INSERT INTO KEYED VALUES (1);"));
    TestDatabase closed(kOtherSchema);
    // A full shutdown refuses every connection, so this alias names an existing file on a running
    // server that still cannot be opened. It has to follow the creation of the database.
    testsupport::runProcess("gfix", {"-shut", "full", "-force", "0", closed.path()});
    // Down uses a local port that was just found free, so the connection is refused at once. Gone
    // names a file that does not exist: that is a lasting error and gives 500, while Down and
    // Closed may recover and give 503.
    Aliases({{"Main", parts.location()},
             {"Down", "localhost/" + std::to_string(testsupport::freeLocalPort()) + ":" + folder.file("x.fdb")},
             {"Closed", closed.location()},
             {"Gone", folder.file("missing.fdb")}});
    // Paging is set in the Webscope.ini beside a copy of the program; the aliases still come from
    // the file passed with /ini.
    const std::string paged = ProgramWithSettings("[Paging]\r\nPageSize=2\r\n");
    // Names the database, table, sort column and order in a query string, to which the cases add
    // Page and After.
    const std::string keyed = "Databases=Main&tables=KEYED&Order_Field=ID&Sort_Order=A";
    // The fields decode before they are judged: %27one%27 is the quoted text 'one', which cannot
    // be a value of the INTEGER column ID, and RDB%24RELATIONS is a system table that exists but
    // is not listed, so it gets 404 just like a name that does not exist.
    struct Case {
        const char* what;
        CgiRequest request;
        std::string status;
    } cases[] = {
        {"a page", {.method = "GET"}, "200 OK"},
        {"a page asked by a form", {.method = "POST", .body = Form("Main", "PARTS", "NAME", "", "", "Main")}, "200 OK"},
        {"the first page of a kept link", {.method = "GET", .env = {{"QUERY_STRING", keyed}}}, "200 OK"},
        {"unknown alias", {.method = "POST", .body = Form("Nowhere", "PARTS", "", "", "", "Main")}, "404 Not Found"},
        {"unknown table", {.method = "POST", .body = Form("Main", "NOPE", "", "", "", "Main")}, "404 Not Found"},
        {"unlisted table", {.method = "GET", .env = {{"QUERY_STRING", "Databases=Main&tables=RDB%24RELATIONS"}}},
         "404 Not Found"},
        {"unknown sort column",
         {.method = "GET", .env = {{"QUERY_STRING", "Databases=Main&tables=PARTS&Order_Field=NOPE&Sort_Order=A"}}},
         "400 Bad Request"},
        {"malformed field", {.method = "POST", .body = "Databases=%zz&tables=PARTS"}, "400 Bad Request"},
        {"page number that is none", {.method = "GET", .env = {{"QUERY_STRING", keyed + "&Page=x"}}},
         "400 Bad Request"},
        {"bound not of its column's type",
         {.method = "GET", .env = {{"QUERY_STRING", keyed + "&Page=2&After=%27one%27"}}}, "400 Bad Request"},
        {"bound that is no list of values", {.method = "GET", .env = {{"QUERY_STRING", keyed + "&After=1"}}},
         "400 Bad Request"},
        {"server not reachable", {.method = "POST", .body = Form("Down", "T", "", "", "", "Down")},
         "503 Service Unavailable"},
        {"database shut down", {.method = "POST", .body = Form("Closed", "BINS", "", "", "", "Closed")},
         "503 Service Unavailable"},
        {"missing database file", {.method = "POST", .body = Form("Gone", "T", "", "", "", "Gone")},
         "500 Internal Server Error"},
    };
    // The cases are not const because each request gets its arguments here, when the alias file
    // has been written.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.request.args = {"/ini", ini};
        testsupport::ProcessResult r = runCgi(paged, c.request);
        EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")), "Status: " + c.status);
        const std::string headers = r.out.substr(0, r.out.size() - contentOf(r.out).size());
        // Compares two truths, so Retry-After must be present with a 503 and absent with every
        // other status.
        EXPECT_EQ(headers.find("\r\nRetry-After: 5\r\n") != std::string::npos, c.status.starts_with("503"))
            << headers;
        // Errors must carry readable HTML too, not just a status line.
        EXPECT_TRUE(contentOf(r.out).starts_with("<")) << "a page or the trace: " << r.out;
    }
}

} // namespace
