// The developer key handler: the control-structure dump and screenshots into "!temp".

#include "core/base/exception.h"
#include "core/path.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/control/control.h"
#include "gui/definitions/control_xml.h"
#include "gui/window/input_event.h"
#include "gui/window/window_system.h"
#include "io/files/system_folders.h"

namespace veltrane::inline gui {

namespace {

// "Screenshot_" and the names, kept inside the temporary folder.
YString ScreenshotPath(const YControl& window, const YControl* control) {
    YString name("Screenshot_");
    name.Append(window.Name());
    if (control != nullptr) {
        name.Append(YString("_"));
        name.Append(control->Name());
    }
    name.Append(YString(".png"));
    return JoinPathConfined(GetSystemFolder(kSystemFolderUserTemp), name);
}

// What the window shows, and the control's area of it when the control is not the window.
void SaveScreenshots(YControl& window, YControl& control) {
    if (window.Native() == nullptr || window.WindowSystem() == nullptr) return;
    YBitmap shot;
    if (!window.WindowSystem()->GetScreenShot(*window.Native(), shot)) return;
    shot.SavePngFile(ScreenshotPath(window, nullptr));
    if (&control == &window) return;
    const YPixelPoint at = control.WindowPosition();
    const YPixelSize size = control.CurrentSize();
    if (size.width <= 0 || size.height <= 0) return;
    YBitmap part;
    part.SetSize(size);
    part.CopyRect({0, 0, size.width - 1, size.height - 1}, shot, at);
    part.SavePngFile(ScreenshotPath(window, &control));
}

}  // namespace

void YControl::OnDeveloperKey(YEventArgs&) {
    const uint8_t modifiers = GetKeyModifiers();
    constexpr uint8_t kCtrlShift = InputEvent::kCtrl | InputEvent::kShift;
    if ((modifiers & kCtrlShift) != kCtrlShift) return;
    YControl* window = TopWindow();
    if (window == nullptr) window = this;
    ExceptionGuard("YControl::OnDeveloperKey", [&] {
        try {
            if ((modifiers & InputEvent::kAlt) != 0) {
                SaveControlStructure(*window);
            } else {
                SaveScreenshots(*window, *this);
            }
        } catch (const YException& e) {
            ReportSwallowed("YControl::OnDeveloperKey", e);
        }
    });
    YControlEventArgs args;
    args.sender = this;
    args.value = modifiers;
    DeveloperEvent.ExecuteImmediately(args);
}

}  // namespace veltrane::inline gui
