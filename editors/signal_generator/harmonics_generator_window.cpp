/*
 * Builds three panels whose controls write straight into the generator's pending harmonics and its
 * sample source, then recomputes after each edit. The handlers meet in Regenerate, which makes the
 * harmonics, posts the change event, applies the settings if asked and refreshes the log and
 * period graph. Edits to averaging, detection mode or the position mark run the sample analysis
 * before that. UpdateAnalyzerState shows or hides the sample controls by whether a sample is
 * loaded, so it has to follow whatever loads or clears the sample.
 */
#include "editors/signal_generator/harmonics_generator_window.h"

#include <algorithm>
#include <cmath>

#include "audio/buffer/audio_sample.h"
#include "audio/files/audio_file_loader.h"
#include "audio/generator/signal_generator.h"
#include "core/events/caption_ref.h"
#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "core/random.h"
#include "editors/dialogs/load_audio_dialog.h"
#include "editors/graph/graph_editor.h"
#include "editors/signal_generator/generator_window_parts.h"
#include "editors/signal_generator/signal_generator_editor.h"
#include "gui/control/gui_context.h"
#include "gui/definitions/layouts.h"
#include "gui/dialogs/message_box.h"
#include "gui/values/square_double_value.h"
#include "gui/values/unit_values.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/labelled_control.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/switcher.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/values/knob.h"
#include "xml/dom/xml_exchange.h"

namespace veltrane::editors {
namespace {

const char* const kDetectionModeNames[] = {"Quick", "Accurate by detection", "Accurate by pitch"};

constexpr const char* kHarmonicsWindowHelp =
    "<name>Harmonics generator</name> is a powerful tool, that can generate various harmonics-based timbres and even "
    "analyze a sample file and extract harmonics from it.";
constexpr const char* kHarmonicsGeneratorHelp =
    "<name>Generator panel</name> contains parameters of the harmonics generator. By changing any of the parameters, "
    "the harmonics are changed, however only <reference>Random seed</reference> button changes the structure "
    "completely. The other parameters can be used to tweak the results.";
constexpr const char* kHarmonicityHelp =
    "<name>Harmonicity</name> sets the ratio between natural (octave-related) and disharmonic harmonics. 100% allows "
    "only octaves, lower values admit more disharmonic ones, 0% allows all frequencies and below 0% the disharmonic "
    "ones are preferred, which gives ringing timbres.";
constexpr const char* kSlopeHelp =
    "<name>Slope</name> defines the amount of higher harmonics compared to lower ones. When 0%, the higher harmonics "
    "have the same levels as lower ones. Typically you use values below 0%, which attenuates the higher harmonics "
    "making the resulting sound darker. Similarly values above 0% make the sound brighter.";
constexpr const char* kFullnessHelp =
    "<name>Fullness</name> controls the number of generated harmonics. With values around 0% the resulting timbers "
    "will contain only a few harmonics making the sound clear. Higher values increase number of harmonics making the "
    "timbre rich.";
constexpr const char* kFundamentalHelp =
    "<name>Fundamental</name> controls the minimum level of the fundamental (the 1st harmonic). Most sounds have a "
    "very strong fundamental as it carries the pitch.";
constexpr const char* kSeedHelp =
    "<name>Random seed</name> button generates a new series of harmonics. Pressing this button will create a whole "
    "new timbre.";
constexpr const char* kHarmonicsPostHelp =
    "<name>Post-processor panel</name> transforms the harmonics: the harmonics of the generator and of the sample "
    "analyzer are mixed by <reference>Sample ratio</reference> and then processed here.";
constexpr const char* kSharpenHelp =
    "<name>Sharpen</name> is a sort of soft compression/expanding unit. Values below 0% decrease the level of quiet "
    "harmonics, while values above 0% increase their level.";
constexpr const char* kNoiseHelp =
    "<name>Noise</name> defines amount of noise added to the timbre. Noise can make the results dirty providing much "
    "richer timbres.";
constexpr const char* kCleanHelp =
    "<name>Clean</name> controls the threshold of a gate. It basically attenuates or removes harmonics below this "
    "level making the output cleaner.";
constexpr const char* kCompressHelp =
    "<name>Compress</name> reduces the dynamic range of the harmonics by increasing levels of the quiet ones, but "
    "keeping the levels of the loud ones.";
constexpr const char* kHarmonizeHelp =
    "<name>Harmonize</name> creates additional higher harmonics from existing ones. This is especially useful to "
    "transform rich dirty disharmonic timbres into similarly rich but more harmonic timbres.";
constexpr const char* kAnalyzerHelp =
    "<name>Sample analyzer panel</name> extracts harmonics from a sample. Without a loaded sample the analyzer is "
    "off. It analyzes one period at the chosen position and the harmonics are combined with the generated ones by "
    "<reference>Sample ratio</reference>. Only the file path and the analyzed harmonics are stored with the "
    "settings, so the settings work without the file, but then the analysis parameters cannot be changed.";
constexpr const char* kSampleRatioHelp =
    "<name>Sample ratio</name> controls the ratio between the harmonics generator and the sample analyzer. When this "
    "is 0% the sample analyzer is disabled. When this is 100% the harmonics generator is disabled.";
constexpr const char* kAveragingHelp =
    "<name>Averaging</name> is the number of analysis iterations. More iterations reduce the errors, but cost more "
    "processor time; only during the analysis itself.";
constexpr const char* kDetectionHelp =
    "<name>Detection mode</name> selects how the analysis finds the periods. <value>Quick</value> is the cheapest and "
    "least accurate mode; the other modes cost about the same and differ in the accuracy of the harmonics. Keeping "
    "the default is recommended.";
constexpr const char* kHarmonicsLoadHelp = "<name>Load file</name> button lets you select a sample file to analyse.";
constexpr const char* kSampleGraphHelp =
    "<name>Sample graph</name> shows the analyzed sample and contains a position mark which shows the position in "
    "the sample which is analyzed and from which the harmonics are extracted. You can drag this vertical line to "
    "change this position.";
constexpr const char* kPeriodGraphHelp = "<name>Period graph</name> shows the image of one period of the analyzed signal.";

}  // namespace

YValueDetectionMode::YValueDetectionMode(int32_t* cell) : YValueList(YString("value"), kDetectionModeNames, 3, 2, cell) {}

YString YValueDetectionMode::NormalisedToText(double x) const {
    // Gives each of the three entries a third of the range: x = 0.5 gives 1, the middle entry,
    // while x = 1 gives 2.5, which rounds to 3 and is clamped to 2. At x = 0 the result of -0.5
    // rounds to -1 and is clamped to 0. A NaN or infinite x selects entry 0, because converting it
    // to an integer would be undefined.
    const double scaled = std::isfinite(x) ? 3 * x - 0.5 : 0;
    return EntryText(static_cast<int32_t>(std::clamp<double>(std::round(scaled), 0, 2)));
}

// Both sample pointers refer to objects inside the generator's Source, not to copies, so the
// generator has to outlive the window and a load through analysedSample changes the generator
// itself.
OscillatorHarmonicsGenerator::OscillatorHarmonicsGenerator(audio::SignalGenerator& generatorRef,
                                                           SignalGeneratorEditor& ownerRef)
    : YPlainControl(GuiContext().rootContainer, YString("SignalGenerator_Harmonics_Generator")),
      generator(&generatorRef),
      owner(&ownerRef),
      analysedSample(&generatorRef.Source.AnalysisSample),
      periodSample(&generatorRef.Source.AnalysedCycle) {
    // An owner that is itself a root container is not passed on as the window's owner; nullptr is
    // given instead.
    CreateWindow(owner->IsRootContainer() ? nullptr : owner, YString("Harmonics generator"), 0, 0, 1, 1);
    verticalAxis.SetPercentRange(-100, 100, 50);
    SetCaptionType(2);
    SetHelp(YString(kHarmonicsWindowHelp));
    saveSubControlState = false;
    AddCloseButton();

    presetManager.Setup(this, YString("YOscillator_HarmonicGenerator"), this, YString());
    presetManager.CreateRandomButton(this, true, true);
    presetManager.CreatePresetBar(this, 1, false, true, true);
    presetManager.CreateClipboardButtons(this);

    // The first two panels share the top layout; the analyzer panel becomes the client control.
    YLayout& top = AppendLayout<YSideLayout>(*this, YSideLayout::kTop);
    YPanel* generatorPanel = MakeCaptionedPanel(*this, "Generator", "Generator", kHarmonicsGeneratorHelp);
    top.AddControl(*generatorPanel);
    YPanel* postPanel = MakeCaptionedPanel(*this, "PostProcessor", "Post-processor", kHarmonicsPostHelp);
    top.AddControl(*postPanel);
    YPanel* analyzerPanel = MakeCaptionedPanel(*this, "SampleAnalyzer", "Sample analyzer", kAnalyzerHelp);
    SetClientControl(analyzerPanel);
    BuildGenerator(*generatorPanel);
    BuildPostProcessor(*postPanel);
    BuildAnalyzer(*analyzerPanel);

    // From here on the generator can call back into this window when it reloads, so the connection
    // is made once the panels exist.
    generator->ReloadEvent.Connect(static_cast<YControl*>(this), &YControl::CallActualise);
    // Needs the graphs, knobs and log box made by BuildAnalyzer, and the outcome of its attempt to
    // load the stored file, so it comes last.
    UpdateAnalyzerState();
}

// Members such as verticalAxis and the two displays are destroyed before the base class is.
// Children left for the base destructor would therefore still be alive when the objects they point
// at are gone, which is why they are deleted here by hand.
OscillatorHarmonicsGenerator::~OscillatorHarmonicsGenerator() {
    // The graphs point at the axis and the displays, the knobs at the generator: they go first.
    for (YGraphEditor* graph : {sampleGraph, periodGraph})
        if (graph != nullptr) graph->YAxis = nullptr;
    // The style's caption bar goes first: its command buttons are children deleted below, and
    // releasing the bar after them would free them a second time.
    StyleInstance().ReleaseControlData(*this);
    while (!Children().empty()) delete Children().back();
}

void OscillatorHarmonicsGenerator::BuildGenerator(YControl& panel) {
    // The order of the two layouts matters: AddBoundKnob puts a knob into the parent's last
    // layout, so the grid has to be appended after the bottom row. The button reaches the bottom
    // row through this reference.
    YLayout& bottom = AppendLayout<YSideLayout>(panel, YSideLayout::kBottom);
    AppendLayout<YGridLayout>(panel, 4);
    // A reference, not a copy: the addresses taken in the table below stay bound to the knobs for
    // the life of the window.
    audio::HarmonicsParameters& h = generator->PendingHarmonics;
    const struct {
        KnobText text;
        double* field;
        double min, max, defaultValue;
        int32_t event;
    } knobs[] = {
        {{"Harmonicity", "Harmonicity", kHarmonicityHelp}, &h.Harmonicity, -1, 1, 0.5, kHarmonicityEvent},
        {{"Slope", "Slope", kSlopeHelp}, &h.Slope, -1, 1, -0.5, kSlopeEvent},
        {{"Fullness", "Fullness", kFullnessHelp}, &h.Fullness, 0, 1, 0.5, kFullnessEvent},
        {{"FundamentalMinimum", "Fundamental", kFundamentalHelp},
         &h.FundamentalMinimum,
         0,
         1,
         0.75,
         kFundamentalMinimumEvent},
    };
    for (const auto& k : knobs) {
        // The origin is the normalised place of zero. A range of -1 to 1 has zero in the middle,
        // hence 0.5, while a range of 0 to 1 has it at the left end, hence 0.
        YKnob* knob = AddBoundKnob(panel, k.text,
                                   MakeBoundValue<YValuePercents>(*k.field, k.min, k.max, k.defaultValue,
                                                                  k.min < 0 ? 0.5 : 0),
                                   generator->GroupEvents[k.event], nullptr);
        // Besides raising its own group event, each knob recomputes the harmonics through this
        // handler.
        knob->OnChange.Connect(this, &OscillatorHarmonicsGenerator::OnGeneratorKnob);
    }
    auto* seed = new YButton(&panel, YString("NewSeed"), YCaptionRef(YString("Random seed"), 24));
    seed->SetHelp(YString(kSeedHelp));
    seed->clickEvent.Connect(this, &OscillatorHarmonicsGenerator::OnNewSeed);
    bottom.AddControl(*seed);
}

void OscillatorHarmonicsGenerator::BuildPostProcessor(YControl& panel) {
    AppendLayout<YGridLayout>(panel, 4);
    // These five knobs all default to 0 and end at 1, so the table holds only the minimum. Sharpen
    // alone starts at -1 and thus gets the centred origin 0.5.
    audio::HarmonicsPostProcess& p = generator->PendingHarmonics.PostProcess;
    const struct {
        KnobText text;
        double* field;
        double min;
        int32_t event;
    } knobs[] = {
        {{"Sharpen", "Sharpen", kSharpenHelp}, &p.Sharpen, -1, kSharpenEvent},
        {{"Noise", "Noise", kNoiseHelp}, &p.Noise, 0, kNoiseEvent},
        {{"Clean", "Clean", kCleanHelp}, &p.Clean, 0, kCleanEvent},
        {{"Compress", "Compress", kCompressHelp}, &p.Compress, 0, kCompressEvent},
        {{"Harmonize", "Harmonize", kHarmonizeHelp}, &p.Harmonize, 0, kHarmonizeEvent},
    };
    for (const auto& k : knobs) {
        YKnob* knob = AddBoundKnob(panel, k.text,
                                   MakeBoundValue<YValuePercents>(*k.field, k.min, 1, 0, k.min < 0 ? 0.5 : 0),
                                   generator->GroupEvents[k.event], nullptr);
        knob->OnChange.Connect(this, &OscillatorHarmonicsGenerator::OnGeneratorKnob);
    }
}

void OscillatorHarmonicsGenerator::BuildAnalyzer(YControl& panel) {
    // The grid must remain the panel's last layout until the averaging knob has been added, since
    // both knobs are placed through Layouts().back(). The side and stack layouts are appended only
    // afterwards.
    AppendLayout<YGridLayout>(panel, 6);
    audio::HarmonicsSource& source = generator->Source;
    YKnob* ratio = AddBoundKnob(panel, {"SampleRatio", "Sample ratio", kSampleRatioHelp},
                                MakeBoundValue<YValuePercents>(generator->PendingHarmonics.SampleRatio, 0, 1, 1, 0),
                                generator->GroupEvents[kSampleRatioEvent], nullptr);
    ratio->OnChange.Connect(this, &OscillatorHarmonicsGenerator::OnGeneratorKnob);
    // Kept as a pointer because UpdateAnalyzerState decides on its visibility separately from the
    // other analyzer controls.
    sampleRatioKnob = ratio;
    auto* averagingValue = MakeBoundValue<YValueSquareDouble>(source.SampleAveraging, 1, 256, 1, 0);
    averagingValue->format = "{0.1}x";
    // Averaging changes only the analysis: no parameter event of the generator.
    auto* averaging = new YKnob(&panel, YString("SampleAveraging"), averagingValue, true);
    averaging->SetLabel(YCaptionRef(YString("Averaging"), 24));
    averaging->SetHelp(YString(kAveragingHelp));
    panel.Layouts().back()->AddControl(*averaging);
    averaging->OnChange.Connect(this, &OscillatorHarmonicsGenerator::OnAnalysisChange);
    averagingKnob = averaging;
    // The mode is an index into three names and may arrive out of range from stored settings, so
    // it is forced into 0 to 2 before the switcher binds to it: 7 becomes 2 and -1 becomes 0.
    source.DetectionMode = std::clamp(source.DetectionMode, 0, 2);
    auto* switcher = new YSwitcher(&panel, YString("DetectionMode"), new YValueDetectionMode(&source.DetectionMode), true);
    switcher->SetHelp(YString(kDetectionHelp));
    switcher->OnChange.Connect(this, &OscillatorHarmonicsGenerator::OnAnalysisChange);
    detectionSwitcher = switcher;
    detectionLabel = AddWithLabel(panel, YCaptionRef(YString("Detection mode"), 24), *switcher);

    auto* load = new YButton(&panel, YString("File"), YCaptionRef(YString("Load file"), 24));
    load->SetHelp(YString(kHarmonicsLoadHelp));
    load->clickEvent.Connect(this, &OscillatorHarmonicsGenerator::OnLoadFile);
    AppendLayout<YSideLayout>(panel, YSideLayout::kTop).AddControl(*load);

    // Starts with the report already held by the source; later reports are copied in by
    // Regenerate.
    logBox = new YEdit(&panel, YString("Log"), source.AnalysisReport, false);
    logBox->MakeMultiLine();
    logBox->SetReadOnly(true);
    AppendLayout<YSideLayout>(panel, YSideLayout::kBottom).AddControl(*logBox);

    YLayout& graphs = AppendLayout<YStackLayout>(panel, YStackLayout::kHorizontal);
    // The mark works on the source's own position field, so a drag has already changed the setting
    // when OnAnalysisChange runs and analyses at the new place.
    positionMark.position = &source.SamplePosition;
    positionMark.colourIndex = 2;
    positionMark.Changed.Connect(this, &OscillatorHarmonicsGenerator::OnAnalysisChange);
    // MakeGraph adds the position mark to this graph, so the mark is set up beforehand.
    sampleGraph = MakeGraph(panel, "Sample", "Sample", kSampleGraphHelp, sampleDisplay);
    graphs.AddControl(*sampleGraph);
    // The stored analysis file, when the sample is not loaded yet.
    if (analysedSample->Channels() <= 0 || analysedSample->Frames() <= 0) LoadStoredFile();
    periodGraph = MakeGraph(panel, "SamplePeriod", "Period", kPeriodGraphHelp, periodDisplay);
    graphs.AddControl(*periodGraph);
}

YGraphEditor* OscillatorHarmonicsGenerator::MakeGraph(YControl& parent, const char* name, const char* caption,
                                                      const char* help, YValueGraph& display) {
    auto* graph = new YGraphEditor(&parent, YString(name));
    graph->SetCaption(YString(caption), 1);
    graph->SetHelp(YString(help));
    // Tells the two graphs apart by the address of the display. The sample graph gets the mark and
    // then the curve, the period graph only the curve. In both cases the first item added is
    // passed true, and the curve that follows the mark is passed false.
    if (&display == &sampleDisplay) graph->AddGraph(positionMark, true);
    graph->AddGraph(display, &display != &sampleDisplay);
    graph->minClientSizeX = 250;
    graph->minClientSizeY = 150;
    // Both graphs share this one axis, a member of the window, so the destructor has to reset the
    // pointer before the axis goes.
    graph->YAxis = &verticalAxis;
    // The plot spans -1 to 1, which the shared axis labels as -100 to 100 percent.
    graph->rangeMinY = -1;
    graph->rangeMaxY = 1;
    graph->SetOption(YGraphEditor::kShowXLabels, false);
    graph->UpdateGraphArea();
    return graph;
}

bool OscillatorHarmonicsGenerator::LoadStoredFile() {
    // An empty path is not an error: it skips the load and goes on to clear the sample, with false
    // as the result.
    const YString path = generator->Source.SampleFilePath;
    if (!path.IsEmpty()) {
        try {
            // Only a YException is swallowed below; an exception of an unrelated type leaves this
            // method with the sample not cleared.
            audio::LoadStoredAudioFile(*analysedSample, path);
            return true;
        } catch (const YException&) {
            // A stored file that is gone or unreadable is skipped without a word: the stored
            // harmonics still mix through Sample ratio.
        }
    }
    // Reached with no path as well as after a failed load. Clearing makes sure that a sample from
    // earlier settings is not shown beside the new ones.
    analysedSample->Clear();
    return false;
}

void OscillatorHarmonicsGenerator::ShowSample(YValueGraph& display, const audio::AudioSample* sample,
                                              YGraphEditor* graph) {
    // The display keeps only the pointer, so the sample must live as long as it is shown. The same
    // pointer may now stand for different audio, which is why the cached bitmap is dropped and the
    // display marked dirty even when the pointer is unchanged.
    display.sample = sample;
    display.bitmap.Clear();
    display.options |= YValueGraph::kDirty;
    if (graph != nullptr) graph->Invalidate();
}

// The common end of the edits. With apply false the harmonics are computed and announced, but
// ApplyPendingSettings and Recompute are both left out.
void OscillatorHarmonicsGenerator::Regenerate(bool apply) {
    generator->GenerateHarmonics(generator->PendingHarmonics);
    generator->NeedsRegenerate = true;
    // Queued instead of raised on the spot, and posted once, so a quick series of knob moves does
    // not pile up events for the same generator.
    PostOnceToGlobalQueue(generator->ChangedEvent, generator);
    if (apply) {
        // Has to precede Recompute, so that the table is rendered from the settings just applied.
        generator->ApplyPendingSettings();
        // Nobody else renders an unhosted generator: the new harmonics must reach its table.
        if (generator->AssignTarget == nullptr) generator->Recompute();
    }
    // The report and the period are read again each time because an analysis may have replaced
    // them just before this call.
    if (logBox != nullptr) logBox->SetText(generator->Source.AnalysisReport);
    ShowSample(periodDisplay, periodSample, periodGraph);
    // The owner editor is told last, when the generator and this window already hold the new
    // state.
    owner->Invalidate();
    owner->ExecuteOnChange();
}

void OscillatorHarmonicsGenerator::UpdateAnalyzerState() {
    // Loaded means at least one channel and at least one frame; a sample object with channels but
    // no audio counts as empty.
    const bool loaded = analysedSample->Channels() > 0 && analysedSample->Frames() > 0;
    // The ratio knob stays visible without a loaded sample as long as the source reports sample
    // data as available, since stored harmonics can still be mixed in when the file is gone. The
    // controls below need the audio itself and are hidden.
    if (sampleRatioKnob != nullptr) sampleRatioKnob->SetVisible(loaded || generator->Source.SampleAvailable);
    for (YControl* control :
         {static_cast<YControl*>(sampleGraph), static_cast<YControl*>(periodGraph), static_cast<YControl*>(logBox),
          averagingKnob, detectionSwitcher, static_cast<YControl*>(detectionLabel)})
        if (control != nullptr) control->SetVisible(loaded);
    // With nothing loaded the displays are left as they are, since their graphs have just been
    // hidden. The period is shown only when it holds frames of its own.
    if (loaded) {
        ShowSample(sampleDisplay, analysedSample, sampleGraph);
        if (periodSample->Channels() > 0 && periodSample->Frames() > 0)
            ShowSample(periodDisplay, periodSample, periodGraph);
    }
    // Hiding and showing controls changes the space the window needs, so the minimum is worked out
    // again before the layout is redone.
    ComputeMinimalSize();
    UpdateLayout();
}

void OscillatorHarmonicsGenerator::OnGeneratorKnob(YEventArgs24&) {
    // Apply is false only when the generator has an assign target and is also assignable. Without
    // a target, or with a target but not assignable, the knob's change is applied at once.
    Regenerate(!(generator->AssignTarget != nullptr && generator->Assignable));
}

void OscillatorHarmonicsGenerator::OnNewSeed(YEventArgs32B&) {
    // The seed is the only setting replaced here, so the knobs keep their values. Unlike a knob
    // move, a new seed is applied whether or not the generator has an assign target.
    generator->Source.Seed = NextRandom32();
    Regenerate(true);
}

void OscillatorHarmonicsGenerator::OnAnalysisChange(YEventArgs24&) {
    // The analysis comes first because Regenerate then copies its report into the log and shows
    // the analysed period; the other way round both would lag one change behind.
    generator->AnalyseSample();
    Regenerate(true);
}

void OscillatorHarmonicsGenerator::OnLoadFile(YEventArgs32B&) {
    try {
        YString chosen;
        // Cancelling leaves at once: the stored path stays, nothing is regenerated and the state
        // update at the end is skipped.
        if (!LoadAudioFileDialog(this, *analysedSample, YString("Analyse audio file"), YString("AudioFileAnalysis"),
                                 &chosen))
            return;
        // The path is stored only after the dialog has succeeded, so a failed load that throws
        // does not replace the previous path.
        generator->Source.SampleFilePath = chosen;
        ShowSample(sampleDisplay, analysedSample, sampleGraph);
        Regenerate(true);
    } catch (const YException& e) {
        ShowErrorMessage(this, e.Message());
    }
    // Also runs after a reported error, so the visible controls match whatever the sample holds by
    // then.
    UpdateAnalyzerState();
}

bool OscillatorHarmonicsGenerator::SavePreset(YXmlNode* element, int32_t presetCount, YControl* window, bool quiet,
                                              const YString& name) {
    // The question comes before anything is written, so a cancelled save leaves the settings part
    // of the element untouched.
    if (!ConfirmPresetSave(element, presetCount, window, quiet, name)) return false;
    YXmlExchange exchange(*element, YXmlExchange::kSave);
    // Saving and loading share this one exchange method; the flag given to the exchange object
    // sets the direction, so both use the same set of fields.
    generator->ExchangeHarmonicsSettings(exchange);
    return true;
}

bool OscillatorHarmonicsGenerator::LoadPreset(YXmlNode* element, YControl*) {
    if (element == nullptr) return false;
    YXmlExchange exchange(*element, 0);
    generator->ExchangeHarmonicsSettings(exchange);
    // The exchange writes the fields behind the knobs' backs, so values outside a knob's range are
    // pulled back before anything is computed from them.
    ClampBoundValues(*this);
    // The result is ignored on purpose: without the file the sample is simply empty, and
    // UpdateAnalyzerState below hides its controls.
    LoadStoredFile();
    Regenerate(true);
    UpdateAnalyzerState();
    // Comes last so that the controls are refreshed from the loaded, clamped and regenerated
    // settings.
    Actualise();
    return true;
}

void OscillatorHarmonicsGenerator::OnRandomized() {
    generator->RandomizeStep(1);
    generator->GenerateHarmonics(generator->PendingHarmonics);
    // Random settings do not belong to the loaded file, so the sample is emptied. This must
    // precede UpdateAnalyzerState, which would otherwise keep the graphs and log visible.
    analysedSample->Clear();
    UpdateAnalyzerState();
    Regenerate(true);
    UpdateLayout();
}

}  // namespace veltrane::editors
