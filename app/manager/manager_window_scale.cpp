// ManagerWindow: the GUI scale of the two header commands, kept between 0.4 and 2.0 and stored
// as "Scale" of SettingsPackage.xml; Ctrl+Shift+Alt with "ScaleUp" opens the style's colour
// settings instead.
#include <algorithm>

#include "app/install/file_items.h"
#include "app/manager/manager_log.h"
#include "app/manager/manager_window.h"
#include "core/exception.h"
#include "gui/style/style.h"
#include "gui/window/windows.h"

namespace {
constexpr uint8_t kCtrlShiftAlt = 0x10 | 0x40 | 0x20;
}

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
        if (Gui() != nullptr) Gui()->UpdateStyle(GetStyle());
        YVariant value;
        value.SetDouble(guiScale);
        packageSettings.SetAttribute(YHashedName::FromLiteral("Scale"), value);
        WriteToLog(Cat(YString("\nScale updated to : "), YString::FromDouble(guiScale, 4)));
    } catch (const YException& error) {
        WriteToLog(Cat(YString("\nUpdateScale error: "), error.Message()));
    }
}
