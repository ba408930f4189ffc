#pragma once
// The preset commands of the presets window: loading, stepping through and choosing presets at
// random, adding, renaming, replacing, deleting, sorting and marking presets, editing their
// information and the online exchange, and the runner that routes every button and command of
// the window to its handler.
//
// Each handler works on the document of the window's manager and on the preset of the selected
// row (or the folder tree's current folder); without one it does nothing. A YException is shown;
// the handlers that change the document then read it again from the presets file and rebuild
// the folder tree, so the window shows what the file holds (unsaved changes are lost). GUI thread
// only; the dialogs run modal loops on it.

#include <functional>

#include "presets/window/preset_window.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline presets {

/// Runs `body`; a YException is shown (the window as parent) and nothing else happens.
void RunReportingErrors(PresetWindow& window, const std::function<void()>& body);
/// Runs `body`; a YException is shown, then the presets are read again from the file and the
/// folder tree rebuilt.
void RunWithRecovery(PresetWindow& window, const std::function<void()>& body);

/// Makes the element the manager's current preset (its path among the top-level list, its
/// "name") and refreshes the preset bar's button.
void MakeCurrentPreset(PresetWindow& window, YXmlNode& preset);

/// The handlers, by the control that triggers them.
struct PresetCommands {
    static void OnLoad(PresetWindow& window);
    static void OnRandom(PresetWindow& window);
    static void OnPrevious(PresetWindow& window);
    static void OnNext(PresetWindow& window);
    static void OnFavourite(PresetWindow& window);
    static void OnSubmitPreset(PresetWindow& window);
    static void OnDownloadPresets(PresetWindow& window);
    /// Add, Add with a random name and Replace end the window's modal run with 2 after success.
    static void OnAddPreset(PresetWindow& window);
    static void OnAddRandomPreset(PresetWindow& window);
    static void OnRandomRename(PresetWindow& window);
    static void OnRenamePreset(PresetWindow& window);
    static void OnReplacePreset(PresetWindow& window);
    static void OnDeletePreset(PresetWindow& window);
    static void OnSortPresets(PresetWindow& window);
    static void OnClearSearch(PresetWindow& window);
    static void OnEditInfo(PresetWindow& window);
};

/// Routes each window command to its handler.
class PresetWindowCommandRunner final : public PresetWindowCommands {
public:
    void Run(PresetWindow& window, PresetWindowCommand command) override;
};

/// Installs the process-wide runner (SetPresetWindowCommands); the presets window installs it
/// with itself.
void InstallPresetWindowCommands();

}  // namespace veltrane::inline presets
