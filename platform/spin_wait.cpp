#include "platform/spin_wait.h"

#include <cstdlib>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace veltrane::platform {

void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void YieldThread() { sched_yield(); }

uint64_t CurrentThreadId() {
    thread_local const uint64_t id = static_cast<uint64_t>(syscall(SYS_gettid));
    return id;
}

AdaptiveMutex::AdaptiveMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

AdaptiveMutex::~AdaptiveMutex() { pthread_mutex_destroy(&mutex_); }

void AdaptiveMutex::lock() {
    if (pthread_mutex_lock(&mutex_) != 0) std::abort();  // only a damaged mutex fails
}

bool AdaptiveMutex::try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }

void AdaptiveMutex::unlock() { pthread_mutex_unlock(&mutex_); }

}  // namespace veltrane::platform
