/*
 * Instantiates the four rectangle kernels for modes 1 to 13; mode m sits at index m - 1.
 */
#include "graphics/kernels/rect_families.h"

namespace veltrane::inline graphics {

namespace rect_detail {

constinit const std::array<RectKernels, shape_detail::kFirstHighMode - 1> kLowRectKernels = RectKernelsFrom<1>(
    std::make_index_sequence<shape_detail::kFirstHighMode - 1>());

}  // namespace rect_detail

}  // namespace veltrane::inline graphics
