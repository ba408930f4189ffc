#pragma once
// The constructions behind the built-in control types of GUI definitions ("button", "knob",
// "listbox", ...): the widgets hand them to the definitions' creators (SetBuiltInControl). The GUI
// start installs them. GUI thread.

namespace veltrane::inline gui {

/// Installs the construction of every built-in control type.
void InstallWidgetConstructions();

}  // namespace veltrane::inline gui
