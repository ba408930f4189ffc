// The references as scalar loops: compiled with -O2 -fno-tree-vectorize.
#include "bench/kernels/segment_kernels/reference_loops.h"

using namespace veltrane;

namespace veltrane::bench::segments {

namespace scalar {
struct Tag {};
}  // namespace scalar

const LoopTable& ScalarLoops() { return kLoops<scalar::Tag>; }

}  // namespace veltrane::bench::segments
