// AVX-512 build: compiled with the AVX-512 flags (F, DQ, BW, VL); chosen only at level 9. 16
// floats or 8 doubles a vector, then 8- and 4-float steps where the kernel has them.
#include "kernels/vector_traits_avx512.h"  // first: see its note on GCC 12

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

namespace veltrane::kernels::avx512 {

struct Tag {};
using Float8 = AvxFloat8<Tag>;
using Float4 = AvxFloat4<Tag>;

struct Build {
    static constexpr int kIndex = 2;
    static constexpr bool kFused = true;
    using Floats = std::tuple<Float16, Float8, Float4>;
    using Doubles = std::tuple<Double8, AvxDouble4<Tag>>;
    using Float1 = ScalarFloat<Tag, true>;
    using Double1 = ScalarDouble<Tag, true>;
    using LinearOscillatorSteps = std::tuple<Float16>;
    using CubicOscillatorSteps = std::tuple<Float16>;
    using PositionSteps = std::tuple<Float8, Float4>;  // eight 64-bit positions fill a register
};

constinit const KernelBuild kOwnKernels{VELTRANE_KERNEL_LIST(VELTRANE_OWN_KERNEL)};

using Hooks = body::VectorMathTestHooks<Float4, Float8, Float16>;
using DoubleHooks = body::DoubleMathTestHooks<Build, 2, 4, 8>;
constinit const VectorMathHooks kVectorMath{&Hooks::SinHook,       &Hooks::CosHook,       &Hooks::ExpHook,
                                            &Hooks::LogHook,       &Hooks::PowHook,       &DoubleHooks::SinHook,
                                            &DoubleHooks::ExpHook, &DoubleHooks::LogHook, &DoubleHooks::PowHook};

}  // namespace veltrane::kernels::avx512
