// The references for the compiler to vectorise: compiled with -O3 -mavx2 -mfma.
#include "bench/kernels/reference_loops.h"

using namespace veltrane;

namespace veltrane::bench {

namespace autovec {
struct Tag {};
}  // namespace autovec

const ReferenceLoops& AutoVectorisedLoops() { return Loops<autovec::Tag>::kLoops; }

}  // namespace veltrane::bench
