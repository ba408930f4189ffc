/*
 * Hands the start over to four installers; the last registers a factory for style stores instead
 * of building one.
 */
#include "presets/startup/preset_startup.h"

#include "presets/preset_merge.h"
#include "presets/preset_naming.h"
#include "presets/style_preset_store.h"
#include "presets/window/preset_window.h"

namespace veltrane::inline presets {

void InstallPresetServices() {
    InstallPresetWindow();
    InstallPresetFileMerger();
    InstallPresetNameEditor();
    InstallStylePresetStore();
}

}  // namespace veltrane::inline presets
