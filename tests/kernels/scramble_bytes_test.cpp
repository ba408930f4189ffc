/*
 * Checks the byte-scrambling kernel in three ways: which build each instruction set level selects,
 * whether the builds agree with a plain byte-by-byte loop, and whether a second pass undoes the
 * first. The key is passed by pointer and advanced in place, so the tests compare the final key as
 * well as the bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernels/kernels.h"
#include "core/instruction_set.h"

using namespace veltrane;

namespace {

using namespace veltrane::kernels;

// The key sequence spelled out once, independent of both builds.
std::vector<uint8_t> Reference(std::vector<uint8_t> data, uint8_t& key) {
    for (uint8_t& b : data) {
        b ^= key;
        // The next key depends only on the current key, never on the data, so a second pass from
        // the same starting key repeats the sequence and the XORs cancel.
        key = static_cast<uint8_t>((key + kScrambleAddend) ^ kScrambleMask);
    }
    return data;
}

std::vector<uint8_t> Sample(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + 5);
    return v;
}

TEST(ScrambleBytes, BuildChosenForEachLevel) {
    for (int level = 0; level <= 7; ++level)
        EXPECT_EQ(KernelBuildForLevel(level).scrambleBytes, GenericKernels().scrambleBytes) << level;
    EXPECT_EQ(KernelBuildForLevel(8).scrambleBytes, Avx2Kernels().scrambleBytes);
    // If both tables held the same pointer, the equalities above and below could not tell which
    // build was chosen.
    EXPECT_NE(Avx2Kernels().scrambleBytes, GenericKernels().scrambleBytes);
    // The AVX-512 level keeps the generic scrambler.
    EXPECT_EQ(KernelBuildForLevel(9).scrambleBytes, GenericKernels().scrambleBytes);
}

// Every build this processor can run matches the reference, for odd lengths at unaligned
// addresses, and carries the key from call to call.
TEST(ScrambleBytes, EveryRunnableBuildMatchesTheReference) {
    // Stops at this processor's level, since a higher build may use instructions it cannot
    // execute.
    const int level = GetInstructionSetLevel();
    for (int buildLevel = 0; buildLevel <= level; ++buildLevel) {
        const ScrambleBytesFunction scramble = KernelBuildForLevel(buildLevel).scrambleBytes;
        for (size_t length : {0, 1, 2, 3, 4, 5, 7, 10, 31, 33, 1001}) {
            for (size_t offset : {0, 1, 3}) {
                std::vector<uint8_t> storage(length + offset);
                const std::vector<uint8_t> data = Sample(length);
                std::copy(data.begin(), data.end(), storage.begin() + static_cast<long>(offset));
                // Varies the starting key by case, wrapping modulo 256: length 1001 with offset 3
                // gives 7010, stored as 98.
                uint8_t key = static_cast<uint8_t>(length * 7 + offset);
                uint8_t referenceKey = key;
                const std::vector<uint8_t> expected = Reference(data, referenceKey);
                scramble(storage.data() + offset, static_cast<int32_t>(length), &key);
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), storage.begin() + static_cast<long>(offset)))
                    << "level " << buildLevel << " length " << length << " offset " << offset;
                EXPECT_EQ(key, referenceKey);
            }
        }
    }
}

TEST(ScrambleBytes, UnscramblesItselfAcrossAnyBlockSplit) {
    const std::vector<uint8_t> original = Sample(10);
    std::vector<uint8_t> once = original;
    uint8_t key1 = kScrambleSeed;
    ScrambleBytes(once.data(), 10, &key1);
    EXPECT_NE(once, original);

    std::vector<uint8_t> split = original;
    uint8_t key2 = kScrambleSeed;
    ScrambleBytes(split.data(), 3, &key2);
    // Continues with key2 as the first three bytes left it; reseeding here would break the match
    // with the single call.
    ScrambleBytes(split.data() + 3, 7, &key2);
    EXPECT_EQ(split, once);
    EXPECT_EQ(key2, key1);

    uint8_t key3 = kScrambleSeed;
    ScrambleBytes(once.data(), 10, &key3);
    EXPECT_EQ(once, original);
    EXPECT_EQ(key3, key1);

    // Zero and negative lengths must leave both the bytes and the key untouched.
    uint8_t key4 = 0x42;
    ScrambleBytes(once.data(), 0, &key4);
    ScrambleBytes(once.data(), -3, &key4);
    EXPECT_EQ(once, original);
    EXPECT_EQ(key4, 0x42);
}

}  // namespace
