/*
 * Builds at compile time the stretch loops for modes 1 to kFirstHighMode - 1, with entry 0 for
 * mode 1.
 */
#include "graphics/kernels/stretch_families.h"

namespace veltrane::inline graphics {

namespace stretch_blit_detail {

constinit const std::array<StretchModeKernels, kFirstHighMode - 1> kLowStretchKernels = StretchKernelsFrom<1>(
    std::make_index_sequence<kFirstHighMode - 1>());

}  // namespace stretch_blit_detail

}  // namespace veltrane::inline graphics
