// Presets of the signal generator's tool windows, as they arrive from files, the clipboard and the
// preset exchange: the text is parsed and loaded into the advanced settings window and the
// harmonics generator window of one editor. Every value the windows edit must lie in its range
// afterwards, and an analysis file is read only when the stored path names a regular file.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/buffer/audio_sample.h"
#include "audio/generator/signal_generator.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "editors/signal_generator/advanced_settings_window.h"
#include "editors/signal_generator/harmonics_generator_window.h"
#include "editors/signal_generator/signal_generator_editor.h"
#include "fuzz/gui/headless_gui.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using veltrane::audio::SignalGenerator;
using veltrane::editors::OscillatorAdvancedSettings;
using veltrane::editors::OscillatorHarmonicsGenerator;
using veltrane::editors::SignalGeneratorEditor;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void InRange(double value, double min, double max) { Check(value >= min && value <= max); }

struct Scene {
    Scene() {
        InstallCaptionOnce();
        host = new YPlainControl(gui.root.get(), "host");
        editor = new SignalGeneratorEditor(host, "osc");
        advanced = std::make_unique<OscillatorAdvancedSettings>(editor->Generator(), *editor);
        harmonics = std::make_unique<OscillatorHarmonicsGenerator>(editor->Generator(), *editor);
    }
    HeadlessGui gui;
    YPlainControl* host = nullptr;
    SignalGeneratorEditor* editor = nullptr;
    std::unique_ptr<OscillatorAdvancedSettings> advanced;
    std::unique_ptr<OscillatorHarmonicsGenerator> harmonics;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    audio::SetAudioDecodeBudget(1 << 19);
    static Scene* scene = new Scene;
    YXmlNode preset;
    try {
        YMemoryStream input;
        input.Write(data, static_cast<int64_t>(size));
        input.Seek(0, 0);
        preset.ParseText(input);
    } catch (const YException&) {
        return 0;
    }
    SignalGenerator& g = scene->editor->Generator();
    g.Source.AnalysisSample.Clear();
    scene->advanced->LoadPreset(&preset, scene->advanced.get());
    scene->harmonics->LoadPreset(&preset, scene->harmonics.get());

    const auto& s = g.PendingShape;
    for (double v : {s.Phase, s.Skew, s.FullSkew, s.Halve, s.PostAdd, g.Modulators.Fundamental}) InRange(v, -1, 1);
    InRange(s.PostScale, 0, 10);
    InRange(s.CustomSampleDepth, 0, 1);
    for (int k = 0; k < 7; ++k) {
        InRange(s.Harmonic[k], -1, 1);
        InRange(s.HarmonicPhase[k], 0, 1);
    }
    const auto& h = g.PendingHarmonics;
    for (double v : {h.Harmonicity, h.Slope, h.PostProcess.Sharpen}) InRange(v, -1, 1);
    for (double v : {h.Fullness, h.FundamentalMinimum, h.SampleRatio, h.PostProcess.Noise, h.PostProcess.Clean,
                     h.PostProcess.Compress, h.PostProcess.Harmonize, g.Source.SamplePosition})
        InRange(v, 0, 1);
    InRange(g.Source.SampleAveraging, 1, 256);
    InRange(g.Source.DetectionMode, 0, 2);
    if (g.Source.AnalysisSample.Frames() > 0) {
        YString path = g.Source.SampleFilePath;
        path.ReplaceChar(u'\\', u'/');
        std::error_code error;
        Check(std::filesystem::is_regular_file(ToNative(path), error));
    }
    return 0;
}
