/*
 * Checks the calendar-to-FILETIME conversion, the comparison of two such values, and the date the
 * virtual clock shows. Values count 100-nanosecond steps from the start of 1601, so a millisecond
 * is 10000 of them. The clock test goes through the same conversion to measure a delay.
 */
#include "platform/file_time.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

using namespace platform;

namespace {

SYSTEMTIME Make(uint16_t year, uint16_t month, uint16_t day, uint16_t hour = 0, uint16_t minute = 0,
                uint16_t second = 0, uint16_t ms = 0) {
    // The third field, the day of the week, stays 0 whatever the date, so the conversion has to
    // work without a correct weekday.
    return SYSTEMTIME{year, month, 0, day, hour, minute, second, ms};
}

}  // namespace

TEST(FileTime, ConvertsKnownDates) {
    struct Case {
        SYSTEMTIME time;
        uint64_t value;
    };
    // 1970 begins 134774 days after 1601: 134774 * 86400 seconds * 10000000 steps =
    // 116444736000000000.
    const Case cases[] = {
        {Make(1601, 1, 1), 0},
        {Make(1970, 1, 1), 116444736000000000ULL},
        {Make(2000, 2, 29, 12, 30, 15, 250), 125963010152500000ULL},
        {Make(2024, 12, 31, 23, 59, 59, 999), 133801631999990000ULL},
    };
    for (const Case& c : cases) {
        FILETIME out;
        ASSERT_TRUE(SystemTimeToFileTime(c.time, out)) << c.time.wYear;
        EXPECT_EQ(FileTimeValue(out), c.value) << c.time.wYear;
    }
}

TEST(FileTime, RefusesImpossibleDates) {
    // 1900 divides by 100 but not by 400, so it has no 29 February; 2000, tried below, has one.
    const SYSTEMTIME bad[] = {Make(2023, 2, 29),    Make(1900, 2, 29),
                              Make(2024, 13, 1),    Make(2024, 0, 1),
                              Make(2024, 4, 31),    Make(2024, 1, 0),
                              Make(2024, 1, 1, 24), Make(2024, 1, 1, 0, 60),
                              Make(1600, 12, 31),   Make(2024, 1, 1, 0, 0, 0, 1000)};
    for (const SYSTEMTIME& time : bad) {
        // Starts nonzero, so the zero expected below shows that a refusal clears the result.
        FILETIME out{1, 1};
        EXPECT_FALSE(SystemTimeToFileTime(time, out))
            << time.wYear << "-" << time.wMonth << "-" << time.wDay;
        EXPECT_EQ(FileTimeValue(out), 0u);
    }
    FILETIME leap;
    EXPECT_TRUE(SystemTimeToFileTime(Make(2000, 2, 29), leap));
}

TEST(FileTime, ComparesToTheMillisecond) {
    FILETIME a, b;
    SystemTimeToFileTime(Make(2024, 5, 1, 10, 0, 0, 1), a);
    SystemTimeToFileTime(Make(2024, 5, 1, 10, 0, 0, 2), b);
    EXPECT_EQ(CompareFileTime(a, b), -1);
    EXPECT_EQ(CompareFileTime(b, a), 1);
    EXPECT_EQ(CompareFileTime(a, a), 0);
    // The high half decides before the low half.
    EXPECT_EQ(CompareFileTime(FILETIME{0xFFFFFFFF, 1}, FILETIME{0, 2}), -1);
}

// Scripted runs see a fixed date that moves with their own clock.
TEST(FileTime, VirtualClockGivesAFixedDate) {
    UseVirtualClock(true);
    SYSTEMTIME first, later;
    GetLocalTime(first);
    Delay(1500);
    GetLocalTime(later);
    // The real clock is back before the ASSERTs, which could leave the test early.
    UseVirtualClock(false);
    EXPECT_EQ(first.wYear, 2025);
    EXPECT_EQ(first.wMonth, 1);
    EXPECT_EQ(first.wDay, 1);
    EXPECT_EQ(first.wDayOfWeek, 3);  // a Wednesday
    EXPECT_EQ(first.wHour, 12);
    EXPECT_EQ(later.wSecond, 1);
    EXPECT_EQ(later.wMilliseconds, 500);
    FILETIME a, b;
    ASSERT_TRUE(SystemTimeToFileTime(first, a));
    ASSERT_TRUE(SystemTimeToFileTime(later, b));
    EXPECT_EQ(FileTimeValue(b) - FileTimeValue(a), 1500u * 10000u);
}
