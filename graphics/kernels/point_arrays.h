#pragma once
// The point lists of the drawing and layout code: a few points inside the object, a 32-byte
// aligned heap block beyond. SetCapacity moves the points between the two and never changes the
// count; owners grow the capacity before they append (GrowForOne does it the usual way).

#include "core/containers/inline_array.h"
#include "graphics/bitmap/image_memory.h"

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
};
