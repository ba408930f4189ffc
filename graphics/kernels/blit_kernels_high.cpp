/*
 * Builds the blit kernel table for the modes from kFirstHighMode up to kBlendModeCount - 1, as a
 * constant-initialised array.
 */
#include "graphics/kernels/blit_families.h"

namespace veltrane::inline graphics {

namespace blit_detail {

constinit const std::array<ModeKernels, kBlendModeCount - kFirstHighMode> kHighModeKernels = KernelsFrom<kFirstHighMode>(
    std::make_index_sequence<kBlendModeCount - kFirstHighMode>());

}  // namespace blit_detail

}  // namespace veltrane::inline graphics
