/*
 * Holds the area kernels of modes 1 to kFirstHighMode - 1.
 */
#include "graphics/kernels/shape_families.h"

namespace shape_detail {

constinit const std::array<AreaKernels, kFirstHighMode - 1> kLowAreaKernels =
    AreaKernelsFrom<1>(std::make_index_sequence<kFirstHighMode - 1>());

}  // namespace shape_detail
