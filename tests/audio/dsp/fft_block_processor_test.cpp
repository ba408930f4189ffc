/*
 * Checks how a stream of samples is cut into overlapping blocks and taken through three hooks: the
 * raw block, the windowed block and its spectrum. A recording subclass copies what each hook
 * receives, and the tests compare that with values computed directly. Block size and overlap are
 * set first and Reset follows before any samples are fed. The FFT plan that does the transforms is
 * tested on its own at the end.
 */
#include "audio/dsp/fft_block_processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace veltrane;

namespace veltrane::audio {
namespace {

using Floats = std::vector<float>;

// Records what each hook saw.
class Recorder : public FftBlockProcessor {
public:
    // Whole frames are copied rather than their pointers kept, so each can still be compared after
    // later frames have gone through.
    std::vector<Floats> blocks, windowed, spectra;

protected:
    void OnBlock(int32_t n, const float* input) override { blocks.emplace_back(input, input + n); }
    void OnWindowedBlock(int32_t n, float* frame) override { windowed.emplace_back(frame, frame + n); }
    void OnSpectrum(int32_t n, float* spectrum) override { spectra.emplace_back(spectrum, spectrum + n); }
};

// Counting from 1 gives each sample its own nonzero value, so a shifted frame or one filled with
// zeros cannot pass for a correct one.
Floats Ramp(int32_t n) {
    Floats x(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) x[i] = static_cast<float>(i + 1);
    return x;
}

TEST(FftBlockProcessor, HopFollowsTheOverlap) {
    struct Case {
        double overlap;
        int32_t overlapSamples;
    };
    // The overlap is a fraction of the block: 0.5 of 8 is 4 samples. An overlap of 1.0 would leave
    // a hop of 0 and never advance, so it is held at 7 samples, the same as 0.875.
    for (const Case c : {Case{0.5, 4}, Case{1.0, 7}, Case{0.0, 0}, Case{0.875, 7}}) {
        Recorder p;
        p.SetBlockSize(8);
        p.SetOverlap(c.overlap);
        p.Reset();
        EXPECT_EQ(p.OverlapSamples(), c.overlapSamples) << c.overlap;
        const int32_t hop = 8 - c.overlapSamples;
        const Floats x = Ramp(40);
        // Fed in uneven pieces: framing does not depend on how the stream is cut.
        p.Process(x.data(), 3);
        p.Process(x.data() + 3, 0);
        p.Process(x.data() + 3, 37);
        // The first block needs 8 samples and each further one a hop more: 40 samples give 9
        // blocks at hop 4, 33 at hop 1 and 5 at hop 8.
        ASSERT_EQ(static_cast<int32_t>(p.blocks.size()), 1 + (40 - 8) / hop) << c.overlap;
        for (size_t f = 0; f < p.blocks.size(); ++f)
            for (int32_t i = 0; i < 8; ++i) ASSERT_EQ(p.blocks[f][i], x[f * hop + i]) << "frame " << f;
        EXPECT_EQ(p.windowed.size(), p.blocks.size());
        EXPECT_EQ(p.spectra.size(), p.blocks.size());
    }
}

TEST(FftBlockProcessor, HooksSeeTheHannWindowAndThePackedSpectrum) {
    Recorder p;
    p.SetBlockSize(8);
    p.SetOverlap(0.5);
    p.Reset();
    const Floats x = Ramp(8);
    p.Process(x.data(), 8);
    ASSERT_EQ(p.spectra.size(), 1u);
    Floats expectedFrame(8);
    // The window divides by n - 1 = 7, not by 8, so both its first and last coefficients are zero.
    for (int32_t i = 0; i < 8; ++i) expectedFrame[i] = x[i] * static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * i / 7));
    for (int32_t i = 0; i < 8; ++i) EXPECT_NEAR(p.windowed[0][i], expectedFrame[i], 1e-6);
    const Floats& s = p.spectra[0];
    for (int32_t k = 0; k <= 4; ++k) {
        std::complex<double> bin = 0;
        for (int32_t i = 0; i < 8; ++i)
            bin += static_cast<double>(expectedFrame[i]) * std::polar(1.0, -2 * M_PI * k * i / 8);
        // Bins 0 and 4 of a real signal have no imaginary part, so their real parts share the
        // first two slots. Bins 1 to 3 follow as pairs of real and imaginary parts, with bin 1 in
        // s[2] and s[3].
        const double re = k == 0 ? s[0] : k == 4 ? s[1] : s[2 * k];
        EXPECT_NEAR(re, bin.real(), 1e-5) << "bin " << k;
        if (k > 0 && k < 4) {
            EXPECT_NEAR(s[2 * k + 1], bin.imag(), 1e-5) << "bin " << k;
        }
    }
    // Four samples more complete the next frame (hop 4).
    p.Process(x.data(), 3);
    // Eleven samples have arrived by now, and the second block covers samples 4 to 11, so it still
    // lacks one.
    EXPECT_EQ(p.blocks.size(), 1u);
    p.Process(x.data(), 1);
    EXPECT_EQ(p.blocks.size(), 2u);
}

TEST(FftBlockProcessor, NothingHappensWithoutABlockSize) {
    Recorder p;
    const Floats x = Ramp(16);
    // Processing before any Reset and with a block size of 0 has to return without calling a hook,
    // and so does the Reset after it.
    p.Process(x.data(), 16);
    p.Reset();
    EXPECT_TRUE(p.blocks.empty());
    EXPECT_EQ(p.BlockSize(), 0);
    EXPECT_DOUBLE_EQ(p.Overlap(), 0.875);
}

TEST(FftSetup, InverseDividesByTheLengthOnlyWhenThePlanSaysSo) {
    for (bool divide : {true, false}) {
        FftSetup fft(divide);
        fft.Prepare(16);
        EXPECT_EQ(fft.Order(), 4);
        Floats x = Ramp(16), y = x;
        fft.Forward(y.data());
        fft.Inverse(y.data());
        // A forward and an inverse transform of 16 points multiply the data by 16 unless the plan
        // divides, so without division 3 comes back as 48.
        for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(y[i], divide ? x[i] : 16 * x[i], 1e-4);
    }
    FftSetup small;
    small.Prepare(1);  // no plan below two points: the data stay
    EXPECT_EQ(small.Order(), 0);
    EXPECT_EQ(small.WorkLength(), 0);
    float one = 3.0f;
    small.Forward(&one);
    EXPECT_EQ(one, 3.0f);
}

}  // namespace
}  // namespace veltrane::audio
