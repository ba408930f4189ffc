#pragma once
// What the screenshot stage shares with the checks that drive its windows: the program runs once
// per test binary (RunStage), and every window the stage takes is handed, live, to the passes
// that press keys and move the pointer over it (RunWindowPasses, after the window's picture).

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "gui/control/control.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "tests/gui/window/xvfb_session.h"

namespace veltrane::inline app {
class ManagerWindow;
}

namespace screens {

/// Runs the program with the stage's window driver once; empty when it ran, else why not.
const std::string& RunStage();
/// "display" or "headless".
const char* ServerName();

veltrane::YWindowSystem& System();
veltrane::platform::display::HeadlessServer* Headless();  // null on the display back end
windowtest::XvfbSession* Xvfb();                          // null on the headless back end
/// Handles what is waiting (bounded), then the pending events.
void Settle();
/// Lets `ms` milliseconds pass (the virtual clock too), settling every 10.
void Pass(int32_t ms);
/// The window's own pixels as it presented them last (what it painted; the X server shows the
/// same, as the stage's pictures compare); empty without a native window.
veltrane::YBitmap Painted(veltrane::YControl& window);
/// The part of `rect` (control pixels) that the control's window shows, in window pixels.
veltrane::YPixelRect Visible(const veltrane::YControl& control, veltrane::YPixelRect rect);

/// What tesseract reads in the window's saved picture (as the window checks read it; upper case,
/// blanks dropped), "" when the window was not taken.
std::string ReadPicture(const std::string& window, const std::vector<const char*>& wanted);
/// A text's contrast against its background inside `rect` of the picture, word by word (as the
/// window checks measure captions).
double TextContrast(const veltrane::YBitmap& image, const veltrane::YPixelRect& rect);

/// The passes over a live window, run by the stage right after its picture (interaction_test.cpp):
/// the state texts first (state_texts_test.cpp), then the Tab walk and the pointer, then the
/// window's controls (controls_test.cpp).
void RunWindowPasses(const std::string& name, veltrane::YControl& window);
void MeasureStateTexts(const std::string& name, veltrane::YControl& window);
void ControlPasses(const std::string& name, veltrane::YControl& window);
/// The manager window's controls (controls_test.cpp), once its pages and scales are taken; the
/// window is left on its first page at the scale it had.
void ManagerPasses(veltrane::ManagerWindow& window);
/// Takes a window the passes opened as the stage's window `name` (its picture, captions and
/// passes, checked as the stage's other windows are).
void TakeWindow(const std::string& name, veltrane::YControl& window);

}  // namespace screens
