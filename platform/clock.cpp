/*
 * Takes one reading of the realtime clock and splits it into local or UTC calendar fields, and
 * separately turns the monotonic clock into a millisecond count for measuring intervals.
 */
#include "platform/clock.h"

#include <ctime>

namespace veltrane::platform {
namespace {

CalendarTime Read(bool local) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    if (local) {
        ::localtime_r(&now.tv_sec, &parts);
    } else {
        ::gmtime_r(&now.tv_sec, &parts);
    }
    CalendarTime time;
    // tm_year counts from 1900 and tm_mon from 0.
    time.year = parts.tm_year + 1900;
    time.month = parts.tm_mon + 1;
    time.day = parts.tm_mday;
    time.hour = parts.tm_hour;
    time.minute = parts.tm_min;
    time.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;  // a leap second stays in its minute
    // The division truncates, so 999,999,999 ns gives 999 and the field never reaches 1000.
    time.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return time;
}

}  // namespace

CalendarTime LocalNow() { return Read(true); }
CalendarTime UtcNow() { return Read(false); }

int64_t MonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace veltrane::platform
