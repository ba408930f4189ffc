#include "graphics/kernels/stretch_kernels.h"

#include "graphics/kernels/stretch_families.h"

namespace {

using namespace stretch_blit_detail;

template <class Table>
const typename Table::value_type* Pick(BlendMode mode, const Table& low,
                                       const std::array<typename Table::value_type, kBlendModeCount - kFirstHighMode>& high) {
    if (!IsDrawingMode(mode)) return nullptr;
    const auto m = static_cast<int32_t>(mode);
    return m < kFirstHighMode ? &low[static_cast<size_t>(m - 1)] : &high[static_cast<size_t>(m - kFirstHighMode)];
}

const StretchModeKernels* StretchOf(BlendMode mode) { return Pick(mode, kLowStretchKernels, kHighStretchKernels); }
const RotateModeKernels* RotateOf(BlendMode mode) { return Pick(mode, kLowRotateKernels, kHighRotateKernels); }

}  // namespace

StretchBlitKernel StretchBlitFor(BlendMode mode) {
    const StretchModeKernels* k = StretchOf(mode);
    return k ? k->stretch : nullptr;
}

StretchBlitHKernel StretchBlitHFor(BlendMode mode) {
    const StretchModeKernels* k = StretchOf(mode);
    return k ? k->horizontal : nullptr;
}

StretchBlitVKernel StretchBlitVFor(BlendMode mode) {
    const StretchModeKernels* k = StretchOf(mode);
    return k ? k->vertical : nullptr;
}

RotateBlitKernel RotateBlitFor(BlendMode mode) {
    const RotateModeKernels* k = RotateOf(mode);
    return k ? k->rotate : nullptr;
}

ArcBlitKernel ArcBlitFor(BlendMode mode) {
    const RotateModeKernels* k = RotateOf(mode);
    return k ? k->arc : nullptr;
}
