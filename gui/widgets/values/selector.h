#pragma once
// YSelector: a control that shows named items in columns and lets the user pick one, either a
// free list of items (AddItem) or the choices of a value. The dialogs part builds the control
// and installs it with SetSelectorClass; until then CreateSelector throws YException (code 1,
// "Service \"YSelector\" is not implemented."). GUI thread.

#include <cstdint>
#include <functional>

#include "core/events/caption_ref.h"
#include "core/text/ystring.h"
#include "gui/control/control.h"
#include "gui/widgets/basic/cell.h"

class YValue;

class YSelector : public YControl {
public:
    using YControl::YControl;

    /// Appends an item that shows the caption; returns its index.
    virtual int32_t AddItem(const YCaptionRef& caption) = 0;
    virtual int32_t ItemCount() const = 0;

    /// Columns of the item grid; 0 lets the selector choose.
    int32_t columns = 0;
    /// The current item of a free list (-1: none); `given` once an item was made current. A
    /// selector over a value shows and sets the value's index instead.
    YValueCell<int32_t, -1> current;
    // The user's pick raises OnChange at once (YControl::ExecuteOnChange), after `current` or
    // the value took the new index.
};

/// Builds a selector as a child of the parent (which owns it) over the value (borrowed, it must
/// outlive the selector; null: a free list filled with AddItem).
using SelectorConstruction = std::function<YSelector*(YControl* parent, const YString& name, YValue* value)>;

/// Installs the selector class (an empty function removes it). Call at start-up.
void SetSelectorClass(SelectorConstruction construction);

/// A new selector from the installed class; throws YException (code 1, "Service \"YSelector\"
/// is not implemented.") while none is installed, and what the construction throws.
YSelector* CreateSelector(YControl* parent, const YString& name, YValue* value);
