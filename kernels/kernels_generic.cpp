// Generic build: any x86-64 processor (SSE2), 4 floats or 2 doubles a vector, no fused
// multiply-adds.
#include <tuple>

#include "kernels/array_kernels.h"
#include "kernels/byte_scrambler.h"
#include "kernels/kernel_builds.h"
#include "kernels/pan_law.h"
#include "kernels/phase_shaping_kernels.h"
#include "kernels/resample_kernels.h"
#include "kernels/segment_kernels.h"
#include "kernels/vector_traits_scalar.h"
#include "kernels/vector_traits_sse2.h"
#include "kernels/wavetable_kernels.h"

namespace veltrane::kernels::generic {

struct Tag {};

struct Build {
    static constexpr int kIndex = 0;
    static constexpr bool kFused = false;
    using Floats = std::tuple<Float4>;
    using Doubles = std::tuple<Double2>;
    using Float1 = ScalarFloat<Tag, false>;
    using Double1 = ScalarDouble<Tag, false>;
    using LinearOscillatorSteps = std::tuple<>;  // every sample one at a time
    using CubicOscillatorSteps = std::tuple<Float4>;
    using PositionSteps = std::tuple<Float4>;
    static constexpr int kScrambleBytesPerPass = 2;
};

constinit const KernelBuild kOwnKernels{VELTRANE_KERNEL_LIST(VELTRANE_OWN_KERNEL)};

}  // namespace veltrane::kernels::generic
