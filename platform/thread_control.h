#pragma once
#include <cstdint>
#include <thread>

namespace veltrane::platform {

/// What the thread and scheduler code needs of the system beyond std::thread: kernel thread ids,
/// priorities, processor binding and the processor topology. Every call may come from any thread.

/// The kernel's id of the calling thread (the id that priority calls take).
int64_t CurrentKernelThreadId();

enum class PriorityOutcome {
    Applied,
    Refused,  // the system does not let this process raise priorities; nothing changed
    Failed,   // the thread is gone or the call failed otherwise
};

/// Applies a priority level to a thread: 0 idle, 1 lowest, 2 below normal, 3 normal,
/// 4 above normal, 5 highest, 6 time critical (mapped onto nice values). level is 0 to 6.
PriorityOutcome SetThreadPriorityLevel(int64_t kernelThreadId, int level);

/// Binds a thread to the logical processors whose bits are set in mask (bit n = processor n).
/// Returns false when the system refuses (for example when none of them is online).
bool BindThreadToProcessors(std::thread::native_handle_type thread, uint32_t mask);

/// Logical processors 0 to 31 that share a core with another logical processor
/// (simultaneous multithreading; on hybrid processors these are the performance cores).
/// error is 0 on success, else the system error number; mask is then 0.
struct ProcessorMaskResult {
    uint32_t mask = 0;
    int error = 0;
};
ProcessorMaskResult DetectMultithreadedCores();

/// Number of hardware threads, at least 1.
unsigned HardwareThreadCount();

}  // namespace veltrane::platform
