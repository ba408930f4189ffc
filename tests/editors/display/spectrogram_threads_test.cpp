// The spectrogram's tasks share the settings, the sample and the bitmap; each writes only its
// own columns. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/buffer/audio_sample.h"
#include "editors/display/spectrogram.h"
#include "graphics/bitmap/bitmap.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

TEST(SpectrogramThreads, EightThreadsPaintWhatOneTaskPaints) {
    audio::AudioSample sample;
    sample.Create(1, 48000.0, 96000, false);
    // The phase grows faster than linearly, so the pitch rises all along and a column painted in
    // the wrong place would differ.
    for (int32_t i = 0; i < 96000; ++i) sample.Data(0)[i] = static_cast<float>(0.5 * std::sin(i * (0.01 + i * 1e-7)));
    YBitmap reference({61, 40});
    SetSpectrogramHardwareThreads(1);
    SpectrogramSettings single;
    single.minimumLevel = -120;
    single.maximumLevel = 0;
    single.lastFrame = 95999;
    single.Render(sample, reference);

    // Set before the first render of `parallel`, which makes its tasks: eight threads give seven.
    SetSpectrogramHardwareThreads(8);
    SpectrogramSettings parallel;
    parallel.minimumLevel = -120;
    parallel.maximumLevel = 0;
    parallel.lastFrame = 95999;
    // The rounds reuse the same seven tasks on a new bitmap, so state left over from one render
    // would show in the next. The 61 columns make shares of unequal size.
    for (int round = 0; round < 3; ++round) {
        YBitmap bitmap({61, 40});
        parallel.Render(sample, bitmap);
        ASSERT_EQ(parallel.TaskCount(), 7);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 61; ++x) ASSERT_EQ(bitmap.Pixel(x, y), reference.Pixel(x, y)) << x << "," << y;
    }
    SetSpectrogramHardwareThreads(0);
}

}  // namespace
}  // namespace veltrane::editors
