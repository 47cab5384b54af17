// The web module's tag handler, in process, on templates of the test's own.

#include "Webscope_frm.h"

#include "Firebird_Location_DM.h"
#include "ktProcess.h"
#include "test_database.h"
#include "webscope_pages.h"

#include <gtest/gtest.h>

using namespace webscope;

namespace {

// Drives TWebModule1 without a web server, from template lines to finished page text. The fixture
// writes an alias file in which First names a fresh database, passes its path on the command line
// and only then creates the module. Tests set the module's state, call Produce to run the tags,
// and compare the page, the trace or the database's contents. The last test checks CommaText alone
// and uses no fixture.
class WebscopeModule : public ::testing::Test {
protected:
    WebscopeModule()
    {
        testsupport::writeFile(folder.file("aliases.ini"), "[Databases]\r\nFirst = " + db.location() + "\r\n");
        ktSetCommandLine({"webscope", "/ini", folder.file("aliases.ini")});
        module = std::make_unique<TWebModule1>();
    }
    ~WebscopeModule() override
    {
        // Reset by hand because members are destroyed only after this body, which would leave the
        // module alive while the location and the command line it was created under are taken
        // away.
        module.reset();
        FreeFirebird_Location();
        ktResetCommandLine();
    }

    std::string Produce(std::vector<std::string> lines)
    {
        module->PageProducer1.HTMLDoc = TStringList(std::move(lines));
        return module->PageProducer1.Content().Text();
    }

    // SET TERM moves the statement end to ^, so the semicolons inside the procedure body do not
    // cut it short. P_WRITE inserts a row before it returns one, which makes a plain select on it
    // a write.
    testsupport::TestDatabase db{"CREATE TABLE T (A INTEGER);"
                                 "SET TERM ^;"
                                 "CREATE PROCEDURE P_WRITE RETURNS (N INTEGER) AS"
                                 " BEGIN INSERT INTO T VALUES (1); N = 1; SUSPEND; END^"
                                 "SET TERM ;^"};
    testsupport::TempFolder folder;
    std::unique_ptr<TWebModule1> module;
};

// The alias list's tag connects the module when no database is in use yet,
// so the tags after it see the first alias's first table.
TEST_F(WebscopeModule, TagNamesInAnyCaseWithSpacesAndEncodedParameters)
{
    module->Order_Field = "A\"1";
    module->Sort_Order = "D";
    // The unquoted OnChange value comes out as "alert(x); submit()": its single quotes are dropped
    // and the plus becomes a space. Unknown tags and lists are reported with the name spelled as
    // in the template.
    EXPECT_EQ(Produce({"<#TABLE>", "< # current_table_ORDER >", "<#String_List  List=databases>",
                       "<#string_list List=\"tables\" OnChange=alert('x');+submit()>", "<#string_list List=other>",
                       "<#Nosuch a=1>", "<#button_onclick>"}),
              webscope_test::kNoTable + "\r\n" +
                  "<input type=\"hidden\" name=\"Order_Field\" value=\"A&quot;1\" >\r\n"
                  "<input type=\"hidden\" name=\"Sort_Order\" value=\"D\" >\r\n\r\n"
                  "<SELECT name=\"databases\">\r\n"
                  " <OPTION  VALUE=\"First\">First\r\n"
                  "</SELECT>\r\n\r\n"
                  "<input type=\"hidden\" name=\"Old_Database\" value=\"\" >\r\n\r\n"
                  "<SELECT name=\"tables\" onchange=\"alert(x); submit()\" >\r\n"
                  " <OPTION  VALUE=\"T\" selected >T\r\n"
                  "</SELECT>\r\n\r\n"
                  "This html parameter is not implemented - <b>string_list</b>\r\n"
                  "This html parameter is not implemented - <b>Nosuch</b>\r\n" +
                  webscope_test::kScript + "\r\n");
}

TEST_F(WebscopeModule, ChosenTableBringsTheScriptAndItsTable)
{
    // With an empty name the module still ends up on First's table T, but connecting does not open
    // the table, so the table tag gives a message until Query_Current_Table runs.
    module->Connect_to_Database("");
    module->Order_Field = "A";
    module->Sort_Order = "A";
    EXPECT_EQ(Produce({"<#Button_OnClick>", "<#table>"}),
              webscope_test::kScript + "\r\nCurrent_Table = T ... but it is not open\r\n");
    EXPECT_NE(module->Program_Trace.Text().find("<br>No table\r\n"), std::string::npos);
    EXPECT_NE(module->Program_Trace.Text().find(" <li>Table could not be opened\r\n"), std::string::npos);

    module->Query_Current_Table();
    // T has no rows, so only the title row appears. Its cell shows the module's own format handler
    // at work, turning the field name into a sort button.
    EXPECT_EQ(Produce({"<#table>"}),
              "<Table Border=1>\r\n<TR><TH><button onclick=\"Button_Clicked('A')\"><font color=blue>A</button></TH>"
              "</TR>\r\n</Table>\r\n");
    EXPECT_NE(module->Program_Trace.Text().find("<br>{DataSetTableProducer1CreateContent}\r\n<br> Columns.Count = 1\r\n"
                                         "<br>{DataSetTableProducer1FormatCell}\r\n</ul>\r\n"),
              std::string::npos);
}

// Even a select that reaches a writing procedure changes nothing.
TEST_F(WebscopeModule, SelectsChangeNothing)
{
    module->Connect_to_Database("First");
    try {
        module->Child_DataModule->OpenQuery("select * from P_WRITE");
        // The procedure runs as its rows are fetched, so reading to the end makes sure the insert
        // is really attempted. Whether that throws is left open; the row count below decides.
        while (!module->Child_DataModule->IBQuery_Basic->Eof())
            module->Child_DataModule->IBQuery_Basic->Next();
    } catch (const std::exception&) {
        // A read-only transaction refuses the write itself.
    }
    // Ends the module's work before isql counts through a connection of its own. The destructor's
    // second reset then finds an empty pointer and does nothing.
    module.reset();
    EXPECT_NE(db.isql("SELECT 'rows=' || COUNT(*) FROM T;").find("rows=0"), std::string::npos);
}

TEST(WebscopeNames, CommaTextQuotesWhereNeeded)
{
    // A space, comma, quote or tab puts an item in quotes, and a quote inside is doubled: F"G
    // becomes "F""G".
    EXPECT_EQ(CommaText(TStringList{"A", "B C", "D,E", "F\"G", "", "H\tI"}), "A,\"B C\",\"D,E\",\"F\"\"G\",\"\",\"H\tI\"");
    // A single empty item is written as a quoted pair, which keeps it apart from the empty list
    // below.
    EXPECT_EQ(CommaText(TStringList{""}), "\"\"");
    EXPECT_EQ(CommaText(TStringList{}), "");
}

} // namespace
