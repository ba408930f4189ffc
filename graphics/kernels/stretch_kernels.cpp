/*
 * Turns a blend mode into the loop that draws it, for five kinds of blit. The loops sit in two
 * pairs of tables, one for the stretched blits and one for the rotated and arc blits, and each
 * pair is split at kFirstHighMode into a low and a high part. The public lookups differ only in
 * the table pair and the member pointer they pass to Lookup, which does the range check and the
 * indexing.
 */
#include "graphics/kernels/stretch_kernels.h"

#include "graphics/kernels/stretch_families.h"

namespace veltrane::inline graphics {

namespace {

/// The member of a mode's loops, from the low or the high table; nullptr outside 1 to 26.
template <class Kernels, class Kernel, std::size_t Low, std::size_t High>
Kernel Lookup(BlendMode mode, const std::array<Kernels, Low>& low, const std::array<Kernels, High>& high,
              Kernel Kernels::*member) {
    // Must come before the indexing: mode 0 would make m - 1 negative, and the cast to size_t a
    // huge index.
    if (!IsDrawingMode(mode)) return nullptr;
    const auto m = static_cast<int32_t>(mode);
    // Mode 1 reads low[0] and mode kFirstHighMode reads high[0].
    return m < stretch_blit_detail::kFirstHighMode
               ? low[static_cast<size_t>(m - 1)].*member
               : high[static_cast<size_t>(m - stretch_blit_detail::kFirstHighMode)].*member;
}

}  // namespace

StretchBlitKernel StretchBlitFor(BlendMode mode) {
    return Lookup(mode, stretch_blit_detail::kLowStretchKernels, stretch_blit_detail::kHighStretchKernels,
                  &stretch_blit_detail::StretchModeKernels::stretch);
}

StretchBlitHKernel StretchBlitHFor(BlendMode mode) {
    return Lookup(mode, stretch_blit_detail::kLowStretchKernels, stretch_blit_detail::kHighStretchKernels,
                  &stretch_blit_detail::StretchModeKernels::horizontal);
}

StretchBlitVKernel StretchBlitVFor(BlendMode mode) {
    return Lookup(mode, stretch_blit_detail::kLowStretchKernels, stretch_blit_detail::kHighStretchKernels,
                  &stretch_blit_detail::StretchModeKernels::vertical);
}

RotateBlitKernel RotateBlitFor(BlendMode mode) {
    return Lookup(mode, stretch_blit_detail::kLowRotateKernels, stretch_blit_detail::kHighRotateKernels,
                  &stretch_blit_detail::RotateModeKernels::rotate);
}

ArcBlitKernel ArcBlitFor(BlendMode mode) {
    return Lookup(mode, stretch_blit_detail::kLowRotateKernels, stretch_blit_detail::kHighRotateKernels,
                  &stretch_blit_detail::RotateModeKernels::arc);
}

}  // namespace veltrane::inline graphics
