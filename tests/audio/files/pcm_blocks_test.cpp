// Long WAV and AIFF data read block by block gives, sample for sample, the value of the one
// conversion rule of its depth, across every block edge, at a cut, and for files with more
// channels than the fast stereo path takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "audio/buffer/audio_sample.h"
#include "tests/audio/files/audio_fixtures.h"

using namespace veltrane;

namespace {

using namespace veltrane::test;

constexpr uint16_t kPcm = 1;

Bytes Noise(size_t count) {
    Bytes bytes(count);
    // The fixed seed makes each run produce the same bytes, so a failure can be repeated.
    uint32_t state = 12345;
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of such a generator repeat after short periods.
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// The rule of each depth on one stored sample, written out independently of the readers.
float Expected(const uint8_t* p, int bits, bool bigEndian, bool signed8) {
    switch (bits) {
        // WAV stores 8-bit samples unsigned and AIFF signed. Flipping the top bit turns signed
        // into unsigned: -128 is 0x80, becomes 0 and then -128 again after the subtraction. The
        // result may pass -1, as -128 / 127 is about -1.008.
        case 8: return static_cast<float>((signed8 ? (p[0] ^ 0x80) : p[0]) - 128) * (1.0f / 127.0f);
        case 16: {
            // The cast to int16_t brings in the sign: the little-endian bytes 00 80 make 0x8000,
            // which is -32768.
            const int16_t v = static_cast<int16_t>(bigEndian ? p[0] << 8 | p[1] : p[0] | p[1] << 8);
            return static_cast<float>(v) * (1.0f / 32767.0f);
        }
        case 24: {
            const uint8_t lo = bigEndian ? p[2] : p[0], mid = p[1], hi = bigEndian ? p[0] : p[2];
            // The three bytes go into the upper 24 bits so that the shift back by 8 copies the
            // sign down: FF FF FF becomes 0xFFFFFF00 and then -1.
            const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(lo) << 8 | static_cast<uint32_t>(mid) << 16 |
                                                   static_cast<uint32_t>(hi) << 24) >>
                              8;
            return static_cast<float>(v) * (1.0f / 8388607.0f);
        }
        default: {
            const uint32_t u = bigEndian ? static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                                               static_cast<uint32_t>(p[2]) << 8 | p[3]
                                         : static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
            // The factor is 1 / (2^31 - 1) and the product is formed in double, unlike the float
            // products above. The comparison is bit for bit, so that difference has to stay.
            return static_cast<float>(static_cast<int32_t>(u) * 4.656612875245797e-10);
        }
    }
}

void ExpectSamples(const audio::AudioSample& s, const Bytes& data, int channels, int bits, int frames, bool bigEndian,
                   bool signed8) {
    // Shape first: these stop the helper before the loops could index past a shorter sample. The
    // caller still carries on afterwards.
    ASSERT_EQ(s.Channels(), channels);
    ASSERT_EQ(s.Frames(), frames);
    const int width = bits / 8;
    int wrong = 0;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            const float want = Expected(data.data() + (static_cast<size_t>(f) * channels + c) * width, bits, bigEndian,
                                        signed8);
            // Compares the bits, so even a rounding difference in the last place counts. Only the
            // first four mismatches are printed, which keeps a wholly wrong read from flooding the
            // log.
            if (std::memcmp(&want, s.Data(c) + f, 4) != 0 && ++wrong < 5)
                ADD_FAILURE() << "frame " << f << " channel " << c << ": " << s.Data(c)[f] << " != " << want;
        }
    for (int c = 0; c < channels; ++c) EXPECT_EQ(s.Data(c)[frames], 0.0f);  // the guard after the data
}

TEST(PcmBlocks, WavAndAiffMatchTheRuleOfTheirDepthAcrossBlocks) {
    // The data runs from 40001 bytes for 8-bit mono to 480012 for 32-bit with three channels. With
    // 3-byte samples or three channels, frames don't divide 64 KiB evenly and so straddle its
    // edges.
    const int frames = 40001;  // several 64 KiB blocks and a part of one
    for (int bits : {8, 16, 24, 32}) {
        for (int channels : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " channels");
            const Bytes data = Noise(static_cast<size_t>(frames) * channels * (bits / 8));
            // One sample takes all three files in turn, so each read must fully replace the one
            // before.
            audio::AudioSample s;
            ReadWavBytes(s, SimpleWav(kPcm, static_cast<int16_t>(channels), 48000, static_cast<int16_t>(bits), data));
            ExpectSamples(s, data, channels, bits, frames, false, false);

            // The same bytes now count as big-endian, and as signed at 8 bits.
            ReadAiffBytes(s, AiffFile("AIFF", {AiffChunk("COMM", CommBody(static_cast<int16_t>(channels), frames,
                                                                          static_cast<int16_t>(bits), 44100.0)),
                                               AiffChunk("SSND", SsndBody(data))}));
            ExpectSamples(s, data, channels, bits, frames, true, true);

            // "sowt" turns the byte order back to little-endian, but 8-bit samples stay signed.
            ReadAiffBytes(s, AiffFile("AIFC", {AiffChunk("COMM", CommBody(static_cast<int16_t>(channels), frames,
                                                                          static_cast<int16_t>(bits), 44100.0, "sowt")),
                                               AiffChunk("SSND", SsndBody(data))}));
            ExpectSamples(s, data, channels, bits, frames, false, true);
        }
    }
}

TEST(PcmBlocks, ACutInsideABlockKeepsTheWholeFramesBeforeIt) {
    // 30000 frames of 6 bytes are 180000 bytes, an even length, so no pad byte follows and the
    // file ends with the data.
    const int frames = 30000;
    const Bytes data = Noise(static_cast<size_t>(frames) * 6);
    Bytes file = SimpleWav(kPcm, 2, 48000, 24, data);
    const int kept = 23456;
    // Leaves 23456 * 6 + 4 = 140740 bytes of data, which ends inside the third 64 KiB block. The
    // data chunk still states 180000, so the reader has to go by what is there and drop the 4 odd
    // bytes.
    file.resize(file.size() - (frames - kept) * 6 + 4);  // and two thirds of the next frame
    audio::AudioSample s;
    ReadWavBytes(s, file);
    ExpectSamples(s, data, 2, 24, kept, false, false);
}

}  // namespace
