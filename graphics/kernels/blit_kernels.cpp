/*
 * Finds the loop for a blend mode: the three lookups share one mode check and table choice, then
 * each takes its own pointer from the entry.
 */
#include "graphics/kernels/blit_kernels.h"

#include "graphics/kernels/blit_families.h"

namespace veltrane::inline graphics {

namespace {

const blit_detail::ModeKernels* KernelsOf(BlendMode mode) {
    // Must precede the indexing, since mode 0 would give entry -1.
    if (!IsDrawingMode(mode)) return nullptr;
    const auto m = static_cast<int32_t>(mode);
    // Each table counts from its own first mode: 13 is low entry 12, 14 is high entry 0.
    return m < blit_detail::kFirstHighMode ? &blit_detail::kLowModeKernels[m - 1]
                                           : &blit_detail::kHighModeKernels[m - blit_detail::kFirstHighMode];
}

}  // namespace

PatternBlitKernel PatternBlitFor(BlendMode mode) {
    const blit_detail::ModeKernels* kernels = KernelsOf(mode);
    return kernels ? kernels->pattern : nullptr;
}

BitmapBlitKernel BitmapBlitFor(BlendMode mode) {
    const blit_detail::ModeKernels* kernels = KernelsOf(mode);
    return kernels ? kernels->bitmap : nullptr;
}

MaskBlitKernel MaskBlitFor(BlendMode mode) {
    const blit_detail::ModeKernels* kernels = KernelsOf(mode);
    return kernels ? kernels->mask : nullptr;
}

}  // namespace veltrane::inline graphics
