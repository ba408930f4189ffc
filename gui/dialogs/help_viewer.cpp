/*
 * Runs a help text modally in an information viewer and tells the caller whether the browser
 * version was asked for. The viewer comes with one closing button, a second button is placed in
 * front of it, and the modal value that ends the run becomes the result. No page is generated
 * here.
 */
#include "gui/dialogs/help_viewer.h"

#include "gui/control/layout.h"
#include "gui/dialogs/cursor_override_scope.h"
#include "gui/dialogs/info_viewer.h"
#include "gui/widgets/basic/button.h"

namespace veltrane::inline gui {

namespace {

// Must differ from 1, the value of the viewer's own closing button, or the result could not tell
// the two apart.
constexpr int32_t kWebBrowser = 3;
constexpr const char* kGenerateHelp =
    "<name>Display in web browser</name> button generates the documentation as an HTML page and opens it in "
    "your web browser. That way it may be easier for you to read and you can browse it offline without having "
    "the software open, on your mobile device for instance.";

}  // namespace

bool RunHelpViewer(YControl* parent, const YCaptionRef& text, const YString& title, bool fullCaptionBar) {
    YInformationViewer viewer(parent, YString("help"), text, title, false, YString(), YString());
    viewer.minClientSizeX = 400;
    viewer.autoSaveState = false;
    if (fullCaptionBar) {
        viewer.captionButtons = YControl::kCloseButton | YControl::kMaximizeButton | YControl::kMinimizeButton |
                                YControl::kCollapseButton;
    }
    auto* generate = new YButton(&viewer, YString("Generate"), YCaptionRef(YString("Display in web browser"), 24));
    generate->modalValue = kWebBrowser;
    generate->SetHelp(YString(kGenerateHelp));
    YLayout& row = *viewer.Layouts().front();  // the Close button's row
    row.AddControl(*generate);
    row.MoveToIndex(*generate, 0);
    // Declared after the viewer, so it is destroyed first and the forced cursor is back before the
    // window goes.
    CursorOverrideScope cursor;
    return viewer.RunModal() == kWebBrowser;
}

}  // namespace veltrane::inline gui
