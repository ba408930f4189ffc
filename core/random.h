#pragma once
#include <cstdint>

/// The process-wide casual random generator (48-bit linear congruential, drand48 constants),
/// seeded from the millisecond clock at start-up so that every run draws a different sequence.
/// For variations, seeds and dice only: it is predictable and must never make keys or secrets.
/// Safe from any thread: each call takes its own step of the shared state.

namespace veltrane::inline core {

/// Advances the shared state one step and returns bits 16 to 47 of the new state; 0xFFFFFFFF is
/// returned as 0, so dividing by 2^32 - 1 gives a value in [0, 1).
uint32_t NextRandom32();

/// The raw 48-bit state, for tests and for code that must replay a sequence.
uint64_t GetRandomState();
void SetRandomState(uint64_t state);

}  // namespace veltrane::inline core
