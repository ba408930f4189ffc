#pragma once
// Processor and scheduler hints for spinning waits.

#include <pthread.h>

#include <cstdint>

namespace veltrane::platform {

/// One processor pause hint (eases the core while a spin loop polls).
void CpuPause();
/// Gives the rest of the time slice to another ready thread.
void YieldThread();
/// A process-unique id of the calling thread, never 0.
uint64_t CurrentThreadId();

/// A mutex for locks held a few hundred nanoseconds by many threads: a thread that finds it held
/// retries a bounded number of times with growing pauses before it sleeps (the system's adaptive
/// kind), so a short hold costs no sleep and wake-up. Lockable; not recursive.
class AdaptiveMutex {
public:
    AdaptiveMutex();
    ~AdaptiveMutex();
    AdaptiveMutex(const AdaptiveMutex&) = delete;
    AdaptiveMutex& operator=(const AdaptiveMutex&) = delete;
    void lock();
    bool try_lock();
    void unlock();

private:
    pthread_mutex_t mutex_;
};

}  // namespace veltrane::platform
