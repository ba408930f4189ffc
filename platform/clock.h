#pragma once
// Readings of the system's wall clock, broken down into calendar fields.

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

}  // namespace veltrane::platform
