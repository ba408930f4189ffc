#pragma once
// How the three build sources and the dispatch meet; included by the kernels' own sources only.
//
// One source, three compilations: every kernel body is a template over a build's traits
// (body::Name<Build>, in the kernel body headers), and each build source (kernels_generic.cpp,
// kernels_avx2.cpp with -mavx2 -mfma, kernels_avx512.cpp with the AVX-512 flags) instantiates
// the bodies with its own Build, whose types live in that build's namespace. So every function
// a build compiles is either in its namespace or a template on its traits, and the linker never
// merges code of two builds. A plain inline function shared by the builds would be emitted by
// each build and the linker would keep one copy, possibly AVX-512 code on an AVX2 processor:
// tools/check_kernel_isa.py checks the library for vector code outside the AVX namespaces.
//
// A body that calls another kernel (FillRamp, ScaleThenOffset, FillPositionRamp) calls it as
// Pointer.Get()(args), or from code compiled for any processor (as ResampleCubic's frame does),
// so that no inline call wrapper with float arguments is compiled by an AVX build.
//
// Each build source exports only data: its own table (null where it borrows another level's
// build) and, for the AVX builds, the vector-maths test hooks. The dispatch (compiled for any
// processor) composes the level tables from them.

#include "kernels/kernels.h"
#include "kernels/vector_math_hooks.h"

namespace veltrane::kernels {

/// Which of the three builds (0 generic, 1 AVX2, 2 AVX-512) runs a kernel at build `build`.
constexpr int BuildRunAt(KernelLevels levels, int build) {
    switch (levels) {
        case KernelLevels::EachLevel: return build;
        case KernelLevels::OneForAll: return 0;
        case KernelLevels::GenericAt512: return build == 2 ? 0 : build;
        case KernelLevels::Avx2At512: return build == 2 ? 1 : build;
    }
    return 0;
}

/// A build's own table entry: the body instantiated with Build when the build has its own
/// function for the kernel, else null (the body is then not instantiated in this build at all).
template <class Build, KernelLevels levels, class Function, class Make>
constexpr Function OwnKernel(Make make) {
    if constexpr (BuildRunAt(levels, Build::kIndex) == Build::kIndex) return make.template operator()<Build>();
    else return nullptr;
}

// One entry of a build's own table; used with VELTRANE_KERNEL_LIST inside a KernelBuild
// initialiser in a scope where `Build` names the build's traits.
#define VELTRANE_OWN_KERNEL(Name, member, levels, Signature) \
    .member = OwnKernel<Build, KernelLevels::levels, KernelFunction<Signature>>([]<class B>() { return &body::Name<B>; }),

namespace generic {
extern const KernelBuild kOwnKernels;
}
namespace avx2 {
extern const KernelBuild kOwnKernels;
extern const VectorMathHooks kVectorMath;
}  // namespace avx2
namespace avx512 {
extern const KernelBuild kOwnKernels;
extern const VectorMathHooks kVectorMath;
}  // namespace avx512

}  // namespace veltrane::kernels
