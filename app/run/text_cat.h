#pragma once
// Joining texts for log lines and messages.

#include "app/run/manager_log.h"
#include "core/base/ystring.h"

namespace veltrane::inline app {

/// The texts one after another.
template <typename... Parts>
YString Cat(const Parts&... parts) {
    YString text;
    (text.Append(YString(parts)), ...);
    return text;
}

/// WriteToLog(Cat(parts...)), the line joined only while the log takes it: the installer logs a
/// few lines for every item, and a run without a log (a test, a check) need not build them.
template <typename... Parts>
void LogCat(const Parts&... parts) {
    if (LogIsOpen()) WriteToLog(Cat(parts...));
}

}  // namespace veltrane::inline app
