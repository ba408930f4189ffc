#pragma once
// The preset bar: the commands a preset manager registers with an editor's window, which the
// window's toolbar shows as buttons ("Presets", "Previous", "Next", "Random", "Save", "Create"),
// the clipboard pair ("Copy", "Paste") and the randomizer's "Random". The manager's members that
// make them, their clicks and the clipboard copy and paste are defined in preset_bar.cpp.
//
// The window owns the commands. Each command carries a link (in one of its attachment slots)
// that runs its click and tells the manager when the command goes, so the manager forgets
// exactly the commands of a window that is destroyed and a second bar keeps working; the
// listener record dies with the manager, so a command that outlives its manager calls nobody.
// A click whose operation throws a YException shows its message in an error box over the
// clicked control. GUI thread.

#include <cstdint>

namespace veltrane::inline presets {

namespace preset_bar {

/// The separator flag (in YCommand::flags2): the toolbar puts a gap after the command's button.
constexpr uint8_t kSeparator = 0x04;

/// Order keys: the toolbar shows commands by ascending key, equal keys in registration order.
constexpr uint8_t kOrderPresets = 156;
constexpr uint8_t kOrderPrevious = 157;
constexpr uint8_t kOrderNext = 158;
constexpr uint8_t kOrderRandom = 159;
constexpr uint8_t kOrderSave = 160;
constexpr uint8_t kOrderCreate = 161;
constexpr uint8_t kOrderClipboard = 165;
constexpr uint8_t kOrderRandomizer = 166;

/// The "Presets" command's upper width limit and layout value while it shows the preset's name.
constexpr int32_t kPresetsMaxWidth = 320;
constexpr int32_t kPresetsLayoutValue = 100;

}  // namespace preset_bar

}  // namespace veltrane::inline presets
