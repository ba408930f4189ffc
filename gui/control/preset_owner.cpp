/*
 * Forwards the preset operations to a borrowed control, and with no control answers false or does
 * nothing.
 */
#include "gui/control/preset_owner.h"

#include "gui/control/control.h"

namespace veltrane::inline gui {

bool ControlPresetOwner::SupportsCompressedPresets() { return control != nullptr && control->SupportsCompressedPresets(); }

bool ControlPresetOwner::GetPresetName(YXmlNode* preset, YCaptionRef& caption) {
    return control != nullptr && control->GetPresetName(preset, caption);
}

bool ControlPresetOwner::SavePreset(YXmlNode* preset, int32_t presetCount, YControl* window, bool quiet,
                                    const YString& name) {
    // False can therefore mean that no control is set, not just that the user cancelled. The
    // control is not owned, so it must outlive its use here or the pointer must be nulled first.
    return control != nullptr && control->SavePreset(preset, presetCount, window, quiet, name);
}

bool ControlPresetOwner::LoadPreset(YXmlNode* preset, YControl* window) {
    return control != nullptr && control->LoadPreset(preset, window);
}

void ControlPresetOwner::OnRandomized() {
    if (control != nullptr) control->OnRandomized();
}

}  // namespace veltrane::inline gui
