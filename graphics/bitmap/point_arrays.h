#pragma once
// The point lists of the drawing and layout code: a few points inside the object, a 32-byte
// aligned heap block beyond. SetCapacity moves the points between the two and never changes the
// count; owners grow the capacity before they append (GrowForOne does it the usual way).

#include "core/base/inline_array.h"
#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline graphics {

/// A point in doubles, in the target's pixel coordinates.
struct YPointF {
    double x = 0;
    double y = 0;
    bool operator==(const YPointF&) const = default;
};

/// A rectangle in doubles: left, top, right, bottom.
struct YRectF {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

using InlinePointArray64 = YInlineArray<YPixelPoint, 64, 32>;
/// The drawer's integer point list.
using InlinePointArray32 = YInlineArray<YPixelPoint, 32, 32>;
/// The drawer's point list in doubles. Reserve sets the exact capacity: 1 to 32 keep the points
/// inline, more move them to an aligned heap block, 0 frees it; the count is left alone.
class SmallArray16 : public YInlineArray<YPointF, 32, 32> {
public:
    void Reserve(int32_t capacity) { SetCapacity(capacity); }
    /// Room for n points: above 32 the request rounds up to a power of two; the capacity only
    /// ever grows here.
    void Grow(int32_t n) {
        const int32_t wanted = n > 32 && n <= (1 << 30) ? detail::CeilPowerOfTwo(n) : n;
        if (Capacity() < wanted) Reserve(wanted);
    }
    /// Keeps the first max(n, 0) points when n is not above the count, with the capacity cut to
    /// that count (a power of two above 32); a larger n changes nothing.
    void Truncate(int32_t n) {
        if (n > Count()) return;
        const int32_t keep = n < 0 ? 0 : n;
        while (Count() > keep) ForgetAt(Count() - 1);
        const int32_t wanted = keep > 32 ? detail::CeilPowerOfTwo(keep) : keep;
        if (wanted != Capacity()) Reserve(wanted);
    }
};

}  // namespace veltrane::inline graphics
