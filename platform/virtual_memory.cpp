#include "platform/virtual_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include <map>
#include <mutex>

namespace veltrane::platform {

namespace {

// munmap needs the length, which callers of a release do not pass.
std::mutex g_reservationsLock;
std::map<void*, size_t> g_reservations;

}  // namespace

int64_t PageSize() {
    static const int64_t size = sysconf(_SC_PAGESIZE);
    return size;
}

void* ReserveAddressSpace(int64_t bytes) {
    if (bytes <= 0) return nullptr;
    void* base = mmap(nullptr, static_cast<size_t>(bytes), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    std::lock_guard<std::mutex> hold(g_reservationsLock);
    g_reservations[base] = static_cast<size_t>(bytes);
    return base;
}

bool FitsReservation(void* base, int64_t bytes) {
    {
        std::lock_guard<std::mutex> hold(g_reservationsLock);
        auto found = g_reservations.find(base);
        if (found != g_reservations.end() && bytes <= static_cast<int64_t>(found->second)) return true;
    }
    errno = ENOMEM;
    return false;
}

bool CommitPages(void* address, int64_t bytes) {
    return mprotect(address, static_cast<size_t>(bytes), PROT_READ | PROT_WRITE) == 0;
}

bool DecommitPages(void* address, int64_t bytes) {
    if (madvise(address, static_cast<size_t>(bytes), MADV_DONTNEED) != 0) return false;
    return mprotect(address, static_cast<size_t>(bytes), PROT_NONE) == 0;
}

void ReleaseAddressSpace(void* base) {
    if (!base) return;
    size_t bytes = 0;
    {
        std::lock_guard<std::mutex> hold(g_reservationsLock);
        auto found = g_reservations.find(base);
        if (found == g_reservations.end()) return;
        bytes = found->second;
        g_reservations.erase(found);
    }
    munmap(base, bytes);
}

}  // namespace veltrane::platform
