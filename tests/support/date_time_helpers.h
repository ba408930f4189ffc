#pragma once
#include "core/time/date_time.h"

using namespace veltrane;

namespace veltrane::test {

/// A date and time from its fields, in the order people write them.
inline YDateTime DateTimeOf(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int us = 0) {
    YDateTime v;
    v.year = static_cast<int16_t>(y);
    v.month = static_cast<int8_t>(mo);
    v.day = static_cast<int8_t>(d);
    v.hour = static_cast<int8_t>(h);
    v.minute = static_cast<int8_t>(mi);
    v.second = static_cast<int8_t>(s);
    v.microseconds = us;
    return v;
}

}  // namespace veltrane::test
