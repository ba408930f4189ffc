/*
 * Names new presets through a replaceable dialog, builds folder path text and restores the presets
 * window. Controls reach the naming step through the editor object installed below, which forwards
 * to the free function with quiet off. That function takes its dialog from a process-wide slot,
 * falling back to the standard one. The path, window and cursor functions do not use that slot.
 */
#include "presets/preset_naming.h"

#include <atomic>

#include "core/text/character_filter.h"
#include "gui/control/control.h"
#include "gui/dialogs/cursor_override_scope.h"
#include "gui/dialogs/edit_dialog.h"
#include "gui/control/windows.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline presets {

namespace {

// Being local to the function, the slot is initialised on first use, so a dialog can be installed
// during static initialisation of another source file.
std::atomic<YEditDialogWithInfo*>& DialogSlot() {
    static std::atomic<YEditDialogWithInfo*> dialog{nullptr};
    return dialog;
}

// The standard dialog: any text, with Cancel, nothing masked.
class StandardEditDialogWithInfo : public YEditDialogWithInfo {
public:
    bool EditDialogWithInfo(YControl* parent, const YString& prompt, YString& first, const YString& secondLabel,
                            YString& second) override {
        return gui::EditDialogWithInfo(parent, prompt, first, secondLabel, second, true, TheAnyTextFilter(), false);
    }
};

// The slot is read once per naming request and the reference is kept through repeated prompts, so
// an installed dialog must outlive the request.
YEditDialogWithInfo& CurrentDialog() {
    static StandardEditDialogWithInfo standard;
    YEditDialogWithInfo* installed = DialogSlot().load();
    return installed != nullptr ? *installed : standard;
}

YVariant Text(const YString& text) {
    YVariant v;
    v.SetText(text);
    return v;
}

// Holds a control's state mark off for a scope.
class MarkOff {
public:
    // Saves the earlier value instead of assuming true, so nested scopes and a mark that was
    // already off come back unchanged.
    explicit MarkOff(YControl& control) : control_(control), saved_(control.enableSaveState) {
        control.enableSaveState = false;
    }
    ~MarkOff() { control_.enableSaveState = saved_; }
    MarkOff(const MarkOff&) = delete;
    MarkOff& operator=(const MarkOff&) = delete;

private:
    YControl& control_;
    bool saved_;
};

}  // namespace

void SetEditDialogWithInfo(YEditDialogWithInfo* dialog) { DialogSlot().store(dialog); }

bool EditPresetNameAndInfo(YXmlNode& preset, int32_t presetCount, YControl* parent, bool quiet,
                           const YString& suggestedName) {
    if (quiet) return true;
    YEditDialogWithInfo& dialog = CurrentDialog();
    YString name = suggestedName;
    if (name.IsEmpty()) {
        name = YString("Preset ");
        // With 4 presets the proposal is "Preset 5"; widening before the addition avoids overflow
        // at the largest int32.
        name.Append(YString::FromInt(int64_t{presetCount} + 1));
    }
    YString info;
    preset.GetAttributeText(info, YHashedName::FromLiteral("info"), YString());
    do {
        if (!dialog.EditDialogWithInfo(parent, YString("Enter the name of the new preset"), name, YString("Information"),
                                       info))
            return false;
    } while (name.IsEmpty());
    // Written only after the loop, so cancelling a later round also leaves the preset untouched.
    preset.SetAttribute(YHashedName::FromLiteral("name"), Text(name));
    preset.SetAttribute(YHashedName::FromLiteral("info"), Text(info));
    return true;
}

bool PresetNameEditor::EditPresetNameAndInfo(YXmlNode& element, int32_t presetCount, YControl* window,
                                             const YString& suggestedName) {
    // The qualifier is needed: the member of the same name hides the free function.
    return presets::EditPresetNameAndInfo(element, presetCount, window, false, suggestedName);
}

void InstallPresetNameEditor() {
    // Static, because the registered pointer must stay valid after this function returns.
    static PresetNameEditor editor;
    SetPresetNameEditor(&editor);
}

void GetPresetFolderPath(YString& out, const YXmlNode& folder) {
    const YHashedName nameKey = YHashedName::FromLiteral("Name");
    folder.GetAttributeText(out, nameKey, YString());
    // Builds from the leaf upwards, stopping at the node without a parent: "C" becomes "B~C", then
    // "A~B~C".
    for (const YXmlNode* ancestor = folder.Parent(); ancestor != nullptr && ancestor->Parent() != nullptr;
         ancestor = ancestor->Parent()) {
        YString path;
        ancestor->GetAttributeText(path, nameKey, YString());
        path.AppendChar(u'~');
        path.Append(out);
        out = path;
    }
}

void LoadPresetWindowState(YControl& window, YControl& folderTree, YControl& presetsList, YXmlNode& state,
                           YXmlNode*& pendingPreset, const std::function<void(YXmlNode&)>& selectPreset) {
    {
        MarkOff list(presetsList);
        // The qualified call bypasses any override in the window's class.
        window.YControl::LoadState(state);
    }
    window.Actualise();
    {
        MarkOff tree(folderTree);
        window.YControl::LoadState(state);
    }
    if (pendingPreset != nullptr) {
        YXmlNode* preset = pendingPreset;
        // Cleared before the callback, so a throw or re-entry cannot select the same preset twice.
        pendingPreset = nullptr;
        selectPreset(*preset);
    }
}

void ResetForcedCursor() {
    if (YWindows* gui = Gui()) gui->forcedCursor = -1;
    UpdateForegroundCursor();
}

}  // namespace veltrane::inline presets
