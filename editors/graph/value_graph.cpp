/*
 * Draws one borrowed audio sample into a graph's plot area. Paint calls Render on every pass, and
 * Render does the costly work only when kDirty is set or the plot size no longer matches the
 * bitmap. It turns the editor's view fractions into a frame range and an amplitude range, then
 * hands them to the spectrogram or the waveform painter. Pixels are rendered opaque, and the
 * object's opacity is applied once, when Paint blends the bitmap into the plot.
 */
#include "editors/graph/value_graph.h"

#include <algorithm>
#include <cmath>

#include "audio/buffer/audio_sample.h"
#include "editors/display/waveform_painter.h"
#include "editors/graph/graph_editor.h"
#include "editors/graph/graph_object.h"
#include "graphics/colour/colour.h"
#include "graphics/drawer/drawer.h"

namespace veltrane::editors {
namespace {

uint8_t* Bytes(uint32_t& colour) { return reinterpret_cast<uint8_t*>(&colour); }

uint32_t ValueGraphWithHsv(uint32_t colour, uint8_t hue, uint8_t saturation, uint8_t value) {
    HsvToRgb(Bytes(colour), hue, saturation, value);
    return colour;
}

// Frame index of a view fraction, truncated and held within the sample.
int32_t FrameAt(double fraction, int32_t frames) {
    // With 1000 frames, 0.5 gives frame 500 and 1.0 gives 1000, held to 999. The negated test also
    // sends NaN to 0, and an empty sample returns there before frames - 1 could become -1.
    const double at = fraction * frames;
    if (!(at > 0.0)) return 0;
    return static_cast<int32_t>(std::min(at, static_cast<double>(frames - 1)));
}

}  // namespace

YValueGraph::YValueGraph() { opacity = 0.75f; }

void YValueGraph::OnViewChanged(veltrane::presets::YGraphEditor&) { options |= kDirty; }

void YValueGraph::WaveformColours(YDrawer& drawer, uint32_t& a, uint32_t& b) const {
    // The alpha is replaced by 0xFF because Paint applies the colour's own alpha to the whole
    // bitmap; keeping it here would fade the waveform twice.
    uint32_t c = (GetColor(drawer) & 0x00FFFFFFu) | 0xFF000000u;
    uint8_t hue = 0, saturation = 0, value = 0;
    RgbToHsv(Bytes(c), hue, saturation, value);
    // A non-zero alpha in ownColour means the object has its own colour and both results derive
    // from it. Otherwise only the brightness of the current colour is kept, with fixed hues.
    if ((ownColour >> 24) != 0) {
        a = c;
        // The cast wraps the hue around its 256 steps: 230 + 40 = 270 becomes 14.
        b = ValueGraphWithHsv(c, static_cast<uint8_t>(hue + 40), saturation, value);
    } else {
        // The floor of 64 keeps a black or very dark colour from giving two black waveforms.
        const uint8_t v = std::max<uint8_t>(value, 64);
        a = ValueGraphWithHsv(c, 0, 255, v);
        b = ValueGraphWithHsv(c, 96, 255, v);
    }
}

void YValueGraph::Render(YDrawer& drawer) {
    YGraphEditor* editor = EditorOf(*this);
    if (editor == nullptr) return;
    const YPixelRect& plot = editor->plotRect;
    // The rectangle's edges are inclusive: left 10 and right 109 make 100 pixels.
    const YPixelSize size{plot.right - plot.left + 1, plot.bottom - plot.top + 1};
    if (sample == nullptr || size.width <= 0 || size.height <= 0) {
        bitmap.Clear();
        return;
    }
    // A changed sample, channel, colour or level range is not noticed here, so whoever changes one
    // must set kDirty.
    if ((options & kDirty) == 0 && bitmap.Size() == size) return;
    options &= static_cast<uint8_t>(~kDirty);
    bitmap.SetSize(size);
    bitmap.Fill(0x00FFFFFF);
    uint32_t colourA = 0, colourB = 0;
    WaveformColours(drawer, colourA, colourB);

    const bool vertical = (options & kVertical) != 0;
    double timeStart = editor->viewMinX.Get(), timeEnd = editor->viewMaxX.Get();
    double ampStart = editor->viewMinY.Get(), ampEnd = editor->viewMaxY.Get();
    // In vertical mode time runs along the view's Y axis, so the two ranges trade places.
    if (vertical) {
        std::swap(timeStart, ampStart);
        std::swap(timeEnd, ampEnd);
    }
    const int32_t frames = sample->Frames();
    const int32_t first = FrameAt(timeStart, frames);
    const int32_t last = FrameAt(timeEnd, frames);

    audio::AudioSample view;
    const audio::AudioSample* source = sample;
    if (channel != -1) {
        if (channel < 0 || channel >= sample->Channels()) {
            bitmap.Clear();
            return;
        }
        float* data = frames > 0 ? const_cast<float*>(sample->Data(channel)) : nullptr;
        view.AttachBuffers(&data, 1, frames, 0);
        view.SetSampleRate(sample->SampleRate());
        source = &view;
    }
    if ((options & kSpectrogram) != 0) {
        spectrogram.orientation = vertical ? 1 : 0;
        spectrogram.firstFrame = first;
        spectrogram.lastFrame = last;
        spectrogram.viewStart = static_cast<float>(ampStart);
        spectrogram.viewEnd = static_cast<float>(ampEnd);
        spectrogram.minimumLevel = levelFloorDb;
        spectrogram.maximumLevel = levelTopDb;
        spectrogram.Render(*source, bitmap);
    } else {
        float low = static_cast<float>(ampStart);
        float high = static_cast<float>(ampEnd);
        // A bipolar waveform maps the view's 0..1 to -1..1: 0.25 becomes -0.5 and 0.75 becomes
        // 0.5.
        if (unipolar == 0) {
            low = 2.0f * low - 1.0f;
            high = 2.0f * high - 1.0f;
        }
        PaintWaveform(*source, bitmap, vertical, first, last, low, high, colourA, colourB, unipolar);
    }
    bitmap.MarkChanged();
}

YString YValueGraph::LengthText() const {
    if (sample == nullptr || !(sample->SampleRate() > 0.0)) return YString();
    // Rounding to whole milliseconds before splitting lets the carry reach the seconds: 44099
    // frames at 44100 Hz give 1000 ms, "1.000".
    const int64_t ms = std::llround(static_cast<double>(sample->Frames()) * 1000.0 / sample->SampleRate());
    YString text = YString::FromInt(ms / 1000);
    text.AppendChar(u'.');
    // Padding to three digits makes 1050 ms read "1.050" and not "1.50".
    text.Append(YString::FromInt(ms % 1000, 10, 3, u'0'));
    return text;
}

void YValueGraph::Paint(YDrawer& drawer) {
    YGraphEditor* editor = EditorOf(*this);
    if (sample == nullptr || editor == nullptr) return;
    Render(drawer);
    const uint32_t colour = GetColor(drawer);
    if (bitmap.Width() > 0) {
        drawer.StretchBlt(editor->plotRect, bitmap, {0, 0, bitmap.Width() - 1, bitmap.Height() - 1},
                          static_cast<uint8_t>(colour >> 24), BlendMode::AlphaBlend);
    }
    if ((options & kShowLength) != 0) {
        const YString text = LengthText();
        if (text.IsEmpty()) return;
        YPixelRect rect = editor->plotRect;
        // The label gets full alpha, so it stays readable when the object's opacity is low.
        drawer.AlignedTextOut(drawer.GetStdFont(lengthFont), rect, text, 2, colour | 0xFF000000u, BlendMode::AlphaBlend);
    }
}

}  // namespace veltrane::editors
