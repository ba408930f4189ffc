// The references for the compiler to vectorise: compiled with -O3 -mavx2 -mfma.
#include "bench/kernels/segment_kernels/reference_loops.h"

using namespace veltrane;

namespace veltrane::bench::segments {

namespace autovec {
struct Tag {};
}  // namespace autovec

const LoopTable& AutoVectorisedLoops() { return kLoops<autovec::Tag>; }

}  // namespace veltrane::bench::segments
