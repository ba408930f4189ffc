#pragma once
// Inflating a small zlib stream that lies whole in memory into a buffer that holds its result, in
// one call: without the sliding window a streaming inflater keeps (32 KiB written per call) and
// with one inflater state per thread, reset instead of made again, so nothing is allocated.

#include <cstdint>

namespace veltrane::inline io {

/// Inflates the zlib stream of `size` bytes at `data` into `out` (room for `capacity` bytes):
/// returns the count inflated, or -1 when the result is larger than `capacity` (what `out` holds
/// then is unspecified). Throws "Source compressed stream has invalid content." for bytes that
/// are not one whole zlib stream (cut short, damaged, or with a dictionary). Any thread.
int64_t InflateWhole(const void* data, int64_t size, void* out, int64_t capacity);

}  // namespace veltrane::inline io
