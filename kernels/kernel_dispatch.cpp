#include "core/instruction_set.h"
#include "kernels/kernel_builds.h"
#include "kernels/vector_math_hooks.h"

namespace veltrane::kernels {

namespace {

template <class Function>
Function PickBuild(KernelLevels levels, int build, Function generic, Function avx2, Function avx512) {
    switch (BuildRunAt(levels, build)) {
        case 0: return generic;
        case 1: return avx2;
        default: return avx512;
    }
}

/// The table of one build: its own functions and, where it has none, those of the build that
/// stands in for it.
KernelBuild ComposeBuild(int build) {
    return KernelBuild{
#define VELTRANE_PICK_KERNEL(Name, member, levels, Signature)                                               \
    .member = PickBuild(KernelLevels::levels, build, generic::kOwnKernels.member, avx2::kOwnKernels.member, \
                        avx512::kOwnKernels.member),
        VELTRANE_KERNEL_LIST(VELTRANE_PICK_KERNEL)
#undef VELTRANE_PICK_KERNEL
    };
}

}  // namespace

const KernelBuild& GenericKernels() {
    static const KernelBuild build = ComposeBuild(0);
    return build;
}

const KernelBuild& Avx2Kernels() {
    static const KernelBuild build = ComposeBuild(1);
    return build;
}

const KernelBuild& Avx512Kernels() {
    static const KernelBuild build = ComposeBuild(2);
    return build;
}

const KernelBuild& KernelBuildForLevel(int level) {
    if (level > 8) return Avx512Kernels();
    if (level == 8) return Avx2Kernels();
    return GenericKernels();
}

const VectorMathHooks* VectorMathOfBuild(int build) {
    if (build == 1) return &avx2::kVectorMath;
    if (build == 2) return &avx512::kVectorMath;
    return nullptr;
}

namespace {

/// A kernel's pointer starts at its dispatcher, which has the kernel's very signature: it picks
/// the build for this processor, keeps it in the pointer and forwards the call unchanged (a tail
/// call), so the first call behaves like every later one. Threads that race through it all store
/// the same function.
template <auto Member, auto& Pointer, class Signature>
struct KernelDispatcher;

template <auto Member, auto& Pointer, class R, class... Args>
struct KernelDispatcher<Member, Pointer, R(Args...)> {
    static R Call(Args... args) {
        const auto build = KernelBuildForLevel(GetInstructionSetLevel()).*Member;
        Pointer.Resolve(build);
        return build(args...);
    }
};

}  // namespace

#define VELTRANE_DEFINE_KERNEL_POINTER(Name, member, levels, Signature) \
    constinit KernelPointer<Signature> Name{&KernelDispatcher<&KernelBuild::member, Name, Signature>::Call};
VELTRANE_KERNEL_LIST(VELTRANE_DEFINE_KERNEL_POINTER)
#undef VELTRANE_DEFINE_KERNEL_POINTER

}  // namespace veltrane::kernels
