/*
 * Instantiates both line kernels for modes 1 to 13; mode m sits at index m - 1.
 */
#include "graphics/kernels/shape_families.h"

namespace veltrane::inline graphics {

namespace shape_detail {

constinit const std::array<LineKernels, kFirstHighMode - 1> kLowLineKernels = LineKernelsFrom<1>(
    std::make_index_sequence<kFirstHighMode - 1>());

}  // namespace shape_detail

}  // namespace veltrane::inline graphics
