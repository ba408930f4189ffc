#pragma once
// The table of well-known folders and the drive list, as UTF-8 paths without a trailing '/'.
// When $VELTRANE_ROOT is set every folder lies below it, so tests and the demo never touch the
// real home folder; otherwise the folders follow the XDG conventions.
#include <string>
#include <vector>

namespace veltrane::platform {

/// Indices of the folder table.
enum SystemFolderIndex : int {
    kFolderHome = 2,          // the user's home folder
    kFolderDocuments = 4,     // the user's documents folder
    kFolderProgramFiles = 5,  // where programs of the previous installer generation live
    kFolderDesktop = 12,      // the user's desktop folder
    kFolderDownloads = 16,    // "Downloads" beside the documents folder
};

/// The folder for an index of the table; the empty text for an index the table does not hold.
/// Resolved once per process (thread-safe); the folders are not created.
std::string SystemFolder(int index);

/// The folder that holds the framework's own configuration files (the uninstall registry).
std::string ConfigFolder();

/// The drive list: "/", the home folder, then the mount points of removable media (below
/// /media, /run/media and /mnt) in the order the system lists them.
std::vector<std::string> DriveRoots();

}  // namespace veltrane::platform
