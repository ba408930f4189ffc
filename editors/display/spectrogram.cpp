/*
 * Paints a spectrogram by splitting the time columns among reusable tasks and waiting for all of
 * them. Each task prepares its tables in RenderSlice, then PaintColumn takes one column from
 * windowed samples through FFT, row mapping and decibel levels to colours. Tasks share the
 * settings, the sample and the bitmap, but write separate columns, so they need no lock between
 * them. The fields sample, bitmap, firstColumn and endColumn must be set before a task is queued.
 */
#include "editors/display/spectrogram.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "audio/buffer/audio_sample.h"
#include "core/base/exception.h"
#include "editors/display/approx_math.h"
#include "graphics/bitmap/bitmap.h"
#include "kernels/fft.h"
#include "kernels/vector_ops.h"
#include "platform/thread_control.h"
#include "xml/module/library_subsystems.h"

namespace veltrane::editors {
namespace {

constexpr int32_t kRows = 1024;
constexpr int32_t kMinFftSize = 1 << 5;
constexpr int32_t kMaxFftSize = 1 << 16;

// Relaxed access is enough, since the count stands alone and no other data is published through
// it.
std::atomic<int32_t> g_hardwareThreads{0};

[[noreturn]] void ThrowNotInitialized() { throw YException("Bitmap is not initialized.", YException::kGeneral); }

/// Stop g and step t (0..255) of a normalised level as g * 256 + t: level = 5 * value held
/// within 0..4 (not a number as 0), g = min(trunc(level), 3), t = (level - g) * 255 rounded half
/// away from zero; level 4 is stop 3 at step 255.
inline int32_t GradientIndex(float value) {
    float level = value * 5.0f;
    if (!(level > 0.0f)) level = 0.0f;
    if (level > 4.0f) level = 4.0f;
    // Holding the stop at 3 leaves a stop g + 1 to blend towards, even at level 4.
    const int32_t g = level >= 3.0f ? 3 : static_cast<int32_t>(level);
    const float step = (level - static_cast<float>(g)) * 255.0f;
    const int32_t t = static_cast<int32_t>(step);
    // Value 0.5 gives level 2.5, stop 2 and step 127.5, which rounds to 128, so the index is 2 *
    // 256 + 128 = 640. The step never exceeds 255, so rounding cannot spill into the next stop,
    // and the largest index is 1023.
    return g * 256 + t + (step - static_cast<float>(t) >= 0.5f ? 1 : 0);
}

/// Step t (1..255) of the way from one stop to the next, byte by byte.
uint32_t BlendStops(uint32_t lower, uint32_t upper, int32_t t) {
    // The blend below divides by 256 while its weights add up to 255, so at t = 255 a byte of 255
    // would come out as 254. Returning the stop itself keeps it exact.
    if (t >= 255) return upper;
    const uint32_t up = static_cast<uint32_t>(t), down = 255 - up;
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8)
        colour |= ((((upper >> shift) & 0xFF) * up + ((lower >> shift) & 0xFF) * down) >> 8) << shift;
    return colour;
}

}  // namespace

uint32_t SpectrogramGradientColour(const uint32_t* gradient, float value) {
    // Step 0 likewise takes the stop unblended, which matches the colour table built in
    // RenderSlice.
    const int32_t index = GradientIndex(value), g = index >> 8, t = index & 255;
    return t == 0 ? gradient[g] : BlendStops(gradient[g], gradient[g + 1], t);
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
    // At 44,100 Hz this is 3763, whose next power of two, 4096, is nearer than 2048. At 32,000 Hz
    // it is 2731, and 2048 is nearer.
    const int64_t n0 = std::lround(scaled);
    int64_t p2 = n0;
    if (n0 >= 3) {
        p2 = 1;
        while (p2 < n0) p2 <<= 1;
    }
    int64_t n = std::llabs(p2 - n0) < std::llabs(p2 / 2 - n0) ? p2 : p2 / 2;
    if (n < kMinFftSize) n = kMinFftSize;
    if (n > kMaxFftSize) n = kMaxFftSize;
    return static_cast<int32_t>(n);
}

SpectrogramSettings::SpectrogramSettings() : gradient{0x00000000, 0xFF143C78, 0xFFBE6E00, 0xFFFFBE00, 0xFFFFFFFF} {}

SpectrogramSettings::~SpectrogramSettings() = default;

void SpectrogramSettings::Render(const audio::AudioSample& sample, YBitmap& bitmap) {
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || !bitmap.Pixels()) ThrowNotInitialized();
    if (sample.Frames() <= 0 || sample.Channels() <= 0) {
        bitmap.Fill(0x00000000);
        return;
    }
    const int64_t columns = orientation == 0 ? bitmap.Width() : bitmap.Height();
    YTaskScheduler& scheduler = LibrarySubsystems::Instance().schedulers[0];
    // The list is sized once, so a thread count set later does not change the tasks of this
    // record.
    if (tasks_.empty()) {
        scheduler.SetWorkerCount(false, -1);
        const int32_t threads = SpectrogramHardwareThreads();
        const int32_t count = threads < 3 ? 1 : threads - 1;
        for (int32_t k = 0; k < count; ++k) tasks_.push_back(std::make_unique<SpectrogramRenderer>(*this));
    }
    // No more tasks than columns are used, so each queued slice has at least one column.
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(tasks_.size()), columns);
    for (int64_t k = 0; k < n; ++k) {
        SpectrogramRenderer& task = *tasks_[static_cast<size_t>(k)];
        task.sample = &sample;
        task.bitmap = &bitmap;
        // Each slice ends where the next begins: 10 columns over 3 tasks give 0..3, 3..6 and
        // 6..10, ends excluded. The product is taken in 64 bits before the division.
        task.firstColumn = static_cast<int32_t>(k * columns / n);
        task.endColumn = static_cast<int32_t>((k + 1) * columns / n);
        scheduler.AddTask(&task, 0);
    }
    YString failure;
    // Every task is waited for before anything is thrown, because the tasks still hold pointers to
    // the caller's sample and bitmap. The first message is kept, and the errors of all tasks are
    // cleared so that none shows up again in the next render.
    for (int64_t k = 0; k < n; ++k) {
        SpectrogramRenderer& task = *tasks_[static_cast<size_t>(k)];
        task.WaitDone();
        if (!task.Errors().IsEmpty() && failure.IsEmpty()) failure = task.Errors();
        task.ClearErrors();
    }
    if (!failure.IsEmpty()) throw YException(failure, YException::kGeneral);
}

SpectrogramRenderer::SpectrogramRenderer(const SpectrogramSettings& owner) : settings(&owner) {
    window.type = audio::SignalWindowType::Hann;
    window.kaiserAttenuation = 170.0;
}

SpectrogramRenderer::~SpectrogramRenderer() { frequencyMap.Free(); }

void SpectrogramRenderer::Run(YTaskScheduler&, YTaskWorker&) { RenderSlice(); }

void SpectrogramRenderer::RenderSlice() {
    const SpectrogramSettings& s = *settings;
    const bool timeUpwards = s.orientation != 0;
    const int32_t width = bitmap->Width(), height = bitmap->Height();
    const int32_t columns = timeUpwards ? height : width, pixels = timeUpwards ? width : height;
    const double rate = sample->SampleRate();
    const int32_t n = SpectrogramFftSize(rate);

    frequencyMap.Configure(n, kRows, rate, 20.0, 20000.0);
    window.Ensure(n, audio::SignalWindowType::Hann, false);
    plan.Prepare(n);

    const double minimum = s.minimumLevel;
    // The range is at least 1 dB wide, which keeps the division for levelScale_ away from zero: a
    // minimum and maximum of -80 are treated as -80 and -79.
    double maximum = minimum + 1.0;
    if (std::isnan(maximum) || s.maximumLevel > maximum) maximum = s.maximumLevel;
    constexpr double kLn10Over20 = 2.302585092994046 / 20.0;
    // The limits become linear magnitudes (-60 dB is 0.001), so that PaintColumn can clamp before
    // it takes logarithms.
    lo_ = static_cast<float>(std::exp(minimum * kLn10Over20));
    hi_ = static_cast<float>(std::exp(maximum * kLn10Over20));
    levelOffset_ = static_cast<float>(-minimum);
    levelScale_ = static_cast<float>(1.0 / (maximum - minimum));
    // There is one interval fewer than columns, so the last column falls on lastFrame: frames 0 to
    // 1000 over 101 columns are 10 apart. The difference is taken in 64 bits because a negative
    // firstFrame could overflow 32.
    framesPerColumn_ = columns > 1 ? static_cast<double>(int64_t{s.lastFrame} - s.firstFrame) / (columns - 1) : 0.0;

    // The frame; the rows with one more equal to the last, so that the top row's interpolation
    // (at fraction 0) needs no test; then the pixels' values and gradient indices.
    scratch.Resize(n + kRows + 1 + 2 * pixels);
    pixelRows_.Resize(pixels);
    pixelFractions_.Resize(pixels);
    // With the full view and 512 pixels the step is 2 rows, so pixel 100 reads row 200. Positions
    // outside the rows are held at the first or last one.
    const double viewStart = s.viewStart * kRows, viewStep = (s.viewEnd - s.viewStart) * kRows / pixels;
    for (int32_t j = 0; j < pixels; ++j) {
        double position = j * viewStep + viewStart;
        if (!(position > 0.0)) position = 0.0;
        if (position > kRows - 1) position = kRows - 1;
        pixelRows_[j] = static_cast<int32_t>(position);
        pixelFractions_[j] = static_cast<float>(position - pixelRows_[j]);
    }
    // One entry for each index GradientIndex can return, so that colouring a pixel is a single
    // lookup.
    colours_.Resize(4 * 256);
    for (int32_t g = 0; g < 4; ++g) {
        colours_[g * 256] = s.gradient[g];
        for (int32_t t = 1; t < 256; ++t) colours_[g * 256 + t] = BlendStops(s.gradient[g], s.gradient[g + 1], t);
    }

    uint32_t* bits = bitmap->Pixels();
    if (timeUpwards) {
        for (int32_t i = firstColumn; i < endColumn; ++i)
            PaintColumn(i, bits + static_cast<int64_t>(height - 1 - i) * width, 1);
        return;
    }
    // Time along x: a block of columns at a time, stored row by row.
    constexpr int32_t kBlock = 16;
    // The tile holds pixel j of block column c at j * 16 + c. Painting straight into the bitmap
    // would move a whole bitmap row further for each pixel.
    tile_.Resize(kBlock * pixels);
    uint32_t* tile = tile_.Items();
    for (int32_t i0 = firstColumn; i0 < endColumn; i0 += kBlock) {
        const int32_t count = std::min(kBlock, endColumn - i0);
        for (int32_t c = 0; c < count; ++c) PaintColumn(i0 + c, tile + c, kBlock);
        for (int32_t j = 0; j < pixels; ++j) {
            // Frequency pixel 0 goes to the bottom row. Copying count pixels rather than a full
            // block matters at the end of a slice, where the next pixels belong to another task.
            std::memcpy(bits + static_cast<int64_t>(height - 1 - j) * width + i0, tile + static_cast<int64_t>(j) * kBlock,
                        sizeof(uint32_t) * static_cast<size_t>(count));
        }
    }
}

void SpectrogramRenderer::PaintColumn(int32_t column, uint32_t* out, int32_t stride) {
    const SpectrogramSettings& s = *settings;
    const int32_t n = plan.Size(), half = n / 2;
    const int64_t frames = sample->Frames();
    float* frame = scratch.Items();
    // The scratch array holds the n samples of the frame, then kRows + 1 row levels, then one
    // float and one index for each pixel. RenderSlice sizes it in the same order.
    float* rows = frame + n;
    float* magnitudes = frequencyMap.magnitudes.Items();

    // The windowed frame: frames outside the sample count as silence.
    const int64_t centre = s.firstFrame + std::llround(column * framesPerColumn_);
    const int64_t start = centre - half;
    // The end is excluded and lies one short of a full frame, so at most n - 1 samples are read.
    // With n = 4096 and centre 1000, start is -1048: 1048 leading zeros, 3047 samples and 1
    // trailing zero.
    const int64_t from = start > 0 ? start : 0, to = std::min(frames, centre + half - 1);
    const int64_t offset = start < 0 ? std::min<int64_t>(-start, n) : 0;
    // A frame wholly outside the sample gives a count of 0, and the two zero fills then cover all
    // n values.
    const int32_t count = static_cast<int32_t>(std::max<int64_t>(0, std::min(to - from, n - offset)));
    const float* input = count > 0 ? sample->Data(0) + from : nullptr;
    // Coefficients are skipped along with the missing samples, so the window keeps its place
    // relative to the centre.
    const float* coefficients = window.coefficients.Items() + offset;
    float* windowed = frame + offset;
    kernels::ZeroValues(frame, static_cast<int32_t>(offset));
    kernels::MultiplyValues(windowed, input, coefficients, count);
    kernels::ZeroValues(windowed + count, n - static_cast<int32_t>(offset) - count);

    plan.Forward(frame);
    const double gain = 1.0 / window.sum;
    const float scale = std::fabs(gain - 1.0) >= 1e-10 ? static_cast<float>(gain) : 1.0f;
    kernels::ComplexMagnitude(magnitudes, frame, half);
    if (scale != 1.0f) kernels::ScaleInPlace(magnitudes, half, scale);
    frequencyMap.MapSpectrum(magnitudes, rows, false, false);

    // Clamped to the level range, in decibels, normalised to 0..1 over it.
    const float lo = lo_, hi = hi_, levelOffset = levelOffset_, levelScale = levelScale_;
    for (int32_t i = 0; i < kRows; ++i) {
        // A value that is not a number fails this comparison and becomes hi. The floor two lines
        // below keeps the logarithm finite when the minimum level lies under -300 dB.
        float v = rows[i] < hi ? rows[i] : hi;
        v = v > lo ? v : lo;
        v = v < 1e-15f ? 1e-15f : v;
        // With a range of -100 to 0 dB, a magnitude of 0.01 is -40 dB and gives (-40 + 100) / 100
        // = 0.6.
        rows[i] = (approx::Ln(v) * 8.68588924f + levelOffset) * levelScale;  // 20 / ln 10: decibels
    }
    // The copy has to follow the loop, so that the extra row holds a finished level and not a raw
    // magnitude.
    rows[kRows] = rows[kRows - 1];

    // Interpolated between rows, then the gradient's stop and step (a loop the compiler
    // vectorises), then the colours.
    const int32_t pixels = pixelRows_.Count();
    const int32_t* k = pixelRows_.Items();
    const float* f = pixelFractions_.Items();
    float* values = rows + kRows + 1;
    int32_t* indices = reinterpret_cast<int32_t*>(values + pixels);
    for (int32_t j = 0; j < pixels; ++j) values[j] = rows[k[j]] + (rows[k[j] + 1] - rows[k[j]]) * f[j];
    for (int32_t j = 0; j < pixels; ++j) indices[j] = GradientIndex(values[j]);
    const uint32_t* colours = colours_.Items();
    for (int32_t j = 0; j < pixels; ++j) out[static_cast<int64_t>(j) * stride] = colours[indices[j]];
}

}  // namespace veltrane::editors
