#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kernels/kernels.h"
#include "core/instruction_set.h"

using namespace veltrane;

namespace {

using namespace veltrane::kernels;

// Each test runs in a process of its own, so this is the kernel's very first call: several
// threads race through the dispatcher, all get correct bytes, and the pointer ends resolved.
TEST(ScrambleBytesThreads, FirstCallFromManyThreads) {
    const auto dispatcher = ScrambleBytes.Get();
    std::vector<uint8_t> expected(1000, 0);
    uint8_t key = kScrambleSeed;
    KernelBuildForLevel(0).scrambleBytes(expected.data(), 1000, &key);

    std::vector<std::vector<uint8_t>> results(8, std::vector<uint8_t>(1000, 0));
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&r] {
            uint8_t k = kScrambleSeed;
            ScrambleBytes(r.data(), 1000, &k);
        });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, expected);
    EXPECT_NE(ScrambleBytes.Get(), dispatcher);
    EXPECT_EQ(ScrambleBytes.Get(), KernelBuildForLevel(GetInstructionSetLevel()).scrambleBytes);
}

}  // namespace
