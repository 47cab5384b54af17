// Every character set of the database through the layer's engine root, and
// text of several character sets through the UTF-8 connection.

#include "charset_schema.h"
#include "ib_fixture.h"
#include "ktSuite.h"

#include <cstdlib>

using testsupport::kCharsetColumns;
using testsupport::kCharsetSchema;
using testsupport::TestDatabase;

namespace {

// Puts the server's character set conversion to work over a UTF-8 connection, on a new embedded
// database for each test. One test casts a short text into each character set of the catalogue and
// gathers the failures, so that a single run names them all. The others send text to the PEOPLE
// table and read it back, first by plain SQL and then through an editable table data set.
// PeopleTable sets up that second route and checks results over a separate connection, which sees
// committed data only.
std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text + "\n";
    return all;
}

} // namespace

TEST(CharacterSets, EveryOneTheCatalogueListsReadsThroughTheSuitesRoot)
{
    TestDatabase db;
    IBConnection c(db.location());
    // The catalogue pads names with blanks, and the name is spliced into the cast below, hence the
    // trim.
    auto sets = c.Rows("select trim(RDB$CHARACTER_SET_NAME) from RDB$CHARACTER_SETS order by RDB$CHARACTER_SET_ID");
    // Without this check an empty catalogue result would leave the failure list empty and let the
    // test pass.
    ASSERT_GT(sets.size(), 40u) << "the catalogue lists the engine's character sets";
    const char* root = std::getenv("FIREBIRD");
    ASSERT_NE(root, nullptr);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the root has this prefix.
    EXPECT_EQ(std::string(root).rfind(ktSuite::CacheFolder() + "/engine-root-", 0), 0u) << root;

    std::vector<std::string> failed;
    for (const auto& row : sets) {
        const std::string& set = row.at(0);
        // Errors are caught per set, so one set that fails does not hide those after it.
        try {
            auto value = c.Rows("select cast('Az' as varchar(8) character set " + set + ") from RDB$DATABASE");
            if (value != decltype(value){{"Az"}})
                failed.push_back(set + ": read back as " + value.at(0).at(0));
        } catch (const EDatabaseError& e) {
            failed.push_back(set + ": " + e.what());
        }
    }
    EXPECT_TRUE(failed.empty()) << failed.size() << " of " << sets.size() << " fail:\n" << Joined(failed);
}

TEST(CharacterSets, TextOfEachColumnArrivesIntactAndSortsByItsCollation)
{
    TestDatabase db(kCharsetSchema);
    IBConnection c(db.location());
    for (const auto& column : kCharsetColumns) {
        SCOPED_TRACE(column.Name);
        // With no MATCHING clause the server matches on the primary key, so the first pass creates
        // row 1 and later passes fill in further columns of it. The text goes into a quoted
        // literal, so it must hold no single quote.
        c.Exec(std::string("update or insert into PEOPLE (ID, ") + column.Name + ") values (1, '" + column.Text +
               "')");
        EXPECT_EQ(c.Rows(std::string("select ") + column.Name + " from PEOPLE where ID = 1"),
                  (std::vector<std::vector<std::string>>{{column.Text}}));
    }
    c.Exec("insert into PEOPLE (ID, LATIN) values (2, 'Zebra')");
    c.Exec("insert into PEOPLE (ID, LATIN) values (3, 'Apfel')");
    c.Exec("insert into PEOPLE (ID, LATIN) values (4, 'Berg')");
    // Row 1 got its LATIN text in the loop. Ordered by byte value, "Ärger ß" would come after
    // "Zebra"; the collation puts it between "Apfel" and "Berg".
    EXPECT_EQ(c.Rows("select LATIN from PEOPLE order by LATIN"),
              (std::vector<std::vector<std::string>>{{"Apfel"}, {"Ärger ß"}, {"Berg"}, {"Zebra"}}));
    // CONTAINING ignores case as each collation says; UNICODE_CI_AI ignores accents too.
    EXPECT_EQ(c.Rows("select ID from PEOPLE where LATIN containing 'äRG' and UNI containing 'CAFE'"),
              (std::vector<std::vector<std::string>>{{"1"}}));
}

namespace {

// PEOPLE open in an editable table data set, one row (ID 1) holding texts
// and, in RAW, the Windows-1252 bytes of "naïve".
struct PeopleTable {
    PeopleTable() : c(db.location())
    {
        // The hex literal reaches RAW without conversion, so the lone byte EF, which is not valid
        // UTF-8 here, is stored as it is. LATIN is left null and later reads as an empty text.
        c.Exec("insert into PEOPLE (ID, WESTERN, CYRILLIC, RAW) values"
               " (1, 'old', 'старый', cast(x'6E61EF7665' as varchar(20) character set none))");
        // Committing lets the second connection see the starting row.
        c.Transaction.Commit();
        table.SetDatabase(&c.Database);
        table.SetTransaction(&c.Transaction);
        table.SetTableName("PEOPLE");
        table.Open();
    }
    std::vector<std::vector<std::string>> Committed(const std::string& sql)
    {
        IBConnection other(db.location());
        return other.Rows(sql);
    }

    // Members are built in this order and destroyed in reverse: the connection needs the
    // database's location, and the table must go before the connection it points to.
    TestDatabase db{kCharsetSchema};
    IBConnection c;
    TIBTable table;
};

} // namespace

TEST(CharacterSets, ANoneColumnKeepsItsBytesWhenWrittenBack)
{
    PeopleTable people;
    TIBTable& t = people.table;
    EXPECT_EQ(t.FieldByName("RAW").AsString(), "na\xEFve");
    t.Edit();
    t.FieldByName("RAW").SetAsString("Caf\xE9");
    t.Post();
    people.c.Transaction.Commit();
    // "Caf" and the byte E9 make 4 octets; a conversion to UTF-8 on the way would have stored 5.
    EXPECT_EQ(people.Committed("select RAW, octet_length(RAW) from PEOPLE"),
              (std::vector<std::vector<std::string>>{{"Caf\xE9", "4"}}));
}

// The server names no column for a value it cannot convert; the table's
// Post puts the column before its message, and writes nothing of the row.
TEST(CharacterSets, APostNamesTheColumnWhoseValueTheServerRefuses)
{
    const struct {
        const char* column;
        const char* value;
        const char* message;
    } cases[] = {
        {"WESTERN", "Привет", "arithmetic exception, numeric overflow, or string truncation\r\n"
                              "WESTERN: Cannot transliterate character between character sets"},
        {"LATIN", "5 €", "arithmetic exception, numeric overflow, or string truncation\r\n"
                         "LATIN: Cannot transliterate character between character sets"},
        {"ID", "one", "Dynamic SQL Error\r\nSQL error code = -303\r\nID: conversion error from string \"one\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        PeopleTable people;
        TIBTable& t = people.table;
        t.Edit();
        // This change is valid by itself. It shares the Post with the refused value, so finding
        // the old text afterwards shows that no part of the row was written.
        t.FieldByName("CYRILLIC").SetAsString("новый");
        t.FieldByName(c.column).SetAsString(c.value);
        EXPECT_EQ(ErrorOf<EIBInterBaseError>([&] { t.Post(); }), c.message);
        t.Cancel();
        // Commits rather than rolls back, so that a partial write would show up in the check that
        // follows.
        people.c.Transaction.Commit();
        EXPECT_EQ(people.Committed("select ID, WESTERN, LATIN, CYRILLIC from PEOPLE"),
                  (std::vector<std::vector<std::string>>{{"1", "old", "", "старый"}}));
    }
}
