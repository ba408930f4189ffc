#pragma once
#include <cstddef>
#include <cstdint>

namespace veltrane::platform {

/// The system's page size in bytes.
int64_t PageSize();

/// Reserves address space without committing it (no access); null when the system refuses.
void* ReserveAddressSpace(int64_t bytes);

/// True when `base` starts a reservation of at least `bytes` bytes; otherwise false with errno
/// set to ENOMEM, as the system answers for addresses it has not mapped.
bool FitsReservation(void* base, int64_t bytes);

/// Makes [address, address + bytes) readable and writable. Both are page-aligned. False (errno
/// set) when the system refuses.
bool CommitPages(void* address, int64_t bytes);

/// Gives the pages back to the system and makes them inaccessible again; the reservation stays.
bool DecommitPages(void* address, int64_t bytes);

/// Releases a whole reservation made by ReserveAddressSpace. Nothing for null or an unknown base.
void ReleaseAddressSpace(void* base);

}  // namespace veltrane::platform
