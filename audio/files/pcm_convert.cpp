/*
 * Turns interleaved PCM bytes into planar float channels, either for a whole byte array or for a
 * block that a reader has loaded. ConvertPcmToFloat works out the frame count, sizes the sample
 * when filling starts at frame 0, and copies 32-bit float mono and stereo directly. Other layouts
 * go through ConvertPcmBlock, which picks the byte order; ConvertWithOrder then picks the depth
 * and ConvertFrames runs the loop with the decoding of one sample inlined. The depth must have
 * passed CheckPcmBits before it reaches ConvertPcmBlock, and no state is kept between calls.
 */
#include "audio/files/pcm_convert.h"

#include <cstring>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "audio/files/reader_support.h"
#include "kernels/kernels.h"

namespace veltrane::audio {

namespace {

// The factors in single precision, as the readers have always used them.
constexpr float k8Bit = 1.0f / 127.0f;
constexpr float k16Bit = 1.0f / 32767.0f;
constexpr float k24Bit = 1.0f / 8388607.0f;
// Double, because a 32-bit integer has more significant bits than a float holds; the product is
// rounded to float at the end.
constexpr double k32Bit = 4.656612875245797e-10;  // 1 / 2147483647
constexpr double k64Bit = 1.0 / 9223372036854775808.0;

// memcpy, since a sample may start at any byte address; a cast pointer would require alignment.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// One sample of a depth and byte order known at compile time (x86 is little-endian).
template <int Bits, bool Float, bool BigEndian, bool Signed8>
inline float Sample(const uint8_t* p) {
    if constexpr (Bits == 8) {
        // Flipping the top bit maps signed bytes onto the unsigned scale: 0x80 (-128) becomes 0,
        // 0x00 becomes 128 and 0x7F becomes 255, so one subtraction of 128 serves both kinds.
        const int32_t byte = Signed8 ? (p[0] ^ 0x80) : p[0];
        return static_cast<float>(byte - 128) * k8Bit;
    } else if constexpr (Bits == 16) {
        const uint16_t u = BigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[0] | p[1] << 8);
        // The cast to int16_t brings in the sign: 0xFFFF is read as -1, not 65535.
        return static_cast<float>(static_cast<int16_t>(u)) * k16Bit;
    } else if constexpr (Bits == 24) {
        // The three bytes in the top of a 32-bit word, shifted down with their sign; little-endian
        // data loads four bytes at once and drops the fourth.
        const uint32_t top = BigEndian ? static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                                             static_cast<uint32_t>(p[2]) << 8
                                       : Load32(p) << 8;
        // The signed shift copies the sign bit down: bytes FF FF FF give 0xFFFFFF00, which is
        // -256, and shifting by 8 leaves -1.
        return static_cast<float>(static_cast<int32_t>(top) >> 8) * k24Bit;
    } else if constexpr (Bits == 32) {
        const uint32_t u = BigEndian ? __builtin_bswap32(Load32(p)) : Load32(p);
        // Float data keeps its bit pattern once the byte order is right, so values beyond -1..1
        // pass through unscaled.
        if constexpr (Float) {
            float f;
            std::memcpy(&f, &u, 4);
            return f;
        }
        return static_cast<float>(static_cast<int32_t>(u) * k32Bit);
    } else {
        const uint64_t u = BigEndian ? __builtin_bswap64(Load64(p)) : Load64(p);
        if constexpr (Float) {
            double d;
            std::memcpy(&d, &u, 8);
            return static_cast<float>(d);
        }
        return static_cast<float>(static_cast<double>(static_cast<int64_t>(u)) * k64Bit);
    }
}

template <int Bits, bool Float, bool BigEndian, bool Signed8>
void ConvertFrames(float* const* out, int32_t channels, const uint8_t* bytes, int32_t frames, int32_t stride) {
    constexpr int32_t kWidth = Bits / 8;
    // Requires frames of exactly two samples. Stereo with skipped samples has a larger stride and
    // takes the general loop.
    if (channels == 2 && stride == 2 * kWidth) {  // stereo in one pass over the block
        float* left = out[0];
        float* right = out[1];
        const uint8_t* in = bytes;
        for (int32_t f = 0; f < frames; ++f, in += 2 * kWidth) {
            left[f] = Sample<Bits, Float, BigEndian, Signed8>(in);
            right[f] = Sample<Bits, Float, BigEndian, Signed8>(in + kWidth);
        }
    } else {
        // One pass per channel, stepping by whole frames. With 16-bit samples, two channels and a
        // stride of 6, channel 1 reads at bytes 2, 8 and 14; the third sample of each frame is
        // never touched.
        for (int32_t c = 0; c < channels; ++c) {
            float* o = out[c];
            const uint8_t* in = bytes + static_cast<int64_t>(c) * kWidth;
            for (int32_t f = 0; f < frames; ++f, in += stride) o[f] = Sample<Bits, Float, BigEndian, Signed8>(in);
        }
    }
    // Among the depths, 64-bit float alone is limited, in a second pass over the finished
    // channels.
    if constexpr (Bits == 64 && Float)
        for (int32_t c = 0; c < channels; ++c) veltrane::kernels::ClampArray(out[c], out[c], frames, -100.0f, 100.0f);
}

// Turns the run-time layout into template arguments, so the loops carry no test per sample. The
// float flag is ignored at 8, 16 and 24 bits, and byte order has no meaning at 8.
template <bool BigEndian>
void ConvertWithOrder(float* const* out, int32_t channels, const uint8_t* bytes, int32_t frames, const PcmLayout& l) {
    switch (l.bits) {
        case 8:
            return l.signed8 ? ConvertFrames<8, false, false, true>(out, channels, bytes, frames, l.stride)
                             : ConvertFrames<8, false, false, false>(out, channels, bytes, frames, l.stride);
        case 16: return ConvertFrames<16, false, BigEndian, false>(out, channels, bytes, frames, l.stride);
        case 24: return ConvertFrames<24, false, BigEndian, false>(out, channels, bytes, frames, l.stride);
        case 32:
            return l.isFloat ? ConvertFrames<32, true, BigEndian, false>(out, channels, bytes, frames, l.stride)
                             : ConvertFrames<32, false, BigEndian, false>(out, channels, bytes, frames, l.stride);
        // Takes any remaining depth as 64 bits, which is why the depth has to be checked
        // beforehand.
        default:
            return l.isFloat ? ConvertFrames<64, true, BigEndian, false>(out, channels, bytes, frames, l.stride)
                             : ConvertFrames<64, false, BigEndian, false>(out, channels, bytes, frames, l.stride);
    }
}

}  // namespace

void ConvertPcmBlock(float* const* out, int32_t channels, const uint8_t* bytes, int32_t frames, const PcmLayout& layout) {
    if (frames <= 0 || channels <= 0) return;
    if (layout.bigEndian) ConvertWithOrder<true>(out, channels, bytes, frames, layout);
    else ConvertWithOrder<false>(out, channels, bytes, frames, layout);
}

void ConvertPcmToFloat(AudioSample& sample, const uint8_t* bytes, int32_t byteCount, int32_t bits, int32_t channels,
                       bool isFloat, int32_t skipped, int32_t startFrame) {
    CheckPcmBits(bits);
    const int32_t bytesPerSample = bits / 8;
    // Computed in 64 bits so that a large channel count cannot overflow the sum or the product.
    const int64_t stride = (static_cast<int64_t>(channels) + skipped) * bytesPerSample;
    // The division drops an incomplete last frame: 1003 bytes of 16-bit stereo have a stride of 4
    // and give 250 frames. A stride of 0 or less gives none instead of dividing by it.
    const int32_t frames = stride > 0 && byteCount > 0 ? static_cast<int32_t>(byteCount / stride) : 0;
    int32_t start = startFrame;
    if (startFrame <= 0) {
        sample.SetSize(channels, frames);
        start = 0;
    }
    // Comes after the sizing, so empty input still gives the sample its channel count and zero
    // frames when filling starts at 0.
    if (frames <= 0 || channels <= 0) return;

    if (bits == 32 && isFloat && skipped == 0 && channels == 1) {
        std::memcpy(sample.Data(0) + start, bytes, sizeof(float) * static_cast<size_t>(frames));
        return;
    }
    if (bits == 32 && isFloat && skipped == 0 && channels == 2) {
        veltrane::kernels::DeinterleaveStereo(sample.Data(0) + start, sample.Data(1) + start, bytes, frames * 2);
        return;
    }
    std::vector<float*> out(static_cast<size_t>(channels));
    for (int32_t c = 0; c < channels; ++c) out[static_cast<size_t>(c)] = sample.Data(c) + start;
    PcmLayout layout;
    layout.bits = bits;
    layout.isFloat = isFloat;
    // Fits 32 bits: at least one frame was found, so the stride is no larger than byteCount.
    layout.stride = static_cast<int32_t>(stride);
    // The caller's bytes have no slack after them: the last frame's 24-bit samples go one by one
    // through a padded copy.
    const int32_t body = bits == 24 ? frames - 1 : frames;
    ConvertPcmBlock(out.data(), channels, bytes, body, layout);
    if (body < frames) {
        const uint8_t* last = bytes + static_cast<int64_t>(body) * stride;
        PcmLayout one = layout;
        // Each padded copy holds a single 3-byte sample, converted as one mono frame. The 4-byte
        // load then takes its extra byte from the zero padding.
        one.stride = 3;
        for (int32_t c = 0; c < channels; ++c) {
            uint8_t padded[3 + kPcmBlockSlack] = {};
            std::memcpy(padded, last + static_cast<int64_t>(c) * 3, 3);
            float* target = out[static_cast<size_t>(c)] + body;
            ConvertPcmBlock(&target, 1, padded, 1, one);
        }
    }
}

}  // namespace veltrane::audio
