// Line-level edits of one INI section: the edited key's line and nothing else changes.
#include <gtest/gtest.h>

#include "ktIniLines.h"

namespace {

// The spacing around "=", the comments, the CR LF ends and the second Stock under [Other] are all
// there so that comparing the whole text shows any change outside the edited line.
const std::string Team = "; the team's aliases\r\n"
                         "[Databases]\r\n"
                         "; kept by hand\r\n"
                         "Stock   =   /srv/stock.fdb\r\n"
                         "Sales=/srv/sales.fdb\r\n"
                         "\r\n"
                         "[Other]\r\n"
                         "Stock = elsewhere\r\n";

// An empty oldKey means no rename. Otherwise oldKey names the line to replace and key is the name
// it gets.
struct SetCase {
    const char* name;
    std::string text;
    const char* key;
    const char* value;
    const char* oldKey;
    std::string expected;
};

TEST(IniLines, SetKeyEditsOnlyItsLine)
{
    // A changed value keeps the line's own spelling and spacing, so STOCK still gives "Stock   =
    // /new.fdb", while a rename writes the line anew as "Shop = /shop.fdb". Added lines follow the
    // text's own line end, LF in "[A]\nx=1\n", and an empty text gets CR LF.
    const SetCase cases[] = {
        {"new value keeps spelling and spacing", Team, "STOCK", "/new.fdb", "",
         "; the team's aliases\r\n[Databases]\r\n; kept by hand\r\nStock   =   /new.fdb\r\nSales=/srv/sales.fdb\r\n"
         "\r\n[Other]\r\nStock = elsewhere\r\n"},
        {"a new key follows the section's last key", Team, "Parts", "/p.fdb", "",
         "; the team's aliases\r\n[Databases]\r\n; kept by hand\r\nStock   =   /srv/stock.fdb\r\nSales=/srv/sales.fdb\r\n"
         "Parts = /p.fdb\r\n\r\n[Other]\r\nStock = elsewhere\r\n"},
        {"a rename keeps the place", Team, "Shop", "/shop.fdb", "stock",
         "; the team's aliases\r\n[Databases]\r\n; kept by hand\r\nShop = /shop.fdb\r\nSales=/srv/sales.fdb\r\n"
         "\r\n[Other]\r\nStock = elsewhere\r\n"},
        {"a missing section comes at the end", "[A]\nx=1\n", "Stock", "/s.fdb", "",
         "[A]\nx=1\n\n[Databases]\nStock = /s.fdb\n"},
        {"an empty text", "", "Stock", "/s.fdb", "", "\r\n[Databases]\r\nStock = /s.fdb\r\n"},
        {"an empty section takes the key after its header", "[Databases]\r\n\r\n[B]\r\n", "S", "v", "",
         "[Databases]\r\nS = v\r\n\r\n[B]\r\n"},
        {"later copies of the key go", "[Databases]\nS=1\n[Databases]\ns = 2\n", "S", "3", "",
         "[Databases]\nS=3\n[Databases]\n"},
        {"a last line without its end", "[Databases]\nS=1", "S", "2", "", "[Databases]\nS=2\n"},
    };
    for (const SetCase& c : cases)
        EXPECT_EQ(ktIniSetKey(c.text, "Databases", c.key, c.value, c.oldKey), c.expected) << c.name;
}

TEST(IniLines, RemoveKeyTakesOnlyItsLinesInTheSection)
{
    // Section and key match in any case, yet the Stock under [Other] stays because it lies outside
    // the section.
    EXPECT_EQ(ktIniRemoveKey(Team, "databases", "stock"),
              "; the team's aliases\r\n[Databases]\r\n; kept by hand\r\nSales=/srv/sales.fdb\r\n"
              "\r\n[Other]\r\nStock = elsewhere\r\n");
    // A key that is not there leaves the text the same to the byte.
    EXPECT_EQ(ktIniRemoveKey(Team, "Databases", "Nobody"), Team);
}

TEST(IniLines, KeysHeadersAndComments)
{
    // The name ends at the first "=", so the one inside the value does not count.
    EXPECT_EQ(ktIniKeyName("  Stock = /a=b "), "Stock");
    EXPECT_EQ(ktIniKeyName("; Stock = x"), std::nullopt);
    EXPECT_EQ(ktIniKeyName("[Stock = x]"), std::nullopt);
    EXPECT_EQ(ktIniKeyName("no equals"), std::nullopt);
    EXPECT_EQ(ktIniHeaderName(" [Databases] "), "Databases");
}

} // namespace
