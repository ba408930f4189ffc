/*
 * Keeps two process-wide hooks of the presets, a services pointer and the presets window's
 * factory, and hands them out on demand. The getter and the window maker read their hook at the
 * time of the call, so a new installation counts from the next call on. Without installed services
 * the calls reach the defaults here, which pass the work to the manager or the button code;
 * without a factory, making a window ends in an exception.
 */
#include "presets/preset_services.h"

#include <atomic>
#include <utility>

#include "core/base/exception.h"
#include "gui/control/control.h"
#include "gui/widgets/menus/menu_item.h"
#include "gui/window/input_event.h"
#include "presets/preset_button.h"
#include "presets/preset_manager.h"

namespace veltrane::inline presets {

namespace {

// A menu row over a caption the caller made.
class CaptionValueItem final : public YMenuItem {
public:
    CaptionValueItem(const YCaptionRef& rowCaption, int64_t rowValue) : YMenuItem(rowCaption, rowValue) {}
};

class DefaultServices final : public PresetManagerServices {
public:
    void UpdatePresetButton(YPresetManager& manager) override { RefreshPresetsButton(manager); }
    bool OnPresetsClick(YPresetManager& manager, YControl* control) override {
        if (!manager.IsBound()) return false;
        // Null is tested first, as a click without a control has no key state to ask; it opens the
        // window.
        if (control != nullptr && (control->GetKeyModifiers() & InputEvent::kCtrl) != 0)
            return manager.LoadRandomPreset(control);
        manager.ShowPresetsWindow(control, false);
        return true;
    }
    std::unique_ptr<YMenuItem> MenuItemCaptionValue(const YCaptionRef& caption, int64_t value) override {
        return std::make_unique<CaptionValueItem>(caption, value);
    }
};

std::atomic<PresetManagerServices*> g_installed{nullptr};

PresetWindowFactory& Factory() {
    // Built at the first use, so an installation made during another file's static initialisation
    // still finds it constructed.
    static PresetWindowFactory factory;
    return factory;
}

}  // namespace

void SetPresetManagerServices(PresetManagerServices* services) { g_installed.store(services); }

PresetManagerServices& GetPresetManagerServices() {
    static DefaultServices defaults;
    PresetManagerServices* services = g_installed.load();
    return services != nullptr ? *services : defaults;
}

void SetPresetWindowFactory(PresetWindowFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<YControl> MakePresetWindow(YPresetManager& manager, YControl* owner) {
    // Tested here because calling an empty std::function throws std::bad_function_call, which a
    // handler for YException would miss.
    if (!Factory()) YException::NotImplemented("PresetWindow");
    return Factory()(manager, owner);
}

}  // namespace veltrane::inline presets
