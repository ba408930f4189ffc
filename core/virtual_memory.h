#pragma once
#include <cstdint>

/// Address space reserved once at its largest size; pages are committed only as the buffer grows,
/// so it grows without moving (the audio sample buffers). Any thread, for reservations it owns.

namespace veltrane::inline core {

/// Reserves `size` bytes rounded up to whole pages, uncommitted; null for size <= 0 or when the
/// system refuses.
void* ReserveVirtualMemory(int64_t size);

/// Commits (growing) or decommits (shrinking) the pages between the two sizes, both rounded up
/// to whole pages. Throws YException "Error reallocating virtual memory: <system text>" (code 0)
/// when the system refuses, and before touching anything when `base` is not a reservation or
/// either size lies beyond it.
void ResizeVirtualMemory(void* base, int64_t oldSize, int64_t newSize);

/// Releases the whole reservation; nothing for null.
void ReleaseVirtualMemory(void* base);

}  // namespace veltrane::inline core
