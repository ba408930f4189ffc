#include "platform/thread_control.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace veltrane::platform {

int64_t CurrentKernelThreadId() { return static_cast<int64_t>(::syscall(SYS_gettid)); }

PriorityOutcome SetThreadPriorityLevel(int64_t kernelThreadId, int level) {
    // Linux threads of the normal policy differ only by their nice value.
    static constexpr int kNice[7] = {19, 10, 5, 0, -5, -10, -20};
    if (level < 0 || level > 6) return PriorityOutcome::Failed;
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(kernelThreadId), kNice[level]) == 0) return PriorityOutcome::Applied;
    if (errno == EACCES || errno == EPERM) return PriorityOutcome::Refused;
    return PriorityOutcome::Failed;
}

bool BindThreadToProcessors(std::thread::native_handle_type thread, uint32_t mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 32; ++cpu)
        if (mask & (uint32_t{1} << cpu)) CPU_SET(cpu, &set);
    return ::pthread_setaffinity_np(thread, sizeof set, &set) == 0;
}

namespace {

// Reads a sysfs list such as "0-1,8" into a mask of processors 0 to 31; returns how many
// processors it names (also those above 31).
int ReadCpuList(const char* path, uint32_t& mask, int& error) {
    FILE* file = std::fopen(path, "r");
    if (!file) {
        error = errno;
        return 0;
    }
    char text[256] = {};
    size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = 0;
    int named = 0;
    const char* p = text;
    while (*p >= '0' && *p <= '9') {
        char* end = nullptr;
        long first = std::strtol(p, &end, 10);
        long last = first;
        p = end;
        if (*p == '-') {
            last = std::strtol(p + 1, &end, 10);
            p = end;
        }
        for (long cpu = first; cpu <= last; ++cpu) {
            ++named;
            if (cpu < 32) mask |= uint32_t{1} << cpu;
        }
        if (*p == ',') ++p;
    }
    return named;
}

}  // namespace

ProcessorMaskResult DetectMultithreadedCores() {
    ProcessorMaskResult result;
    for (int cpu = 0; cpu < 32; ++cpu) {
        char dir[96];
        std::snprintf(dir, sizeof dir, "/sys/devices/system/cpu/cpu%d", cpu);
        struct stat info;
        if (::stat(dir, &info) != 0) {
            if (cpu == 0) result.error = errno;
            break;
        }
        char path[160];
        std::snprintf(path, sizeof path, "%s/topology/thread_siblings_list", dir);
        uint32_t siblings = 0;
        int error = 0;
        int named = ReadCpuList(path, siblings, error);
        if (error != 0) {
            if (error == ENOENT) continue;  // an offline processor has no topology
            result.error = error;
            break;
        }
        if (named > 1) result.mask |= siblings;
    }
    if (result.error != 0) result.mask = 0;
    return result;
}

unsigned HardwareThreadCount() {
    unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : count;
}

}  // namespace veltrane::platform
