// AVX-512 build: compiled with the AVX-512 flags; chosen only at level 9.
#include "kernels/kernels.h"

namespace veltrane::kernels {

const KernelBuild& Avx512Kernels() {
    // The scrambler is a byte-serial recurrence that wide registers do not help; this level
    // uses the generic build.
    static const KernelBuild build{GenericKernels().scrambleBytes};
    return build;
}

}  // namespace veltrane::kernels
