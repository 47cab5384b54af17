// Webscope's FastCGI mode behind the real web server (lighttpd with
// mod_fastcgi on 127.0.0.1): one process answers request after request,
// keeping its connections, exactly as a CGI process answers each.

#include "served_site.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

using namespace webscope_test;
using testsupport::TempFolder;
using testsupport::TestDatabase;

namespace {

const char* const kPartsSchema = "CREATE TABLE PARTS (ID INTEGER, NAME VARCHAR(60));"
                                 "CREATE TABLE STOCK (QTY INTEGER);"
                                 "INSERT INTO PARTS VALUES (2, 'nut');"
                                 "INSERT INTO PARTS VALUES (1, 'bolt');"
                                 "INSERT INTO PARTS VALUES (3, 'axle');"
                                 "INSERT INTO STOCK VALUES (7);";
const char* const kBinsSchema = "CREATE TABLE BINS (CODE VARCHAR(5)); INSERT INTO BINS VALUES ('b1');";

const std::vector<std::string> kFastCgi = {"--fastcgi", "--processes", "1"};

struct Request {
    std::string method = "GET";
    std::string query{};
    std::string body{};
};

// The whole response, status line and headers included, less the date.
std::string Fetch(const ServedSite& site, const Request& request, const TempFolder& scratch)
{
    std::vector<std::string> args = {"-s", "-i", "--max-time", "60", "-X", request.method};
    if (request.method == "POST") {
        testsupport::writeFile(scratch.file("body"), request.body);
        args.insert(args.end(), {"--data-binary", "@" + scratch.file("body")});
    }
    args.push_back(site.Url() + (request.query.empty() ? "" : "?" + request.query));
    testsupport::ProcessResult r = testsupport::runProcess("curl", args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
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

TEST(WebscopeFastCgi, AnswersEachRequestAsTheCgiModeDoes)
{
    TestDatabase parts(kPartsSchema);
    TestDatabase bins(kBinsSchema, TestDatabase::Access::Server);
    TempFolder scratch;
    const std::string aliases = AliasFile(
        {{"Main", parts.location()}, {"Served", bins.location()}, {"Gone", scratch.file("missing.fdb")}});
    ServedSite cgi(aliases);
    ServedSite fastCgi(aliases, {}, kFastCgi);
    auto onBothSites = [&](const std::function<void(const ServedSite&)>& change) {
        change(cgi);
        change(fastCgi);
    };
    const std::string moved = parts.path() + ".moved";
    const std::string bins1 = "<TD><pre>b1</pre></TD>";
    const std::string trace = "{WebModuleCreate}";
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
             bins.isql("SET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 4000) DO BEGIN "
                       "INSERT INTO BINS VALUES ('r' || :I); I = I + 1; END END^\nSET TERM ;^\nCOMMIT;\n");
         }},
    };
    for (const Step& step : steps) {
        if (step.before)
            step.before();
        const std::string expected = Fetch(cgi, step.request, scratch);
        EXPECT_EQ(Fetch(fastCgi, step.request, scratch), expected) << step.what;
        EXPECT_NE(expected.find(step.shows), std::string::npos) << step.what << ": " << expected;
    }
}

// The program's attachments to a database and their open transactions, as
// the server sees them.
std::string ProgramAttachments(const TestDatabase& db)
{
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
        ServedSite site(AliasFile({{"Served", bins.location()}}), {}, kFastCgi);
        EXPECT_EQ(ProgramAttachments(bins).find("attachment"), std::string::npos) << "none before a request";
        const Request request{"POST", {}, "Databases=Served&Old_Database=Served&tables=BINS&Pressed_Button=CODE"};
        std::vector<std::string> seen;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(Fetch(site, request, scratch).find("<TD><pre>b1</pre></TD>"), std::string::npos);
            seen.push_back(std::regex_replace(ProgramAttachments(bins), std::regex("\\s+"), " "));
        }
        EXPECT_TRUE(std::regex_match(seen[0], std::regex(" ?attachment \\d+ transactions 0 ?"))) << seen[0];
        EXPECT_EQ(seen[1], seen[0]);
        EXPECT_EQ(seen[2], seen[0]);
    }
    EXPECT_EQ(ProgramAttachments(bins).find("attachment"), std::string::npos) << "none after stop";
}

} // namespace
