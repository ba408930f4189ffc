#pragma once
// The process's GUI as the control base reaches it: the window-system service, the root
// container (whose children are top-level windows) and the default style. The GUI start fills it
// and clears it at shutdown; tests set it up themselves. Read from any thread, written only while
// no window exists.

namespace veltrane::inline gui {

class YControl;
class YControlStyle;
class YWindowSystem;

struct YGuiContext {
    YWindowSystem* windowSystem = nullptr;
    YControl* rootContainer = nullptr;
    /// Null: one style of the control slots' kind (the textured style) on the built-in package.
    YControlStyle* defaultStyle = nullptr;
};

YGuiContext& GuiContext();
/// The default style; while none is set, one style that the control slots make (the textured
/// style), on the built-in package. Throws YException (code 1) while no style maker is installed.
YControlStyle& DefaultStyle();
/// The default style as DefaultStyle makes it, or null while no style maker is installed.
YControlStyle* FindDefaultStyle();

}  // namespace veltrane::inline gui
