// ManagerWindow: the GUI scale of the two header commands, kept between 0.4 and 2.0 and stored
// as "Scale" of SettingsPackage.xml; Ctrl+Shift+Alt with "ScaleUp" opens the style's colour
// settings instead.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/run/text_cat.h"
#include "app/run/manager_download.h"
#include "app/run/manager_log.h"
#include "app/manager/manager_window.h"
#include "app/manager/record_tiles.h"
#include "app/catalogue/addon_item.h"
#include "core/base/exception.h"
#include "gui/style/base_style.h"
#include "gui/widgets/basic/progress_bar.h"
#include "gui/control/style.h"
#include "gui/control/windows.h"
#include "gui/window/native_window_record.h"
#include "gui/window/window_system.h"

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

namespace {

// Tenths are what the steps make; rounding keeps 1.0 + ten steps exactly 2.0.
double Rounded(double scale) { return static_cast<double>(static_cast<int64_t>(scale * 10000.0 + 0.5)) / 10000.0; }

}  // namespace

void ManagerWindow::ApplyScale() {
    // The control data go before the style is read again; the title is made at the new scale
    // when the GUI tells the style's windows it changed (below), not once more at the old one.
    YControl::OnStyleChanged();
    YControlStyle& style = GetStyle();
    // A style without scale factors of its own (a plain test style) only gets re-applied.
    if (auto* scaled = dynamic_cast<YBaseStyle*>(&style)) {
        const double dpi = Gui() != nullptr ? Gui()->GetSystemScale() : 1.0;
        ZoomStyle(*scaled, guiScale, WindowScale(), dpi);
        appliedScale = guiScale;
        // A grid row keeps the heights its tiles were given: they start again from their natural
        // sizes at the new scale, so that a smaller one leaves no tile taller than the content
        // the scroller measures (its bottom row cut off, nothing to scroll).
        for (AddonItem* pack : model.addons)
            if (YControl* tile = RowPanelOf(*pack)) tile->SetSize(tile->Width(), 0);
    }
    if (Gui() != nullptr) Gui()->UpdateStyle(style);
}

bool ManagerWindow::FitsWorkArea() {
    if (Native() == nullptr || WindowSystem() == nullptr) return true;
    ComputeMinimalSize();
    const auto area = WindowSystem()->GetWorkAreaOfWindow(Native()->handle);
    return MinWidth() <= area.right - area.left + 1 && MinHeight() <= area.bottom - area.top + 1;
}

void ManagerWindow::UpdateScale(double delta) {
    if (IsMaximized()) return;
    const double before = appliedScale;
    const double previous = guiScale;
    try {
        guiScale = Rounded(std::max(0.4, std::min(2.0, guiScale + delta)));
        WriteToLog(Cat(YString("\nUpdating scale to : "), YString::FromDouble(guiScale, 4)));
        // The shown windows of the style keep their centres, and their sizes scale with the style.
        struct Shown {
            YControl* window;
            YPixelPoint centre;
            YPixelSize size;
            YPixelPoint place;
        };
        std::vector<Shown> centres;
        std::vector<YControl*> windows = Gui() != nullptr ? Gui()->Windows() : std::vector<YControl*>();
        if (std::find(windows.begin(), windows.end(), this) == windows.end()) windows.push_back(this);
        for (YControl* w : windows) {
            if (&w->GetStyle() != &GetStyle() || w->Native() == nullptr || w->WindowSystem() == nullptr) continue;
            const auto frame = w->WindowSystem()->Server().Frame(w->Native()->handle);
            centres.push_back({w,
                               {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2},
                               w->CurrentSize(),
                               {frame.left, frame.top}});
        }
        ApplyScale();
        const bool scales = dynamic_cast<YBaseStyle*>(&GetStyle()) != nullptr;
        // A larger scale at which the window would not fit its work area puts its caption buttons
        // out of reach: the largest tenth up to it that fits is taken, and when that is the scale
        // before, the step is refused. The fit is judged by the size the window takes at each
        // scale (which does not grow in proportion to it), and a refused step leaves the window
        // where it is.
        if (scales && guiScale > previous && !FitsWorkArea()) {
            const YString refused = YString::FromDouble(guiScale, 1);
            // The largest tenth above the previous scale at which it fits, else the previous one.
            do {
                guiScale = Rounded(std::max(previous, guiScale - 0.1));
                if (guiScale > previous)
                    WriteToLog(Cat(YString("\nScale reduced to fit the screen: "), YString::FromDouble(guiScale, 4)));
                ApplyScale();
            } while (guiScale > previous && !FitsWorkArea());
            if (guiScale <= previous && FitsWorkArea()) {
                // The larger scale's layout may have grown the windows: each gets its rectangle back.
                for (const Shown& shown : centres) {
                    if (shown.window->CurrentSize() != shown.size)
                        shown.window->SetSize(shown.size.width, shown.size.height);
                    shown.window->MoveWindowTo(shown.place.x, shown.place.y);
                }
                WriteToLog(Cat(YString("\nScale kept, the window would not fit the screen at "), refused));
                const YString text = Cat(YString("The window would not fit the screen at scale "), refused, ".");
                SetDownloadStatus(text, false, 0.0);
                ShowDownloadStatus(text, progressBar != nullptr ? progressBar->Value() : 0.0);
                return;
            }
        }
        while (!FitsWorkArea() && guiScale > 0.4 && scales) {
            guiScale = Rounded(std::max(0.4, guiScale - 0.1));
            WriteToLog(Cat(YString("\nScale reduced to fit the screen: "), YString::FromDouble(guiScale, 4)));
            ApplyScale();
        }
        const double ratio = before > 0 ? appliedScale / before : 1.0;  // 1 for a style without factors
        for (const Shown& shown : centres) {
            const YPixelSize scaled{static_cast<int32_t>(std::lround(shown.size.width * ratio)),
                                    static_cast<int32_t>(std::lround(shown.size.height * ratio))};
            shown.window->FitAfterRescale(shown.centre, scaled);
        }
        YVariant value;
        value.SetDouble(guiScale);
        model.packageSettings.SetAttribute(YHashedName::FromLiteral("Scale"), value);
        WriteToLog(Cat(YString("\nScale updated to : "), YString::FromDouble(guiScale, 4)));
    } catch (const YException& error) {
        WriteToLog(Cat(YString("\nUpdateScale error: "), error.Message()));
    }
}

}  // namespace veltrane::inline app
