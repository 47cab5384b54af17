// Webscope's links that can be kept and its pages of rows: the program run
// as a CGI process, with and without its own Webscope.ini.

#include "request_fixture.h"

#include <filesystem>

using namespace webscope_test;
using testsupport::TestDatabase;

namespace {

// A GET that carries the form's fields answers as their POST does; a kept
// link (no pressed title) names the sort state itself, under the same rules.
TEST_F(WebscopeRequest, GetWithFieldsGivesThePageOfItsPost)
{
    TestDatabase parts(kPartsSchema);
    TestDatabase other(kOtherSchema);
    Aliases({{"Main", parts.location()}, {"Other", other.location()}});
    struct Case {
        std::string query;
        std::string body;
    } cases[] = {
        {Form("Main", "PARTS", "NAME", "NAME", "A", "Main"), Form("Main", "PARTS", "NAME", "NAME", "A", "Main")},
        {Form("Other", "PARTS", "", "", "", "Main"), Form("Other", "PARTS", "", "", "", "Main")},
        {"Databases=Main&tables=PARTS&Order_Field=NAME&Sort_Order=D", Form("Main", "PARTS", "NAME", "NAME", "A", "Main")},
        {"databases=Main&TABLES=PARTS&Order_Field=ID&Sort_Order=A", Form("Main", "PARTS", "ID", "", "", "Main")},
        {"Databases=Main&tables=STOCK", Form("Main", "STOCK", "", "", "", "Main")},
        {"Databases=Main&tables=PARTS&Order_Field=QTY&Sort_Order=D", Form("Main", "PARTS", "QTY", "", "", "Main")},
        {"Databases=Main&tables=NO%22SUCH", Form("Main", "NO%22SUCH", "", "", "", "Main")},
        {"Databases=Nowhere&tables=PARTS", Form("Nowhere", "PARTS", "", "", "", "Nowhere")},
        {"Databases=%zz", "Databases=%zz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::string byLink = GetQuery(c.query);
        std::string byPost = Post(c.body);
        if (c.query.find("Order_Field=QTY") != std::string::npos) {
            // not a column of the table: no sort, but the state is shown as asked
            EXPECT_NE(byLink.find("value=\"QTY\" >\r\n<input type=\"hidden\" name=\"Sort_Order\" value=\"D\""),
                      std::string::npos);
            EXPECT_EQ(byLink.substr(byLink.find("<Table")), byPost.substr(byPost.find("<Table")));
            continue;
        }
        EXPECT_EQ(byLink, byPost);
    }
}

// With [Links] Offer=1 in Webscope.ini beside the program, the page ends its
// table with a link to itself; following it gives the same page.
TEST_F(WebscopeRequest, OfferedLinkGivesTheSamePage)
{
    TestDatabase parts(kPartsSchema);
    Aliases({{"Main & more", parts.location()}});
    std::string program = folder.file("Webscope.exe");
    std::filesystem::copy_file(kWebscope, program);
    testsupport::writeFile(folder.file("Webscope.ini"), "[Links]\r\nOffer=1\r\n");
    auto run = [&](CgiRequest request) {
        request.args = {"/ini", ini};
        request.env["SERVER_PROTOCOL"] = std::nullopt;
        return runCgi(program, request).out;
    };
    std::string posted = run({.method = "POST", .body = Form("Main+%26+more", "PARTS", "NAME", "NAME", "A", "Main+%26+more")});
    const std::string link = "<p><a href=\"Webscope.exe?Databases=Main%20%26%20more&amp;tables=PARTS&amp;"
                             "Order_Field=NAME&amp;Sort_Order=D\">Link to this page</a>\r\n";
    ASSERT_NE(posted.find("</Table>\r\n" + link), std::string::npos) << posted;
    std::string followed = run({.method = "GET", .env = {{"QUERY_STRING", "Databases=Main%20%26%20more&tables=PARTS&"
                                                                          "Order_Field=NAME&Sort_Order=D"}}});
    EXPECT_EQ(followed, posted);
    EXPECT_NE(followed.find("<TR><TD><pre>2</pre></TD><TD><pre>nut</pre></TD></TR>\r\n<TR><TD><pre>1</pre>"),
              std::string::npos);
}

// The href of the link with this text, as a query string; empty when none.
std::string LinkQuery(const std::string& page, const std::string& text)
{
    const std::string end = "\">" + text + "</a>";
    const size_t close = page.find(end);
    const size_t open = close == std::string::npos ? close : page.rfind("href=\"Webscope.exe?", close);
    if (open == std::string::npos)
        return {};
    std::string query = page.substr(open + 20, close - open - 20);
    for (size_t at; (at = query.find("&amp;")) != std::string::npos;)
        query.replace(at, 5, "&");
    return query;
}

// With [Paging] PageSize in Webscope.ini the table comes in pages of that
// many rows in the current sort; Previous and Next keep the sort.
TEST_F(WebscopeRequest, PagesForwardAndBackInTheSort)
{
    TestDatabase parts("CREATE TABLE T (ID INTEGER);\nSET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 1;"
                       " BEGIN WHILE (I <= 7) DO BEGIN INSERT INTO T VALUES (:I); I = I + 1; END END^\nSET TERM ;^\n");
    Aliases({{"Main", parts.location()}});
    std::string program = folder.file("Webscope.exe");
    std::filesystem::copy_file(kWebscope, program);
    testsupport::writeFile(folder.file("Webscope.ini"), "[Paging]\r\nPageSize=3\r\n");
    auto run = [&](CgiRequest request) {
        request.args = {"/ini", ini};
        request.env["SERVER_PROTOCOL"] = std::nullopt;
        return runCgi(program, request).out;
    };
    auto rowsOf = [](const std::string& page) {
        std::string rows;
        for (size_t at = 0; (at = page.find("<TD><pre>", at)) != std::string::npos; at += 9)
            rows += page.substr(at + 9, page.find("</pre>", at) - at - 9) + ",";
        return rows;
    };
    // A title click (twice: descending) starts at the first page.
    std::string page = run({.method = "POST", .body = Form("Main", "T", "ID", "ID", "A", "Main")});
    struct Step {
        const char* link; // followed to reach the page below; null: the page above
        std::string rows;
        bool previous;
        bool next;
    } steps[] = {
        {nullptr, "7,6,5,", false, true},
        {"Next", "4,3,2,", true, true},
        {"Next", "1,", true, false},
        {"Previous", "4,3,2,", true, true},
        {"Previous", "7,6,5,", false, true},
    };
    for (const Step& step : steps) {
        if (step.link) {
            const std::string query = LinkQuery(page, step.link);
            ASSERT_NE(query, "") << page;
            EXPECT_NE(query.find("Order_Field=ID&Sort_Order=D"), std::string::npos) << query;
            page = run({.method = "GET", .env = {{"QUERY_STRING", query}}});
        }
        SCOPED_TRACE(step.rows);
        EXPECT_EQ(rowsOf(page), step.rows);
        EXPECT_EQ(LinkQuery(page, "Previous") != "", step.previous);
        EXPECT_EQ(LinkQuery(page, "Next") != "", step.next);
    }
    for (const char* odd : {"0", "-1", "x", "99999999999999999999"}) {
        page = run({.method = "GET", .env = {{"QUERY_STRING", "Databases=Main&tables=T&Page=" + std::string(odd)}}});
        EXPECT_NE(page.find("<p>Page 1 <a"), std::string::npos) << odd;
    }
}

} // namespace
