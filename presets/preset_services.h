#pragma once
// What the preset manager needs of the editors above it and of the presets window: the refresh
// of the "Presets" button, its click, the menu row that shows a caption, and the
// presets window itself. They come with the editors and the presets window; until those install
// theirs, the defaults below stand (tests install recording doubles). GUI thread.

#include <cstdint>
#include <functional>
#include <memory>

namespace veltrane::inline core {
class YCaptionRef;
}
namespace veltrane::inline gui {
class YControl;
class YMenuItem;
}  // namespace veltrane::inline gui

namespace veltrane::inline presets {

class YPresetManager;

class PresetManagerServices {
public:
    virtual ~PresetManagerServices() = default;
    /// Refreshes the "Presets" command after the current preset changed. Default:
    /// RefreshPresetsButton (preset_button.h).
    virtual void UpdatePresetButton(YPresetManager& manager) = 0;
    /// The "Presets" command's click. Default: nothing for an unbound manager; with Ctrl held
    /// LoadRandomPreset, else ShowPresetsWindow (not modal).
    virtual bool OnPresetsClick(YPresetManager& manager, YControl* control) = 0;
    /// A popup-menu row showing the caption and reporting the value. Default: a menu row over
    /// the caption.
    virtual std::unique_ptr<YMenuItem> MenuItemCaptionValue(const YCaptionRef& caption, int64_t value) = 0;
};

/// Installs the services (borrowed); null puts the defaults back.
void SetPresetManagerServices(PresetManagerServices* services);
/// The installed services, else the defaults (never null).
PresetManagerServices& GetPresetManagerServices();

/// Makes a presets window for the manager, owned by the owner control's window (owner may be
/// null). The window is hidden until ShowPresetsWindow shows it.
using PresetWindowFactory = std::function<std::unique_ptr<YControl>(YPresetManager& manager, YControl* owner)>;
/// Installs the factory; an empty one removes it, and ShowPresetsWindow then throws YException
/// (code 1, "Service \"PresetWindow\" is not implemented.").
void SetPresetWindowFactory(PresetWindowFactory factory);
/// A new window from the installed factory; throws as described above without one.
std::unique_ptr<YControl> MakePresetWindow(YPresetManager& manager, YControl* owner);

}  // namespace veltrane::inline presets
