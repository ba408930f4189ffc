// The phase-shaping references for the compiler to vectorise: compiled with -O3 -mavx2 -mfma.
#include "bench/kernels/phase_shaping_loops.h"

using namespace veltrane;

namespace veltrane::bench {

namespace autovec_shaping {
struct Tag {};
}  // namespace autovec_shaping

const PhaseShapeLoop* AutoVectorisedPhaseShapeLoops() { return PhaseShapeLoops<autovec_shaping::Tag>::kLoops; }

}  // namespace veltrane::bench
