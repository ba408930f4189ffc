// The software drawer's stretched, one-axis stretched, rotated and arc blits and its aligned text.
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/base/exception.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/font/font.h"
#include "graphics/font/text_layout.h"
#include "graphics/kernels/blit_kernels.h"
#include "graphics/kernels/stretch_kernels.h"

namespace veltrane::inline graphics {

namespace {

/// White with the blit's alpha: the kernels read only its alpha byte.
uint32_t ModulatingColour(uint8_t alpha) { return static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu; }

/// Lays the text out in the rectangle and paints each glyph mask through the mode's mask loop,
/// clipped to the target's clip rectangle. Glyphs without a mask are skipped.
void DrawGlyphs(YBitmap& target, const YPixelRect& rect, const YString& text, const YFont& font, uint8_t flags,
                uint32_t colour, MaskBlitKernel kernel) {
    StringTextSource source(text, &font);
    TextLayout layout(rect, source, flags);
    GlyphPlacement glyph;
    while (layout.NextGlyph(glyph)) {
        if (!glyph.mask || !glyph.mask->Bytes()) continue;
        YPixelRect block{glyph.maskX, glyph.maskY,
                         static_cast<int32_t>(
                             std::min<int64_t>(int64_t{glyph.maskX} + glyph.mask->Width() - 1, INT32_MAX)),
                         static_cast<int32_t>(
                             std::min<int64_t>(int64_t{glyph.maskY} + glyph.mask->Height() - 1, INT32_MAX))};
        YPixelPoint from{};
        if (target.ClipBlitRect(block, *glyph.mask, from)) continue;
        kernel(target, block, *glyph.mask, from, colour);
    }
}

/// The source rectangle's corners as floats, unchanged.
struct SourceCorners {
    explicit SourceCorners(const YPixelRect& r)
        : left(static_cast<float>(r.left)),
          top(static_cast<float>(r.top)),
          right(static_cast<float>(r.right)),
          bottom(static_cast<float>(r.bottom)) {}
    float left, top, right, bottom;
};

/// The common start of the geometric blits, inside the operation's guard: draws only with a
/// target, a source with pixels and a drawing mode, handing the target, the modulating colour and
/// a copy of the rectangle on.
template <class Draw>
void GeometricBlit(const char* context, YBitmap* target, const YPixelRect& rect, const YBitmap& source, uint8_t alpha,
                   BlendMode mode, Draw&& draw) {
    ExceptionGuard(context, [&] {
        if (!target || !YDrawerToYBitmap::PrepareBitmap(source) || !IsDrawingMode(mode)) return;
        const uint32_t modulating = ModulatingColour(alpha);
        YPixelRect block = rect;
        draw(*target, block, &modulating);
    });
}

}  // namespace

void YDrawerToYBitmap::StretchBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect,
                                  uint8_t alpha, BlendMode mode) {
    const SourceCorners s(sourceRect);
    GeometricBlit("YDrawerToYBitmap::StretchBlt", PixelTarget(), rect, source, alpha, mode,
                  [&](YBitmap& target, YPixelRect& block, const uint32_t* modulating) {
                      if (mode == BlendMode::Copy)
                          YBitmap::StretchCopy(target, block, source, s.left, s.top, s.right, s.bottom, *modulating,
                                               YBitmap::kBilinear);
                      else
                          StretchBlitFor(mode)(target, block, source, s.left, s.top, s.right, s.bottom, modulating,
                                               YBitmap::kBilinear);
                  });
}

void YDrawerToYBitmap::StretchBltH(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect,
                                   uint8_t alpha, BlendMode mode) {
    GeometricBlit("YDrawerToYBitmap::StretchBltH", PixelTarget(), rect, source, alpha, mode,
                  [&](YBitmap& target, YPixelRect& block, const uint32_t* modulating) {
                      StretchBlitHFor(mode)(target, block, source, static_cast<float>(sourceRect.left), sourceRect.top,
                                            static_cast<float>(sourceRect.right), sourceRect.bottom, modulating);
                  });
}

void YDrawerToYBitmap::StretchBltV(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect,
                                   uint8_t alpha, BlendMode mode) {
    GeometricBlit("YDrawerToYBitmap::StretchBltV", PixelTarget(), rect, source, alpha, mode,
                  [&](YBitmap& target, YPixelRect& block, const uint32_t* modulating) {
                      StretchBlitVFor(mode)(target, block, source, sourceRect.left, static_cast<float>(sourceRect.top),
                                            sourceRect.right, static_cast<float>(sourceRect.bottom), modulating);
                  });
}

void YDrawerToYBitmap::RotatedBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, float angle,
                                  uint8_t alpha, BlendMode mode) {
    const SourceCorners s(sourceRect);
    GeometricBlit("YDrawerToYBitmap::RotatedBlt", PixelTarget(), rect, source, alpha, mode,
                  [&](YBitmap& target, YPixelRect& block, const uint32_t* modulating) {
                      if (mode != BlendMode::Copy) {
                          RotateBlitFor(mode)(target, block, source, s.left, s.top, s.right, s.bottom, angle, modulating);
                          return;
                      }
                      // The kernels' rules for every mode: a rectangle without a span, or an angle
                      // that is not finite, draws nothing.
                      if (block.right == block.left || block.bottom == block.top || !std::isfinite(angle)) return;
                      target.RotatedCopy(block, source, s.left, s.top, s.right, s.bottom, angle, *modulating);
                  });
}

void YDrawerToYBitmap::StretchBltArc(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect,
                                     double startAngle, double endAngle, uint8_t alpha, BlendMode mode) {
    const SourceCorners s(sourceRect);
    GeometricBlit("YDrawerToYBitmap::StretchBltArc", PixelTarget(), rect, source, alpha, mode,
                  [&](YBitmap& target, YPixelRect& block, const uint32_t* modulating) {
                      ArcBlitFor(mode)(target, block, source, s.left, s.top, s.right, s.bottom, startAngle, endAngle,
                                       modulating);
                  });
}

void YDrawerToYBitmap::AlignedTextOut(YFont& font, const YPixelRect& rect, const YString& text, uint8_t flags,
                                      uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerToYBitmap::AlignedTextOut", [&] {
        YBitmap* target = PixelTarget();
        if (!target || !font.Face() || !IsDrawingMode(mode)) return;
        DrawGlyphs(*target, rect, text, font, flags, colour, MaskBlitFor(mode));
    });
}

}  // namespace veltrane::inline graphics
