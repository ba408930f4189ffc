#pragma once
// The short fixed name lists of GUI definitions, mark-up text, styles and value types. Each
// function returns the one table of its list, made on first use and kept for the whole run; a
// name's position is its value, and Name(i) turns a value back into its text. Users test for an
// empty text before Find and map -1 to their own default (noted per list).

#include "core/containers/keyword_table.h"

namespace veltrane::inline gui {

const KeywordTable3& HorizontalAlignNames();  // "Left", "Center", "Right"; not found: 1
const KeywordTable3& VerticalAlignNames();    // "Top", "Center", "Bottom"; not found: 1
const KeywordTable3& CheckBoxStateNames();    // "off", "on", "grayed"; not found: 0
const KeywordTable4& CaptionTypeNames();      // "none" ... "large"; not found: 0
const KeywordTable4& InversionNames();        // "Not inverted" ... "Automatic"; not found: 3
const KeywordTable5& StdBitmapNames();        // "yes" ... "exclamation"; not found: 0
const KeywordTable5& StdColorNames();         // "text", "shape", "red", "green", "blue"; not found: 1
const KeywordTable5& ModalValueNames();       // "none", "ok", "cancel", "yes", "no"; not found: 0
const KeywordTable5& FillModeNames();         // "Stretch" ... "Disabled"; not found: 0
const KeywordTable7& ThreadPriorityNames();   // "Idle" ... "Critical"; not found: 3
const KeywordTable8& FontNames();             // "normal" ... "large4"; not found: 0
const KeywordTable8& CornerTargetNames();     // "corner0" ... "bottom"; not found is an error
const KeywordTable8& GradientTypeNames();     // "Vertical" ... "Horizontal double inverted"; not found: 2
/// Index = horizontal position (0 centre, 1 left, 2 right) + 4 × vertical position (0 centre,
/// 1 top, 2 bottom); 3 and 7 hold the fillers "yyy" and "xxx". Not found: 0.
const KeywordTable11& PlacementNames();
const KeywordTable11& CornerTypeNames();  // "Normal" ... "Triangle exterior"; not found: 1
/// The window system's sixteen cursor kinds; 14 and 15 have no name (they read as "").
/// Not found: 0.
const KeywordTable16& StdCursorNames();
const KeywordTable25& ControlTypeNames();  // "empty" ... "menubar"; not found: 2

}  // namespace veltrane::inline gui
