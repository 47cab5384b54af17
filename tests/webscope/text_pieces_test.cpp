// Long texts held in pieces, with runs of a repeated text kept once.

#include "Text_Pieces.h"
#include "small_tmpfs.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

using webscope::IsValidUtf8;

using webscope::TTextPieces;
using webscope::ETextSpillError;

namespace {

// Appends to both the pieces and a plain string.
struct Twin {
    TTextPieces pieces;
    std::string plain;
    void add(const std::string& text)
    {
        pieces += text;
        plain += text; // only once the pieces took it
    }
};

TEST(WebscopeTextPieces, KeepsEveryTextInOrder)
{
    Twin t;
    for (int i = 0; i < 20000; ++i)  // many small texts across pieces
        t.add("<br>line " + std::to_string(i) + "\r\n");
    std::string large(300000, 'x');
    t.pieces += std::string(large);
    t.plain += large;
    t.add("tail");

    EXPECT_EQ(t.pieces.Size(), t.plain.size());
    EXPECT_EQ(t.pieces.Text(), t.plain);
    std::ostringstream written;
    t.pieces.WriteTo(written);
    EXPECT_EQ(written.str(), t.plain);
    EXPECT_TRUE(TTextPieces().Empty());
    EXPECT_EQ(TTextPieces("").Text(), "");
}

TEST(WebscopeTextPieces, RepeatedTextsKeepTheirPlaceAndCount)
{
    Twin t;
    t.add("head\r\n");
    for (int row = 0; row < 3; ++row) {
        for (int cell = 0; cell < 1000; ++cell)
            t.add("<br>{cell}\r\n");
        t.add("row " + std::to_string(row) + "\r\n");
    }
    t.add("x");
    t.add("x");  // a run right after another text
    t.add("<br>{cell}\r\n");

    EXPECT_EQ(t.pieces.Size(), t.plain.size());
    EXPECT_EQ(t.pieces.Text(), t.plain);

    TTextPieces copy("before:");
    copy.Append(t.pieces);
    copy += "<br>{cell}\r\n";
    EXPECT_EQ(copy.Text(), "before:" + t.plain + "<br>{cell}\r\n");

    TTextPieces moved("before:");
    moved.Append(std::move(t.pieces));
    EXPECT_EQ(moved.Text(), "before:" + t.plain);
    EXPECT_EQ(moved.Size(), t.plain.size() + 7);
}

TEST(WebscopeTextPieces, ALongTextMovesToAFileAndReadsBackTheSame)
{
    // Far more than is held in memory; with runs, large texts and characters
    // of two, three and four bytes all along.
    Twin t;
    for (int i = 0; i < 120000; ++i) {
        t.add("<TR><TD>" + std::to_string(i) + "</TD><TD>gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80</TD></TR>\r\n");
        if (i % 1000 == 0)
            for (int cell = 0; cell < 50; ++cell)
                t.add("<br>{cell}\r\n");
        if (i % 40000 == 0)
            t.pieces += std::string(100000, 'y'), t.plain += std::string(100000, 'y');
    }
    ASSERT_GT(t.plain.size(), 5u * 1024 * 1024);
    EXPECT_EQ(t.pieces.Size(), t.plain.size());
    EXPECT_EQ(t.pieces.Text(), t.plain);
    EXPECT_TRUE(IsValidUtf8(t.pieces));

    TTextPieces page("<html>");
    page.Append(std::move(t.pieces));
    page += "\x80 in 1252</html>";
    const std::string expected = "<html>" + t.plain + "\xE2\x82\xAC in 1252</html>";
    EXPECT_FALSE(IsValidUtf8(page));
    page.MakeValidUtf8();
    EXPECT_EQ(page.Size(), expected.size());
    std::ostringstream written;
    page.WriteTo(written);
    EXPECT_EQ(written.str(), expected);
}

TEST(WebscopeTextPieces, Utf8CheckAcrossPartsFollowsTheRepair)
{
    // Texts this long are pieces of their own, so a character may stand across two.
    const std::string pad(20000, '.');
    const struct {
        std::vector<std::string> parts;
        bool valid;
    } cases[] = {
        {{pad + "ab\xC3", "\xA9" "cd" + pad}, true},
        {{pad + "\xF0\x9F", "\x98\x80" + pad}, true},
        {{pad + "\xE2\x82", "x" + pad}, false},
        {{pad + "\xC3"}, false},         // cut short at the end
        {{"\xC0\x80"}, false},          // not the shortest form
        {{"\xED\xA0\x80"}, false},      // a surrogate
        {{"\xF4\x90\x80\x80"}, false},  // beyond U+10FFFF
        {{"a\x80"}, false},
    };
    for (const auto& c : cases) {
        TTextPieces text;
        for (const std::string& part : c.parts)
            text += std::string(part);
        EXPECT_EQ(IsValidUtf8(text), c.valid) << c.parts[0].substr(c.parts[0].size() > 8 ? c.parts[0].size() - 8 : 0);
        TTextPieces repaired = text;
        repaired.MakeValidUtf8();
        EXPECT_EQ(repaired.Text() == text.Text(), c.valid);
    }
}

// A temporary folder that fills up fails the text; once there is room
// again, what the text took before and after reads back right.
TEST(WebscopeTextPieces, AFullTemporaryFolderFailsTheTextNeverCorruptsIt)
{
    testsupport::TempFolder folder;
    SmallTmpfs small(folder.file("tmp"), "10m");
    ASSERT_TRUE(small.Mounted()) << small.Why();
    const std::string ballast = small.file("ballast");
    testsupport::writeFile(ballast, std::string(7 * 1024 * 1024, 'b'));
    setenv("TMPDIR", folder.file("tmp").c_str(), 1);
    Twin t;
    std::string error;
    int line = 0;
    try {
        for (; line < 400000; ++line)
            t.add("<TR><TD>" + std::to_string(line) + "</TD></TR>\r\n");
    } catch (const ETextSpillError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_NE(error.find(folder.file("tmp")), std::string::npos) << error;

    std::filesystem::remove(ballast);
    for (int more = 0; more < 100000; ++more)
        t.add("<TR><TD>" + std::to_string(line + more) + "</TD></TR>\r\n");
    unsetenv("TMPDIR");
    EXPECT_EQ(t.pieces.Size(), t.plain.size());
    EXPECT_EQ(t.pieces.Text(), t.plain);
}

} // namespace

