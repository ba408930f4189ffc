#pragma once
// The help of controls: the help node a control fills (slot 22), the mark-up the help window shows
// for it, the right-click help menu and the F1 help window. The modal help viewer is the one in the
// control slots (the dialogs' RunHelpViewer, gui/control/control_slots.h) unless a
// HelpViewerService is installed (tests record through one); the menu comes through the slots too
// (the widgets' OpenControlHelpMenu). GUI thread.

#include "core/events/caption_ref.h"
#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

class YControl;

/// The modal help viewer of the dialogs.
class HelpViewerService {
public:
    virtual ~HelpViewerService() = default;
    /// Shows `text` in a modal viewer titled `title`, owned by `parent`'s window; with
    /// `fullCaptionBar` the caption bar offers close, maximize, minimize and collapse. True when
    /// the user asked for the page in the web browser.
    virtual bool RunHelpViewer(YControl* parent, const YCaptionRef& text, const YString& title, bool fullCaptionBar) = 0;
};

/// Borrowed; null goes back to the slots' help viewer.
void SetHelpViewerService(HelpViewerService* service);
HelpViewerService* GetHelpViewerService();

/// The control's help node, then, for as long as the control (and each parent in turn) takes
/// help from its parent, the parent's own help in a child "parent".
void CollectHelp(YControl& control, YXmlNode& node);
/// A help node's attribute text ("" when missing), and setting it.
YString HelpAttribute(const YXmlNode& node, const char* name);
void SetHelpAttribute(YXmlNode& node, const char* name, const YString& text);

/// A help node as mark-up: "info", then "controlname" and "control", then the "controlitem",
/// "command", "subcontrol" and "parent" children in their order.
YString HelpMarkup(const YXmlNode& node);

/// Opens the help window for the control: its collected help with the standard tag sets in front,
/// in the viewer titled "Help" owned by `window`; when the user asks for the web page, the page
/// of the control's top-level window is written and opened in the browser. A fault on the way is
/// reported to the error hook.
void ShowHelpWindow(YControl* window, YControl& control);

}  // namespace veltrane::inline gui
