/*
 * Turns byte sizes into whole-page requests to the platform layer. A buffer's base stays fixed
 * while ResizeVirtualMemory commits or gives back pages at its end, and the caller keeps the
 * current size and passes it as oldSize, since nothing is remembered here.
 */
#include "core/virtual_memory.h"

#include <algorithm>

#include "core/base/exception.h"
#include "core/system_error.h"
#include "platform/virtual_memory.h"

namespace veltrane::inline core {

namespace {

// With 4096-byte pages 1 gives 4096, 4096 stays and 4097 gives 8192; zero and negative sizes give
// 0.
int64_t RoundToPages(int64_t size) {
    const int64_t page = veltrane::platform::PageSize();
    return size <= 0 ? 0 : (size + page - 1) / page * page;
}

[[noreturn]] void ThrowResizeFailure() {
    YString message("Error reallocating virtual memory: ");
    message.Append(GetSystemErrorText());
    throw YException(message, YException::kGeneral);
}

}  // namespace

void* ReserveVirtualMemory(int64_t size) {
    if (size <= 0) return nullptr;
    return veltrane::platform::ReserveAddressSpace(RoundToPages(size));
}

void ResizeVirtualMemory(void* base, int64_t oldSize, int64_t newSize) {
    // The pages behind a reservation may belong to another mapping: never touch them.
    if (!veltrane::platform::FitsReservation(base, std::max(oldSize, newSize))) ThrowResizeFailure();
    const int64_t oldBytes = RoundToPages(oldSize);
    const int64_t newBytes = RoundToPages(newSize);
    // Growth within the last committed page needs no system call.
    if (oldBytes == newBytes) return;
    uint8_t* bytes = static_cast<uint8_t*>(base);
    const bool done = newBytes > oldBytes ? veltrane::platform::CommitPages(bytes + oldBytes, newBytes - oldBytes)
                                          : veltrane::platform::DecommitPages(bytes + newBytes, oldBytes - newBytes);
    if (!done) ThrowResizeFailure();
}

void ReleaseVirtualMemory(void* base) { veltrane::platform::ReleaseAddressSpace(base); }

}  // namespace veltrane::inline core
