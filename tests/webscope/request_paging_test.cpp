// Webscope's pages of rows, [Paging] PageSize in its Webscope.ini: the
// program run as a CGI process. A table with a primary key is read after or
// before a bound row, one without by position.

#include "request_fixture.h"
#include "webscope_pages.h"

#include <map>

using namespace webscope_test;
using testsupport::TestDatabase;

namespace {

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

// The first cell of each row of the page's table.
std::string FirstCells(const std::string& page)
{
    const std::string start = "<TR><TD><pre>";
    std::string cells;
    for (size_t at = 0; (at = page.find(start, at)) != std::string::npos; at += start.size())
        cells += page.substr(at + start.size(), page.find("</pre>", at) - at - start.size()) + ",";
    return cells;
}

// IDs 1 to 8; GRADE has nulls and ties that cross the edges of pages of 3,
// and indices with the key both ways. W's names have no such index.
const char* const kGradesSchema = "CREATE TABLE S (ID INTEGER NOT NULL PRIMARY KEY, GRADE INTEGER);"
                                  "CREATE INDEX S_UP ON S (GRADE, ID);"
                                  "CREATE DESCENDING INDEX S_DOWN ON S (GRADE, ID);"
                                  "INSERT INTO S VALUES (1, 5); INSERT INTO S VALUES (2, NULL);"
                                  "INSERT INTO S VALUES (3, 5); INSERT INTO S VALUES (4, 2);"
                                  "INSERT INTO S VALUES (5, 5); INSERT INTO S VALUES (6, NULL);"
                                  "INSERT INTO S VALUES (7, 2); INSERT INTO S VALUES (8, 5);"
                                  "CREATE TABLE LOOSE (ID INTEGER);"
                                  "INSERT INTO LOOSE SELECT ID FROM S;"
                                  "CREATE TABLE W (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(9));"
                                  "INSERT INTO W SELECT ID, 'n' || (9 - ID) FROM S;";

const char* const kPaged = "[Paging]\r\nPageSize=3\r\n[Links]\r\nOffer=1\r\n";

class WebscopePaging : public WebscopeRequest {
protected:
    void SetUp() override
    {
        Aliases({{"Main", grades.location()}});
        program = ProgramWithSettings(kPaged);
    }

    std::string GetPage(const std::string& query)
    {
        return Run({.method = "GET", .env = {{"QUERY_STRING", query}}}, program);
    }
    std::string PostPage(const std::string& body) { return Run({.method = "POST", .body = body}, program); }
    std::string Follow(const std::string& page, const std::string& link)
    {
        const std::string query = LinkQuery(page, link);
        EXPECT_NE(query, "") << link << " in " << page;
        return GetPage(query);
    }

    TestDatabase grades{kGradesSchema};
    std::string program;
};

// Forwards and back through every page in the sort, each page's Previous
// and Next shown only where there is such a page, and its offered link
// giving the page again. The links name the bound row where the table has a
// primary key that an index serves in the sort.
TEST_F(WebscopePaging, PagesForwardAndBackInTheSort)
{
    struct Case {
        const char* what;
        std::string start; // the form's POST that sorts
        const char* sortFields;
        std::vector<std::string> pages;
        bool bounded;
    } cases[] = {
        {"no primary key: by position, descending", Form("Main", "LOOSE", "ID", "ID", "A", "Main"),
         "Order_Field=ID&Sort_Order=D", {"8,7,6,", "5,4,3,", "2,1,"}, false},
        {"no index with the key: by position", Form("Main", "W", "NAME", "", "", "Main"),
         "Order_Field=NAME&Sort_Order=A", {"8,7,6,", "5,4,3,", "2,1,"}, false},
        {"nulls first and ties, ascending", Form("Main", "S", "GRADE", "", "", "Main"),
         "Order_Field=GRADE&Sort_Order=A", {"2,6,4,", "7,1,3,", "5,8,"}, true},
        {"ties, nulls last, descending", Form("Main", "S", "GRADE", "GRADE", "A", "Main"),
         "Order_Field=GRADE&Sort_Order=D", {"8,5,3,", "1,7,4,", "6,2,"}, true},
        {"by the key", Form("Main", "S", "ID", "", "", "Main"), "Order_Field=ID&Sort_Order=A",
         {"1,2,3,", "4,5,6,", "7,8,"}, true},
    };
    const struct Step {
        const char* link;
        size_t page;
    } steps[] = {{"Next", 1}, {"Next", 2}, {"Previous", 1}, {"Next", 2}, {"Previous", 1}, {"Previous", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string page = PostPage(c.start);
        ASSERT_EQ(FirstCells(page), c.pages[0]);
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.link) + " to " + c.pages[step.page]);
            const std::string query = LinkQuery(page, step.link);
            EXPECT_NE(query.find(c.sortFields), std::string::npos);
            // The first page is read from the start.
            const bool namesRow =
                query.find("&After=") != std::string::npos || query.find("&Before=") != std::string::npos;
            EXPECT_EQ(namesRow, c.bounded && step.page > 0) << query;
            page = Follow(page, step.link);
            EXPECT_EQ(FirstCells(page), c.pages[step.page]);
            EXPECT_NE(page.find("<p>Page " + std::to_string(step.page + 1) + " "), std::string::npos);
            EXPECT_EQ(LinkQuery(page, "Previous") != "", step.page > 0);
            EXPECT_EQ(LinkQuery(page, "Next") != "", step.page + 1 < c.pages.size());
            EXPECT_EQ(Follow(page, "Link to this page"), page);
        }
    }
}

// A later page's link carries the page's own fields; their POST, with the
// pressed title that gives the same sort, answers the same page. A page
// named by its number alone is found by position.
TEST_F(WebscopePaging, LaterPageLinkGivesThePageOfItsPost)
{
    const std::string sorted = Form("Main", "S", "GRADE", "GRADE", "A", "Main");
    const std::string second = Follow(PostPage(sorted), "Next");
    for (const char* link : {"Next", "Previous"}) {
        SCOPED_TRACE(link);
        const std::string query = LinkQuery(second, link);
        const size_t pageFields = query.find("&Page=");
        ASSERT_NE(pageFields, std::string::npos) << query;
        const std::string byLink = GetPage(query);
        EXPECT_EQ(byLink, PostPage(sorted + query.substr(pageFields)));
        EXPECT_NE(FirstCells(byLink), FirstCells(second));
    }
    const std::string byNumber = GetPage("Databases=Main&tables=S&Order_Field=GRADE&Sort_Order=D&Page=2");
    EXPECT_EQ(FirstCells(byNumber), "1,7,4,");
    EXPECT_EQ(FirstCells(Follow(byNumber, "Next")), "6,2,");
}

// Next continues after the last row shown, though rows came before it in
// the meantime; Previous from there ends before the first row shown.
TEST_F(WebscopePaging, NextAndPreviousKeepToTheRowsShown)
{
    const std::string first = GetPage("Databases=Main&tables=S&Order_Field=ID&Sort_Order=A");
    ASSERT_EQ(FirstCells(first), "1,2,3,");
    grades.isql("INSERT INTO S VALUES (-1, 0); INSERT INTO S VALUES (0, 0);");
    const std::string second = Follow(first, "Next");
    EXPECT_EQ(FirstCells(second), "4,5,6,");
    grades.isql("DELETE FROM S WHERE ID IN (2, 3);");
    EXPECT_EQ(FirstCells(Follow(second, "Previous")), "-1,0,1,");
    EXPECT_EQ(FirstCells(Follow(second, "Next")), "7,8,");
}

// The bound fields of a request are values, never SQL: odd or foreign ones
// give a page of the table, or the answer of a failed query when the
// database cannot read the value as the column's.
TEST_F(WebscopePaging, OddBoundsAreOnlyValues)
{
    const std::string sorted = "Databases=Main&tables=S&Order_Field=GRADE&Sort_Order=A";
    struct Case {
        const char* bound;
        const char* rows; // null: the query fails
    } cases[] = {
        {"&After=%27x%27%27)%20or%201%3D1%20--%27,%274%27", nullptr},
        {"&After=-,%276%27", "4,7,1,"},
        {"&Before=-,%272%27", ""},
        {"&After=%275%27", "2,6,4,"}, // one value for two fields: the first page
        {"&After=%275%27,", "2,6,4,"}, // not a list of values
        {"&Page=3&After=%275%27,%278%27", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        const std::string page = GetPage(sorted + c.bound);
        EXPECT_EQ(FirstCells(page), c.rows ? c.rows : "");
        EXPECT_EQ(page.find(kExceptionLines) != std::string::npos, !c.rows) << page;
    }
}

// ------------------------------------------------------- every kind of sort

// A kind of sort column: its type, and values in rising order, each with
// spellings that the column's "=" may join while its order still parts them.
struct SortKind {
    const char* type;
    std::vector<std::vector<std::string>> levels; // SQL literals
};

// Each row's level (-1: null): ties and nulls across the edges of pages of 3.
const int kLevelOfRow[] = {3, -1, 3, 1, 3, -1, 1, 3, 4, 0, 4, 2, 3, 0};

const SortKind kSortKinds[] = {
    {"SMALLINT", {{"-32768"}, {"0"}, {"2"}, {"5"}, {"32767"}}},
    {"INTEGER", {{"-2147483648"}, {"0"}, {"2"}, {"5"}, {"2147483647"}}},
    {"BIGINT", {{"-9223372036854775808"}, {"0"}, {"9007199254740992"}, {"9007199254740993"}, {"9223372036854775807"}}},
    {"NUMERIC(9, 2)", {{"-21474836.48"}, {"0"}, {"0.03"}, {"2.5"}, {"21474836.47"}}},
    {"NUMERIC(18, 4)", {{"-922337203685477.5808"}, {"0"}, {"0.0003"}, {"900719925474.0993"}, {"900719925474.0994"}}},
    {"DOUBLE PRECISION",
     {{"-1e300"}, {"1e0 / 3e0"}, {"0.1e0 + 0.2e0"}, {"0.7e0 + 0.1e0"}, {"2.718281828459045e0"}}},
    {"FLOAT", {{"-1e30"}, {"1e0 / 3e0"}, {"0.1e0 + 0.2e0"}, {"0.7e0 + 0.1e0"}, {"2.718281828459045e0"}}},
    {"DATE", {{"'0001-01-01'"}, {"'1999-12-31'"}, {"'2000-01-01'"}, {"'2024-02-29'"}, {"'9999-12-31'"}}},
    {"TIME", {{"'00:00:00'"}, {"'09:59:59.9999'"}, {"'10:00:00.0001'"}, {"'12:00:00.5'"}, {"'23:59:59.9999'"}}},
    {"TIMESTAMP",
     {{"'0001-01-01 00:00:00'"}, {"'2000-01-01 09:59:59.9999'"}, {"'2000-01-01 10:00:00.0001'"},
      {"'2000-01-01 12:00:00.5'"}, {"'9999-12-31 23:59:59.9999'"}}},
    {"CHAR(6)", {{"'ABC'"}, {"'Abc'"}, {"'abc'"}, {"'abc x'"}, {"'\u00e9'"}}},
    {"VARCHAR(6)", {{"'ABC'"}, {"'Abc'"}, {"'abc'"}, {"'abcx'"}, {"'\u00e9'"}}},
    {"CHAR(6) CHARACTER SET UTF8 COLLATE UNICODE_CI",
     {{"'a'"}, {"'abc1'", "'ABC1'"}, {"'abc2'", "'Abc2'", "'ABC2'"}, {"'abc3'", "'ABC3'"}, {"'b'", "'B'"}}},
    {"VARCHAR(6) CHARACTER SET UTF8 COLLATE UNICODE_CI",
     {{"'a'"}, {"'abc1'", "'ABC1'"}, {"'abc2'", "'Abc2'", "'ABC2'"}, {"'abc3'", "'ABC3'"}, {"'b'", "'B'"}}},
    {"CHAR(6) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI",
     {{"'a'"}, {"'abe'", "'AB\u00c9'", "'ab\u00e9'"}, {"'ac'", "'\u00c1C'"}, {"'ad'", "'AD'"}, {"'e'", "'\u00e9'"}}},
    {"VARCHAR(6) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI",
     {{"'a'"}, {"'abe'", "'AB\u00c9'", "'ab\u00e9'"}, {"'ac'", "'\u00c1C'"}, {"'ad'", "'AD'"}, {"'e'", "'\u00e9'"}}},
    {"VARCHAR(6) CHARACTER SET NONE", {{"'ABC'"}, {"'Abc'"}, {"'abc'"}, {"'abcx'"}, {"'z'"}}},
    {"VARCHAR(6) CHARACTER SET OCTETS", {{"x'00'"}, {"x'41'"}, {"x'4142'"}, {"x'61'"}, {"x'ff'"}}},
};

// One table per kind, K0, K1, ...: ID, the key, then S of the kind, with
// indices on (S, ID) both ways, so that a bound could serve either sort.
std::string SortKindsSchema()
{
    std::string schema;
    for (size_t k = 0; k < std::size(kSortKinds); ++k) {
        const std::string table = "K" + std::to_string(k);
        schema += "CREATE TABLE " + table + " (ID INTEGER NOT NULL PRIMARY KEY, S " + kSortKinds[k].type + ");" +
                  "CREATE INDEX " + table + "_UP ON " + table + " (S, ID);" + "CREATE DESCENDING INDEX " + table +
                  "_DOWN ON " + table + " (S, ID);";
        for (size_t row = 0; row < std::size(kLevelOfRow); ++row) {
            const int level = kLevelOfRow[row];
            const auto& spellings = kSortKinds[k].levels[level < 0 ? 0 : level];
            const std::string value = level < 0 ? "NULL" : spellings[row % spellings.size()];
            schema += "INSERT INTO " + table + " VALUES (" + std::to_string(row + 1) + ", " + value + ");";
        }
    }
    return schema;
}

// The IDs of the rows shown, counted: each of 1 to n once.
std::string TimesShown(const std::vector<std::string>& pages, size_t rows)
{
    std::map<std::string, int> seen;
    for (const std::string& page : pages) {
        std::string cells = FirstCells(page);
        for (size_t at = 0, comma; (comma = cells.find(',', at)) != std::string::npos; at = comma + 1)
            ++seen[cells.substr(at, comma - at)];
    }
    std::string faults;
    for (size_t id = 1; id <= rows; ++id)
        if (seen[std::to_string(id)] != 1)
            faults += " row " + std::to_string(id) + " shown " + std::to_string(seen[std::to_string(id)]) + " times;";
    if (seen.size() != rows)
        faults += " " + std::to_string(seen.size()) + " distinct rows;";
    return faults;
}

class WebscopePagingKinds : public WebscopeRequest {
protected:
    void SetUp() override
    {
        Aliases({{"Main", kinds.location()}});
        program = ProgramWithSettings(kPaged);
    }

    // Follows `link` from `page` while the page offers it; every page seen.
    std::vector<std::string> Walk(std::string page, const std::string& link)
    {
        std::vector<std::string> pages{page};
        for (std::string query; !(query = LinkQuery(page, link)).empty() && pages.size() < 20;) {
            page = Run({.method = "GET", .env = {{"QUERY_STRING", query}}}, program);
            pages.push_back(page);
        }
        return pages;
    }

    TestDatabase kinds{SortKindsSchema()};
    std::string program;
};

// Forwards through every page and back again, in both directions of the
// sort, on each kind of column: every row shows exactly once either way.
TEST_F(WebscopePagingKinds, EveryPageForwardAndBackShowsEachRowOnce)
{
    for (size_t k = 0; k < std::size(kSortKinds); ++k) {
        const std::string table = "K" + std::to_string(k);
        for (const char* sortOrder : {"", "A"}) {
            SCOPED_TRACE(std::string(kSortKinds[k].type) + (*sortOrder ? " descending" : " ascending"));
            const std::string first =
                Run({.method = "POST", .body = Form("Main", table, "S", *sortOrder ? "S" : "", sortOrder, "Main")},
                    program);
            const std::vector<std::string> forward = Walk(first, "Next");
            EXPECT_EQ(TimesShown(forward, std::size(kLevelOfRow)), "") << FirstCells(forward.back());
            const std::vector<std::string> back = Walk(forward.back(), "Previous");
            EXPECT_EQ(TimesShown(back, std::size(kLevelOfRow)), "");
            EXPECT_EQ(FirstCells(back.back()), FirstCells(first)) << "back at the first page";
        }
    }
}

} // namespace
