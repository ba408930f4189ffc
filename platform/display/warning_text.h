#pragma once
// The text of a warning box whose lines the box does not wrap itself (the desktop's own simple
// box shows each line on one row, however wide): broken into lines that fit a work area. Pure
// functions; any thread.

#include <cstdint>
#include <string>

namespace veltrane::platform::display {

/// The UTF-8 text with its lines broken at spaces so that none holds more than `columns`
/// characters (code points); a word longer than that is cut, the spaces at a break go, and the
/// line breaks already there stay. `columns` below 1 counts as 1.
std::string WrapLines(const std::string& text, int32_t columns);

/// How many characters a line of the simple box may hold on a work area `width` pixels wide: no
/// line wider than 800 pixels (the program's own boxes wrap there too) nor than the work area
/// less the box's margins, at the box font's widest usual characters; at least 20.
int32_t WarningBoxColumns(int32_t width);

}  // namespace veltrane::platform::display
