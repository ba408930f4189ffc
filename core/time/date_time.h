#pragma once
// The framework's date-and-time value and the short quantity texts shown to users.
// A value carries no time zone: the clock readings say whether they give local time or UTC.
// The calendar is the proleptic Gregorian one. Values are plain data; any thread.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline core {

struct YDateTime {
    int8_t hour = 0;           // 0 to 23
    int8_t minute = 0;         // 0 to 59
    int8_t second = 0;         // 0 to 59
    int32_t microseconds = 0;  // 0 to 999,999
    int16_t year = 1980;
    int8_t month = 1;  // 1 to 12
    int8_t day = 1;    // 1 to 31

    /// The current local date and time, and the same in UTC (to the millisecond).
    static YDateTime Now();
    static YDateTime NowUtc();

    /// "07:05:09", or with microseconds "07:05:09.250000" (the microseconds without leading
    /// zeros: 5 gives "07:05:09.5", which ParseTime reads back as 5).
    YString TimeToString(bool withMicroseconds) const;
    /// "2024-03-15".
    YString DateToString() const;
    /// "2024-03-15 07:05:09", the form of log lines and stored date-times.
    YString ToString() const;

    /// The time of day of a text like "07:05:09" or "07:05:09.250000"; the date stays
    /// 1980-01-01. Fields that do not match keep 00:00:00.0; never throws.
    static YDateTime ParseTime(const YString& text);
    /// The date of a text like "2024-03-15"; the time stays 00:00:00. Never throws.
    static YDateTime ParseDate(const YString& text);
    /// A date, one blank and a time (blanks around the whole are ignored). Throws YException
    /// "Invalid datetime format." (code 0) when the text holds no blank between them.
    static YDateTime Parse(const YString& text);

    /// Days since 0001-01-01 (the month limited to 1..12); 0001-01-01 gives 0.
    int64_t DayNumber() const;
    /// Microseconds, and whole seconds, since 0001-01-01 00:00:00.
    int64_t ToMicroseconds() const;
    int64_t ToSeconds() const;
    /// -1, 0 or 1 as a is earlier than, equal to or later than b.
    static int Compare(const YDateTime& a, const YDateTime& b);

    /// File times: seconds since 1970-01-01 00:00:00 UTC, taken from this value as UTC.
    /// False when the value is no real date and time (month, day of the month, hour, minute or
    /// second out of range, or a year outside 1601 to 30827); microseconds are ignored.
    bool ToFileTime(int64_t& seconds) const;
    /// The UTC date and time of a file time; microseconds 0.
    static YDateTime FromFileTime(int64_t seconds);
};

/// "{0} days, {1} hours", "{0} hours, {1} min" or "{0} min, {1} sec".
YString FormatDuration(int64_t seconds);
/// A whole number of B, kB, MB or GB: "2047 B", "2 kB".
YString FormatByteSize(int64_t bytes);
/// A time given in seconds as milliseconds: "0.050 ms", "250 ms".
YString FormatMilliseconds(double seconds);
/// A time-axis label from milliseconds: "3 s", "2,5" (no unit between whole seconds), or with
/// preferMilliseconds "2500ms".
YString FormatSeconds(int32_t milliseconds, bool preferMilliseconds);
/// A ratio as a percentage: "50.0%", "0.50%".
YString FormatPercent(double ratio);

}  // namespace veltrane::inline core
