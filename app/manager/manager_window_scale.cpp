// ManagerWindow: the GUI scale of the two header commands, kept between 0.4 and 2.0 and stored
// as "Scale" of SettingsPackage.xml; Ctrl+Shift+Alt with "ScaleUp" opens the style's colour
// settings instead.
#include <algorithm>

#include "app/run/text_cat.h"
#include "app/run/manager_log.h"
#include "app/manager/manager_window.h"
#include "core/base/exception.h"
#include "gui/style/base_style.h"
#include "gui/control/style.h"
#include "gui/control/windows.h"

namespace veltrane::inline app {

namespace {

constexpr uint8_t kCtrlShiftAlt = 0x10 | 0x40 | 0x20;

/// Gives the style the zoom and base factor for `scale` and reads its definition again, so that
/// fonts, bitmaps and sizes follow. `user` is the scale the window system reports for the window,
/// `dpi` its desktop factor. When the reading fails the style gets its previous factors back and
/// is read again, so the GUI stays at its previous visual scale; the failure passes on.
void ZoomStyle(YBaseStyle& style, double scale, double user, double dpi) {
    const double previousInstance = style.instanceScale;
    const double previousWindow = style.windowScale;
    style.instanceScale = user / dpi * scale;
    style.windowScale = user;
    try {
        style.ReadDefinition(style.owner);
    } catch (const YException&) {
        style.instanceScale = previousInstance;
        style.windowScale = previousWindow;
        ExceptionGuard("Restore the style's scale", [&style] { style.ReadDefinition(style.owner); });
        throw;
    }
}

}  // namespace

void ManagerWindow::OnScaleDown() { UpdateScale(-0.1); }

void ManagerWindow::OnScaleUp() {
    if ((GetKeyModifiers() & kCtrlShiftAlt) != kCtrlShiftAlt) {
        UpdateScale(0.1);
        return;
    }
    auto* style = dynamic_cast<YStyle*>(&GetStyle());
    YControl* panel = style != nullptr ? style->CreateSettingsPanel(this) : nullptr;
    if (panel == nullptr) return;
    colorSettingsWindow.reset(panel);
    panel->ShowWindow();
}

void ManagerWindow::UpdateScale(double delta) {
    if (IsMaximized()) return;
    try {
        guiScale = std::max(0.4, std::min(2.0, guiScale + delta));
        // Tenths are what the steps make; rounding keeps 1.0 + ten steps exactly 2.0.
        guiScale = static_cast<double>(static_cast<int64_t>(guiScale * 10000.0 + 0.5)) / 10000.0;
        WriteToLog(Cat(YString("\nUpdating scale to : "), YString::FromDouble(guiScale, 4)));
        OnStyleChanged();
        YControlStyle& style = GetStyle();
        // A style without scale factors of its own (a plain test style) only gets re-applied.
        if (auto* scaled = dynamic_cast<YBaseStyle*>(&style)) {
            const double dpi = Gui() != nullptr ? Gui()->GetSystemScale() : 1.0;
            ZoomStyle(*scaled, guiScale, WindowScale(), dpi);
        }
        if (Gui() != nullptr) Gui()->UpdateStyle(style);
        YVariant value;
        value.SetDouble(guiScale);
        model.packageSettings.SetAttribute(YHashedName::FromLiteral("Scale"), value);
        WriteToLog(Cat(YString("\nScale updated to : "), YString::FromDouble(guiScale, 4)));
    } catch (const YException& error) {
        WriteToLog(Cat(YString("\nUpdateScale error: "), error.Message()));
    }
}

}  // namespace veltrane::inline app
