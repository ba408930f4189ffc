#pragma once
// Readings of the system's wall clock, broken down into calendar fields.

#include <cstdint>

namespace veltrane::platform {

struct CalendarTime {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

/// The current local time (the system's time zone) and the current UTC time. Any thread.
CalendarTime LocalNow();
CalendarTime UtcNow();

/// Milliseconds of CLOCK_MONOTONIC: timers, double clicks and throttles measure with it. Any thread.
int64_t MonotonicMilliseconds();

}  // namespace veltrane::platform
