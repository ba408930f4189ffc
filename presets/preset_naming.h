#pragma once
// Naming presets and the small pieces of the presets window that need no window of their own:
// the dialog step that asks a new preset's name and information, the path text of a preset
// folder, the order in which the presets window restores its state, and the end of a forced
// busy cursor.

#include <cstdint>
#include <functional>

#include "core/base/ystring.h"
#include "gui/control/preset_name_editor.h"

namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline gui {
class YControl;
}

namespace veltrane::inline presets {

/// The dialog with a prompt and two text fields (the second one labelled). Without an installed
/// one, the standard EditDialogWithInfo (with Cancel) asks; tests install their own. GUI thread.
class YEditDialogWithInfo {
public:
    virtual ~YEditDialogWithInfo() = default;
    /// Shows the dialog owned by parent with the fields filled from first and second; on confirm
    /// writes what was entered back and returns true, false when cancelled.
    virtual bool EditDialogWithInfo(YControl* parent, const YString& prompt, YString& first, const YString& secondLabel,
                                    YString& second) = 0;
};

/// Installs the dialog (borrowed; null removes it). GUI thread.
void SetEditDialogWithInfo(YEditDialogWithInfo* dialog);

/// Asks the name and information of a new preset. With quiet, true at once and nothing asked or
/// written. The proposed name is the suggested one, else "Preset " and presetCount + 1; the
/// proposed information is the preset's "info". An empty name is asked again with what was
/// entered; on confirm "name" and "info" are set (also an empty "info") and the result is true.
/// Cancelled: false and the preset unchanged.
bool EditPresetNameAndInfo(YXmlNode& preset, int32_t presetCount, YControl* parent, bool quiet,
                           const YString& suggestedName);

/// The preset protocol's naming step (what a control's SavePreset calls) over EditPresetNameAndInfo.
class PresetNameEditor : public YPresetNameEditor {
public:
    bool EditPresetNameAndInfo(YXmlNode& element, int32_t presetCount, YControl* window,
                               const YString& suggestedName) override;
};

/// Installs one process-wide PresetNameEditor as the controls' naming step. Runs when the preset
/// library is linked in.
void InstallPresetNameEditor();

/// The folder's "Name" texts from the first level below the root down to the folder, joined by
/// "~" (a missing "Name" gives an empty part); the root's own name is not part of it.
void GetPresetFolderPath(YString& out, const YXmlNode& folder);

/// The presets window's state loading: the window and the folder tree first (the list's state
/// mark held off), then the refresh (the window's Actualise) so that the list shows the folder
/// the tree selects, then the list alone (the tree's mark held off), and last the preset waiting
/// to be shown, which is selected and dropped. The marks are restored even when a step throws.
void LoadPresetWindowState(YControl& window, YControl& folderTree, YControl& presetsList, YXmlNode& state,
                           YXmlNode*& pendingPreset, const std::function<void(YXmlNode&)>& selectPreset);

/// Ends a forced cursor (none, -1) and lets the foreground window show its own cursor again.
/// The end step of work that forced the busy cursor.
void ResetForcedCursor();

}  // namespace veltrane::inline presets
