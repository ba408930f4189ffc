#include "graphics/kernels/stretch_kernels.h"

#include "graphics/kernels/stretch_families.h"

namespace veltrane::inline graphics {

namespace {

using namespace stretch_blit_detail;

/// The member of a mode's loops, from the low or the high table; nullptr outside 1 to 26.
template <class Kernels, class Kernel, std::size_t Low, std::size_t High>
Kernel Lookup(BlendMode mode, const std::array<Kernels, Low>& low, const std::array<Kernels, High>& high,
              Kernel Kernels::*member) {
    if (!IsDrawingMode(mode)) return nullptr;
    const auto m = static_cast<int32_t>(mode);
    return m < kFirstHighMode ? low[static_cast<size_t>(m - 1)].*member
                              : high[static_cast<size_t>(m - kFirstHighMode)].*member;
}

}  // namespace

StretchBlitKernel StretchBlitFor(BlendMode mode) {
    return Lookup(mode, kLowStretchKernels, kHighStretchKernels, &StretchModeKernels::stretch);
}

StretchBlitHKernel StretchBlitHFor(BlendMode mode) {
    return Lookup(mode, kLowStretchKernels, kHighStretchKernels, &StretchModeKernels::horizontal);
}

StretchBlitVKernel StretchBlitVFor(BlendMode mode) {
    return Lookup(mode, kLowStretchKernels, kHighStretchKernels, &StretchModeKernels::vertical);
}

RotateBlitKernel RotateBlitFor(BlendMode mode) {
    return Lookup(mode, kLowRotateKernels, kHighRotateKernels, &RotateModeKernels::rotate);
}

ArcBlitKernel ArcBlitFor(BlendMode mode) {
    return Lookup(mode, kLowRotateKernels, kHighRotateKernels, &RotateModeKernels::arc);
}

}  // namespace veltrane::inline graphics
