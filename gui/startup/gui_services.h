#pragma once
// What the lower parts of the GUI reach above themselves, installed into their slots: the control
// base's style maker (the textured style), help viewer (the dialogs') and help menu (the widgets'),
// the built-in style images, the constructions of the built-in control types of GUI definitions,
// the edit dialogs as the value controls' text entry and the modal error box of the edit fields.
// The GUI start (YWindowsModule) calls it; so do programs and tests that use controls without
// starting the GUI module. Installing again changes nothing. Call while no window exists.

namespace veltrane::inline gui {

void InstallGuiServices();

}  // namespace veltrane::inline gui
