#pragma once
// What the image readers share: the size check every reader makes before it allocates, and
// reading a fixed number of bytes.

#include <cstdint>

class YStream;

/// Throws YException "The {format} image is too large." (code 256) when a side is negative or
/// width x height passes the image limit.
void CheckImagePixels(int64_t width, int64_t height, const char* format);
/// The same failure, for a reader that found the size too large itself.
[[noreturn]] void ThrowImageTooLarge(const char* format);

/// Reads exactly `length` bytes; a short read is the stream's incomplete-read error.
void ReadExact(YStream& stream, void* buffer, int64_t length);
