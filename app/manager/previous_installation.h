#pragma once
// Removal of installations of the previous generation (before version 17): per-product setups
// registered in the uninstall registry, with shared data in the company's all-users folder.
// GUI thread, with the manager's item-list lock held by the caller.

#include <cstdint>

#include "core/base/array.h"
#include "core/base/ystring.h"

namespace veltrane::inline app {

class ManagerModel;

/// The products of the definition's "uninstall" elements, in document order, that
/// YFile::GetSoftwareInstallationPath finds, appended with their installation folders. A name
/// that is not a single plain folder name is skipped and logged.
void FindPreviousInstallations(const ManagerModel& window, YArray<YString>& names, YArray<YString>& folders);

/// Finds the products (FindPreviousInstallations) and removes them: with the window, once the
/// user agrees, by running each product's "setup.exe" with "/uninstall" and waiting for it. Only
/// the setup in the folder the uninstall registry names for its product is run: the question
/// names those products alone and says which others stay and why (logged too); with none to
/// run there is no question. In a silent run by deleting the shared
/// data and each installation folder under "Audio Plugins" that MayRemoveInstallationFolder
/// allows. With `repair` set on entry the system font caches are deleted first (a cache that
/// cannot be deleted is logged). Returns true when the user declined (the caller abandons its
/// action); `repair` is set once a removal went ahead and is otherwise left as it was.
bool RemovePreviousInstallation(ManagerModel& window, uint8_t& repair);

/// Deletes the old shared data directly in the company's all-users folder: files with the
/// extension "presets", "devices" or "YTemplate", the folders ending with "Devices" or named
/// "DATA", "FONTS", "SYSTEM", "Corvanta YXXX", "TonalithInstruments", "tmp" or "Menu", and
/// everything in "LIB" but "YVeltrane.exe" (names without regard to case). Failures to delete
/// are ignored one by one.
void RemovePreviousSharedData();

/// Whether a silent removal may delete an old installation folder: never one whose last
/// component is "Audio Plugins" or that has a "." or ".." step, nor one that is or holds (links
/// resolved) a folder the manager installs into (InstallRoots: the home folder, program-files,
/// the plug-in and data folders among them) or DataFolder.
bool MayRemoveInstallationFolder(const ManagerModel& window, const YString& folder);

}  // namespace veltrane::inline app
