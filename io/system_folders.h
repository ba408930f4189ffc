#pragma once
// The well-known folders of the interactive user, resolved once per process (under
// $VELTRANE_ROOT when it is set). Any thread.

#include <cstdint>

#include "core/ystring.h"

enum : int32_t {
    kSystemFolderHome = 2,
    kSystemFolderDocuments = 4,
    kSystemFolderProgramFiles = 5,
    kSystemFolderDesktop = 12,
    kSystemFolderDownloads = 16,
};

/// The normalised path of a folder of the table; the empty text for an index it does not hold.
YString GetSystemFolder(int32_t index);
