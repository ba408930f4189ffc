#pragma once
// YColorButton: a button that shows and chooses a colour. Its colour lives in a YColorCell, so
// the button can keep a colour itself or show and change another object's. The colour editor,
// the colour select button and the styles build on it. GUI thread.

#include <cstdint>

#include "gui/widgets/button.h"

/// A colour holder like YCell: the own value or another object's colour (borrowed; it must
/// outlive the cell's use of it), with a flag telling whether a value was given. Value type.
struct YColorCell {
    static YColorCell Given(uint32_t colour) {
        YColorCell cell;
        cell.value = colour;
        cell.given = true;
        return cell;
    }
    static YColorCell Linked(uint32_t* colour) {
        YColorCell cell;
        cell.linked = colour;
        cell.given = true;
        return cell;
    }
    bool IsLinked() const { return linked != nullptr; }
    uint32_t Get() const { return linked != nullptr ? *linked : value; }
    void Set(uint32_t colour) {
        *(linked != nullptr ? linked : &value) = colour;
        given = true;
    }

    uint32_t value = 0xFFFFFFFF;
    uint32_t* linked = nullptr;  // null: the own value is in use
    bool given = false;
};

class YColorButton : public YButton {
public:
    /// An empty caption (flags 24) and no click handler. The button's cell starts at -1 and takes
    /// the argument's given flag; a linked argument lends its target, else a given argument its
    /// value.
    YColorButton(YControl* parent, const YString& name, const YColorCell& colour);

    YColorCell colour;
};
