#include <gtest/gtest.h>

#include "ktTextEncoding.h"

namespace {

TEST(ktTextEncoding, Utf8Validity)
{
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"plain", true},         {"Caf\xC3\xA9", true},   {"\xE2\x82\xAC", true},   {"\xF0\x9F\x98\x80", true},
        {"Caf\xE9", false},      {"\xC3", false},         {"\xC0\x80", false},      {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\x80", false},      {"\xFF", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ktIsValidUtf8(c.text), c.valid) << c.text;
}

TEST(ktTextEncoding, EveryWindows1252ByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = ktWindows1252ToUtf8(all);
    EXPECT_TRUE(ktIsValidUtf8(utf8));
    EXPECT_EQ(ktUtf8ToWindows1252(utf8), all);
    EXPECT_EQ(ktWindows1252ToUtf8("\x80\xE9\x9F"), "\xE2\x82\xAC\xC3\xA9\xC5\xB8");
    EXPECT_EQ(ktUtf8ToWindows1252("\xE4\xB8\xAD"), std::nullopt) << "a character the code page lacks";
}

TEST(ktTextEncoding, ByteOrderMarkOnlyAtTheStart)
{
    std::string text = "\xEF\xBB\xBFx\xEF\xBB\xBF";
    EXPECT_TRUE(ktStripByteOrderMark(text));
    EXPECT_EQ(text, "x\xEF\xBB\xBF");
    EXPECT_FALSE(ktStripByteOrderMark(text));
    EXPECT_EQ(text, "x\xEF\xBB\xBF");
}

} // namespace
