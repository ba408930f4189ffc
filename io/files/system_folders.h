#pragma once
// The well-known folders of the interactive user, resolved once per process (under
// $VELTRANE_ROOT when it is set). Any thread.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline io {

enum : int32_t {
    kSystemFolderData = 0,      // the all-users company folder
    kSystemFolderUserData = 1,  // the user's company folder
    kSystemFolderHome = 2,
    kSystemFolderDocuments = 4,
    kSystemFolderProgramFiles = 5,
    kSystemFolderDesktop = 12,
    kSystemFolderDownloads = 16,
    kSystemFolderTemp = 20,
    kSystemFolderUserTemp = 21,  // "!temp" in the user's company folder, created on every request
};

/// The normalised path of a folder of the table (0 to 21); the empty text for an index it does
/// not hold. Index 21 is created on every request and throws YException when that fails; the
/// others are not created.
YString GetSystemFolder(int32_t index);

}  // namespace veltrane::inline io
