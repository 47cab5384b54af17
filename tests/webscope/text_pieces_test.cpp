// Long texts held in pieces, with runs of a repeated text kept once.

#include "Text_Pieces.h"

#include <gtest/gtest.h>

#include <sstream>

using webscope::TTextPieces;

namespace {

// Appends to both the pieces and a plain string.
struct Twin {
    TTextPieces pieces;
    std::string plain;
    void add(const std::string& text)
    {
        pieces += text;
        plain += text;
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

} // namespace
