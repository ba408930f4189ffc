#pragma once
// The manager's run state: the folders and the flags the start-up and the windows share, one
// value (RunState) held by the manager's model (ManagerModel::state) and read from the model the
// code works on, or handed to it. Every app room reads it from here, below all of them. The run
// modes the command line sets are no part of it: they are the model's RunOptions
// (run_options.h). What this room keeps process-wide is: the constant texts ProductName and
// LockedFileMessage (here); the log LogFile with its lock, the error reports already logged and
// the lines kept before the log opened (manager_log.h); the download state g_managerDownload and
// CurrentItem (manager_download.h); and the digests of the files just verified (verified_files.h).
//
// Threads: the state carries no lock. The run routine sets DataFolder and packageSettingsRead
// before the window is built; the window's build (GUI thread) takes packageSettingsRead and sets
// DownloadPath and AddonDownloadFolder, which the settings page changes on the GUI thread;
// OfflineMode is set once by the start-up connection test, before the worker starts;
// OfflinePackagesPresent is written on the GUI thread (the window's build, the offline loader,
// the settings page); KernelVersion is written only under the model's itemListLock (or on the
// GUI thread before the worker starts).

#include <memory>

#include "core/base/array.h"
#include "core/base/ystring.h"
#include "xml/dom/save_xml_file.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

/// The product name with the brand prefix, "YVeltrane", for texts shown to the user.
extern YString ProductName;
/// The question shown when an installed file cannot be rewritten: mark-up with "{0}" for the
/// file and "{1}" for the error.
extern YString LockedFileMessage;

/// A settings file the start read before the window was made, with the record of what it read
/// as (LoadXmlFile): the window takes the document while the file is still the one read.
struct ReadSettingsFile {
    YString path;
    YXmlNode document;
    YXmlSavedFile record;
};

/// The folders and flags of one run. The fields keep the names the system gives them.
struct RunState {
    /// The folder content packs are downloaded into.
    YString AddonDownloadFolder;
    /// The manager's per-user data folder: settings, catalogues and the package store.
    YString DataFolder;
    /// The selected version of the kernel package; empty until a kernel test or the version
    /// database sets it.
    YString KernelVersion;
    /// True when the connection test found the server unreachable; set once at start-up.
    bool OfflineMode = false;
    /// OFFLINE mode with loaded offline data: the data folder holds the package folder "PKG"; set
    /// once an offline folder has been loaded completely.
    bool OfflinePackagesPresent = false;
    /// "DownloadPath" of SettingsPackage.xml, always ending in the maker's folder "Corvanta".
    YString DownloadPath;
    /// SettingsPackage.xml as the run routine read it for "GPUEnabled", until the window takes
    /// it (the window empties it either way); null when the file was not read.
    std::shared_ptr<ReadSettingsFile> packageSettingsRead;
};

}  // namespace veltrane::inline app
