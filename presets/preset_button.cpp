// The refresh of a preset bar's "Presets" button after the current preset changed.
#include "presets/preset_button.h"

#include "core/events/caption_ref.h"
#include "gui/control/control.h"
#include "presets/preset_command.h"
#include "presets/preset_manager.h"

namespace veltrane::inline presets {

void RefreshPresetsButton(YPresetManager& manager) {
    PresetCommand* command = manager.presetCommand;
    if (command == nullptr || !manager.showPresetName) return;
    const YString& name = manager.currentPreset->name;
    YCaptionRef caption = YCaptionRef::FromTextAndStdIcon(name.IsEmpty() ? manager.title : name, 111, 0);
    YCaptionContent& content = caption.Detach();
    content.imageSide = 1;
    content.textLayout = static_cast<uint8_t>(content.textLayout | 0x10);
    command->wideCaption = caption;
    command->flags2 |= YCommand::kUsesWideCaption;
    const bool enabled = manager.IsBound();
    const auto enable = [enabled](YCommand& c) {
        c.flags = static_cast<uint8_t>(enabled ? c.flags | YCommand::kEnabled : c.flags & ~YCommand::kEnabled);
    };
    enable(*command);
    for (YCommand* other : manager.commands)
        if (other != nullptr) enable(*other);
    // A repaint only: the owner's Arrange refreshes the button (a relayout here would recurse).
    if (command->owner != nullptr) command->owner->Invalidate();
}

}  // namespace veltrane::inline presets
