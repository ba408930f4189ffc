/*
 * Draws the first channel of a sample as a spectrum over time into a 32-bit bitmap. Render splits
 * the time axis into adjoining slices, queues one renderer per slice and waits for them all. For
 * each column a renderer centres a windowed FFT on a source frame, maps the magnitudes to 1024
 * frequency rows, turns them into levels between two decibel limits and looks those up in a
 * five-colour gradient. Renderers share the settings, sample and bitmap but write only their own
 * columns, so they take no lock.
 */
#include "audio/display/spectrogram.h"

#include <atomic>
#include <cmath>

#include "audio/buffer/audio_sample.h"
#include "core/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "kernels/fft.h"
#include "kernels/kernels.h"
#include "kernels/vector_ops.h"
#include "platform/thread_control.h"
#include "xml/module/library_subsystems.h"

namespace veltrane::audio {
namespace {

constexpr int32_t kRows = 1024;
constexpr int32_t kMinFftSize = 1 << 5;
constexpr int32_t kMaxFftSize = 1 << 16;

std::atomic<int32_t> g_hardwareThreads{0};

[[noreturn]] void ThrowNotInitialized() { throw YException("Bitmap is not initialized.", YException::kGeneral); }

}  // namespace

// The five colours sit at values 0 to 0.8 in steps of 0.2, and higher values keep the last one.
// Value 0.5 gives level 2.5, so g is 2 and t is 128, about halfway between entries 2 and 3. A
// value that is not a number gets the first colour.
uint32_t SpectrogramGradientColour(const uint32_t* gradient, float value) {
    float level = value * 5.0f;
    if (!(level > 0.0f)) level = 0.0f;
    if (level > 4.0f) level = 4.0f;
    const int32_t g = level >= 3.0f ? 3 : static_cast<int32_t>(level);
    const long t = std::lround((level - static_cast<float>(g)) * 255.0f);
    // The blend's weights sum to 255 but it divides by 256, turning 255 into 254, so both ends
    // return the stored colour instead.
    if (t >= 255) return gradient[g + 1];
    if (t <= 0) return gradient[g];
    const uint32_t lower = gradient[g], upper = gradient[g + 1];
    const uint32_t up = static_cast<uint32_t>(t), down = 255 - up;
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8)
        colour |= ((((upper >> shift) & 0xFF) * up + ((lower >> shift) & 0xFF) * down) >> 8) << shift;
    return colour;
}

int32_t SpectrogramHardwareThreads() {
    const int32_t set = g_hardwareThreads.load(std::memory_order_relaxed);
    return set > 0 ? set : static_cast<int32_t>(platform::HardwareThreadCount());
}

void SetSpectrogramHardwareThreads(int32_t threads) { g_hardwareThreads.store(threads, std::memory_order_relaxed); }

int32_t SpectrogramFftSize(double sampleRate) {
    // Held before rounding, so that no rate (also not a number) reaches lround out of its range.
    double scaled = 4096.0 * sampleRate / 48000.0;
    if (!(scaled >= 1.0)) scaled = 1.0;
    if (scaled > 4.0 * kMaxFftSize) scaled = 4.0 * kMaxFftSize;
    const int64_t n0 = std::lround(scaled);
    int64_t p2 = n0;
    if (n0 >= 3) {
        p2 = 1;
        while (p2 < n0) p2 <<= 1;
    }
    // p2 is the power of two at or above n0, so the nearer neighbour wins and a tie goes down. At
    // 44100 n0 is 3763 and gives 4096; at 36000 it is 3072, midway, and gives 2048.
    int64_t n = std::llabs(p2 - n0) < std::llabs(p2 / 2 - n0) ? p2 : p2 / 2;
    if (n < kMinFftSize) n = kMinFftSize;
    if (n > kMaxFftSize) n = kMaxFftSize;
    return static_cast<int32_t>(n);
}

SpectrogramSettings::SpectrogramSettings() : gradient{0x00000000, 0xFF143C78, 0xFFBE6E00, 0xFFFFBE00, 0xFFFFFFFF} {}

SpectrogramSettings::~SpectrogramSettings() = default;

void SpectrogramSettings::Render(const AudioSample& sample, YBitmap& bitmap) {
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || !bitmap.Pixels()) ThrowNotInitialized();
    if (sample.Frames() <= 0 || sample.Channels() <= 0) {
        bitmap.Fill(0x00000000);
        return;
    }
    const int64_t columns = orientation == 0 ? bitmap.Width() : bitmap.Height();
    YTaskScheduler& scheduler = LibrarySubsystems::Instance().schedulers[0];
    // The renderers are built once and reused, so a thread count set later does not resize the
    // pool. One thread is left out: 4 threads give 3 renderers.
    if (tasks_.empty()) {
        scheduler.SetWorkerCount(false, -1);
        const int32_t threads = SpectrogramHardwareThreads();
        const int32_t count = threads < 3 ? 1 : threads - 1;
        for (int32_t k = 0; k < count; ++k) tasks_.push_back(std::make_unique<SpectrogramRenderer>(*this));
    }
    // At most one task per column, so no slice is empty. With 3 tasks and 1000 columns the slices
    // are 0 to 333, 333 to 666 and 666 to 1000, ends excluded.
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(tasks_.size()), columns);
    for (int64_t k = 0; k < n; ++k) {
        SpectrogramRenderer& task = *tasks_[static_cast<size_t>(k)];
        task.sample = &sample;
        task.bitmap = &bitmap;
        task.firstColumn = static_cast<int32_t>(k * columns / n);
        task.endColumn = static_cast<int32_t>((k + 1) * columns / n);
        scheduler.AddTask(&task, 0);
    }
    YString failure;
    // Every queued task is waited for before the throw, because the tasks hold pointers to the
    // caller's sample and bitmap. The first error in slice order is kept; clearing stops it from
    // showing up in the next render.
    for (int64_t k = 0; k < n; ++k) {
        SpectrogramRenderer& task = *tasks_[static_cast<size_t>(k)];
        task.WaitDone();
        if (!task.Errors().IsEmpty() && failure.IsEmpty()) failure = task.Errors();
        task.ClearErrors();
    }
    if (!failure.IsEmpty()) throw YException(failure, YException::kGeneral);
}

SpectrogramRenderer::SpectrogramRenderer(const SpectrogramSettings& owner) : settings(&owner) {
    window.type = SignalWindowType::Hann;
    window.kaiserAttenuation = 170.0;
}

SpectrogramRenderer::~SpectrogramRenderer() { frequencyMap.Free(); }

void SpectrogramRenderer::Run(YTaskScheduler&, YTaskWorker&) { RenderSlice(); }

void SpectrogramRenderer::RenderSlice() {
    const SpectrogramSettings& s = *settings;
    const bool timeUpwards = s.orientation != 0;
    const int32_t width = bitmap->Width(), height = bitmap->Height();
    const int32_t columns = timeUpwards ? height : width, pixels = timeUpwards ? width : height;
    const int64_t frames = sample->Frames();
    const double rate = sample->SampleRate();
    const int32_t n = SpectrogramFftSize(rate), half = n / 2;

    frequencyMap.Configure(n, kRows, rate, 20.0, 20000.0);
    window.Ensure(n, SignalWindowType::Hann, false);
    plan.Prepare(n);

    const double minimum = s.minimumLevel;
    // The range stays at least 1 dB wide, which bounds the scale: a minimum of -90 with a maximum
    // of -100 becomes -90 to -89.
    double maximum = minimum + 1.0;
    if (std::isnan(maximum) || s.maximumLevel > maximum) maximum = s.maximumLevel;
    constexpr double kLn10Over20 = 2.302585092994046 / 20.0;
    const float lo = static_cast<float>(std::exp(minimum * kLn10Over20));
    const float hi = static_cast<float>(std::exp(maximum * kLn10Over20));
    const float levelOffset = static_cast<float>(-minimum), levelScale = static_cast<float>(1.0 / (maximum - minimum));

    scratch.Resize(n + kRows);
    float* frame = scratch.Items();
    float* rows = frame + n;
    float* magnitudes = frequencyMap.magnitudes.Items();
    const float* input = sample->Data(0);
    const float* coefficients = window.coefficients.Items();
    const double gain = 1.0 / window.sum;
    const double framesPerColumn = columns > 1 ? static_cast<double>(int64_t{s.lastFrame} - s.firstFrame) / (columns - 1) : 0.0;
    const double viewStart = s.viewStart * kRows, viewStep = (s.viewEnd - s.viewStart) * kRows / pixels;
    uint32_t* bits = bitmap->Pixels();

    for (int32_t i = firstColumn; i < endColumn; ++i) {
        kernels::ZeroValues(frame, n);
        const int64_t centre = s.firstFrame + std::llround(i * framesPerColumn);
        // The centre frame lands at index half. With n 4096 and centre 1000, start is -1048, so
        // input frame 0 goes to index 1048 and the slots before it stay zero.
        const int64_t start = centre - half;
        const int64_t from = start > 0 ? start : 0, to = std::min(frames, centre + half - 1);
        const int64_t offset = start < 0 ? -start : 0;
        const int64_t count = std::min(to - from, n - offset);
        if (count > 0) kernels::CopyValues(frame + offset, input + from, static_cast<int32_t>(count));

        kernels::MultiplyValues(frame, frame, coefficients, n);
        plan.Forward(frame);
        kernels::ComplexMagnitude(magnitudes, frame, half);
        if (std::fabs(gain - 1.0) >= 1e-10) kernels::ScaleInPlace(magnitudes, half, static_cast<float>(gain));
        frequencyMap.MapSpectrum(magnitudes, rows, false, false);

        // The limits are applied as amplitudes, and the floor of 1e-15 keeps the logarithm finite
        // should lo underflow to 0. With limits of -100 and 0 dB, amplitude 0.1 becomes -20 dB and
        // then level 0.8.
        kernels::ClampArray(rows, rows, kRows, lo, hi);
        kernels::FloorValues(rows, rows, kRows, 1e-15f);
        kernels::LnValues(rows, rows, kRows);
        kernels::ScaleInPlace(rows, kRows, 8.68588924f);  // 20 / ln 10: decibels
        kernels::OffsetThenScale(rows, rows, kRows, levelOffset, levelScale);

        for (int32_t j = 0; j < pixels; ++j) {
            double position = j * viewStep + viewStart;
            if (!(position > 0.0)) position = 0.0;
            // The last row has no upper neighbour, so it is used without blending.
            if (position > kRows - 1) position = kRows - 1;
            const int32_t k = static_cast<int32_t>(position);
            const float value =
                k >= kRows - 1 ? rows[kRows - 1]
                               : rows[k] + (rows[k + 1] - rows[k]) * static_cast<float>(position - k);
            const uint32_t colour = SpectrogramGradientColour(s.gradient, value);
            // The first time column goes to the buffer's last row here; in the other branch that
            // row takes the start of the frequency view.
            if (timeUpwards) bits[static_cast<int64_t>(height - 1 - i) * width + j] = colour;
            else bits[static_cast<int64_t>(height - 1 - j) * width + i] = colour;
        }
    }
}

}  // namespace veltrane::audio
