#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/generator/signal_generator.h"
#include "tests/support/run_together.h"

using namespace veltrane;

namespace veltrane::audio {
namespace {

// A reader holding the shared lock never sees a half-written table: every snapshot is one of
// the two cycles the writer alternates between.
TEST(SignalGeneratorThreads, RecomputeBesideAReaderHoldingTheSharedLock) {
    SignalGenerator g;
    g.Normalize = false;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    veltrane::test::RunTogether(2, [&](int t) {
        if (t == 0) {
            for (int i = 0; i < 40; ++i) {
                g.PendingShape.Shape = i % 2 == 0 ? kShapeSaw : kShapeSine;
                g.ApplyPendingSettings();
                g.Recompute();
            }
            done = true;
        } else {
            while (!done) {
                ScopedLock guard(g.Lock(), true, false);
                const float* table = g.Table();
                const bool saw = table[0] == 1.0f;
                const float expected = saw ? OscillatorTable(ShapeSaw)[6000] : OscillatorTable(ShapeSine)[6000];
                if (table[6000] != expected) ++torn;
            }
        }
    });
    EXPECT_EQ(torn.load(), 0);
}

// Two generators render at once: the shared tables and plan are only read, the work buffers are
// each render's own.
TEST(SignalGeneratorThreads, TwoGeneratorsRenderAtOnce) {
    std::unique_ptr<SignalGenerator> gens[2] = {std::make_unique<SignalGenerator>(), std::make_unique<SignalGenerator>()};
    for (auto& g : gens) {
        g->PendingShape.Smoothness = 0.5;  // the smoother's FFT pass
        g->PendingShape.Shape = 11;
        g->ApplyPendingSettings();
    }
    std::vector<float> results[2];
    veltrane::test::RunTogether(2, [&](int t) {
        SignalGenerator& g = *gens[t];
        for (int i = 0; i < 10; ++i) {
            g.Mode = i % 2;
            g.Recompute();
        }
        results[t].assign(g.Table(), g.Table() + kCycleLength);
    });
    EXPECT_EQ(results[0], results[1]);
}

}  // namespace
}  // namespace veltrane::audio
