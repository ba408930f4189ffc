#pragma once
// The operating system's cryptographic random source, for key material.

#include <cstddef>

namespace veltrane::platform {

/// Fills `length` bytes from getrandom; blocks only until the system's pool is first seeded.
/// Returns false (buffer contents unspecified) when the source fails. Any thread.
bool SecureRandomBytes(void* buffer, size_t length) noexcept;

}  // namespace veltrane::platform
