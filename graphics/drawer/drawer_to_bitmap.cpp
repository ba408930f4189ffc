#include "graphics/drawer/drawer_to_bitmap.h"

#include <algorithm>

#include "core/base/exception.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/kernels/blit_kernels.h"

namespace veltrane::inline graphics {

YDrawerToYBitmap::YDrawerToYBitmap(YDrawerOwner& owner)
    : owner_(&owner), stateFlags_(owner.DrawingStateFlags()), style_(&owner.PaintStyle()) {
    if (owner.WantsTextShadow()) SetTextShadowStrength(style_->TextShadowStrength());
}

YDrawerToYBitmap::YDrawerToYBitmap(YDrawerStyle* style) : style_(style) {}

YDrawerStyle& YDrawerToYBitmap::Style() const {
    if (!style_) throw YException("The drawer has no style.", YException::kNotInitialized);
    return *style_;
}

YBitmap* YDrawerToYBitmap::PixelTarget() const { return target_ && target_->Pixels() ? target_ : nullptr; }

bool YDrawerToYBitmap::PrepareBitmap(const YBitmap& source) {
    // Without GDI no premultiplied copy is kept: only the emptiness test remains. A palette-form
    // source has no 32-bit pixels to blit from.
    return source.Width() > 0 && source.Height() > 0 && source.Pixels() != nullptr;
}

int32_t YDrawerToYBitmap::GetWidth() { return target_ ? target_->Width() : 0; }
int32_t YDrawerToYBitmap::GetHeight() { return target_ ? target_->Height() : 0; }

// ---- Style operations ----

YAlphaMask& YDrawerToYBitmap::GetStdIcon(int32_t index) { return Style().GetStdIcon(index, owner_, stateFlags_); }
YBitmap& YDrawerToYBitmap::GetStdBitmap(int32_t index) { return Style().GetStdBitmap(index, owner_, stateFlags_); }

YFont& YDrawerToYBitmap::GetStdFont(int32_t index) {
    if (index == -1) index = owner_ ? owner_->FontIndex() : 0;
    return Style().GetStdFont(index, owner_, stateFlags_);
}

uint32_t YDrawerToYBitmap::GetStdColor(int32_t index) { return Style().GetStdColor(index, owner_, stateFlags_); }
uint32_t YDrawerToYBitmap::AdjustColor(uint32_t colour) { return Style().AdjustColor(colour, owner_, stateFlags_); }
int32_t YDrawerToYBitmap::GetStdMetric(int32_t index) { return Style().GetStdMetric(index); }
int32_t YDrawerToYBitmap::ScaleX(int32_t length) { return Style().ScaleX(length); }
int32_t YDrawerToYBitmap::ScaleY(int32_t length) { return Style().ScaleY(length); }
uint8_t YDrawerToYBitmap::GetStateFlags() { return stateFlags_; }
void YDrawerToYBitmap::SetStateFlags(uint8_t flags) { stateFlags_ = flags; }

// ---- Clip ----

YPixelRect YDrawerToYBitmap::GetClipRect() { return target_ ? target_->ClipRect() : YPixelRect{}; }

void YDrawerToYBitmap::SetClipRect(const YPixelRect& rect) {
    if (target_) target_->SetClipRect(rect);
}

// ---- Blits ----

void YDrawerToYBitmap::PatBlt(const YPixelRect& rect, const YBitmap& pattern, const YPixelRect& patternRect, uint8_t alpha,
                              BlendMode mode) {
    ExceptionGuard("YDrawerToYBitmap::PatBlt", [&] {
        YBitmap* target = PixelTarget();
        if (!target || !PrepareBitmap(pattern)) return;
        const PatternBlitKernel kernel = PatternBlitFor(mode);
        if (!kernel) return;
        // The pattern rectangle is cut to the pattern: reading outside it would leave the bitmap.
        const YPixelRect tile{std::max(patternRect.left, 0), std::max(patternRect.top, 0),
                              std::min(patternRect.right, pattern.Width() - 1),
                              std::min(patternRect.bottom, pattern.Height() - 1)};
        if (tile.IsEmpty()) return;
        YPixelRect clipped = rect;
        if (target->IntersectClip(clipped)) return;
        // Tiles start at the unclipped corner, so clipping never shifts the pattern. Clipping
        // only raises left and top, so the distances are not negative.
        const int64_t pw = int64_t{tile.right} - tile.left + 1, ph = int64_t{tile.bottom} - tile.top + 1;
        const auto startX = static_cast<int32_t>(tile.left + (int64_t{clipped.left} - rect.left) % pw);
        const auto startY = static_cast<int32_t>(tile.top + (int64_t{clipped.top} - rect.top) % ph);
        kernel(*target, clipped, pattern, tile, startX, startY, alpha);
    });
}

void YDrawerToYBitmap::BitBlt(const YPixelRect& rect, const YBitmap& source, YPixelPoint sourcePoint, uint8_t alpha,
                              BlendMode mode) {
    ExceptionGuard("YDrawerToYBitmap::BitBlt", [&] {
        YBitmap* target = PixelTarget();
        if (!target) return;
        if (mode == BlendMode::Copy) {
            YPixelRect block = rect;
            YPixelPoint from = sourcePoint;
            if (target->ClipBlitRect(block, source, from)) return;
            // The rectangle copy walks rows from the top; a block moved down within one bitmap
            // is copied a row at a time from the bottom so that it reads no row it wrote.
            if (&source != target || block.top <= from.y) {
                target->CopyRect(block, source, from);
                return;
            }
            for (int32_t y = block.bottom; y >= block.top; --y)
                target->CopyRect({block.left, y, block.right, y}, source, {from.x, from.y + (y - block.top)});
            return;
        }
        if (!PrepareBitmap(source)) return;
        const BitmapBlitKernel kernel = BitmapBlitFor(mode);
        if (!kernel) return;
        YPixelRect block = rect;
        YPixelPoint from = sourcePoint;
        if (target->ClipBlitRect(block, source, from)) return;
        kernel(*target, block, source, from, alpha);
    });
}

void YDrawerToYBitmap::AlphaMask(const YPixelRect& rect, const YAlphaMask& mask, YPixelPoint maskPoint, uint32_t colour,
                                 BlendMode mode) {
    ExceptionGuard("YDrawerToYBitmap::AlphaMask", [&] {
        YBitmap* target = PixelTarget();
        const MaskBlitKernel kernel = MaskBlitFor(mode);
        if (!target || !kernel || !mask.Bytes()) return;
        YPixelRect block = rect;
        YPixelPoint from = maskPoint;
        if (target->ClipBlitRect(block, mask, from)) return;
        kernel(*target, block, mask, from, colour);
    });
}

// ---- Lines ----

void YDrawerToYBitmap::LineToF() { stripCount_ = 0; }

void YDrawerToYBitmap::PaintHorizontalPolyLine(const SmallArray16& points, const LinePaint& paint,
                                               const YPixelPoint& offset) {
    PolyLineF(points, paint, offset);
}

}  // namespace veltrane::inline graphics
