#include "audio/files/pcm_convert.h"

#include <cstring>

#include "audio/buffer/audio_sample.h"
#include "audio/files/reader_support.h"
#include "kernels/kernels.h"

namespace {

// The factors in single precision, as the readers have always used them.
constexpr float k8Bit = 1.0f / 127.0f;
constexpr float k16Bit = 1.0f / 32767.0f;
constexpr float k24Bit = 1.0f / 8388607.0f;
constexpr double k32Bit = 4.656612875245797e-10;  // 1 / 2147483647
constexpr double k64Bit = 1.0 / 9223372036854775808.0;

float ConvertOne(const uint8_t* p, int32_t bits, bool isFloat) {
    switch (bits) {
        case 8: return static_cast<float>(static_cast<int32_t>(p[0]) - 128) * k8Bit;
        case 16: return static_cast<float>(static_cast<int16_t>(veltrane::audio::LoadLE16(p))) * k16Bit;
        case 24: {
            // The three bytes in the top of a 32-bit word, shifted down with their sign.
            const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                                   static_cast<uint32_t>(p[2]) << 24) >> 8;
            return static_cast<float>(v) * k24Bit;
        }
        case 32:
            if (isFloat) {
                float f;
                std::memcpy(&f, p, 4);
                return f;
            }
            return static_cast<float>(static_cast<int32_t>(veltrane::audio::LoadLE32(p)) * k32Bit);
        default: {  // 64
            uint64_t u = static_cast<uint64_t>(veltrane::audio::LoadLE32(p)) |
                         static_cast<uint64_t>(veltrane::audio::LoadLE32(p + 4)) << 32;
            if (isFloat) {
                double d;
                std::memcpy(&d, &u, 8);
                return static_cast<float>(d);
            }
            return static_cast<float>(static_cast<double>(static_cast<int64_t>(u)) * k64Bit);
        }
    }
}

}  // namespace

void ConvertPcmToFloat(AudioSample& sample, const uint8_t* bytes, int32_t byteCount, int32_t bits,
                       int32_t channels, bool isFloat, int32_t skipped, int32_t startFrame) {
    veltrane::audio::CheckPcmBits(bits);
    const int32_t bytesPerSample = bits / 8;
    const int64_t stride = (static_cast<int64_t>(channels) + skipped) * bytesPerSample;
    const int32_t frames = stride > 0 && byteCount > 0 ? static_cast<int32_t>(byteCount / stride) : 0;
    int32_t start = startFrame;
    if (startFrame <= 0) {
        sample.SetSize(channels, frames);
        start = 0;
    }
    if (frames <= 0 || channels <= 0) return;

    if (bits == 32 && isFloat && skipped == 0 && channels == 1) {
        std::memcpy(sample.Data(0) + start, bytes, sizeof(float) * static_cast<size_t>(frames));
        return;
    }
    if (bits == 32 && isFloat && skipped == 0 && channels == 2) {
        veltrane::kernels::DeinterleaveStereo(sample.Data(0) + start, sample.Data(1) + start, bytes, frames * 2);
        return;
    }
    for (int32_t c = 0; c < channels; ++c) {
        float* out = sample.Data(c) + start;
        const uint8_t* in = bytes + static_cast<int64_t>(c) * bytesPerSample;
        for (int32_t f = 0; f < frames; ++f, in += stride) out[f] = ConvertOne(in, bits, isFloat);
        if (bits == 64 && isFloat) veltrane::kernels::ClampArray(out, out, frames, -100.0f, 100.0f);
    }
}
