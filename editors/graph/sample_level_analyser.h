#pragma once
// SampleLevelAnalyzer: the window "Convert audio level into graph" that turns the level of an
// audio file into envelope points. It loads a sample, shows it in a graph editor with two marks,
// "Start" and "End", and replaces the envelope's points by the peak level of consecutive blocks
// ("Detail" seconds long) of the marked stretch of the first channel, scaled so that the loudest
// block reaches the top of the envelope's y range. The envelope is rebuilt after every load, knob
// change and mark move; closing keeps the result. GUI thread only.

#include <cstdint>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "core/events/event.h"
#include "editors/graph/envelope_tools.h"
#include "editors/graph/graph_axis.h"
#include "editors/graph/position_mark.h"
#include "editors/graph/value_graph.h"
#include "gui/control/control.h"
#include "gui/values/numeric_value.h"

namespace veltrane::editors {

class YEnvelopeGraph;
class YEnvelopeGraphMenu;
class YGraphEditor;

/// The x-value text of a graph editor over seconds: the value as milliseconds ("250 ms").
YString FormatGraphTime(const YGraphEditor& editor, double seconds);

/// What one analysis makes of a sample: the block length in frames and the points (x in the
/// envelope's x range, y in its y range).
struct SampleLevelResult {
    int64_t blockFrames = 0;
    std::vector<EnvelopeToolPoint> points;
};

/// The analysis without the envelope: blocks of lround(rate x detail) frames (at least one) from
/// start to end (seconds, clamped into the sample), each block's peak of channel 0 (the kernels'
/// maximum magnitude) scaled so the loudest reaches maxY and silence sits at minY. False, with
/// nothing made, without a channel and a frame, for a rate that is not a positive number, or when
/// end is not after start.
bool AnalyseSampleLevel(const audio::AudioSample& sample, double start, double end, double detail, double minX,
                        double maxX, double minY, double maxY, SampleLevelResult& result);

class SampleLevelAnalyzer : public YPlainControl {
public:
    /// A top-level window under the root container named "SampleLevelAnalyzer", owned by
    /// `parent`'s window. Throws what the window's creation throws.
    SampleLevelAnalyzer(YControl* parent, YEnvelopeGraph& graph);
    ~SampleLevelAnalyzer() override;

    /// "Load file": the load-audio dialog ("SampleLevelAnalyzerLoad"); a loaded sample is shown and
    /// analysed. A cancelled or failed load leaves no sample (the envelope keeps its points). A
    /// sample rate that is not a positive number is refused with an error box.
    void OnLoadFile(YEventArgs32B& args);
    void OnSettingChanged(YEventArgs24& args);
    /// Rebuilds the envelope from the loaded sample; false (envelope untouched) when nothing was
    /// analysed.
    bool Analyze();
    /// Shows the editor exactly when a sample is loaded, sets the time ranges to its length and
    /// lays the window out again.
    void UpdateView();

    YEnvelopeGraph* graph;
    YValueGraph display;
    YGraphEditor* editor = nullptr;  // a child
    audio::AudioSample sample;
    YPositionMark startMark;
    YPositionMark endMark;
    GraphAxis timeAxis;
    GraphAxis levelAxis;
    double start = 0.0;
    double end = 1.0;
    YValueDouble detail;
    YControl* detailKnob = nullptr;
    YControl* loadButton = nullptr;

private:
    void AttachSample(bool attach);
};

/// "Analyse audio": runs the analyser modally; failures to build or run it go to an error box.
void OpenSampleLevelAnalyzer(YEnvelopeGraphMenu& menu);

}  // namespace veltrane::editors
