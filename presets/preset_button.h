#pragma once
// The refresh of a preset bar's "Presets" button. GUI thread.

namespace veltrane::inline presets {

class YPresetManager;

/// With a bar that shows the preset's name: the button shows the current preset's name (else the
/// manager's title) beside the presets icon on one line, and the bar's commands are enabled
/// exactly while the manager has a preset set or an explicit file. Without one: nothing.
void RefreshPresetsButton(YPresetManager& manager);

}  // namespace veltrane::inline presets
