/*
 * Carries edited settings from the pending blocks through the active blocks into the wavetable,
 * and announces the result. ApplyPendingSettings copies the blocks, then Recompute renders under
 * the lock, refreshes the guard samples and posts the change. Previews render the pending blocks
 * into a caller's buffer instead. Preset loading and saving share one settings exchange, and
 * NeedsRegenerate defers harmonic generation to the next harmonics render.
 */
#include "audio/generator/signal_generator.h"

#include <cmath>
#include <cstring>

#include "core/events/event_queue.h"
#include "core/random.h"
#include "kernels/vector_ops.h"
#include "xml/dom/xml_exchange.h"

namespace veltrane::audio {

bool g_showHighlightPosition = true;

ShapeParameters::ShapeParameters() {
    for (int32_t i = 0; i < 32; ++i) StepValues[i] = i % 2 == 0 ? 1.0 : -1.0;
}

SignalGenerator::SignalGenerator() : presets_(MakePresetBinding()) {
    // Must precede Reset(true), which already renders a shape into the wavetable.
    InitBuiltInTables();
    Reset(true);
    presets_->Setup(this, YString("YOscivane"));
    presets_->ChangeEvent().Connect(this, &SignalGenerator::OnPresetManagerEvent);
}

SignalGenerator::~SignalGenerator() {
    CachedBuffers.Clear();
    presets_->ChangeEvent().RemoveListener(this);
}

void SignalGenerator::ResetShapeModulators() {
    ShapeModulators& m = Modulators;
    m.Envelope.ResetToDefaultWave();
    m.CustomSampleAvailable = false;
    kernels::ZeroValues(m.CustomSample, kCycleLength);
    m.StepItemCount = 8;
    std::memset(m.StepTypes, 0, sizeof m.StepTypes);
    m.StepBaseLowest = true;
    m.StepQuantization = 1;
    m.Fundamental = 1.0;
    m.TransformEnable = false;
    m.AmplitudeTransformEnable = false;
    m.Transform.ResetToLine(0, 1);
    m.AmplitudeTransform.MinX = -1;
    m.AmplitudeTransform.MinY = -1;
    m.AmplitudeTransform.ResetToLine(-1, 1);
}

void SignalGenerator::Reset(bool apply) {
    Mode = 0;
    ResetShapeModulators();
    // The pending blocks only: the active ones change by the apply, so a reset without it still
    // renders what the table was rendered from.
    PendingShape = ShapeParameters();
    PendingHarmonics = HarmonicsParameters();
    HarmonicsSource& s = Source;
    s.Count = 32;
    s.Seed = NextRandom32();
    s.SamplePosition = 0.2;
    s.SampleAveraging = 1.0;
    s.DetectionMode = 2;
    s.SampleAvailable = false;
    s.AnalysisSample.Clear();
    s.AnalysedCycle.Clear();
    kernels::ZeroValues(s.SampleMagnitudes, 256);
    kernels::ZeroValues(s.SamplePhases, 256);
    if (apply) {
        ApplyPendingSettings();
        Recompute();
    }
}

void SignalGenerator::ApplyPendingSettings() {
    // Copies by value, so later edits stay pending until the next call. Modulators and Source
    // exist only once and are not part of this step.
    ActiveShape = PendingShape;
    ActiveHarmonics = PendingHarmonics;
}

void SignalGenerator::SetGuardSamples() {
    float* t = table_.Samples();
    // The guards are copies of table samples, so they must be set again after the cycle changes.
    // With Interpolate10 they wrap around, so [8192] repeats sample 0; otherwise the end samples
    // are held, so [8192] repeats sample 8191.
    if (Interpolate10) {
        t[-1] = t[kCycleLength - 1];
        t[kCycleLength] = t[0];
        t[kCycleLength + 1] = t[1];
    } else {
        t[-1] = t[0];
        t[kCycleLength] = t[kCycleLength + 1] = t[kCycleLength - 1];
    }
}

void SignalGenerator::Recompute() {
    {
        // The enclosing braces release the lock before ChangedEvent is posted. A mode other than 0
        // or 1 leaves the cycle as it was, yet the guards are still set and the event still goes
        // out.
        ScopedLock guard(lock_, true, true);
        if (Mode == 0) {
            NeedsRegenerate = false;
            RenderShape(ActiveShape, table_.Samples(), true);
        } else if (Mode == 1) {
            if (NeedsRegenerate) {
                NeedsRegenerate = false;
                GenerateHarmonics(ActiveHarmonics);
            }
            RenderHarmonics(ActiveHarmonics, table_.Samples(), true);
        }
        SetGuardSamples();
        TableRatio = 1.0;
        TableLength = kCycleLength;
        if (KeepSpectrum) {
            SpectrumTable[1] = 0.0f;
            CachedBuffers.InvalidateAll();
        }
    }
    YEventArgs24 record;
    record.sender = this;
    ChangedEvent.Post(&GlobalEventQueue(), record);
}

void SignalGenerator::RenderPreview(float* out) {
    if (Mode == 0) {
        RenderShape(PendingShape, out, false);
    } else if (Mode == 1) {
        if (NeedsRegenerate) {
            // Recompute tests this same flag. Once a preview has cleared it, the generated
            // harmonics reach the active block through ApplyPendingSettings, not through a second
            // generation.
            NeedsRegenerate = false;
            GenerateHarmonics(PendingHarmonics);
        }
        RenderHarmonics(PendingHarmonics, out, false);
    }
}

void SignalGenerator::PostOnce(YEvent24& event) { PostOnceToGlobalQueue(event, this); }

void SignalGenerator::OnPresetManagerEvent(YEventArgs24&) {
    // Nothing is rendered here.
    NeedsRegenerate = true;
    PostOnce(ReloadEvent);
}

// The audio:: qualifier selects the free function; without it the member would call itself
// endlessly.
bool SignalGenerator::GetPresetName(YXmlNode& node, YString& name) { return audio::GetPresetName(node, name); }

bool SignalGenerator::SavePreset(YXmlNode& node) {
    if (!presets_->EditPresetNameAndInfo(node)) return false;
    YXmlExchange exchange(node, YXmlExchange::kSave);
    ExchangeSettings(exchange);
    return true;
}

bool SignalGenerator::LoadPreset(YXmlNode& node) {
    // The same ExchangeSettings serves both directions; here the mode is 0 instead of kSave.
    YXmlExchange exchange(node, 0);
    ExchangeSettings(exchange);
    return true;
}

void SignalGenerator::Randomize() {
    if (Mode != 1) return;
    RandomizeStep(1.0);
    // Generating into the pending block before applying lets one copy carry both the new amounts
    // and their harmonics.
    GenerateHarmonics(PendingHarmonics);
    ApplyPendingSettings();
    // The active block now differs from what the table was rendered from: render it again.
    Recompute();
}

}  // namespace veltrane::audio
