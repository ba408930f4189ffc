/*
 * Instantiates the rotate kernels for modes 1 to kFirstHighMode - 1 into a table that needs no
 * run-time initialisation.
 */
#include "graphics/kernels/stretch_families.h"

namespace veltrane::inline graphics {

namespace stretch_blit_detail {

constinit const std::array<RotateModeKernels, kFirstHighMode - 1> kLowRotateKernels = RotateKernelsFrom<1>(
    std::make_index_sequence<kFirstHighMode - 1>());

}  // namespace stretch_blit_detail

}  // namespace veltrane::inline graphics
