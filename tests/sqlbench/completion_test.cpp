// Where completion applies in SQL text, and what it offers there.
#include "CompletionList.h"
#include "CompletionPlace.h"

#include <gtest/gtest.h>

namespace {

// The text with "|" where the cursor stands.
std::optional<TCompletionPlace> PlaceAt(QString text)
{
    // The marker's index is the cursor once the marker is removed, since the text before it does
    // not move. Each text needs a marker; the first one counts.
    const int cursor = static_cast<int>(text.indexOf(QLatin1Char('|')));
    text.remove(cursor, 1);
    return CompletionPlaceAt(text, cursor);
}

TEST(CompletionPlace, WordQualifierAndTheStatementsTables)
{
    // relation is what the qualifier stands for, with an alias already resolved, and is empty
    // where nothing qualifies the word.
    struct Case {
        const char* text;
        const char* prefix;
        bool qualified;
        const char* relation;
        const char* statementRelations; // joined by ","
    };
    // Aliases are often declared after the cursor, as in "select t.| from PARTS t", so the whole
    // statement counts and not just the text before it. A semicolon bounds it: the insert into
    // PARTS adds nothing to the select from ORDERS. An unknown qualifier comes back as a name
    // itself, with u folded to U as SQL does for unquoted names.
    const Case cases[] = {
        {"select * from PA|", "PA", false, "", ""},
        {"select t.| from PARTS t", "", true, "PARTS", "PARTS"},
        {"select t.na| from PARTS t where t.ID = 1", "na", true, "PARTS", "PARTS"},
        {"select parts.| from PARTS", "", true, "PARTS", "PARTS"},
        {"select s.| from \"stock items\" as s", "", true, "stock items", "stock items"},
        {"select \"stock items\".| from \"stock items\"", "", true, "stock items", "stock items"},
        {"select o.| from PARTS p\n  left join ORDERS o on o.PART = p.ID", "", true, "ORDERS", "PARTS,ORDERS"},
        {"select b.| from PARTS a, ORDERS b", "", true, "ORDERS", "PARTS,ORDERS"},
        {"select x.| from LIST_PARTS(1, (2)) x", "", true, "LIST_PARTS", "LIST_PARTS"},
        {"update PARTS p set p.| = 1", "", true, "PARTS", "PARTS"},
        {"insert into PARTS (ID) values (1); select t.N| from ORDERS /* x */ t", "N", true, "ORDERS", "ORDERS"},
        {"select u.| from PARTS t", "", true, "U", "PARTS"},
        {"select * from PARTS where ID = 1 and |", "", false, "", "PARTS"},
        {"select * from PARTS where NAME = 'a''b' and N|", "N", false, "", "PARTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<TCompletionPlace> place = PlaceAt(QString::fromUtf8(c.text));
        // The checks below dereference the optional, so the test has to stop here when it is
        // empty.
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(place->Prefix.toStdString(), c.prefix);
        EXPECT_EQ(place->Qualified, c.qualified);
        EXPECT_EQ(place->Relation.toStdString(), c.relation);
        EXPECT_EQ(place->StatementRelations.join(QLatin1Char(',')).toStdString(), c.statementRelations);
        // Start is where the typed prefix begins, so that prefix can be replaced: in "select *
        // from PA|" it is 14, and 14 + 2 is the marker's index 16.
        EXPECT_EQ(place->Start + place->Prefix.size(), QString::fromUtf8(c.text).indexOf(QLatin1Char('|')));
    }
}

TEST(CompletionPlace, NoneInsideStringsQuotedNamesCommentsAndNumbers)
{
    // In the last text the doubled quote is an escaped one, so the cursor is still inside the
    // string.
    for (const char* text : {"select * from PARTS where NAME = 'PA|", "select * from PARTS -- PA|",
                             "/* PA| */ select 1 from RDB$DATABASE", "select \"PA|", "select 12|",
                             "select 'it''s PA|"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(PlaceAt(QString::fromUtf8(text)).has_value());
    }
}

class CompletionListTest : public ::testing::Test {
protected:
    CompletionListTest()
    {
        // Many names share the prefix PA across columns, tables, views and procedures, so one
        // short prefix shows the order of the groups. The lower-case names are there because they
        // need quotes.
        names.Tables = {"ORDERS", "PARCELS", "PARTS", "stock items"};
        names.Views = {"PART_VIEW"};
        names.Procedures = {"PARSE_IT"};
        names.Columns = {{"ORDERS", {"ID", "PART", "PAID"}}, {"PARTS", {"ID", "PART_NO", "NAME"}},
                         {"stock items", {"qty", "PART"}}};
    }
    // A null qualifier means an unqualified word; any other sets both Qualified and Relation.
    static TCompletionPlace Place(const char* prefix, QStringList relations = {}, const char* qualifier = nullptr)
    {
        TCompletionPlace place;
        place.Prefix = QString::fromUtf8(prefix);
        place.StatementRelations = relations;
        place.Qualified = qualifier != nullptr;
        place.Relation = QString::fromUtf8(qualifier ? qualifier : "");
        return place;
    }
    // Asking for more texts than are expected also proves that nothing follows them.
    static QStringList Texts(const std::vector<TCompletionItem>& items, std::size_t count)
    {
        QStringList texts;
        for (std::size_t i = 0; i < std::min(count, items.size()); ++i)
            texts.push_back(items[i].Text);
        return texts;
    }
    TCatalogueNames names;
};

TEST_F(CompletionListTest, ColumnsOfTheStatementThenTablesViewsProceduresThenKeywords)
{
    // The statement's tables give their columns in the order listed: PART_NO from PARTS, then PART
    // and PAID from ORDERS. A lower-case prefix still finds upper-case names.
    const auto items = CompletionItems(&names, Place("pa", {"PARTS", "ORDERS"}));
    EXPECT_EQ(Texts(items, 7), (QStringList{"PART_NO", "PART", "PAID", "PARCELS", "PARTS", "PART_VIEW", "PARSE_IT"}));
    // Without this the loop below could pass with no keywords at all.
    ASSERT_GT(items.size(), 7u);
    for (std::size_t i = 7; i < items.size(); ++i) {
        EXPECT_EQ(items[i].Kind, TCompletionItem::TKind::Keyword);
        // Keywords take the case of the typed prefix: "pa" gets lower case, while "PASS" below
        // gives PASSWORD.
        EXPECT_TRUE(items[i].Text.startsWith(QLatin1String("pa"))) << items[i].Text.toStdString();
    }
    EXPECT_EQ(Texts(CompletionItems(&names, Place("PASS")), 9), (QStringList{"PASSWORD"}));
}

TEST_F(CompletionListTest, AfterAQualifierOnlyItsColumnsInTheirOrderQuotedWhereNeeded)
{
    // Nine are asked for and three come, so neither keywords nor other names follow a qualifier.
    EXPECT_EQ(Texts(CompletionItems(&names, Place("", {"ORDERS"}, "ORDERS")), 9), (QStringList{"ID", "PART", "PAID"}));
    EXPECT_EQ(Texts(CompletionItems(&names, Place("q", {}, "stock items")), 9), (QStringList{"\"qty\""}));
    EXPECT_TRUE(CompletionItems(&names, Place("", {}, "NOSUCH")).empty());
    // A null catalogue has no columns to offer here, though an unqualified word still gets
    // keywords from it.
    EXPECT_TRUE(CompletionItems(nullptr, Place("", {}, "PARTS")).empty());
}

TEST_F(CompletionListTest, QuotedTableAndKeywordsAloneBeforeTheNamesAreRead)
{
    // The prefix is typed without a quote and still matches; the quotes come with the offered
    // text.
    EXPECT_EQ(Texts(CompletionItems(&names, Place("st")), 1), (QStringList{"\"stock items\""}));
    EXPECT_EQ(Texts(CompletionItems(nullptr, Place("selec")), 9), (QStringList{"select"}));
}

} // namespace
