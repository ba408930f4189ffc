/*
 * Draws numbers from one shared atomic state that is kept below 2^48 by masking at the seed, at
 * each step and in SetRandomState.
 */
#include "core/random.h"

#include <atomic>
#include <chrono>

namespace veltrane::inline core {

namespace {

constexpr uint64_t kMask48 = (uint64_t{1} << 48) - 1;

uint64_t StartSeed() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint64_t>(ms.count()) & kMask48;
}

std::atomic<uint64_t> g_randomState{StartSeed()};

// The product may wrap at 2^64 without harm, because only its low 48 bits are kept.
constexpr uint64_t NextRandomState(uint64_t state) { return (state * 0x5DEECE66Dull + 11) & kMask48; }

}  // namespace

uint32_t NextRandom32() {
    uint64_t old = g_randomState.load(std::memory_order_relaxed);
    uint64_t next = NextRandomState(old);
    // Two threads drawing at once each get their own step instead of the same number twice.
    while (!g_randomState.compare_exchange_weak(old, next, std::memory_order_relaxed)) next = NextRandomState(old);
    // Drops the low 16 bits, the weakest of such a generator: state 1 steps to 0x5DEECE678 and
    // yields 0x5DEEC.
    uint32_t result = static_cast<uint32_t>(next >> 16);
    return result == 0xFFFFFFFFu ? 0 : result;
}

uint64_t GetRandomState() { return g_randomState.load(std::memory_order_relaxed); }

void SetRandomState(uint64_t state) { g_randomState.store(state & kMask48, std::memory_order_relaxed); }

}  // namespace veltrane::inline core
