// The float map and ramp kernel of every envelope segment shape at 4096 elements, in each build
// this processor runs, beside the shape's formula as a plain scalar loop with the C runtime's
// functions (-O2 -fno-tree-vectorize) and as the compiler's own vectorisation (-O3 -mavx2 -mfma).
// Prints every time, then per kernel the speed-ups scalar / AVX2, auto-vectorised / AVX2 and
// AVX2 / AVX-512 (above 1 means the build is faster).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/kernels/segment_kernels/reference_loops.h"
#include "bench/time_reporters.h"
#include "core/instruction_set.h"
#include "kernels/kernels.h"
#include "kernels/segment_blocks.h"

using namespace veltrane;

namespace {

using namespace veltrane::kernels;
using veltrane::bench::segments::kShapes;
using veltrane::bench::segments::LoopTable;

// Sizes the input, the output and the ramp step of 2.0 / kCount alike. The heading printed in main
// spells 4096 as text, so the two change together.
constexpr int32_t kCount = 4096;

/// Each shape's block over x in [0, 2], its kernels in the shape order of the reference table.
struct ShapeKernels {
    // The block's bytes held as doubles, because kernels and reference loops alike take their
    // parameters as const double*.
    std::vector<double> block;
    // A pointer to a member of KernelBuild rather than to a function, so that one table serves the
    // generic, AVX2 and AVX-512 builds: the build is chosen at the call by side.build->*k.map.
    SegmentMapFloatSignature* KernelBuild::*map;
    // Null for the two pair shapes, which have a map only; main tests it before registering a
    // ramp.
    SegmentRampFloatSignature* KernelBuild::*ramp;
};

// Copies the raw bytes, so Block must be trivially copyable. The division rounds down, so its size
// must also be a multiple of 8: a block of 40 bytes gives 5 doubles, while one of 44 would give 5
// as well and the memcpy would run past them.
template <class Block>
std::vector<double> Bytes(const Block& b) {
    std::vector<double> d(sizeof(Block) / sizeof(double));
    std::memcpy(d.data(), &b, sizeof(Block));
    return d;
}

// Position s here and position s in the reference LoopTable must be the same shape: main takes the
// name and the loops from one table and the block and kernels from the other, with the same index.
// A swapped pair would hand a loop another shape's block.
const std::vector<ShapeKernels>& Shapes() {
    static const std::vector<ShapeKernels> shapes{
        {Bytes(MakeLinearSegment(0, 1, 2, 3)), &KernelBuild::segmentLinearMapFloat, &KernelBuild::segmentLinearRampFloat},
        {Bytes(MakeQuadraticSegment(0, 1, 2, 3, 0.5)), &KernelBuild::segmentQuadraticMapFloat,
         &KernelBuild::segmentQuadraticRampFloat},
        {Bytes(MakeBezierSegment(0, 1, 2, 3, -0.5, 0.7)), &KernelBuild::segmentBezierMapFloat,
         &KernelBuild::segmentBezierRampFloat},
        {Bytes(MakeCubicSegment(0, 1, 0.5, 2, 3, -1)), &KernelBuild::segmentCubicMapFloat,
         &KernelBuild::segmentCubicRampFloat},
        {Bytes(MakeQuarticSegment(0, 1.5, -2, 0.7, 3, 1)), &KernelBuild::segmentQuarticMapFloat,
         &KernelBuild::segmentQuarticRampFloat},
        {Bytes(SegmentQuarticPairBlock{MakeQuarticSegment(0, 1, 2, 3, 4, 1), MakeQuarticSegment(1, -1, 2, -3, 4, 5), 1}),
         &KernelBuild::segmentQuarticPairMapFloat, nullptr},
        {Bytes(MakePowerSegment(0, 1, 2, 3, 0.4)), &KernelBuild::segmentPowerMapFloat,
         &KernelBuild::segmentPowerRampFloat},
        {Bytes(MakePowerPairSegment(0, 1, 2, 3, 0.4)), &KernelBuild::segmentPowerPairMapFloat, nullptr},
        {Bytes(MakeStairsSegment(0, 1, 2, 3, 7)), &KernelBuild::segmentStairsMapFloat,
         &KernelBuild::segmentStairsRampFloat},
        {Bytes(MakePulseSegment(0, 1, 2, 3, 7, 0)), &KernelBuild::segmentPulseMapFloat,
         &KernelBuild::segmentPulseRampFloat},
        {Bytes(MakeToothSegment(0, 1, 2, 3, 7, 0)), &KernelBuild::segmentToothMapFloat,
         &KernelBuild::segmentToothRampFloat},
        {Bytes(MakeTriangleSegment(0, 1, 2, 3, 7, 0)), &KernelBuild::segmentTriangleMapFloat,
         &KernelBuild::segmentTriangleRampFloat},
        {Bytes(MakeWaveSegment(0, 1, 2, 3, 7, 0)), &KernelBuild::segmentWaveMapFloat, &KernelBuild::segmentWaveRampFloat},
        {Bytes(MakeGaussianSegment(1, 3, 1, 0.5, 0, 2)), &KernelBuild::segmentGaussianMapFloat,
         &KernelBuild::segmentGaussianRampFloat},
    };
    return shapes;
}

// Exactly one of build and loops is set. The benchmark body tests build first and takes loops to
// be valid when build is null.
struct Side {
    const char* name;
    const KernelBuild* build;
    const LoopTable* loops;
};

// The generic build and the scalar loops are listed on any processor; the others need level 8
// (AVX2) or 9 (AVX-512). A side left out here is never registered, so its column later prints 0.
std::vector<Side> Sides() {
    const int level = GetInstructionSetLevel();
    std::vector<Side> sides{{"generic", &GenericKernels(), nullptr}};
    if (level >= 8) sides.push_back({"AVX2", &Avx2Kernels(), nullptr});
    if (level >= 9) sides.push_back({"AVX-512", &Avx512Kernels(), nullptr});
    sides.push_back({"scalar", nullptr, &veltrane::bench::segments::ScalarLoops()});
    // Needs the same level as the AVX2 kernels, since these loops are compiled with -mavx2 -mfma
    // and would hit illegal instructions on an older processor.
    if (level >= 8) sides.push_back({"autovec", nullptr, &veltrane::bench::segments::AutoVectorisedLoops()});
    return sides;
}

// Element i is 2i / 4096, so the values run from 0 to 1.99951, just short of 2. The ramps start at
// 0.0 with step 2.0 / kCount and so visit the same x, which makes a shape's map and ramp times
// comparable.
std::vector<float>& Input() {
    static std::vector<float> in = [] {
        std::vector<float> v(kCount);
        for (int32_t i = 0; i < kCount; ++i) v[i] = 2.0f * static_cast<float>(i) / kCount;
        return v;
    }();
    return in;
}

}  // namespace

// Works in three passes: register a benchmark for each kernel and side, run them all, then look
// the times up by name to print one row per kernel. Registration and lookup must therefore build
// the name the same way, as in "LinearMap/AVX2".
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::vector<Side> sides = Sides();
    const LoopTable& names = veltrane::bench::segments::ScalarLoops();
    // Shared by all the benchmarks and captured by reference, which holds because they run before
    // main returns. It isn't cleared between them, so the Gaussian loops, which add to out, start
    // from whatever the previous benchmark left.
    std::vector<float> out(kCount);
    std::vector<std::string> kernels;
    for (int s = 0; s < kShapes; ++s)
        for (bool ramp : {false, true}) {
            if (ramp && !Shapes()[s].ramp) continue;
            const std::string kernel = std::string(names.shapes[s].name) + (ramp ? "Ramp" : "Map");
            kernels.push_back(kernel);
            // s, ramp and side are captured by value because these loop variables are gone by the
            // time RunSpecifiedBenchmarks calls the lambda.
            for (const Side& side : sides)
                benchmark::RegisterBenchmark((kernel + "/" + side.name).c_str(), [s, ramp, side,
                                                                                  &out](benchmark::State& state) {
                    // Fetched before the timed loop, so that the first call's building of the
                    // static tables isn't measured.
                    const ShapeKernels& k = Shapes()[s];
                    const float* in = Input().data();
                    for (auto _ : state) {
                        if (side.build && ramp)
                            (side.build->*k.ramp)(k.block.data(), out.data(), 0.0, 2.0 / kCount, kCount);
                        else if (side.build) (side.build->*k.map)(k.block.data(), out.data(), in, kCount);
                        else if (ramp) side.loops->shapes[s].ramp(k.block.data(), out.data(), 0.0, 2.0 / kCount, kCount);
                        else side.loops->shapes[s].map(k.block.data(), out.data(), in, kCount);
                        // Makes the compiler assume that out is read after each call; otherwise it
                        // could drop stores whose result nobody uses.
                        benchmark::DoNotOptimize(out.data());
                        benchmark::ClobberMemory();
                    }
                    state.SetItemsProcessed(state.iterations() * kCount);
                });
        }
    MedianTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Gives 0.0 for a side that didn't run, whether the processor lacks it or a benchmark filter
    // left it out.
    auto at = [&](const std::string& kernel, const char* side) {
        const auto it = reporter.times.find(kernel + "/" + side);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    // Times, not speeds, so the slower side goes on top: 6000 ns over 1500 ns prints 4.00. A
    // missing time on either side gives nan instead of a division by zero.
    auto ratio = [](double num, double den) { return den > 0 && num > 0 ? num / den : std::nan(""); };
    std::printf("\n%-18s %9s %9s %9s %9s %9s  %9s %9s %9s\n", "kernel (4096)", "generic", "AVX2", "AVX-512", "scalar",
                "autovec", "scal/AVX2", "auto/AVX2", "AVX2/512");
    for (const std::string& k : kernels) {
        const double g = at(k, "generic"), a2 = at(k, "AVX2"), a5 = at(k, "AVX-512"), s = at(k, "scalar"),
                     v = at(k, "autovec");
        std::printf("%-18s %9.0f %9.0f %9.0f %9.0f %9.0f  %9.2f %9.2f %9.2f\n", k.c_str(), g, a2, a5, s, v, ratio(s, a2),
                    ratio(v, a2), ratio(a2, a5));
    }
    std::printf("(ns per call; a ratio above 1 means the second is faster; 0 and nan: build not runnable)\n");
    benchmark::Shutdown();
    return 0;
}
