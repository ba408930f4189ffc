#include "core/time/date_time.h"

#include <cmath>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/text/format_scanner.h"
#include "platform/clock.h"

namespace veltrane::inline core {

namespace {

constexpr int32_t kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
constexpr int64_t kUnixEpochDay = 719162;  // 1970-01-01 counted from 0001-01-01
constexpr int64_t kSecondsPerDay = 86400;

bool IsLeapYear(int64_t y) { return y % 4 == 0 && y > 0 && (y % 100 != 0 || y % 400 == 0); }

int DaysInMonth(int64_t year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

YDateTime FromCalendar(const veltrane::platform::CalendarTime& time) {
    YDateTime value;
    value.year = static_cast<int16_t>(time.year);
    value.month = static_cast<int8_t>(time.month);
    value.day = static_cast<int8_t>(time.day);
    value.hour = static_cast<int8_t>(time.hour);
    value.minute = static_cast<int8_t>(time.minute);
    value.second = static_cast<int8_t>(time.second);
    value.microseconds = time.millisecond * 1000;
    return value;
}

void CopyTime(YDateTime& to, const YDateTime& from) {
    to.hour = from.hour;
    to.minute = from.minute;
    to.second = from.second;
    to.microseconds = from.microseconds;
}

void CopyDate(YDateTime& to, const YDateTime& from) {
    to.year = from.year;
    to.month = from.month;
    to.day = from.day;
}

}  // namespace

YDateTime YDateTime::Now() { return FromCalendar(veltrane::platform::LocalNow()); }
YDateTime YDateTime::NowUtc() { return FromCalendar(veltrane::platform::UtcNow()); }

YString YDateTime::TimeToString(bool withMicroseconds) const {
    if (!withMicroseconds) return YFormat("{0:02}:{1:02}:{2:02}").AddInt(hour).AddInt(minute).AddInt(second).text;
    return YFormat("{0:02}:{1:02}:{2:02}.{3}").AddInt(hour).AddInt(minute).AddInt(second).AddInt(microseconds).text;
}

YString YDateTime::DateToString() const {
    return YFormat("{0:04}-{1:02}-{2:02}").AddInt(year).AddInt(month).AddInt(day).text;
}

YString YDateTime::ToString() const {
    YString text = DateToString();
    text.AppendChar(u' ');
    text.Append(TimeToString(false));
    return text;
}

YDateTime YDateTime::ParseTime(const YString& text) {
    YDateTime value;
    FormatScanner("{0:02}:{1:02}:{2:02}.{3}", text)
        .ReadInt8(value.hour)
        .ReadInt8(value.minute)
        .ReadInt8(value.second)
        .ReadInt(value.microseconds);
    return value;
}

YDateTime YDateTime::ParseDate(const YString& text) {
    YDateTime value;
    FormatScanner("{0:04}-{1:02}-{2:02}", text).ReadInt16(value.year).ReadInt8(value.month).ReadInt8(value.day);
    return value;
}

YDateTime YDateTime::Parse(const YString& text) {
    YString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    int32_t space = -1;
    for (int32_t i = 0; i < trimmed.Length() && space < 0; ++i)
        if (trimmed.CharAt(i) == u' ') space = i;
    if (space < 0) throw YException("Invalid datetime format.", YException::kGeneral);
    YDateTime value;
    CopyDate(value, ParseDate(trimmed.Substring(0, space)));
    CopyTime(value, ParseTime(trimmed.Substring(space + 1, trimmed.Length())));
    return value;
}

int64_t YDateTime::DayNumber() const {
    const int64_t y = year;
    const int m = month < 1 ? 1 : month > 12 ? 12 : month;
    return 365 * y + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400 + kDaysBeforeMonth[IsLeapYear(y) ? 1 : 0][m - 1] + day -
           366;
}

int64_t YDateTime::ToMicroseconds() const {
    return DayNumber() * 86400000000LL + (int64_t{hour} * 3600 + minute * 60 + second) * 1000000 + microseconds;
}

int64_t YDateTime::ToSeconds() const { return DayNumber() * kSecondsPerDay + int64_t{hour} * 3600 + minute * 60 + second; }

int YDateTime::Compare(const YDateTime& a, const YDateTime& b) {
    const int64_t x = a.ToMicroseconds();
    const int64_t y = b.ToMicroseconds();
    return x < y ? -1 : x > y ? 1 : 0;
}

bool YDateTime::ToFileTime(int64_t& seconds) const {
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    seconds = ToSeconds() - kUnixEpochDay * kSecondsPerDay;
    return true;
}

YDateTime YDateTime::FromFileTime(int64_t seconds) {
    int64_t days = seconds / kSecondsPerDay;
    int64_t rest = seconds % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    // Civil date from days since 1970-01-01 (eras of 400 years, years starting in March).
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    YDateTime value;
    value.year = static_cast<int16_t>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    value.month = static_cast<int8_t>(month);
    value.day = static_cast<int8_t>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    value.hour = static_cast<int8_t>(rest / 3600);
    value.minute = static_cast<int8_t>(rest % 3600 / 60);
    value.second = static_cast<int8_t>(rest % 60);
    value.microseconds = 0;
    return value;
}

YString FormatDuration(int64_t s) {
    if (s >= 86400) return YFormat("{0} days, {1} hours").AddInt(s / 86400).AddInt(s % 86400 / 3600).text;
    if (s % 86400 < 3600) return YFormat("{0} min, {1} sec").AddInt(s % 3600 / 60).AddInt(s % 3600 % 60).text;
    return YFormat("{0} hours, {1} min").AddInt(s % 86400 / 3600).AddInt(s % 3600 / 60).text;
}

YString FormatByteSize(int64_t n) {
    if (n < 2048) return YFormat("{0} B").AddInt(n).text;
    if (n <= 2097151) return YFormat("{0} kB").AddInt(n / 1024).text;
    if (n <= 2147483647) return YFormat("{0} MB").AddInt(n / 1048576).text;
    return YFormat("{0} GB").AddInt(n / 1073741824).text;
}

YString FormatMilliseconds(double seconds) {
    const double magnitude = std::fabs(seconds);
    if (magnitude < 1e-10) return YString("0 ms");
    const uint8_t decimals = magnitude < 1e-4 ? 3 : magnitude < 1e-3 ? 2 : magnitude < 1e-2 ? 1 : 0;
    YString text = YString::FromDouble(seconds * 1000, decimals);
    text.Append(YString(" ms"));
    return text;
}

YString FormatSeconds(int32_t ms, bool preferMilliseconds) {
    if (ms == 0) return YString("0 s");
    const int32_t r = ms % 1000;
    if (r != 0 && preferMilliseconds) return YFormat("{0}ms").AddInt(ms).text;
    YString text = YString::FromInt(ms / 1000, 10, 0, u' ');
    if (r == 0) {
        text.Append(YString(" s"));
        return text;
    }
    const int32_t fraction = r < 0 ? -r : r;
    text.AppendChar(u',');
    text.AppendChar(static_cast<char16_t>(u'0' + fraction / 100));
    if (fraction % 100 != 0) text.AppendChar(static_cast<char16_t>(u'0' + fraction / 10 % 10));
    if (fraction % 10 != 0) text.AppendChar(static_cast<char16_t>(u'0' + fraction % 10));
    return text;
}

YString FormatPercent(double ratio) {
    return YFormat(std::fabs(ratio) < 0.01 ? "{0.2}%" : "{0.1}%").AddDouble(ratio * 100).text;
}

}  // namespace veltrane::inline core
