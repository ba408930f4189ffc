#pragma once
// What the control base reaches in the parts of the GUI above it, through slots: the style it
// makes when nothing else is asked (the textured style), the dialogs' modal help viewer and the
// widgets' help menu. The GUI start installs them (InstallGuiServices, gui/startup/gui_services.h)
// before any window exists; tests install them the same way. An empty slot leaves its work undone:
// without a style maker DefaultStyle and YWindows::ObtainStyle throw YException (code 1), without
// a viewer or a menu no help shows. Any thread.

#include <atomic>
#include <memory>

#include "core/events/caption_ref.h"
#include "core/base/ystring.h"

namespace veltrane::inline gui {

class YControl;
class YControlStyle;

struct ControlSlots {
    using MakeStyle = std::unique_ptr<YControlStyle> (*)();
    using RunHelpViewer = bool (*)(YControl* parent, const YCaptionRef& text, const YString& title, bool fullCaptionBar);
    using OpenHelpMenu = void (*)(YControl& control);

    /// A new style of the kind the GUI paints with when nothing else is asked.
    std::atomic<MakeStyle> makeStyle{nullptr};
    /// Shows the text in a modal viewer titled `title`, owned by `parent`'s window, with the full
    /// caption bar when asked; true when the user asked for the page in the web browser.
    std::atomic<RunHelpViewer> runHelpViewer{nullptr};
    /// Opens the control's help menu: one item "Help", whose choice calls ShowHelpFor.
    std::atomic<OpenHelpMenu> openHelpMenu{nullptr};
};

/// The process's slots.
ControlSlots& InstalledControlSlots();

}  // namespace veltrane::inline gui
