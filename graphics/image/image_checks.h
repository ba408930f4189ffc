#pragma once
// What the image readers share: the size check every reader makes before it allocates, and
// reading a fixed number of bytes.

#include <cstdint>

namespace veltrane::inline io {
class YStream;
}

namespace veltrane::inline graphics {

/// Throws YException "The {format} image is too large." (code 256) when a side is negative or
/// width x height passes the image limit.
void CheckImagePixels(int64_t width, int64_t height, const char* format);
/// The same failure, for a reader that found the size too large itself.
[[noreturn]] void ThrowImageTooLarge(const char* format);

/// Whether what is left of the stream could hold `decodedBytes` of decoded data when one stored
/// byte gives at most `mostPerByte` of them (the best ratio of the format's coding); true when
/// the stream cannot tell its size. Readers ask before they allocate what a header claims, and
/// answer a claim the data cannot hold as they answer data cut short.
bool StreamCanHold(YStream& stream, int64_t decodedBytes, int64_t mostPerByte);

/// Bytes from the stream's position to its end; -1 when the stream cannot tell.
int64_t StreamBytesLeft(YStream& stream);

/// Reads exactly `length` bytes; a short read is the stream's incomplete-read error.
void ReadExact(YStream& stream, void* buffer, int64_t length);

}  // namespace veltrane::inline graphics
