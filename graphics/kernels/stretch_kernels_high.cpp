/*
 * Builds at compile time the stretch loops for modes kFirstHighMode to kBlendModeCount - 1, with
 * entry 0 for kFirstHighMode.
 */
#include "graphics/kernels/stretch_families.h"

namespace veltrane::inline graphics {

namespace stretch_blit_detail {

constinit const std::array<StretchModeKernels, kBlendModeCount - kFirstHighMode> kHighStretchKernels =
    StretchKernelsFrom<kFirstHighMode>(std::make_index_sequence<kBlendModeCount - kFirstHighMode>());

}  // namespace stretch_blit_detail

}  // namespace veltrane::inline graphics
