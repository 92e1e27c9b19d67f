/*
 * Checks how Clock turns a count of seconds into short and long text, using tables of inputs
 * paired with the exact text expected. Rounding, padding and the switch to hours are pinned down
 * case by case. Non-finite or out-of-range inputs must still give a text, clamped at a 64-bit
 * count.
 */
#include "interface/theme/Clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// One input in seconds and the text it must give.
struct Case {
    double seconds;
    const char* text;
};

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Hours are not padded, but minutes and seconds are. A value is rounded to whole seconds before it
// is split, so 3599.5 becomes 3600 and gives "1:00:00". Negative input ends at "0:00", even -0.5,
// which rounds away from zero to -1.
TEST(ClockTest, ShortTextRoundsHalfAwayFromZeroAndPadsAfterTheFirstColon)
{
    const Case cases[] = {
        {-3, "0:00"},      {-0.4, "0:00"},     {-0.5, "0:00"},        {0, "0:00"},
        {0.5, "0:01"},     {5, "0:05"},        {59.5, "1:00"},        {65, "1:05"},
        {599, "9:59"},     {600, "10:00"},     {3599.4, "59:59"},     {3599.5, "1:00:00"},
        {3600, "1:00:00"}, {3661, "1:01:01"},  {36000, "10:00:00"},   {90061, "25:01:01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clock::shortText(c.seconds), c.text) << c.seconds;
}

// Rounds to whole minutes, half up: 29.9 gives 0 and 30 gives 1. At 60 minutes or more it switches
// to hours: 3570 s is 59.5 minutes, which rounds to 60 and gives "1 h 0 min".
TEST(ClockTest, LongTextCountsWholeMinutes)
{
    const Case cases[] = {
        {0, "0 minutes"},      {29.9, "0 minutes"},       {30, "1 minute"},        {89, "1 minute"},
        {90, "2 minutes"},     {150, "3 minutes"},        {3570, "1 h 0 min"},     {3599, "1 h 0 min"},
        {3629.9, "1 h 0 min"}, {3630, "1 h 1 min"},       {7500, "2 h 5 min"},     {36000, "10 h 0 min"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clock::longText(c.seconds), c.text) << c.seconds;
}

// Lengths come from media files and sums of them: a missing or absurd number must still give a
// text, never stop the program.
TEST(ClockTest, NonFiniteAndHugeNumbersGiveATextAtTheRangesEnd)
{
    EXPECT_EQ(Clock::shortText(nan), "0:00");
    EXPECT_EQ(Clock::shortText(-inf), "0:00");
    EXPECT_EQ(Clock::shortText(-1e300), "0:00");
    // 2^63 - 1 seconds.
    EXPECT_EQ(Clock::shortText(inf), "2562047788015215:30:07");
    EXPECT_EQ(Clock::shortText(1e300), "2562047788015215:30:07");
    EXPECT_EQ(Clock::shortText(9.3e18), "2562047788015215:30:07");

    EXPECT_EQ(Clock::longText(nan), "0 minutes");
    // The long text clamps the count of minutes, not seconds: 2^63 - 1 minutes is
    // 153722867280912930 hours and 7 minutes.
    EXPECT_EQ(Clock::longText(inf), "153722867280912930 h 7 min");
    EXPECT_EQ(Clock::longText(1e300), "153722867280912930 h 7 min");
    // Negative infinity reaches the lowest 64-bit count and is printed as minutes; the short text
    // shows 0:00 instead.
    EXPECT_EQ(Clock::longText(-inf), "-9223372036854775808 minutes");
}

}
