#pragma once
// The shared record through which a file download publishes its progress and through which
// other threads ask it to stop.

#include <cstdint>

#include "core/base/lock.h"
#include "core/base/ystring.h"

namespace veltrane::inline io {

/// Every field is read and written only while `lock` is held (the global download lock); any
/// thread may take it. The program keeps one instance for its lifetime.
struct DownloadState {
    YCriticalSection lock;
    YString statusText;           // the status line shown beside the progress bar
    double progress = 0;          // 0 to 1, the progress bar's position
    double bytesBefore = 0;       // bytes already on disk when the transfer began
    uint64_t lastPublished = 0;   // the transfer's received count at the last publication
    double totalSize = 0;         // expected size of the whole file
    bool abortRequested = false;  // raised by others; cleared by the transfer that obeys it
    YString itemName;
    bool itemIsPackage = false;  // false: a content pack, called "addon" in the status text
    float progressStart = 0;     // the share of the progress bar that belongs to this package
    float progressEnd = 0;
};

}  // namespace veltrane::inline io
