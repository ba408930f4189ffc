/*
 * Converts the peak level of an audio file into envelope points and provides the window that
 * controls it. Loading a file, turning the knob and dragging a mark all end in Analyze, which
 * copies the envelope's ranges, has AnalyseSampleLevel compute the points and hands them to the
 * graph. The marks write straight into start and end through borrowed pointers, so these hold the
 * new times before the change handler runs. The display borrows the sample in the same way and is
 * detached before the load dialog gets it.
 */
#include "editors/graph/sample_level_analyser.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "audio/envelope/envelope.h"
#include "core/base/exception.h"
#include "core/base/lock.h"
#include "core/time/date_time.h"
#include "editors/dialogs/load_audio_dialog.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/envelope_graph_menu.h"
#include "editors/graph/graph_editor.h"
#include "gui/control/gui_context.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/basic/button.h"
#include "kernels/vector_ops.h"

namespace veltrane::editors {

namespace {

constexpr const char* kTitle = "Convert audio level into graph";
constexpr double kSilence = 1e-10;

// NaN fails the first comparison and infinity the second test, so a rate that passes can be used
// as a divisor.
bool UsableRate(double rate) { return rate > 0.0 && std::isfinite(rate); }

}  // namespace

// The editor argument is unused; it is there to match the signature that XTextFunction expects.
YString FormatGraphTime(const YGraphEditor&, double seconds) { return FormatMilliseconds(seconds); }

// Works in two passes: the first collects raw block peaks and the loudest of them, the second
// scales them, since the factor is unknown until the last block is read. The result is cleared
// first, so a false return leaves no points from an earlier call.
bool AnalyseSampleLevel(const audio::AudioSample& sample, double start, double end, double detail, double minX,
                        double maxX, double minY, double maxY, SampleLevelResult& result) {
    result.points.clear();
    result.blockFrames = 0;
    const double rate = sample.SampleRate();
    const int64_t frames = sample.Frames();
    if (sample.Channels() < 1 || frames < 1 || !UsableRate(rate)) return false;
    // A block of less than one frame would never move on: it counts as one frame. One longer than
    // the sample is the whole sample.
    const double wanted = std::round(rate * detail);
    // The comparisons are made in double before the cast, so a huge product cannot overflow the
    // integer. A rate of 44100 with a detail of 0.01 gives 441 frames, and a NaN fails both tests
    // and gives 1.
    const int64_t block = wanted >= static_cast<double>(frames) ? frames
                          : wanted >= 1.0                       ? static_cast<int64_t>(wanted)
                                                                : 1;
    // Rounds a time to a frame index within 0 .. frames - 1; the negated test also sends NaN to 0.
    // In a sample of 44100 frames at 44100 Hz, 1.0 s gives 44100, which is held at 44099.
    auto frameAt = [&](double seconds) -> int64_t {
        const double f = std::round(rate * seconds);
        if (!(f > 0.0)) return 0;
        return f >= static_cast<double>(frames - 1) ? frames - 1 : static_cast<int64_t>(f);
    };
    const int64_t first = frameAt(start);
    const int64_t last = frameAt(end);
    if (last <= first) return false;
    // Frames first .. last are spread over the x range, and a point sits at the start of its
    // block. With 1000 frames, blocks of 300 and a range of 0 to 1, the points lie at 0, 0.3, 0.6
    // and 0.9, so maxX itself gets no point.
    const double step = (maxX - minX) / static_cast<double>(last - first);
    const float* data = sample.Data(0);
    double loudest = 0.0;
    result.blockFrames = block;
    // Division rounded up, so a partial last block is counted: (1000 + 299) / 300 = 4.
    result.points.reserve(static_cast<size_t>((last - first + block - 1) / block));
    for (int64_t p = first; p < last; p += block) {
        // The block is cut at the end of the sample, not at last, so the final block may read
        // frames beyond the end time.
        const int64_t n = std::min(frames - p, block);
        // An infinite sample is held at the largest float, so the scale below stays a number.
        const double level = std::min(kernels::MaxMagnitude(data + p, static_cast<int32_t>(n)), FLT_MAX);
        result.points.push_back({static_cast<double>(p - first) * step + minX, level});
        loudest = std::max(loudest, level);
    }
    // The floor on the divisor keeps a silent stretch from dividing by zero; its levels of 0 then
    // land on minY. With a loudest peak of 0.5 and a range of 0 to 1 the factor is 2, so a block
    // at 0.25 becomes 0.5.
    const double scale = (maxY - minY) / std::max(loudest, kSilence);
    for (EnvelopeToolPoint& point : result.points) point.y = point.y * scale + minY;
    return true;
}

SampleLevelAnalyzer::SampleLevelAnalyzer(YControl* parent, YEnvelopeGraph& envelopeGraph)
    : YPlainControl(GuiContext().rootContainer, YString("SampleLevelAnalyzer")),
      graph(&envelopeGraph),
      detail(ValueSource<double>{0.01}, 0.0001, 1.0) {
    CreateWindow(parent, YString(kTitle), 0, 0, 1, 1);
    detail.inc = 0.000249975;
    detail.maxinc = 0.00249975;
    detail.defaultValue = 0.01;
    timeAxis.SetTimeRange(0.0, 0.0, 0.1);
    levelAxis.SetPercentRange(0, 100, 20);

    AddCloseButton();
    YSideLayout& top = AppendLayout<YSideLayout>(*this, YSideLayout::kTop);
    auto* button = new YButton(this, YString("File"), YCaptionRef(YString("Load file"), 24));
    button->SetHelp(YString("<name>Load file</name> button lets you select an audio file to analyse."));
    button->clickEvent.Connect(this, &SampleLevelAnalyzer::OnLoadFile);
    top.AddControl(*button);
    loadButton = button;
    detailKnob = AddKnob(YString("Detail"), YString(), &detail, false);
    detailKnob->OnChange.Connect(this, &SampleLevelAnalyzer::OnSettingChanged);
    detailKnob->SetHelp(YString(
        "<name>Detail</name> controls how the time interval represented by one point. Lower this value to create more "
        "points hence more accurate curve at the expense of higher CPU requirements when using the graph. Too many "
        "points may also produce too erratic results. Increase this value to get a smoother graph."));

    editor = new YGraphEditor(this, YString("Sample"));
    editor->SetCaption(YString("Sample"), 1);
    // Stays hidden until UpdateView finds a loaded sample.
    editor->SetVisible(false);
    struct MarkSetup {
        YPositionMark& mark;
        double* position;
        const char* label;
        double labelPosition;
        uint8_t labelSide;
    };
    // "Start" has its label at the top right of its line and "End" at the bottom left, so both
    // labels lie on the inner side of the marked stretch. The marks hold the addresses of start
    // and end, which are members and therefore last as long as the marks do.
    for (const MarkSetup& m : {MarkSetup{startMark, &start, "Start", 0.0, 1}, MarkSetup{endMark, &end, "End", 1.0, 255}}) {
        m.mark.position = m.position;
        m.mark.name = YString(m.label);
        m.mark.labelPosition = m.labelPosition;
        m.mark.labelSide = m.labelSide;
        m.mark.colourIndex = 2;
        m.mark.ownColour &= 0x00FFFFFFu;
        m.mark.Changed.Connect(this, &SampleLevelAnalyzer::OnSettingChanged);
        editor->AddGraph(m.mark, true);
    }
    // Added last, the display gets input after the marks.
    editor->AddGraph(display, true);
    editor->minClientSizeX = 250;
    editor->minClientSizeY = 150;
    editor->XTextFunction = &FormatGraphTime;
    editor->XAxis = &timeAxis;
    editor->YAxis = &levelAxis;
    editor->rangeMinY = -1.0;
    editor->rangeMaxY = 1.0;
    SetClientControl(editor);
    editor->SetHelp(
        YString("<name>Sample graph</name> shows the analyzed sample and contains a position marks which "
                "control the portion of the audio to be analyzed."));
}

SampleLevelAnalyzer::~SampleLevelAnalyzer() {
    // The editor goes later, with the children: it must not reach the axes or the sample any more.
    if (editor != nullptr) editor->XAxis = editor->YAxis = nullptr;
    display.sample = nullptr;
}

// Clears the bitmap and sets the dirty flag even if the pointer stays the same: the sample is one
// member refilled by each load, so its address does not reveal new content.
void SampleLevelAnalyzer::AttachSample(bool attach) {
    display.sample = attach ? &sample : nullptr;
    display.bitmap.Clear();
    display.options |= YValueGraph::kDirty;
    if (editor != nullptr) editor->Invalidate();
}

void SampleLevelAnalyzer::OnLoadFile(YEventArgs32B&) {
    try {
        sample.Clear();
        AttachSample(false);
        if (!editors::LoadAudioFileDialog(this, sample, YString(kTitle), YString("SampleLevelAnalyzerLoad"))) return;
        if (!UsableRate(sample.SampleRate())) {
            // Its length and blocks would divide by it: refused like a file that does not load.
            sample.Clear();
            ShowErrorMessage(this, YString("The sample rate of the file is not valid."));
            UpdateView();
            return;
        }
        AttachSample(true);
        // The marks keep their times from the previous file. If the new one is shorter, the
        // analysis holds them at its last frame: a file of 0.4 s with end at 1.0 is read up to its
        // end.
        Analyze();
        UpdateView();
    } catch (const YException& e) {
        ShowErrorMessage(this, e.Message());
        UpdateView();
    }
}

void SampleLevelAnalyzer::OnSettingChanged(YEventArgs24&) { Analyze(); }

bool SampleLevelAnalyzer::Analyze() {
    audio::YEnvelope* envelope = graph->Envelope();
    if (envelope == nullptr) return false;
    double minX, maxX, minY, maxY;
    {
        // The lock covers just the copying of the four ranges and is released before the scan, so
        // a long sample does not keep the graph locked. SetEnvelopePoints is also called without
        // this lock held.
        ScopedLock hold(graph->GetLock(), true, false);
        minX = envelope->MinX, maxX = envelope->MaxX, minY = envelope->MinY, maxY = envelope->MaxY;
    }
    SampleLevelResult result;
    // Also the way out when no sample is loaded: a knob or mark change then leaves the envelope
    // alone.
    if (!AnalyseSampleLevel(sample, start, end, detail.Get(), minX, maxX, minY, maxY, result)) return false;
    SetEnvelopePoints(*graph, result.points, true);
    return true;
}

void SampleLevelAnalyzer::UpdateView() {
    const bool loaded = sample.Channels() > 0 && sample.Frames() > 0 && UsableRate(sample.SampleRate());
    if (editor != nullptr) {
        editor->SetVisible(loaded);
        if (loaded) {
            AttachSample(true);
            // The loaded test has already ruled out a rate of zero. 88200 frames at 44100 Hz give
            // 2.0 s, which becomes the common time range of editor, marks and axis before the
            // graph area is updated.
            const double length = sample.Frames() / sample.SampleRate();
            editor->rangeMinX = 0.0;
            editor->rangeMaxX = length;
            startMark.range.xMaximum = length;
            endMark.range.xMaximum = length;
            timeAxis.SetShownTimeRange(0.0, length, 0.1);
            editor->UpdateGraphArea();
        }
    }
    // Runs in both cases, because the editor may just have been shown or hidden.
    ComputeMinimalSize();
    UpdateLayout();
}

void OpenSampleLevelAnalyzer(YEnvelopeGraphMenu& menu) {
    try {
        // menu.Graph must not be null here. The window lives inside the try block, so it is
        // already destroyed when the handler opens the error box, which is why that box has the
        // menu as its parent.
        SampleLevelAnalyzer window(&menu, *menu.Graph);
        window.RunModal();
    } catch (const YException& e) {
        ShowErrorMessage(&menu, e.Message());
    }
}

}  // namespace veltrane::editors
