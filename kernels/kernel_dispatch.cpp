#include "kernels/kernels.h"
#include "core/instruction_set.h"

namespace veltrane::kernels {

const KernelBuild& KernelBuildForLevel(int level) {
    if (level > 8) return Avx512Kernels();
    if (level == 8) return Avx2Kernels();
    return GenericKernels();
}

namespace {

// Picks the build for this processor, keeps it in the kernel's pointer and forwards the call
// unchanged.
template <auto Member, auto& Pointer, class... Args>
void Dispatch(Args... args) {
    auto build = KernelBuildForLevel(GetInstructionSetLevel()).*Member;
    Pointer.Resolve(build);
    return build(args...);
}

void ScrambleBytesDispatcher(uint8_t* data, int32_t length, uint8_t* key);

}  // namespace

KernelPointer<void(uint8_t*, int32_t, uint8_t*)> ScrambleBytes{ScrambleBytesDispatcher};

namespace {

void ScrambleBytesDispatcher(uint8_t* data, int32_t length, uint8_t* key) {
    Dispatch<&KernelBuild::scrambleBytes, ScrambleBytes>(data, length, key);
}

}  // namespace
}  // namespace veltrane::kernels
