/*
 * Turns text into 8-bit coverage: a TextLayout hands out glyph placements, DrawLayout takes them
 * one by one, and AddMask adds each glyph's mask to the target. Vertical text takes the same path
 * into a scratch mask, which is then rotated into the output. GetColoredBitmap tints a mask and
 * keeps the bitmap of the last colour asked for.
 */
#include "graphics/font/text_mask.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/font/font.h"
#include "graphics/font/text_layout.h"

namespace veltrane::inline graphics {

void DrawTextToMask(YAlphaMask& mask, const YPixelRect& box, const YString& text, const YFont& font, uint8_t flags,
                    uint8_t intensity) {
    if (!font.Face()) return;
    StringTextSource source(text, &font);
    TextLayout layout(box, source, flags);
    mask.DrawLayout(layout, intensity);
}

void RenderVerticalText(const YFont& font, const YString& text, YAlphaMask& output, bool counterClockwise) {
    const YPixelSize size = font.MeasureText(text);
    YAlphaMask horizontal;
    horizontal.SetSize(size);
    // Drawing adds to the bytes already there, so the scratch mask has to start at zero.
    horizontal.Fill(0);
    DrawTextToMask(horizontal, YPixelRect{0, 0, size.width - 1, size.height - 1}, text, font,
                   kTextCentre | kTextMiddle | kTextSingleLine, 255);
    if (counterClockwise) {
        horizontal.RotateCounterClockwise(output);
    } else {
        horizontal.RotateClockwise(output);
    }
}

void YAlphaMask::DrawLayout(TextLayout& layout, uint8_t intensity) {
    GlyphPlacement placement;
    while (layout.NextGlyph(placement)) {
        // Blanks, inline objects and characters without a face come without a mask.
        if (!placement.mask) continue;
        const YAlphaMask& glyph = *placement.mask;
        AddMask(YPixelRect{placement.maskX, placement.maskY, placement.maskX + glyph.Width() - 1,
                           placement.maskY + glyph.Height() - 1},
                glyph, YPixelPoint{0, 0}, intensity, false);
    }
}

void YAlphaMask::AddMask(YPixelRect rect, const YAlphaMask& source, YPixelPoint sourcePoint, uint8_t intensity,
                         bool inverted) {
    if (ClipBlitRect(rect, source, sourcePoint)) return;
    // The extra 1 makes full intensity exact: 256 * 200 >> 8 is 200, and intensity 127 halves it
    // to 100.
    const uint32_t factor = intensity + 1u;
    const int32_t width = rect.right - rect.left + 1;
    for (int32_t y = rect.top; y <= rect.bottom; ++y) {
        uint8_t* d = Row(y) + rect.left;
        const uint8_t* s = source.Row(sourcePoint.y + (y - rect.top)) + sourcePoint.x;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t coverage = inverted ? 255u - s[x] : s[x];
            // Overlapping glyphs saturate instead of wrapping: 200 + 100 gives 255.
            d[x] = static_cast<uint8_t>(std::min(255u, d[x] + ((factor * coverage) >> 8)));
        }
    }
    MarkChanged();
}

void YAlphaMask::SetSize(YPixelSize size) {
    Allocate(size);
    MarkChanged();
}

void YAlphaMask::Fill(uint8_t value) {
    if (bytes_) std::memset(bytes_.get(), value, static_cast<size_t>(static_cast<int64_t>(width_) * height_));
    // Data derived from the old bytes is dropped along with them.
    spans_.reset();
    cache_.clear();
    colouredBitmap_.reset();
    colourKey_ = -1;
    MarkChanged();
}

// The reference holds until a call with another colour replaces the bitmap, or Fill drops it.
const YBitmap& YAlphaMask::GetColoredBitmap(uint32_t colour) const {
    // Opaque white casts to -1, the same key as "none", so the pointer has to be tested as well.
    if (colouredBitmap_ && colourKey_ == static_cast<int32_t>(colour)) return *colouredBitmap_;
    auto bitmap = std::make_unique<YBitmap>(Size());
    const uint32_t alpha = (colour >> 24) + 1;
    const int64_t count = static_cast<int64_t>(width_) * height_;
    uint32_t* pixels = bitmap->Pixels();
    // The colour's alpha scales the coverage: alpha 0x80 over full coverage gives 129 * 255 >> 8 =
    // 128.
    for (int64_t i = 0; i < count && pixels; ++i) pixels[i] = (colour & 0x00FFFFFFu) | (((alpha * bytes_[i]) >> 8) << 24);
    colouredBitmap_ = std::move(bitmap);
    colourKey_ = static_cast<int32_t>(colour);
    return *colouredBitmap_;
}

}  // namespace veltrane::inline graphics
