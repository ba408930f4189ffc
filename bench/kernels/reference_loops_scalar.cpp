// The references as scalar loops: compiled with -O2 -fno-tree-vectorize.
#include "bench/kernels/reference_loops.h"

using namespace veltrane;

namespace veltrane::bench {

namespace scalar {
struct Tag {};
}  // namespace scalar

const ReferenceLoops& ScalarLoops() { return Loops<scalar::Tag>::kLoops; }

}  // namespace veltrane::bench
