#include "gui/style/style_config_window.h"

#include <algorithm>

#include "gui/control/gui_context.h"
#include "gui/style/base_style.h"
#include "gui/control/windows.h"

namespace veltrane::inline gui {

YBaseStyleConfiguration::YBaseStyleConfiguration(YControl* forControl, YStyle& style)
    : YControl(GuiContext().rootContainer, "YBaseStyleConfiguration"), style_(&style), openingSettings_(YString("Style")) {
    CreateWindow(forControl, "Style configuration", 0, 0, 0, 0);
    autoSaveState = true;
    saveWindowSize = false;
    saveSubControlState = false;
    SetStyle(&style);
    style.SaveSettings(openingSettings_);
    presets_.ColorSet().style = dynamic_cast<YBaseStyle*>(&style);
    presets_.Store().PresetLoaded.ConnectRecord(YEvent::MakeListener(this, &YBaseStyleConfiguration::ApplyPresetLoaded));
}

YBaseStyleConfiguration::~YBaseStyleConfiguration() = default;

YStyle& YBaseStyleConfiguration::MakeStylePrivate() {
    YWindows* gui = Gui();
    if (gui == nullptr) return *style_;
    auto* released = dynamic_cast<YStyle*>(&gui->ReleaseStyle(GetStyle()));
    if (released != nullptr && released != style_) {
        SetStyle(released);
        style_ = released;
        presets_.ColorSet().style = dynamic_cast<YBaseStyle*>(released);
    }
    return *style_;
}

namespace {

bool IsOpen(const YControl* window) {
    return window != nullptr && window->Width() > 0 && window->Height() > 0 && window->IsVisible();
}

// A window of its own in a modal run over it (a colour button's editor, whose every edit is
// applied) keeps the front: activated, the configuration window would cover it.
bool HasModalWindowOver(const YControl& window) {
    for (const YControl* owned : window.OwnedWindows())
        if (owned->modal && owned->IsVisible()) return true;
    return false;
}

}  // namespace

void YBaseStyleConfiguration::Refresh(bool makePrivateFirst) {
    if (makePrivateFirst) MakeStylePrivate();
    YStyle& style = *style_;
    YControl* presetWindow = presets_.Store().PresetWindow();
    int32_t width = 0, height = 0;
    if (IsOpen(presetWindow)) {
        width = presetWindow->Width();
        height = presetWindow->Height();
    }
    style.ReadDefinition(style.owner);
    changed_ = 1;
    if (YWindows* gui = Gui()) gui->UpdateStyle(style);
    // What the user applied to the default style holds at the next start.
    SaveDefaultStyleSettings(style);
    presetWindow = presets_.Store().PresetWindow();
    if (IsOpen(presetWindow)) {
        presetWindow->SetSize(std::max(presetWindow->Width(), width), std::max(presetWindow->Height(), height));
        presetWindow->ActivateWindow();
    } else if (!HasModalWindowOver(*this)) {
        ActivateWindow();
    }
}

void YBaseStyleConfiguration::OnCancel(YEventArgs&) {
    YStyle& style = MakeStylePrivate();
    // ApplySettings may change the node it is given (a default colour scheme); the snapshot stays.
    YXmlNode settings(YString("Style"));
    settings.Assign(openingSettings_);
    style.ApplySettings(&settings);
    Refresh(true);
    EndModal(2);
}

}  // namespace veltrane::inline gui
