#pragma once
// The shape menu's building blocks: a caption of a text with a bitmap on one side, and a menu row
// showing a caption made by the caller. The signal-generator editor's picture menu of the 16
// oscillator shapes (SignalGeneratorEditor::ShowShapeMenu) is built from them. GUI thread.

#include <cstdint>
#include <memory>

#include "core/events/caption_ref.h"

namespace veltrane::inline graphics {
class YBitmap;
class YDrawer;
}  // namespace veltrane::inline graphics
namespace veltrane::inline gui {
class YMenuItem;
}

namespace veltrane::editors {

/// A new caption of the 8-bit text and the bitmap (referred to, not owned) on the given side: 0
/// right of the text, 1 left, 2 below, 3 above. It stands beside gui's MakeIconCaption (standard
/// bitmap number) of the message boxes and hides it inside editors: code here names that one
/// `gui::MakeIconCaption`.
YCaptionRef MakeIconCaption(const char* text, const YBitmap* bitmap, int32_t side);

/// A menu row showing the caption and reporting value when chosen. The row takes over the
/// caller's handle: it shares the caption block and the handle is left empty.
std::unique_ptr<YMenuItem> YMenuItem_CaptionValue(YCaptionRef& caption, int64_t value);

/// The icon of an oscillator shape: one cycle from left to right, upwards positive, as a
/// translucent area between the centre row and the curve under the curve itself, in colour
/// (0xAARRGGBB) on a transparent background. Width and height are odd; the centre row is
/// height / 2 and a sample of 1 reaches row 0.
void DrawShapeIcon(YBitmap& icon, const float* table, uint32_t colour, YDrawer& drawer);

}  // namespace veltrane::editors
