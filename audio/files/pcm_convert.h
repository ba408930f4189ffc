#pragma once
#include <cstdint>

class AudioSample;

/// Converts interleaved little-endian PCM into the sample's planar channels. Each frame holds one
/// sample per channel, then `skipped` samples that are passed over; frames := byteCount /
/// ((channels + skipped) * bits / 8). With startFrame <= 0 the sample is sized first
/// (AudioSample::SetSize) and filling starts at frame 0; otherwise the caller has sized it.
///   8 bits: (unsigned byte - 128) / 127        16 bits: signed / 32767
///   24 bits: signed / 8388607                  32 bits: signed / 2147483647, or the float
///   64 bits: signed * 2^-63, or the double clamped to -100..100
/// Throws "Invalid source bitrate." (code 0) for other depths, and "Out of memory." from SetSize.
void ConvertPcmToFloat(AudioSample& sample, const uint8_t* bytes, int32_t byteCount, int32_t bits,
                       int32_t channels, bool isFloat, int32_t skipped, int32_t startFrame);
