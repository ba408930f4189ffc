#pragma once
// Text drawn into 8-bit masks: the controls use these for rotated labels. The mask side of the
// work (YAlphaMask::DrawLayout and YAlphaMask::AddMask) lives with the mask.

#include <cstdint>

#include "core/base/ystring.h"
#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline graphics {

class YAlphaMask;
class YFont;

/// Lays the text out in the box with the flags (TextLayoutFlags) and adds every glyph's coverage
/// into the mask, scaled by the intensity. Nothing when the font has no face.
void DrawTextToMask(YAlphaMask& mask, const YPixelRect& box, const YString& text, const YFont& font, uint8_t flags,
                    uint8_t intensity);

/// The text on one line, centred, turned by 90 degrees into `output`: counter-clockwise it reads
/// from bottom to top, else from top to bottom. A text measuring w x h gives an h x w mask.
void RenderVerticalText(const YFont& font, const YString& text, YAlphaMask& output, bool counterClockwise);

}  // namespace veltrane::inline graphics
