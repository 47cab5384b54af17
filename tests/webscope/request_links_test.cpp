// Webscope's links that can be kept: the program run as a CGI process, with
// and without its own Webscope.ini.

#include "request_fixture.h"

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
    const std::string program = ProgramWithSettings("[Links]\r\nOffer=1\r\n");
    auto run = [&](CgiRequest request) { return Run(request, program); };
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

} // namespace
