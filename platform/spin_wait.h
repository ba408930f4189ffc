#pragma once
// Processor and scheduler hints for spinning waits.

#include <cstdint>

namespace veltrane::platform {

/// One processor pause hint (eases the core while a spin loop polls).
void CpuPause();
/// Gives the rest of the time slice to another ready thread.
void YieldThread();
/// A process-unique id of the calling thread, never 0.
uint64_t CurrentThreadId();

}  // namespace veltrane::platform
