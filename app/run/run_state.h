#pragma once
// The manager's process-wide run state: the folders and the flags the start-up and the windows
// share. Every app room reads it from here, below all of them. The run modes the command line
// sets are no part of it: they are the model's RunOptions (run_options.h). The objects exist
// before the program's entry runs and live until the process ends.
//
// Threads: the objects carry no lock. The run routine sets them before the worker starts;
// KernelVersion is written only under the manager window's item-list lock, OfflineMode once by the
// start-up connection test.

#include "core/base/array.h"
#include "core/base/ystring.h"

namespace veltrane::inline app {

/// The product name with the brand prefix, "YVeltrane", for texts shown to the user.
extern YString ProductName;
/// The folder content packs are downloaded into.
extern YString AddonDownloadFolder;
/// The manager's per-user data folder: settings, catalogues and the package store.
extern YString DataFolder;
/// The selected version of the kernel package; empty until a kernel test or the version
/// database sets it.
extern YString KernelVersion;
/// The question shown when an installed file cannot be rewritten: mark-up with "{0}" for the
/// file and "{1}" for the error.
extern YString LockedFileMessage;

/// True when the connection test found the server unreachable; set once at start-up.
extern bool OfflineMode;
/// OFFLINE mode with loaded offline data: the data folder holds the package folder "PKG"; set once
/// an offline folder has been loaded completely.
extern bool OfflinePackagesPresent;
/// "DownloadPath" of SettingsPackage.xml, always ending in the maker's folder "Corvanta".
extern YString DownloadPath;

}  // namespace veltrane::inline app
