#include "platform/spin_wait.h"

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

}  // namespace veltrane::platform
