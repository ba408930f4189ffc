/*
 * Shares one const RealFft among six threads that transform the same signal repeatedly, then
 * compares their spectra with a single-threaded result by exact equality.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernels/fft.h"
#include "tests/support/run_together.h"

using namespace veltrane;

namespace {

using veltrane::kernels::RealFft;

// One set-up, many threads, each with its own data and work area: every result is the same.
TEST(RealFftThreads, OneSetUpServesManyThreadsAtOnce) {
    const RealFft fft(12);
    const int32_t n = fft.Length();
    std::vector<float> signal(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) signal[i] = static_cast<float>((i * 7919) % 1000) / 1000.0f - 0.5f;
    std::vector<float> expected = signal, work(static_cast<size_t>(fft.WorkLength()));
    fft.Forward(expected.data(), work.data());
    constexpr int kThreads = 6;
    std::vector<std::vector<float>> results(kThreads);
    veltrane::test::RunTogether(kThreads, [&](int t) {
        std::vector<float> data = signal, own(static_cast<size_t>(fft.WorkLength()));
        for (int round = 0; round < 20; ++round) {
            // Forward overwrites its data, so each round starts again from the signal.
            data = signal;
            fft.Forward(data.data(), own.data());
        }
        // Results were sized beforehand and each thread writes only its own slot, so no lock is
        // needed.
        results[t] = data;
    });
    for (const auto& r : results) EXPECT_EQ(r, expected);
}

}  // namespace
