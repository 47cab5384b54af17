/*
 * Checks UTF-8 validation, conversion to and from Windows-1252, removal of a leading byte-order
 * mark, and the repair of text that is only partly UTF-8. The repair tests go through Repaired,
 * which feeds the parts in order to one TUtf8Repair and finishes it before asking whether anything
 * changed. Whole inputs are also given to ktAsValidUtf8, which must agree with the piecewise
 * result.
 */
#include <gtest/gtest.h>

#include "ktTextEncoding.h"

namespace {

TEST(ktTextEncoding, Utf8Validity)
{
    // The refused ones are a lone Latin-1 byte, a lead byte cut short, overlong forms (C0 80 would
    // be U+0000), a surrogate, a value above U+10FFFF, a stray continuation byte, and FF, which
    // UTF-8 does not use.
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
    // The counter is an int because an 8-bit one would wrap before reaching 256 and never end the
    // loop.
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
    // The second mark now stands after "x", so it is ordinary text and stays.
    EXPECT_FALSE(ktStripByteOrderMark(text));
    EXPECT_EQ(text, "x\xEF\xBB\xBF");
}


std::string Repaired(const std::vector<std::string>& parts, bool* changed = nullptr)
{
    TUtf8Repair repair;
    std::string output;
    for (const std::string& part : parts)
        repair.Feed(part, output);
    // Until this call a trailing lead byte, such as the C3 in "caf\xC3", might still be completed
    // by another part.
    repair.Finish(output);
    if (changed)
        *changed = repair.Changed();
    return output;
}

TEST(Utf8Repair, KeepsValidTextAndReadsOtherBytesAsWindows1252)
{
    // A broken sequence is read byte by byte: ED A0 80 becomes U+00ED, U+00A0 and the euro sign,
    // which is byte 80 in Windows-1252.
    struct Case {
        std::string input;
        std::string expected;
        bool changed;
    } cases[] = {
        {"plain", "plain", false},
        {"M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80", "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80", false},
        {"M\xFCller", "M\xC3\xBCller", true},                           // Latin-1
        {"\x80\x85\x9F", "\xE2\x82\xAC\xE2\x80\xA6\xC5\xB8", true},    // Windows-1252's own characters
        {"\x81\x8D", "\xC2\x81\xC2\x8D", true},                         // its unassigned bytes
        {"\xC0\xAF", "\xC3\x80\xC2\xAF", true},                         // an overlong form
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", true},         // a surrogate
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC", true}, // above U+10FFFF
        {"caf\xC3", "caf\xC3\x83", true},                               // cut short at the end
    };
    for (const Case& c : cases) {
        bool changed = false;
        EXPECT_EQ(Repaired({c.input}, &changed), c.expected) << c.input;
        EXPECT_EQ(changed, c.changed) << c.input;
        EXPECT_EQ(ktAsValidUtf8(c.input), c.expected) << "at once: " << c.input;
    }
}

TEST(Utf8Repair, ASequenceCutBetweenPartsStaysWhole)
{
    // The last literal is split before "b" because b is a hex digit and would otherwise join the
    // \x80 escape.
    EXPECT_EQ(Repaired({"a\xF0", "\x9F", "\x98\x80", "b"}), "a\xF0\x9F\x98\x80" "b");
    EXPECT_EQ(Repaired({"x\xE2\x82", "y"}), "x\xC3\xA2\xE2\x80\x9Ay"); // the next part does not complete it
}

} // namespace
