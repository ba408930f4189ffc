#include "graphics/bitmap/image_base.h"

#include <algorithm>

namespace veltrane::inline graphics {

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

namespace {

/// One axis of a blit: the destination run [first, last] and the source position of `first`,
/// cut to the clip run and to the source's extent. In 64 bits, so that far-away coordinates
/// neither overflow nor wrap around into range. True when nothing remains.
bool ClipBlitAxis(int32_t& first, int32_t& last, int32_t& sourcePosition, int32_t clipFirst, int32_t clipLast,
                  int32_t sourceExtent) {
    int64_t f = first, l = last, s = sourcePosition;
    if (f < clipFirst) {
        s += clipFirst - f;
        f = clipFirst;
    }
    if (s < 0) {
        f -= s;
        s = 0;
    }
    l = std::min<int64_t>(l, clipLast);
    if (l + s - f >= sourceExtent) l = f + sourceExtent - s - 1;
    if (l < f) return true;
    // Inside the clip run and the source, so all three fit in 32 bits again.
    first = static_cast<int32_t>(f);
    last = static_cast<int32_t>(l);
    sourcePosition = static_cast<int32_t>(s);
    return false;
}

}  // namespace

bool YImageBase::ClipBlitRect(YPixelRect& rect, const YImageBase& source, YPixelPoint& sourcePoint) const {
    if (rect.IsEmpty()) return true;
    if (ClipBlitAxis(rect.left, rect.right, sourcePoint.x, clip_.left, clip_.right, source.width_) ||
        ClipBlitAxis(rect.top, rect.bottom, sourcePoint.y, clip_.top, clip_.bottom, source.height_)) {
        rect = YPixelRect{};
        return true;
    }
    return false;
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

}  // namespace veltrane::inline graphics
