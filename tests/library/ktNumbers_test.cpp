/*
 * Checks reading text as a long double, cutting that value to an int, and writing numbers in
 * general and fixed form. The out-of-range cases run the first two in sequence: the parsed value
 * goes straight into ktTruncToInt, so an infinity has to arrive as INT_MAX or INT_MIN. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "ktNumbers.h"

namespace {

TEST(ktTryTextToFloat, AcceptsDecimalNumbersOnly)
{
    const struct {
        const char* text;
        bool ok;
        long double value;
    } cases[] = {
        {"12.9", true, 12.9L}, {"-3.7", true, -3.7L}, {"1e3", true, 1000}, {"1.5E+2", true, 150},
        {" 7 ", true, 7},      {"+4", true, 4},       {".5", true, 0.5L},  {"5.", true, 5},
        {"2e-3", true, 0.002L}, {"abc", false, 0},    {"", false, 0},      {" ", false, 0},
        {"1e", false, 0},      {"e3", false, 0},      {".", false, 0},     {"0x10", false, 0},
        {"inf", false, 0},     {"nan", false, 0},     {"1,5", false, 0},   {"1 2", false, 0},
        {"--1", false, 0},     {"1e+", false, 0},
    };
    for (const auto& c : cases) {
        // No case expects -99, so finding it after a refusal shows that the output was not
        // written.
        long double value = -99;
        EXPECT_EQ(ktTryTextToFloat(c.text, value), c.ok) << "[" << c.text << "]";
        if (c.ok)
            EXPECT_NEAR(static_cast<double>(value), static_cast<double>(c.value), 1e-12) << c.text;
        else
            EXPECT_EQ(value, -99) << "untouched on failure: " << c.text;
    }
}

TEST(ktTryTextToFloat, OutOfRangeSaturatesBySizeNotByExponentSign)
{
    // 6000 digits go past a long double's range by length alone. "1" + zeros + "e-10" is 1e5990,
    // too large despite its negative exponent, and "0." + zeros + "1e+10" is 1e-5991, too small
    // despite its positive one.
    const std::string zeros(6000, '0');
    const long double inf = HUGE_VALL;
    const struct {
        std::string text;
        long double value;
        int truncated;
    } cases[] = {
        {"1e99999", inf, INT_MAX},
        {"-1e99999", -inf, INT_MIN},
        {"1e-99999", 0, 0},
        {"-1e-99999", 0, 0},
        {"0." + zeros + "1", 0, 0},
        {"-0." + zeros + "1", 0, 0},
        {"1" + zeros + "e-10", inf, INT_MAX},
        {"-1" + zeros + ".5e-10", -inf, INT_MIN},
        {"1" + zeros, inf, INT_MAX},
        {"0." + zeros + "1e+10", 0, 0},
        {"000" + zeros + "1e-99999", 0, 0},
        {"0.0001e99999", inf, INT_MAX},
        {"1e-999999999999999999999999", 0, 0},
        {"1e+999999999999999999999999", inf, INT_MAX},
    };
    for (const auto& c : cases) {
        long double value = 7;
        // Out of range still counts as a number: the call succeeds and stores infinity or zero.
        // The 7 set before it matches no expected value, so a success that stored nothing would
        // show.
        ASSERT_TRUE(ktTryTextToFloat(c.text, value)) << c.text.substr(0, 20);
        EXPECT_EQ(value, c.value) << c.text.substr(0, 20) << "..." << c.text.substr(c.text.size() - 8);
        EXPECT_EQ(ktTruncToInt(value), c.truncated) << c.text.substr(0, 20);
    }
}

TEST(ktTruncToInt, TruncatesTowardZeroAndClamps)
{
    EXPECT_EQ(ktTruncToInt(12.9L), 12);
    EXPECT_EQ(ktTruncToInt(-3.7L), -3);
    // Converting a floating value beyond int's range is undefined in C++, so the clamp has to come
    // before the cast.
    EXPECT_EQ(ktTruncToInt(1e10L), INT_MAX);
    EXPECT_EQ(ktTruncToInt(-1e10L), INT_MIN);
    EXPECT_EQ(ktTruncToInt(HUGE_VALL), INT_MAX);
}

TEST(ktFloatToStrGeneral, FifteenDigitsFixedOrScientific)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is 0.30000000000000004 as a double
    // and prints as 0.3. The fixed form covers 0.00001 up to fifteen whole digits; 1e15 and
    // 0.0000099 already turn scientific.
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {1, "1"},
        {100, "100"},
        {-2.5L, "-2.5"},
        {3.14159L, "3.14159"},
        {0.1L, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1e20L, "1E20"},
        {1.5e-7L, "1.5E-7"},
        {0.00001L, "0.00001"},
        {0.0000099L, "9.9E-6"},
        {123456789012345.0L, "123456789012345"},
        {1e15L, "1E15"},
        {1234567890123456.0L, "1.23456789012346E15"},
        {-1.25e-30L, "-1.25E-30"},
        {2.0L / 3.0L, "0.666666666666667"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ktFloatToStrGeneral(c.value), c.text) << static_cast<double>(c.value);
}

TEST(ktFloatToStrFixed, PaddedToFourWithDigitsDecimals)
{
    // Four is a least width, not a limit: 2 with one decimal gains a space, while 12345.7 keeps
    // all its seven characters.
    EXPECT_EQ(ktFloatToStrFixed(1, 0), "   1");
    EXPECT_EQ(ktFloatToStrFixed(3.14159L, 2), "3.14");
    EXPECT_EQ(ktFloatToStrFixed(-1.5L, 1), "-1.5");
    EXPECT_EQ(ktFloatToStrFixed(2, 1), " 2.0");
    EXPECT_EQ(ktFloatToStrFixed(12345.678L, 1), "12345.7");
    EXPECT_EQ(ktFloatToStrFixed(0.5L, -2), "   0") << "negative digits count as none";
    EXPECT_EQ(ktFloatToStrFixed(1e300L, 0).size(), 301u);
}

} // namespace
