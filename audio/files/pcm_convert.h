#pragma once
#include <cstdint>

namespace veltrane::audio {

class AudioSample;

/// Converts interleaved little-endian PCM into the sample's planar channels. Each frame holds one
/// sample per channel, then `skipped` samples that are passed over; frames := byteCount /
/// ((channels + skipped) * bits / 8). With startFrame <= 0 the sample is sized first
/// (AudioSample::SetSize) and filling starts at frame 0; otherwise the caller has sized it.
///   8 bits: (unsigned byte - 128) / 127        16 bits: signed / 32767
///   24 bits: signed / 8388607                  32 bits: signed / 2147483647, or the float
///   64 bits: signed * 2^-63, or the double clamped to -100..100
/// Throws "Invalid source bitrate." (code 0) for other depths, and "Out of memory." from SetSize.
void ConvertPcmToFloat(AudioSample& sample, const uint8_t* bytes, int32_t byteCount, int32_t bits, int32_t channels,
                       bool isFloat, int32_t skipped, int32_t startFrame);

/// How the samples of a block are stored: WAV is little-endian with unsigned 8-bit samples; AIFF
/// is big-endian (little-endian for "sowt") with signed 8-bit samples.
struct PcmLayout {
    int32_t bits = 16;       // 8, 16, 24, 32 or 64 (checked by CheckPcmBits before)
    bool isFloat = false;    // 32 and 64 bits only
    bool bigEndian = false;  // 16 bits and up
    bool signed8 = false;    // 8-bit samples are signed
    int32_t stride = 0;      // bytes from one frame to the next
};

/// The conversion of ConvertPcmToFloat for `frames` whole frames of a block: sample c of frame f
/// goes to out[c][f]. The depth and byte order are chosen once per block, not per sample. The
/// block must be readable for 3 bytes past its last frame (24-bit samples are loaded 4 bytes at
/// a time); readers pass a block buffer with that slack.
void ConvertPcmBlock(float* const* out, int32_t channels, const uint8_t* bytes, int32_t frames, const PcmLayout& layout);

/// Bytes of slack a block buffer for ConvertPcmBlock keeps after its data.
inline constexpr int32_t kPcmBlockSlack = 8;

}  // namespace veltrane::audio
