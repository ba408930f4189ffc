#pragma once
// Joining texts for log lines and messages.

#include "core/base/ystring.h"

namespace veltrane::inline app {

/// The texts one after another.
template <typename... Parts>
YString Cat(const Parts&... parts) {
    YString text;
    (text.Append(YString(parts)), ...);
    return text;
}

}  // namespace veltrane::inline app
