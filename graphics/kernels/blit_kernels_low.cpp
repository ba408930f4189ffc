/*
 * Instantiates the blit kernels for modes 1 to kFirstHighMode - 1 into a constant-initialised
 * table.
 */
#include "graphics/kernels/blit_families.h"

namespace veltrane::inline graphics {

namespace blit_detail {

constinit const std::array<ModeKernels, kFirstHighMode - 1> kLowModeKernels = KernelsFrom<1>(
    std::make_index_sequence<kFirstHighMode - 1>());

}  // namespace blit_detail

}  // namespace veltrane::inline graphics
