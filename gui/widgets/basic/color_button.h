#pragma once
// YColorButton: a button that shows and chooses a colour. Its colour lives in a YColorCell, so
// the button can keep a colour itself or show and change another object's. The colour editor,
// the colour select button and the styles build on it. GUI thread.

#include <cstdint>

#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/cell.h"

class YColorButton : public YButton {
public:
    /// An empty caption (flags 24) and no click handler. The button's cell starts at -1 and takes
    /// the argument's given flag; a linked argument lends its target, else a given argument its
    /// value.
    YColorButton(YControl* parent, const YString& name, const YColorCell& colour);

    YColorCell colour;
};
