#include "graphics/bitmap/image_base.h"

#include <algorithm>

YImageBase::~YImageBase() {
    for (int32_t i = 0; i < kSlotCount; ++i) ReleaseSlot(i);
}

void YImageBase::ReleaseSlot(int32_t index) noexcept {
    AttachmentSlot& slot = slots_[index];
    if (slot.tag != -1) slot.tag = -1;
    if (slot.kind == 2 && slot.object && slot.owned) delete slot.object;
    slot.object = nullptr;
    slot.owned = false;
    slot.kind = 0;
}

bool YImageBase::IntersectClip(YPixelRect& rect) const {
    rect.left = std::max(rect.left, clip_.left);
    rect.top = std::max(rect.top, clip_.top);
    rect.right = std::min(rect.right, clip_.right);
    rect.bottom = std::min(rect.bottom, clip_.bottom);
    return rect.IsEmpty();
}

bool YImageBase::ClipBlitRect(YPixelRect& rect, const YImageBase& source, YPixelPoint& sourcePoint) const {
    if (rect.IsEmpty()) return true;
    if (rect.left < clip_.left) {
        sourcePoint.x += clip_.left - rect.left;
        rect.left = clip_.left;
    }
    if (rect.top < clip_.top) {
        sourcePoint.y += clip_.top - rect.top;
        rect.top = clip_.top;
    }
    if (sourcePoint.x < 0) {
        rect.left -= sourcePoint.x;
        sourcePoint.x = 0;
    }
    if (sourcePoint.y < 0) {
        rect.top -= sourcePoint.y;
        sourcePoint.y = 0;
    }
    rect.right = std::min(rect.right, clip_.right);
    rect.bottom = std::min(rect.bottom, clip_.bottom);
    // In 64 bits: a far-away source point must not wrap around into range.
    if (int64_t{rect.right} + sourcePoint.x - rect.left >= source.width_)
        rect.right = static_cast<int32_t>(int64_t{rect.left} + source.width_ - sourcePoint.x - 1);
    if (int64_t{rect.bottom} + sourcePoint.y - rect.top >= source.height_)
        rect.bottom = static_cast<int32_t>(int64_t{rect.top} + source.height_ - sourcePoint.y - 1);
    return rect.IsEmpty();
}

void YImageBase::SetClipRect(const YPixelRect& rect) {
    clip_ = {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width_ - 1),
             std::min(rect.bottom, height_ - 1)};
}

void YImageBase::ResetClipRect() { clip_ = {0, 0, width_ - 1, height_ - 1}; }

void YImageBase::SetDimensions(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    clip_ = {0, 0, width - 1, height - 1};
}
