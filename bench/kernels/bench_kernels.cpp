// The vector kernels of each build this processor runs beside their formulas as plain loops:
// a scalar loop (-O2 -fno-tree-vectorize) and the compiler's own vectorisation (-O3 -mavx2
// -mfma), at 4096 and 1M elements. Prints every time, then per kernel and size the speed-ups:
// scalar / AVX2, auto-vectorised / AVX2 and AVX2 / AVX-512 (above 1 means the build is faster).
// The AVX-512 column is what that level runs: the AVX2 build where kernels/kernels.h gives the
// level to it (Avx2At512), which is where this table showed the AVX-512 body slower. Pass
// --benchmark_repetitions=N to compare medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/kernels/reference_loops.h"
#include "bench/time_reporters.h"
#include "core/instruction_set.h"
#include "kernels/kernels.h"

using namespace veltrane;

namespace {

using veltrane::bench::ReferenceLoops;
using namespace veltrane::kernels;

/// Inputs and outputs of one size, shared by every side.
struct Data {
    // Registers one benchmark per kernel, size and side, runs them, then reads the times back by
    // name to print a table. Kernels lists the calls, Sides the builds this processor can execute,
    // and a Kernel's function applied to a Side is what gets timed. All sides of one size share a
    // Data object, so they read equal inputs and write to the same output buffers. Names tie
    // registration and table together, so both have to use the same format and side labels.
    explicit Data(int32_t n)
        : n(n), a(n), b(n), phase(n), out(n), out2(n), table(8195), source(n + 4), in2(2 * n), out2d(2 * n) {
        uint32_t x = 0x12345678u;
        auto next = [&x] {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            return static_cast<float>(x >> 8) * 0x1p-24f;  // [0, 1)
        };
        for (int32_t i = 0; i < n; ++i) a[i] = next() * 4 - 2, b[i] = next() * 4 - 2, phase[i] = next();
        for (float& v : table) v = next() * 2 - 1;
        for (float& v : source) v = next() * 2 - 1;
        for (double& v : in2) v = next() * 8 - 4;
    }
    // Starts one sample in, so a reader may touch index -1. With 8195 samples the valid indexes
    // from here run from -1 to 8193, which leaves cubic reads their neighbours at both ends.
    const float* T() const { return table.data() + 1; }
    int32_t n;
    std::vector<float> a, b, phase, out, out2, table, source;
    std::vector<double> in2, out2d;
};

// Creates the buffers on first request for a size and keeps them until the program ends. The
// unique_ptr keeps each Data at a fixed address while the map grows, so returned references stay
// valid.
Data& DataOf(int32_t n) {
    static std::map<int32_t, std::unique_ptr<Data>> all;
    auto& d = all[n];
    if (!d) d = std::make_unique<Data>(n);
    return *d;
}

constexpr float kPanMatrix[4] = {0.63f, 0.0f, 0.16f, 0.8f};
constexpr double kRate = 0.73;
// A step on a scale where 2^32 is one whole turn of the phase; the kernel builds get it divided
// down to a fraction, about 0.000278 per sample.
constexpr uint32_t kOscillatorStep = 0x0123457u;

// One operation in two forms with matching arguments, so that the times compare like with like. An
// empty reference means there is no plain loop, and main then registers no scalar or autovec run
// for it.
struct Kernel {
    const char* name;
    std::function<void(const KernelBuild&, Data&)> build;
    std::function<void(const ReferenceLoops&, Data&)> reference;
};

// The list is static because main's registered lambdas hold references to its elements, which have
// to outlive the runs.
const std::vector<Kernel>& Kernels() {
    static const std::vector<Kernel> kernels{
        {"ScaleThenOffset",
         [](const KernelBuild& k, Data& d) { k.scaleThenOffsetFloat(d.out.data(), d.a.data(), d.n, 1.5f, 0.25f); },
         [](const ReferenceLoops& r, Data& d) { r.scaleThenOffset(d.out.data(), d.a.data(), d.n, 1.5f, 0.25f); }},
        {"WeightedSum",
         [](const KernelBuild& k, Data& d) { k.weightedSum(d.out.data(), d.a.data(), d.b.data(), d.n, 0.3f, 0.7f); },
         [](const ReferenceLoops& r, Data& d) { r.weightedSum(d.out.data(), d.a.data(), d.b.data(), d.n, 0.3f, 0.7f); }},
        {"ClampArray", [](const KernelBuild& k, Data& d) { k.clampArray(d.out.data(), d.a.data(), d.n, -1.0f, 1.0f); },
         [](const ReferenceLoops& r, Data& d) { r.clamp(d.out.data(), d.a.data(), d.n, -1.0f, 1.0f); }},
        {"ApplyPanLaw",
         [](const KernelBuild& k, Data& d) {
             k.applyPanLaw(d.out.data(), d.out2.data(), d.a.data(), d.b.data(), d.n, 0.8f, 0.2f, 0.5f, 0, nullptr);
         },
         [](const ReferenceLoops& r, Data& d) {
             r.panLaw(d.out.data(), d.out2.data(), d.a.data(), d.b.data(), d.n, kPanMatrix);
         }},
        {"WavetableReadCubic",
         [](const KernelBuild& k, Data& d) {
             // The kernel takes the address of a table pointer, so the pointer needs a named
             // local; the plain loop takes the pointer itself.
             const float* t = d.T();
             k.wavetableReadCubic(&t, d.out.data(), d.phase.data(), d.n);
         },
         [](const ReferenceLoops& r, Data& d) { r.readCubic(d.T(), d.out.data(), d.phase.data(), d.n); }},
        // The linear readers have no plain-loop side: they are here for the choice of build.
        {"WavetableReadLinear",
         [](const KernelBuild& k, Data& d) {
             const float* t = d.T();
             k.wavetableReadLinear(&t, d.out.data(), d.phase.data(), d.n);
         },
         nullptr},
        {"RunWavetableOscillator",
         [](const KernelBuild& k, Data& d) {
             const float* t = d.T();
             k.runWavetableOscillator(&t, d.out.data(), 0.1, kOscillatorStep / 4294967295.0, d.n);
         },
         nullptr},
        {"RunWavetableOscillatorCubic",
         [](const KernelBuild& k, Data& d) {
             const float* t = d.T();
             k.runWavetableOscillatorCubic(&t, d.out.data(), 0.1, kOscillatorStep / 4294967295.0, d.n);
         },
         [](const ReferenceLoops& r, Data& d) {
             // The start phase 0.1 in 32-bit form: 0.1 * 2^32 = 429496729.6, cut to 429496729.
             r.oscillatorCubic(d.T(), d.out.data(), 429496729u, kOscillatorStep, d.n);
         }},
        {"ResampleCubic",
         [](const KernelBuild& k, Data& d) { k.resampleCubic(d.out.data(), d.n, d.source.data() + 1, d.n, 1.0, kRate); },
         [](const ReferenceLoops& r, Data& d) {
             // The loop takes positions as 32.32 fixed point. The start 1.0 becomes 1 << 32 and
             // the rate 0.73 becomes 3135326126, its fraction cut off. Passing source + 1 leaves a
             // sample before the first position for the cubic.
             r.resampleCubic(d.out.data(), d.n, d.source.data() + 1, int64_t{1} << 32,
                             static_cast<int64_t>(kRate * 4294967296.0));
         }},
        {"NormalizeVectors2D",
         [](const KernelBuild& k, Data& d) { k.normalizeVectors2D(d.out2d.data(), d.in2.data(), d.n); },
         [](const ReferenceLoops& r, Data& d) { r.normalize(d.out2d.data(), d.in2.data(), d.n); }},
    };
    return kernels;
}

// Exactly one of build and reference is set; main branches on which one it is.
struct Side {
    const char* name;
    const KernelBuild* build;
    const ReferenceLoops* reference;
};

// The vector builds are added only at levels that can execute them, since their instructions would
// fault on a lesser processor. The autovec loops are compiled for AVX2 and FMA, so they share the
// AVX2 condition; generic and scalar are present at every level. The labels are the ones main
// looks up.
std::vector<Side> Sides() {
    const int level = GetInstructionSetLevel();
    std::vector<Side> sides{{"generic", &GenericKernels(), nullptr}};
    if (level >= 8) sides.push_back({"AVX2", &Avx2Kernels(), nullptr});
    if (level >= 9) sides.push_back({"AVX-512", &Avx512Kernels(), nullptr});
    sides.push_back({"scalar", nullptr, &veltrane::bench::ScalarLoops()});
    if (level >= 8) sides.push_back({"autovec", nullptr, &veltrane::bench::AutoVectorisedLoops()});
    return sides;
}

// Gives for example "ClampArray/4096/AVX2", the key under which main's table finds the time again.
std::string Name(const Kernel& k, int32_t n, const Side& s) {
    return std::string(k.name) + "/" + std::to_string(n) + "/" + s.name;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::vector<Side> sides = Sides();
    const int32_t sizes[] = {4096, 1 << 20};
    for (const Kernel& kernel : Kernels())
        for (int32_t n : sizes)
            for (const Side& side : sides) {
                // Skips the plain-loop sides of kernels without one. Calling an empty
                // std::function would throw.
                if (side.reference != nullptr && !kernel.reference) continue;
                // n and side are captured by value because they are loop variables, gone when the
                // benchmarks run later. The kernel can be a reference since the list is static.
                benchmark::RegisterBenchmark(Name(kernel, n, side).c_str(), [&kernel, n, side](benchmark::State& state) {
                    // Fetched ahead of the loop, so creating and filling the buffers is not timed.
                    Data& d = DataOf(n);
                    for (auto _ : state) {
                        if (side.build) kernel.build(*side.build, d);
                        else kernel.reference(*side.reference, d);
                        benchmark::DoNotOptimize(d.out.data());
                        benchmark::DoNotOptimize(d.out2d.data());
                        // Makes the compiler treat the outputs as read, so the stores cannot be
                        // dropped or moved out of the loop.
                        benchmark::ClobberMemory();
                    }
                    state.SetItemsProcessed(state.iterations() * n);
                });
            }
    MedianTimeReporter reporter;  // with --benchmark_repetitions, the medians
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::map<std::string, double>& time = reporter.times;
    // Rebuilds the name from its parts and returns 0 for a build that did not run, whether the
    // processor lacks it, the kernel has no loop or a filter left it out.
    auto at = [&](const Kernel& k, int32_t n, const char* side) {
        const auto it = time.find(std::string(k.name) + "/" + std::to_string(n) + "/" + side);
        return it == time.end() ? 0.0 : it->second;
    };
    std::printf("\n%-28s %8s %10s %10s %10s %10s %10s  %9s %9s %9s\n", "kernel", "n", "generic", "AVX2", "AVX-512",
                "scalar", "autovec", "scal/AVX2", "auto/AVX2", "AVX2/512");
    for (const Kernel& k : Kernels())
        for (int32_t n : sizes) {
            const double g = at(k, n, "generic"), a2 = at(k, n, "AVX2"), a5 = at(k, n, "AVX-512"), s = at(k, n, "scalar"),
                         v = at(k, n, "autovec");
            // Time of the first build over time of the second: 4000 ns scalar against 500 ns AVX2
            // prints 8.00. A missing time gives nan instead of a misleading 0 or a division by
            // zero.
            auto ratio = [](double num, double den) { return den > 0 && num > 0 ? num / den : std::nan(""); };
            std::printf("%-28s %8d %10.0f %10.0f %10.0f %10.0f %10.0f  %9.2f %9.2f %9.2f\n", k.name, n, g, a2, a5, s, v,
                        ratio(s, a2), ratio(v, a2), ratio(a2, a5));
        }
    std::printf("(ns per call; a ratio above 1 means the second build is faster; 0 and nan: build not runnable)\n");
    benchmark::Shutdown();
    return 0;
}
