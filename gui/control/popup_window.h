#pragma once
// YPopupWindow: a top-level window that ends with a value (a menu, a choice list) and raises its
// result event with it. GUI thread.

#include "gui/control/control.h"

namespace veltrane::inline gui {

class YPopupWindow : public YControl {
public:
    /// A top-level window when `parent` is the root container.
    YPopupWindow(YControl* parent, const YString& name);

    /// Sizes the window to its minimum and shows it at the pointer ((0, 0) without a native
    /// window), shifted left and up as far as needed to stay inside the monitor's work area and
    /// never beyond its left and top edges; no modal loop. Makes the native window when missing.
    void ShowAtCursor();
    /// Raises ResultEvent with the value, then ends the window's modal run with it.
    void EndWith(int32_t value);
    /// The handler of the popup's buttons: ends with the sender's tag-0 attachment (its index).
    void ValueMenuItemCallback(YEventArgs24& args);

    /// {no queue, the popup, the value}.
    YEvent24 ResultEvent;
};

}  // namespace veltrane::inline gui
