/*
 * Builds a modal pick window around one string list box and leaves filling, running and reading it
 * to the caller.
 */
#include "gui/widgets/lists/list_window.h"

#include "gui/control/gui_context.h"
#include "gui/widgets/lists/list_box.h"

namespace veltrane::inline gui {

// The parent is always the root container; `owner` is used only for the ownership of the native
// window.
YListWindow::YListWindow(YControl* owner, const YString& title, bool withCancel)
    : YPlainControl(GuiContext().rootContainer, YString()) {
    CreateWindow(owner, title, 0, 0, 0, 0);  // the root container has no window: no owner then
    list = new YStringListBox(this, YString("List"));
    list->minVisibleRows = 16;
    list->LeftDoubleClickEvent.Connect(static_cast<YControl*>(this), &YControl::EndModalWithOk);
    SetClientControl(list);
    if (withCancel) {
        AddOkCancelButtons();
    } else {
        AddOkButton();
    }
}

}  // namespace veltrane::inline gui
