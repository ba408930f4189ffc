#include "gui/widgets/basic/color_button.h"

YColorButton::YColorButton(YControl* parent, const YString& name, const YColorCell& cell)
    : YButton(parent, name, YCaptionRef(YString(), 24)) {
    colour.given = cell.given;
    if (cell.IsLinked()) colour.linked = cell.linked;
    else if (cell.given) colour.value = cell.value;
}
