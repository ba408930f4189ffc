#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/instruction_set.h"
#include "kernels/kernels.h"

using namespace veltrane;

namespace {

using namespace veltrane::kernels;

// Each test runs in a process of its own, so this is the kernel's very first call: threads race
// through the dispatcher of a kernel with a result, all get correct samples and phases, and the
// pointer ends resolved.
TEST(KernelDispatchThreads, FirstCallOfAReturningKernelFromManyThreads) {
    std::vector<float> storage(8195);
    for (size_t i = 0; i < storage.size(); ++i) storage[i] = static_cast<float>(i % 97) / 97.0f;
    const float* table = storage.data() + 1;
    const auto& build = KernelBuildForLevel(GetInstructionSetLevel());
    std::vector<float> expected(1000);
    const double expectedNext = build.runWavetableOscillatorCubic(&table, expected.data(), 0.1, 0.0123, 1000);

    std::vector<std::vector<float>> results(8, std::vector<float>(1000));
    std::vector<double> next(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back(
            [&, t] { next[t] = RunWavetableOscillatorCubic(&table, results[t].data(), 0.1, 0.0123, 1000); });
    for (auto& t : threads) t.join();
    for (size_t t = 0; t < results.size(); ++t) {
        EXPECT_EQ(results[t], expected);
        EXPECT_EQ(next[t], expectedNext);
    }
    EXPECT_EQ(RunWavetableOscillatorCubic.Get(), build.runWavetableOscillatorCubic);
}

}  // namespace
