// Long texts held in pieces.

#include "Text_Pieces.h"

#include <gtest/gtest.h>

#include <sstream>

using webscope::TTextPieces;

TEST(WebscopeTextPieces, KeepsEveryTextInOrder)
{
    std::string expected;
    TTextPieces text;
    for (int i = 0; i < 20000; ++i) {  // many small texts across pieces
        std::string line = "<br>line " + std::to_string(i) + "\r\n";
        text += line;
        expected += line;
    }
    std::string large(300000, 'x');
    text += std::string(large);
    expected += large;
    text += "tail";
    expected += "tail";
    TTextPieces copy("head:");
    copy.Append(text);

    EXPECT_EQ(text.Size(), expected.size());
    EXPECT_EQ(text.Text(), expected);
    EXPECT_EQ(copy.Text(), "head:" + expected);
    std::ostringstream written;
    text.WriteTo(written);
    EXPECT_EQ(written.str(), expected);
    EXPECT_TRUE(TTextPieces().Empty());
    EXPECT_EQ(TTextPieces("").Text(), "");
}
