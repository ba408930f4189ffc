#pragma once
// The folder commands of the presets window: a new folder inside the current one, renaming and
// deleting the current folder. A folder is a "Directory" element of the manager's document with
// its "Name", and one item of the folder tree; each command changes both, writes the presets file
// (when the manager is bound) and refreshes the window without rebuilding the tree. Nothing
// happens without a current folder. A YException is shown, the presets are read again and the
// folder tree rebuilt. GUI thread only.

namespace veltrane::inline presets {

class PresetWindow;

struct PresetFolders {
    /// Asks the name ("New folder " proposed) and appends the folder last in the current one,
    /// open and current.
    static void OnNewFolder(PresetWindow& window);
    /// Asks the new name of the current folder (kept exactly as entered, also when empty).
    static void OnRenameFolder(PresetWindow& window);
    /// Asks, then deletes the current folder with its presets and sub-folders; its parent
    /// becomes current. The root stays.
    static void OnDeleteFolder(PresetWindow& window);
};

}  // namespace veltrane::inline presets
