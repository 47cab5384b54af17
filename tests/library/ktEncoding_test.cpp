// Text made valid UTF-8: valid sequences kept, other bytes read as Windows-1252,
// also when a sequence is cut between two parts.

#include "ktEncoding.h"

#include <gtest/gtest.h>

namespace {

std::string Repaired(const std::vector<std::string>& parts, bool* changed = nullptr)
{
    TUtf8Repair repair;
    std::string output;
    for (const std::string& part : parts)
        repair.Feed(part, output);
    repair.Finish(output);
    if (changed)
        *changed = repair.Changed();
    return output;
}

TEST(Utf8Repair, KeepsValidTextAndReadsOtherBytesAsWindows1252)
{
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
    }
}

TEST(Utf8Repair, ASequenceCutBetweenPartsStaysWhole)
{
    EXPECT_EQ(Repaired({"a\xF0", "\x9F", "\x98\x80", "b"}), "a\xF0\x9F\x98\x80" "b");
    EXPECT_EQ(Repaired({"x\xE2\x82", "y"}), "x\xC3\xA2\xE2\x80\x9Ay"); // the next part does not complete it
}

} // namespace
