// The table producer over a query on a fresh embedded database.

#include "DataSet_Table_Producer.h"

#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "test_database.h"

#include <gtest/gtest.h>

using namespace webscope;

namespace {

// Renders a real query through the producer and compares the complete HTML text. The fixture
// builds a two-row PARTS table, links database, transaction, query and producer, and leaves the
// query closed. A test then opens its own select through Open and reads the text of Content().
// Rendering runs the query forward to its end, so a test that renders again opens the query again
// first.
class WebscopeTableProducer : public ::testing::Test {
protected:
    WebscopeTableProducer()
        : db("CREATE TABLE PARTS (ID INTEGER, NAME VARCHAR(20), NOTE BLOB SUB_TYPE TEXT);"
             "INSERT INTO PARTS VALUES (1, 'bolt', 'a<b>');"
             "INSERT INTO PARTS VALUES (2, NULL, NULL);")
    {
        Database.SetDatabaseName(db.location());
        Transaction.SetDefaultDatabase(&Database);
        Database.SetDefaultTransaction(&Transaction);
        Query.SetDatabase(&Database);
        Query.SetTransaction(&Transaction);
        Producer.DataSet = &Query;
    }

    void Open(const std::string& sql)
    {
        // Closed first so that a test can call this more than once, each time with other SQL.
        Query.Close();
        Query.SetSQL(sql);
        Query.Open();
    }

    // Members are destroyed in reverse order: the producer goes before the query it points to, the
    // query before its transaction and database, and the test database last.
    testsupport::TestDatabase db;
    TIBDatabase Database;
    TIBTransaction Transaction;
    TIBQuery Query;
    TDataSetTableProducer Producer;
};

TEST_F(WebscopeTableProducer, RendersTitlesAndEveryRowToTheEnd)
{
    Open("select ID, NAME, NOTE from PARTS order by ID");
    // Field text goes into the cell as it is, so 'a<b>' keeps its angle brackets, and a NULL gives
    // an empty cell instead of being left out.
    EXPECT_EQ(Producer.Content().Text(), "<Table Border=1>\r\n"
                                  "<TR><TH>ID</TH><TH>NAME</TH><TH>NOTE</TH></TR>\r\n"
                                  "<TR><TD>1</TD><TD>bolt</TD><TD>a<b></TD></TR>\r\n"
                                  "<TR><TD>2</TD><TD></TD><TD></TD></TR>\r\n"
                                  "</Table>");
    EXPECT_TRUE(Query.Eof());
}

TEST_F(WebscopeTableProducer, CellHandlerSeesEachCellInOrderAndMayChangeIt)
{
    std::vector<std::string> seen;
    Producer.OnFormatCell = [&](TDataSetTableProducer&, int row, int column, TCellAttributes& attributes,
                                std::string& data) {
        // Recorded before the change below, so the list holds the text as the producer passed it:
        // row 0 is the title row with the field names, data rows count from 1 and columns from 0.
        seen.push_back(std::to_string(row) + "," + std::to_string(column) + ":" + data);
        if (row == 0 && column == 0) {
            attributes.Align = "left";
            attributes.CustomAttrs = "id=x";
        }
        data = "[" + data + "]";
    };
    Open("select ID, NAME from PARTS order by ID");
    EXPECT_EQ(Producer.Content().Text(), "<Table Border=1>\r\n"
                                  "<TR><TH Align=\"left\" id=x>[ID]</TH><TH>[NAME]</TH></TR>\r\n"
                                  "<TR><TD>[1]</TD><TD>[bolt]</TD></TR>\r\n"
                                  "<TR><TD>[2]</TD><TD>[]</TD></TR>\r\n"
                                  "</Table>");
    EXPECT_EQ(seen, (std::vector<std::string>{"0,0:ID", "0,1:NAME", "1,0:1", "1,1:bolt", "2,0:2", "2,1:"}));
}

TEST_F(WebscopeTableProducer, NoRowsGivesTheTitleRowOnly)
{
    Open("select NAME from PARTS where ID < 0");
    EXPECT_EQ(Producer.Content().Text(), "<Table Border=1>\r\n<TR><TH>NAME</TH></TR>\r\n</Table>");
}

TEST_F(WebscopeTableProducer, ClosedDataSetOrDecliningHandlerGivesNothing)
{
    int asked = 0;
    // This handler leaves its flag alone, so the empty text here comes from the closed query. The
    // final count of 2 shows that the handler is asked even then.
    Producer.OnCreateContent = [&](TDataSetTableProducer&, bool&) { ++asked; };
    EXPECT_EQ(Producer.Content().Text(), "");
    Open("select ID from PARTS");
    Producer.OnCreateContent = [&](TDataSetTableProducer&, bool& proceed) { ++asked; proceed = false; };
    EXPECT_EQ(Producer.Content().Text(), "");
    EXPECT_EQ(asked, 2);
}

TEST_F(WebscopeTableProducer, ColumnsStayUntilRebuilt)
{
    Open("select ID, NAME from PARTS where ID = 1");
    Producer.Content();
    Open("select NAME as LABEL from PARTS where ID = 1");
    // The first Content() fixed the columns as ID and NAME. The new select offers only LABEL, so
    // the row still appears, with both of its cells empty.
    EXPECT_EQ(Producer.Content().Text(), "<Table Border=1>\r\n<TR><TH>ID</TH><TH>NAME</TH></TR>\r\n"
                                  "<TR><TD></TD><TD></TD></TR>\r\n</Table>");
    // The rendering above used up the row, so the query starts over before the columns are taken
    // anew from its fields.
    Open("select NAME as LABEL from PARTS where ID = 1");
    Producer.RebuildColumns();
    EXPECT_EQ(Producer.Columns().size(), 1u);
    EXPECT_EQ(Producer.Content().Text(), "<Table Border=1>\r\n<TR><TH>LABEL</TH></TR>\r\n<TR><TD>bolt</TD></TR>\r\n</Table>");
}

} // namespace
