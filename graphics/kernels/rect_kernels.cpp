/*
 * Finds the rectangle kernels of a blend mode: each public lookup gives FromTables a lambda that
 * picks one pointer from the mode's record.
 */
#include "graphics/kernels/rect_kernels.h"

#include "graphics/kernels/rect_families.h"

namespace veltrane::inline graphics {

namespace {

template <class Pick>
auto FromTables(BlendMode mode, Pick pick) -> decltype(pick(rect_detail::kLowRectKernels[0])) {
    // This must come before the indexing, since mode 0 would give index -1.
    if (!IsDrawingMode(mode)) return nullptr;
    const auto m = static_cast<int32_t>(mode);
    // The low table starts at mode 1 and the high one at 14: mode 13 is low entry 12, mode 14 high
    // entry 0.
    return m < shape_detail::kFirstHighMode ? pick(rect_detail::kLowRectKernels[m - 1])
                                            : pick(rect_detail::kHighRectKernels[m - shape_detail::kFirstHighMode]);
}

}  // namespace

RectKernel RectangleOutlineFor(BlendMode mode) {
    return FromTables(mode, [](const rect_detail::RectKernels& k) { return k.outline; });
}

RectKernel FillRectangleFor(BlendMode mode) {
    return FromTables(mode, [](const rect_detail::RectKernels& k) { return k.fill; });
}

RoundRectKernel RoundRectangleFor(BlendMode mode) {
    return FromTables(mode, [](const rect_detail::RectKernels& k) { return k.roundOutline; });
}

RoundRectKernel FillRoundRectangleFor(BlendMode mode) {
    return FromTables(mode, [](const rect_detail::RectKernels& k) { return k.roundFill; });
}

}  // namespace veltrane::inline graphics
