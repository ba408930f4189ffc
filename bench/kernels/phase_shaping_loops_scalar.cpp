// The phase-shaping references as scalar loops: compiled with -O2 -fno-tree-vectorize.
#include "bench/kernels/phase_shaping_loops.h"

using namespace veltrane;

namespace veltrane::bench {

namespace scalar_shaping {
struct Tag {};
}  // namespace scalar_shaping

const PhaseShapeLoop* ScalarPhaseShapeLoops() { return PhaseShapeLoops<scalar_shaping::Tag>::kLoops; }

}  // namespace veltrane::bench
