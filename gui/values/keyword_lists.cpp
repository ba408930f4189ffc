#include "gui/values/keyword_lists.h"

namespace veltrane::inline gui {

const KeywordTable3& HorizontalAlignNames() {
    static const KeywordTable3 table("Left", "Center", "Right");
    return table;
}

const KeywordTable3& VerticalAlignNames() {
    static const KeywordTable3 table("Top", "Center", "Bottom");
    return table;
}

const KeywordTable3& CheckBoxStateNames() {
    static const KeywordTable3 table("off", "on", "grayed");
    return table;
}

const KeywordTable4& CaptionTypeNames() {
    static const KeywordTable4 table("none", "small", "normal", "large");
    return table;
}

const KeywordTable4& InversionNames() {
    static const KeywordTable4 table("Not inverted", "Inverted", "By the parent", "Automatic");
    return table;
}

const KeywordTable5& StdBitmapNames() {
    static const KeywordTable5 table("yes", "no", "notice", "question", "exclamation");
    return table;
}

const KeywordTable5& StdColorNames() {
    static const KeywordTable5 table("text", "shape", "red", "green", "blue");
    return table;
}

const KeywordTable5& ModalValueNames() {
    static const KeywordTable5 table("none", "ok", "cancel", "yes", "no");
    return table;
}

const KeywordTable5& FillModeNames() {
    static const KeywordTable5 table("Stretch", "HPattern", "VPattern", "Pattern", "Disabled");
    return table;
}

const KeywordTable7& ThreadPriorityNames() {
    static const KeywordTable7 table("Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical");
    return table;
}

const KeywordTable8& FontNames() {
    static const KeywordTable8 table("normal", "bold", "italic", "small", "large1", "large2", "large3", "large4");
    return table;
}

const KeywordTable8& CornerTargetNames() {
    static const KeywordTable8 table("corner0", "corner1", "corner2", "corner3", "left", "top", "right", "bottom");
    return table;
}

const KeywordTable8& GradientTypeNames() {
    static const KeywordTable8 table("Vertical", "Vertical inverted", "Vertical double", "Vertical double inverted",
                                     "Horizontal", "Horizontal inverted", "Horizontal double",
                                     "Horizontal double inverted");
    return table;
}

const KeywordTable11& PlacementNames() {
    static const KeywordTable11 table("center,center", "left,center", "right,center", "yyy", "center,top", "left,top",
                                      "right,top", "xxx", "center,bottom", "left,bottom", "right,bottom");
    return table;
}

const KeywordTable11& CornerTypeNames() {
    static const KeywordTable11 table("Normal", "Round", "Round exterior", "Round left line", "Round right line",
                                      "Round left & right line", "Round top line", "Round bottom line",
                                      "Round top & bottom line", "Triangle", "Triangle exterior");
    return table;
}

const KeywordTable16& StdCursorNames() {
    static const char* const names[16] = {"arrow",     "wait", "cross", "ibeam",   "link",    "no",     "pen",   "eraser",
                                          "selection", "move", "size",  "arrowud", "arrowlr", "hollow", nullptr, nullptr};
    static const KeywordTable16 table(names);
    return table;
}

const KeywordTable25& ControlTypeNames() {
    static const KeywordTable25 table("empty", "nobackground", "window", "panel", "control", "display", "editor", "static",
                                      "button", "captionbutton", "checkbox", "tracker", "vtracker", "rotator", "knob",
                                      "hscrollbar", "vscrollbar", "edit", "switcher", "value", "selector", "progressbar",
                                      "tabset", "menu", "menubar");
    return table;
}

}  // namespace veltrane::inline gui
