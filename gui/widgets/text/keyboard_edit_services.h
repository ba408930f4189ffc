#pragma once
// The edit fields' services as this GUI gives them: the on-screen keyboard is YVirtualKeyboard,
// and an error message shows in the modal error box of the dialogs, which the GUI start installs
// (SetEditErrorBox); without one the message goes to the error hook. Services installed with
// SetEditServices take precedence. GUI thread.

namespace veltrane::inline core {
class YString;
}

namespace veltrane::inline gui {

class EditServices;
class YControl;

/// Shows an error message in a modal box owned by `owner`'s window.
using EditErrorBox = void (*)(YControl* owner, const YString& message);
void SetEditErrorBox(EditErrorBox show);

/// The built-in services; the edit uses them while no others are installed.
EditServices& BuiltInEditServices();

}  // namespace veltrane::inline gui
