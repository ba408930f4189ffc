/*
 * Holds the area kernels of the modes from kFirstHighMode up to 26, built as a constant table.
 */
#include "graphics/kernels/shape_families.h"

namespace veltrane::inline graphics {

namespace shape_detail {

constinit const std::array<AreaKernels, kBlendModeCount - kFirstHighMode> kHighAreaKernels =
    AreaKernelsFrom<kFirstHighMode>(std::make_index_sequence<kBlendModeCount - kFirstHighMode>());

}  // namespace shape_detail

}  // namespace veltrane::inline graphics
