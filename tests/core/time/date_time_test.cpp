/*
 * Checks YDateTime's day counting, ordering, text forms, parsing and file-time conversion against
 * fixed values, then the free functions that turn durations, sizes and fractions into text. The
 * tests share no state, and their dates come from DateTimeOf, whose arguments run from year down
 * to microseconds. Only the clock test depends on when it runs.
 */
#include "core/time/date_time.h"

#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "tests/support/date_time_helpers.h"

using namespace veltrane;

namespace {

using veltrane::test::DateTimeOf;

TEST(DateTimeTest, DayCountFollowsTheGregorianLeapYears) {
    EXPECT_EQ(DateTimeOf(1, 1, 1).DayNumber(), 0);
    // Day 0 is 1 January of year 1. The 1979 full years before 1980 give 1979 * 365 = 722335 days
    // plus 494 - 19 + 4 = 479 leap days, so 722814.
    EXPECT_EQ(DateTimeOf(1980, 1, 1).DayNumber(), 722814);
    EXPECT_EQ(DateTimeOf(2000, 3, 1).DayNumber(), DateTimeOf(2000, 2, 29).DayNumber() + 1);
    EXPECT_EQ(DateTimeOf(1900, 3, 1).DayNumber(), DateTimeOf(1900, 2, 28).DayNumber() + 1);
    EXPECT_EQ(DateTimeOf(2024, 1, 1).DayNumber(), DateTimeOf(2023, 12, 31).DayNumber() + 1);
    EXPECT_EQ(DateTimeOf(2024, 0, 5).DayNumber(), DateTimeOf(2024, 1, 5).DayNumber());  // month limited to 1..12
    EXPECT_EQ(DateTimeOf(1, 1, 1, 0, 0, 0, 1).ToMicroseconds(), 1);
    // One whole day plus 3600 + 60 + 1 seconds; the 999 microseconds add nothing.
    EXPECT_EQ(DateTimeOf(1, 1, 2, 1, 1, 1, 999).ToSeconds(), 86400 + 3661);
}

TEST(DateTimeTest, CompareOrdersByEveryField) {
    EXPECT_EQ(YDateTime::Compare(DateTimeOf(2024, 3, 15, 7, 5, 9), DateTimeOf(2024, 3, 15, 7, 5, 9)), 0);
    EXPECT_EQ(YDateTime::Compare(DateTimeOf(2024, 3, 15, 7, 5, 9), DateTimeOf(2024, 3, 15, 7, 5, 9, 1)), -1);
    EXPECT_EQ(YDateTime::Compare(DateTimeOf(2025, 1, 1), DateTimeOf(2024, 12, 31, 23, 59, 59)), 1);
}

TEST(DateTimeTest, TextFormsAndParsing) {
    YDateTime v = DateTimeOf(2024, 3, 15, 7, 5, 9, 250000);
    EXPECT_EQ(v.ToString(), YString("2024-03-15 07:05:09"));
    EXPECT_EQ(v.TimeToString(true), YString("07:05:09.250000"));
    // The fraction is a plain count of microseconds without leading zeros, so 5 is written as ".5"
    // and must be read back as 5, not as half a second.
    v.microseconds = 5;
    EXPECT_EQ(v.TimeToString(true), YString("07:05:09.5"));
    EXPECT_EQ(DateTimeOf(33, 1, 2).DateToString(), YString("0033-01-02"));

    YDateTime p = YDateTime::Parse("2024-03-15 07:05:09");
    EXPECT_EQ(YDateTime::Compare(p, DateTimeOf(2024, 3, 15, 7, 5, 9)), 0);
    p = YDateTime::Parse("  2024-03-15 07:05:09.250000  ");
    EXPECT_EQ(p.microseconds, 250000);
    EXPECT_EQ(p.second, 9);
    // Both text forms read back.
    EXPECT_EQ(YDateTime::Compare(YDateTime::Parse(v.ToString()), DateTimeOf(2024, 3, 15, 7, 5, 9)), 0);
    p = YDateTime::Parse("2024-03-15 07:05:09.5");
    EXPECT_EQ(p.microseconds, 5);
}

TEST(DateTimeTest, PartialTextsKeepTheDefaults) {
    YDateTime p = YDateTime::Parse("2024-07 12");
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 7);
    EXPECT_EQ(p.day, 1);
    EXPECT_EQ(p.hour, 12);
    EXPECT_EQ(p.minute, 0);
    // The two halves are read separately: the bad year ends the date half, so "03" is ignored, yet
    // the hour is still read. In the time half "xx" likewise keeps "30" from reaching the seconds.
    p = YDateTime::Parse("x-03-04 10:xx:30");
    EXPECT_EQ(p.year, 0);   // a captured field without digits reads 0 ...
    EXPECT_EQ(p.month, 1);  // ... and the rest keep their defaults
    EXPECT_EQ(p.hour, 10);
    EXPECT_EQ(p.minute, 0);
    EXPECT_EQ(p.second, 0);
    // Refused are a date with no time half, empty or blank text, and tabs where spaces are
    // expected.
    for (const char* bad : {"2024-03-15", "", "   ", "\t2024-03-15\t07:05:09"}) {
        try {
            YDateTime::Parse(bad);
            ADD_FAILURE() << bad;
        } catch (const YException& e) {
            EXPECT_EQ(e.Message(), YString("Invalid datetime format."));
            EXPECT_EQ(e.Code(), 0);
        }
    }
}

TEST(DateTimeTest, FileTimesRoundTripAndRefuseImpossibleDates) {
    int64_t seconds = 0;
    ASSERT_TRUE(DateTimeOf(1970, 1, 1).ToFileTime(seconds));
    EXPECT_EQ(seconds, 0);
    ASSERT_TRUE(DateTimeOf(2024, 2, 29, 13, 14, 15).ToFileTime(seconds));
    EXPECT_EQ(seconds, 1709212455);
    EXPECT_EQ(YDateTime::Compare(YDateTime::FromFileTime(seconds), DateTimeOf(2024, 2, 29, 13, 14, 15)), 0);
    // Seconds before 1970 are negative, so -1 is the last second of 1969.
    EXPECT_EQ(YDateTime::Compare(YDateTime::FromFileTime(-1), DateTimeOf(1969, 12, 31, 23, 59, 59)), 0);
    // Unlike DayNumber, which limits the month, ToFileTime returns false for a field out of range.
    // The last entry is a real date, refused because it is too early.
    for (const YDateTime& bad :
         {DateTimeOf(2023, 2, 29), DateTimeOf(2023, 4, 31), DateTimeOf(2023, 13, 1), DateTimeOf(2023, 1, 0),
          DateTimeOf(2023, 1, 1, 24), DateTimeOf(2023, 1, 1, 0, 60), DateTimeOf(1600, 12, 31)}) {
        EXPECT_FALSE(bad.ToFileTime(seconds)) << ::testing::PrintToString(bad.ToString());
    }
}

TEST(DateTimeTest, NowGivesAPlausibleReading) {
    YDateTime now = YDateTime::NowUtc();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    // The clock reading carries whole milliseconds only.
    EXPECT_EQ(now.microseconds % 1000, 0);
}

TEST(QuantityTextTest, DurationsAndByteSizes) {
    struct Case {
        int64_t value;
        const char* text;
    };
    // Only two neighbouring units are shown and the rest is cut: 90061 is 1 day, 1 hour, 1 minute
    // and 1 second. A negative value falls to the smallest pair.
    for (const Case c : {Case{59, "0 min, 59 sec"}, Case{3600, "1 hours, 0 min"}, Case{90061, "1 days, 1 hours"},
                         Case{3599, "59 min, 59 sec"}, Case{86399, "23 hours, 59 min"}, Case{-5, "0 min, -5 sec"}}) {
        EXPECT_EQ(FormatDuration(c.value), YString(c.text)) << c.value;
    }
    // A unit is kept up to 2047 and the division cuts, so 2097151 is still 2047 kB and one byte
    // more becomes 2 MB.
    for (const Case c : {Case{2047, "2047 B"}, Case{2048, "2 kB"}, Case{2097151, "2047 kB"}, Case{2097152, "2 MB"},
                         Case{2147483647, "2047 MB"}, Case{2147483648LL, "2 GB"}, Case{-1, "-1 B"}}) {
        EXPECT_EQ(FormatByteSize(c.value), YString(c.text)) << c.value;
    }
}

TEST(QuantityTextTest, MillisecondsSecondsAndPercent) {
    struct DoubleCase {
        double value;
        const char* text;
    };
    // Input is in seconds. Decimals shrink as the value grows, from three at 0.05 ms to none at
    // 12.5 ms, which rounds to 13.
    for (const DoubleCase c : {DoubleCase{0, "0 ms"}, DoubleCase{0.00005, "0.050 ms"}, DoubleCase{0.0005, "0.50 ms"},
                               DoubleCase{0.005, "5.0 ms"}, DoubleCase{0.0125, "13 ms"}, DoubleCase{0.25, "250 ms"}}) {
        EXPECT_EQ(FormatMilliseconds(c.value), YString(c.text)) << c.value;
    }
    struct SecondsCase {
        int32_t ms;
        bool prefer;
        const char* text;
    };
    // The decimal mark is a comma, trailing zeros go and a fractional result has no unit. The flag
    // matters only when the seconds are not whole: 2500 becomes "2500ms", but 2000 stays "2 s".
    for (const SecondsCase c :
         {SecondsCase{0, false, "0 s"}, SecondsCase{3000, false, "3 s"}, SecondsCase{2500, false, "2,5"},
          SecondsCase{2500, true, "2500ms"}, SecondsCase{2000, true, "2 s"}, SecondsCase{1250, false, "1,25"},
          SecondsCase{1020, false, "1,02"}, SecondsCase{1001, false, "1,001"}}) {
        EXPECT_EQ(FormatSeconds(c.ms, c.prefer), YString(c.text)) << c.ms;
    }
    for (const DoubleCase c : {DoubleCase{-0.5, "-50.0%"}, DoubleCase{0.005, "0.50%"}, DoubleCase{0.5, "50.0%"}}) {
        EXPECT_EQ(FormatPercent(c.value), YString(c.text)) << c.value;
    }
}

}  // namespace
