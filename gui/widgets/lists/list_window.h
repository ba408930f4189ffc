#pragma once
// YListWindow: a top-level window whose list box asks the user which rows to act on, closed with
// "Ok" (and "Cancel"). The caller fills the list with YListItem rows (usually with check boxes),
// runs the window modally and reads the rows' states afterwards. GUI thread.

#include "gui/control/control.h"

namespace veltrane::inline gui {

class YStringListBox;

class YListWindow : public YPlainControl {
public:
    /// A top-level window under the GUI's root container titled `title`, owned by `owner`'s window
    /// (none when `owner` is the root container), filled by the list box "List" (its own empty
    /// rows, at least 16 rows high) and a bottom row with "Ok" (modal value 1), with `withCancel`
    /// also "Cancel" (2). A double click in the list ends the modal run with 1, as Ok does.
    /// Throws what the window's creation throws.
    YListWindow(YControl* owner, const YString& title, bool withCancel);

    YStringListBox* list;  // a child
};

}  // namespace veltrane::inline gui
