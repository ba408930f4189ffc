// AVX2 build: compiled with -mavx2 -mfma; chosen only at level 8 and above. 8 floats or 4
// doubles a vector, then a 4-float step where the kernel has one; fused multiply-adds where the
// kernels say so.
#include <tuple>

#include "kernels/array_kernels.h"
#include "kernels/byte_scrambler.h"
#include "kernels/kernel_builds.h"
#include "kernels/pan_law.h"
#include "kernels/phase_shaping_kernels.h"
#include "kernels/resample_kernels.h"
#include "kernels/segment_kernels.h"
#include "kernels/vector_math.h"
#include "kernels/vector_math_double.h"
#include "kernels/vector_math_hooks.h"
#include "kernels/vector_traits_avx.h"
#include "kernels/vector_traits_scalar.h"
#include "kernels/wavetable_kernels.h"

namespace veltrane::kernels::avx2 {

struct Tag {};
using Float8 = AvxFloat8<Tag>;
using Float4 = AvxFloat4<Tag>;

struct Build {
    static constexpr int kIndex = 1;
    static constexpr bool kFused = true;
    using Floats = std::tuple<Float8, Float4>;
    using Doubles = std::tuple<AvxDouble4<Tag>>;
    using Float1 = ScalarFloat<Tag, true>;
    using Double1 = ScalarDouble<Tag, true>;
    using LinearOscillatorSteps = std::tuple<Float8>;
    using CubicOscillatorSteps = std::tuple<Float8>;
    using PositionSteps = std::tuple<Float8, Float4>;
    static constexpr int kScrambleBytesPerPass = 4;
};

constinit const KernelBuild kOwnKernels{VELTRANE_KERNEL_LIST(VELTRANE_OWN_KERNEL)};

using Hooks = body::VectorMathTestHooks<Float4, Float8>;
using DoubleHooks = body::DoubleMathTestHooks<Build, 2, 4>;
constinit const VectorMathHooks kVectorMath{&Hooks::SinHook,       &Hooks::CosHook,       &Hooks::ExpHook,
                                            &Hooks::LogHook,       &Hooks::PowHook,       &DoubleHooks::SinHook,
                                            &DoubleHooks::ExpHook, &DoubleHooks::LogHook, &DoubleHooks::PowHook};

}  // namespace veltrane::kernels::avx2
