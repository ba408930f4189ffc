/*
 * Instantiates the four rectangle kernels for each of the modes 14 to 26; mode m sits at index m -
 * 14.
 */
#include "graphics/kernels/rect_families.h"

namespace veltrane::inline graphics {

namespace rect_detail {

constinit const std::array<RectKernels, kBlendModeCount - shape_detail::kFirstHighMode> kHighRectKernels =
    RectKernelsFrom<shape_detail::kFirstHighMode>(
        std::make_index_sequence<kBlendModeCount - shape_detail::kFirstHighMode>());

}  // namespace rect_detail

}  // namespace veltrane::inline graphics
