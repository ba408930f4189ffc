// Every phase-shaping mode at 1024 samples in each build this processor runs, beside the
// generic formulas as plain loops: a scalar loop (-O2 -fno-tree-vectorize) and the compiler's own
// vectorisation (-O3 -mavx2 -mfma). Prints every time, then per mode the speed-ups scalar / AVX2,
// auto-vectorised / AVX2 and AVX2 / AVX-512 (above 1 means the second is faster). Goals: AVX2 at
// least 3x the scalar loop for every mode; AVX-512 at least 1.5x AVX2 on modes 2, 11, 15, 22 and
// the windowed modes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/kernels/phase_shaping_loops.h"
#include "bench/time_reporters.h"
#include "core/instruction_set.h"
#include "kernels/phase_shaping_modes.h"

using namespace veltrane;

namespace {

using namespace veltrane::kernels;
using veltrane::bench::PhaseShapeLoop;

constexpr int32_t kCount = 1024;

struct Data {
    Data() : table(8195), phase(kCount), param(kCount), out(kCount), scratch(kCount) {
        uint32_t x = 0x2468ACE1u;
        auto next = [&x] {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            return static_cast<float>(x >> 8) * 0x1p-24f;  // [0, 1)
        };
        for (int32_t i = 0; i < 8192; ++i) table[i + 1] = std::sin(6.2831853f * i / 8192.0f);
        table[0] = table[8192], table[8193] = table[1], table[8194] = table[2];
        for (int32_t i = 0; i < kCount; ++i) phase[i] = static_cast<float>(i) / kCount, param[i] = next();
    }
    std::vector<float> table, phase, param, out, scratch;
};

struct Side {
    const char* name;
    const KernelBuild* build;
    const PhaseShapeLoop* loops;
};

std::vector<Side> Sides() {
    const int level = GetInstructionSetLevel();
    std::vector<Side> sides{{"generic", &GenericKernels(), nullptr}};
    if (level >= 8) sides.push_back({"AVX2", &Avx2Kernels(), nullptr});
    if (level >= 9) sides.push_back({"AVX-512", &Avx512Kernels(), nullptr});
    sides.push_back({"scalar", nullptr, veltrane::bench::ScalarPhaseShapeLoops()});
    if (level >= 8) sides.push_back({"autovec", nullptr, veltrane::bench::AutoVectorisedPhaseShapeLoops()});
    return sides;
}

std::string Name(int mode, const char* side) { return std::string(PhaseShapeName(mode)) + "/" + side; }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    static Data d;
    const std::vector<Side> sides = Sides();
    for (int mode = 1; mode <= kPhaseShapeModeCount; ++mode)
        for (const Side& side : sides)
            benchmark::RegisterBenchmark(Name(mode, side.name).c_str(), [mode, side](benchmark::State& state) {
                const float* T = d.table.data() + 1;
                for (auto _ : state) {
                    if (side.build)
                        PhaseShapeOfBuild(*side.build, mode)(&T, d.out.data(), d.phase.data(), d.param.data(), 0, kCount,
                                                             0);
                    else side.loops[mode - 1](T, d.out.data(), d.scratch.data(), d.phase.data(), d.param.data(), kCount);
                    benchmark::DoNotOptimize(d.out.data());
                    benchmark::ClobberMemory();
                }
                state.SetItemsProcessed(state.iterations() * kCount);
            });
    MedianTimeReporter reporter;  // with --benchmark_repetitions, the medians
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto at = [&](int mode, const char* side) {
        const auto it = reporter.times.find(Name(mode, side));
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    auto ratio = [](double num, double den) { return den > 0 && num > 0 ? num / den : std::nan(""); };
    std::printf("\n%-26s %9s %9s %9s %9s %9s  %9s %9s %9s\n", "mode", "generic", "AVX2", "AVX-512", "scalar", "autovec",
                "scal/AVX2", "auto/AVX2", "AVX2/512");
    for (int mode = 1; mode <= kPhaseShapeModeCount; ++mode) {
        const double a2 = at(mode, "AVX2"), a5 = at(mode, "AVX-512"), s = at(mode, "scalar"), v = at(mode, "autovec");
        std::printf("%2d %-23s %9.0f %9.0f %9.0f %9.0f %9.0f  %9.2f %9.2f %9.2f\n", mode, PhaseShapeName(mode),
                    at(mode, "generic"), a2, a5, s, v, ratio(s, a2), ratio(v, a2), ratio(a2, a5));
    }
    std::printf("(ns per call of %d samples; 0 and nan: build not runnable)\n", kCount);
    benchmark::Shutdown();
    return 0;
}
