#pragma once
// The phase-shaping modes as plain scalar loops, split as each build splits them: vector steps
// over count rounded down to 4, the rest one at a time. Fused steps follow the build's `fused`;
// the AVX builds' vector steps take exp, pow, sin and cos from the build's own approximations
// (through its test hooks), so every build is compared bit for bit.

#include <cstdint>
#include <vector>

#include "kernels/vector_math_hooks.h"
#include "tests/kernels/kernel_test_support.h"

using namespace veltrane;

namespace veltrane::kernels::test {

struct ShapeCall {
    const Wavetable* table;
    std::vector<float> phase;
    std::vector<float> param;  // sample i uses param[i >> (shift AND 31)]
    int32_t shift = 0;
    bool cubic = false;
};

/// What mode 1..29 writes for `call` in `build`.
std::vector<float> PhaseShapeReference(int mode, const ShapeCall& call, const TestBuild& build);

}  // namespace veltrane::kernels::test
