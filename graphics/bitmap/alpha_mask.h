#pragma once
// The 8-bit coverage image of glyphs, icons and masks: rows of exactly `width` bytes from the top
// row, 0 transparent, 255 opaque. One thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/bitmap/image_base.h"

namespace veltrane::inline io {
class YStream;
}

namespace veltrane::inline graphics {

class TextLayout;
class YBitmap;

/// One run of covered pixels in a mask row: the row and its first and last column, inclusive.
struct YMaskSpan {
    int32_t row = 0;
    int32_t first = 0;
    int32_t last = -1;
};

class YAlphaMask : public YImageBase {
public:
    YAlphaMask();
    ~YAlphaMask() override;

    /// Frees the bytes and the caches: 0 x 0, empty clip.
    void Clear();

    /// Reads the "MASK" stream: the tag, int32 width and height, two unused int32 words, then
    /// width x height bytes, all little-endian. Throws YException: the incomplete-read error for a
    /// short read, "Alphamask stream content is invalid." for a wrong tag or a size that is
    /// negative or past the image limit. Until the coverage bytes are read the mask is
    /// unchanged; a size larger than what a sized stream still holds is an incomplete read, found
    /// before anything is allocated.
    void Read(YStream& stream);
    /// Reads a mask from a memory block; with `compressed` through zlib first, falling back to
    /// the plain form when that fails.
    void LoadFromMemory(const void* data, int64_t size, bool compressed);

    /// This mask becomes the source resampled to `size` (filter 0 nearest, else bilinear).
    void CopyResized(const YAlphaMask& source, YPixelSize size, int32_t filter);
    void Resize(YPixelSize size, int32_t filter);
    /// A rotated copy into `target` (cleared first; width and height swapped).
    void RotateCounterClockwise(YAlphaMask& target) const;
    void RotateClockwise(YAlphaMask& target) const;

    /// Replaces the destination bytes of `rect` (clipped and written back) with the source
    /// rectangle (float edges) resampled and scaled by `factor`.
    static void StretchCopy(YAlphaMask& destination, YPixelRect& rect, const YAlphaMask& source, float sourceLeft,
                            float sourceTop, float sourceRight, float sourceBottom, uint8_t factor, int32_t filter);

    // ---- what the glyph and text code uses (graphics/font/text_mask.cpp) ----
    /// Clears, then width x height uninitialised bytes with a whole clip; a side below 1 leaves
    /// the mask empty. Throws std::bad_alloc past the image limit.
    void SetSize(YPixelSize size);
    /// Sets every byte, then drops the derived caches (span list, cache buffer, coloured bitmap).
    void Fill(uint8_t value);
    /// The mask in the colour (0xAARRGGBB) with alpha ((colour alpha + 1) x byte) >> 8; cached
    /// for that colour and owned by the mask (a const mask keeps the cache too). Valid until the
    /// next call with another colour or the next change of the mask.
    const YBitmap& GetColoredBitmap(uint32_t colour) const;
    /// Adds every glyph mask the layout places into this mask.
    void DrawLayout(TextLayout& layout, uint8_t intensity);
    /// Adds the source's coverage (or its complement when inverted), scaled by intensity + 1 and
    /// saturating at 255, into the rectangle clipped like a blit.
    void AddMask(YPixelRect rect, const YAlphaMask& source, YPixelPoint sourcePoint, uint8_t intensity, bool inverted);

    // ---- anti-aliased shapes for the OpenGL drawer's masks (alpha_mask_shapes.cpp) ----
    /// A filled round rectangle of the value with the corner radius (limited to half the width
    /// and height); pixels outside the clip are left alone, as is everything else.
    void FillRoundRect(const YPixelRect& rect, int32_t radius, uint8_t value);
    /// A filled disc of the value around the centre; pixels outside the clip are left alone.
    void FillCircle(YPixelPoint centre, int32_t radius, uint8_t value);

    uint8_t* Bytes() { return bytes_.get(); }
    const uint8_t* Bytes() const { return bytes_.get(); }
    uint8_t* Row(int32_t y) { return bytes_.get() + static_cast<int64_t>(y) * width_; }
    const uint8_t* Row(int32_t y) const { return bytes_.get() + static_cast<int64_t>(y) * width_; }

    // ---- span list: when a mask has one, the mask blit paints only the pixels of its spans ----
    /// Replaces the list with a copy of `count` spans (0 drops it). Throws std::bad_alloc.
    void SetSpans(const YMaskSpan* spans, int32_t count);
    int32_t SpanCount() const;
    const YMaskSpan* Spans() const;

private:
    /// Clears and allocates width x height bytes (uninitialised), size and clip set.
    void Allocate(YPixelSize size);
    void Rotate(YAlphaMask& target, bool clockwise) const;

    std::vector<uint32_t> cache_;
    mutable std::unique_ptr<YBitmap> colouredBitmap_;
    mutable int32_t colourKey_ = -1;
    ImageBytes bytes_;
    ImageBytes spans_;
};

}  // namespace veltrane::inline graphics
