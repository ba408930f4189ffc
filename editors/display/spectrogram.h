#pragma once
// The spectrogram of a sample's channel 0: one pixel column (or row) per analysis frame, a
// logarithmic frequency axis from 20 Hz to 20 kHz over 1,024 rows, levels in dB coloured through
// a five-stop gradient. Slices of columns run in parallel as tasks of the library's first task
// scheduler; each task owns its FFT plan, window, scratch and frequency map.

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/dsp/fft_setup.h"
#include "audio/dsp/signal_window.h"
#include "core/threads/task_scheduler.h"
#include "editors/display/frequency_axis_map.h"

namespace veltrane::inline graphics {
class YBitmap;
}

namespace veltrane::audio {

class AudioSample;

}  // namespace veltrane::audio

namespace veltrane::editors {

class SpectrogramRenderer;

/// The hardware thread count the task list is sized by (the processor's unless a test set one);
/// any thread.
int32_t SpectrogramHardwareThreads();
/// For tests: the count the next new task list is sized by; 0 or less restores the processor's.
void SetSpectrogramHardwareThreads(int32_t threads);

/// The FFT size for a sample rate: the power of two nearest 4096 * rate / 48000 (ties to the
/// smaller), held within 32..65536 so that no rate a file claims makes a task allocate more.
int32_t SpectrogramFftSize(double sampleRate);

/// The colour of a normalised level: level = 5 * value held within 0..4 (not a number as 0),
/// between stop g = min(trunc(level), 3) and g + 1 at t = round((level - g) * 255), each byte
/// (upper t + lower (255 - t)) >> 8; so values from 0.8 on get the top stop.
uint32_t SpectrogramGradientColour(const uint32_t* gradient, float value);

/// The settings record of a graph view that paints spectrograms. Its owner fills it before every
/// render; it owns its tasks, created by the first render and kept for later ones. One thread
/// renders at a time, and nothing may change the record, the sample or the bitmap meanwhile.
class SpectrogramSettings {
public:
    SpectrogramSettings();
    ~SpectrogramSettings();
    SpectrogramSettings(const SpectrogramSettings&) = delete;
    SpectrogramSettings& operator=(const SpectrogramSettings&) = delete;

    uint8_t orientation = 0;         // 0: time along x, frequency upwards; 1: time upwards, frequency along x
    int32_t firstFrame = 0;          // shown at the first column
    int32_t lastFrame = 2147483647;  // shown at the last column
    double viewStart = 0.0;          // the visible part of the 1,024 frequency rows, 0..1
    double viewEnd = 1.0;
    double minimumLevel = 0.0;  // dB; set by the owner before every render
    double maximumLevel = 0.0;
    uint32_t gradient[5];  // 0xAARRGGBB for normalised levels 0, 0.25, 0.5, 0.75 and 1

    /// Renders the whole bitmap and returns when every task is done. Throws YException ("Bitmap
    /// is not initialized.", code 0) for a bitmap without 32-bit pixels; a sample without frames
    /// gives transparent black. A task that failed (out of memory) is rethrown here as a
    /// YException with its message.
    void Render(const audio::AudioSample& sample, YBitmap& bitmap);

    /// The tasks the first render created (hardware threads - 1, at least 1 and 1 below 3).
    int32_t TaskCount() const { return static_cast<int32_t>(tasks_.size()); }
    const SpectrogramRenderer& Task(int32_t index) const { return *tasks_[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<SpectrogramRenderer>> tasks_;
};

/// One slice of columns of a render. Between renders it keeps its plan, window, scratch and map,
/// so a render at the same sample rate allocates nothing.
class SpectrogramRenderer : public YTask {
public:
    explicit SpectrogramRenderer(const SpectrogramSettings& settings);
    ~SpectrogramRenderer() override;

    /// Computes and paints the columns [firstColumn, endColumn); runs on a worker thread.
    void Run(YTaskScheduler& scheduler, YTaskWorker& worker) override;
    /// The same on the calling thread.
    void RenderSlice();

    const SpectrogramSettings* settings;
    const audio::AudioSample* sample = nullptr;
    YBitmap* bitmap = nullptr;
    int32_t firstColumn = 0;
    int32_t endColumn = 0;
    audio::FftSetup plan{true};
    audio::SignalWindow window;
    AlignedArray<float> scratch;
    FrequencyAxisMap frequencyMap;

private:
    /// The colours of one time column into out[0], out[stride], ... (frequency pixel 0 first).
    void PaintColumn(int32_t column, uint32_t* out, int32_t stride);

    // Per render: the row and fraction each frequency pixel reads, the colour of every (stop,
    // step) pair, and a block of columns turned into rows before they are stored.
    AlignedArray<int32_t> pixelRows_;
    AlignedArray<float> pixelFractions_;
    AlignedArray<uint32_t> colours_;
    AlignedArray<uint32_t> tile_;
    // Per render: what the columns share.
    double framesPerColumn_ = 0.0;
    float lo_ = 0.0f, hi_ = 0.0f, levelOffset_ = 0.0f, levelScale_ = 0.0f;
};

}  // namespace veltrane::editors
