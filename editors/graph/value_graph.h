#pragma once
// YValueGraph: a graph object showing an audio sample as a waveform or a spectrogram over the
// editor's view. The visible part is rendered lazily into a bitmap of the plot's size (again
// after a view change, a plot resize, or when the owner sets Dirty) and stretched into the plot
// on every paint. The sample is borrowed. GUI thread only.

#include <cstdint>

#include "editors/display/spectrogram.h"
#include "graphics/bitmap/bitmap.h"
#include "presets/graph_object.h"

namespace veltrane::audio {

class AudioSample;

}  // namespace veltrane::audio

namespace veltrane::editors {

class YValueGraph : public YGraphObjectBase {
public:
    enum Options : uint8_t { kVertical = 0x01, kDirty = 0x02, kSpectrogram = 0x04, kShowLength = 0x08 };

    /// Opacity 0.75; Dirty set.
    YValueGraph();

    /// The rendering stretched into the plot; with ShowLength the sample's length in seconds at
    /// the plot's top right.
    void Paint(YDrawer& drawer) override;
    /// Sets Dirty.
    void OnViewChanged(veltrane::presets::YGraphEditor& editor) override;
    /// Brings the bitmap up to date with the sample, the view and the plot size.
    void Render(YDrawer& drawer);

    /// The two waveform colours (channels alternate between them), opaque.
    void WaveformColours(YDrawer& drawer, uint32_t& a, uint32_t& b) const;
    /// "s.mmm" of the sample's length; empty without a sample or a positive rate.
    YString LengthText() const;

    const audio::AudioSample* sample = nullptr;  // borrowed
    YBitmap bitmap;
    uint8_t options = kDirty;
    double levelFloorDb = -140.0;
    double levelTopDb = 0.0;
    int32_t lengthFont = 4;
    int32_t unipolar = 0;  // 0: the view's 0..1 stands for -1..1
    int32_t channel = -1;  // -1: all channels
    SpectrogramSettings spectrogram;
};

}  // namespace veltrane::editors
