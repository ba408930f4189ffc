#pragma once
// What the audio file readers share: their error texts, byte-order loads and the checks that
// come before any allocation a file's header asks for.

#include <cstdint>
#include <cstring>

namespace veltrane::inline io {
class YStream;
}

namespace veltrane::audio {

/// Throws YException (empty context, code 256) "Invalid file contents. " followed by the text.
[[noreturn]] void ThrowInvalidContents(const char* text);

/// Throws "Invalid source bitrate." (code 0) unless bits is 8, 16, 24, 32 or 64: the depths the
/// PCM converter knows.
void CheckPcmBits(int32_t bits);

/// Throws "Invalid file contents. Too many sample frames." when a channel of `frames` frames
/// would not fit the sample buffer (negative counts included).
void CheckFrameCount(int64_t frames);

/// Bytes between the stream's position and its end; 0 when the position lies beyond it.
int64_t BytesLeft(YStream& stream);

inline uint16_t LoadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t LoadBE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t LoadBE32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) |
           static_cast<uint32_t>(p[3]);
}
inline bool SameTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

}  // namespace veltrane::audio
