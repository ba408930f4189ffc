#pragma once
// The signal generator: one cycle of 8192 samples (the wavetable that oscillators read) designed
// from built-in shapes, a drawn envelope, steps, a custom sample, or up to 256 harmonics. Every
// editable parameter block exists twice: editors change the pending block, ApplyPendingSettings
// copies it to the active block and Recompute renders the active block into the wavetable.

#include <cstdint>
#include <memory>

#include "audio/buffer/audio_sample.h"
#include "audio/dsp/smoother.h"
#include "audio/envelope/envelope.h"
#include "audio/generator/generator_services.h"
#include "audio/generator/shape_tables.h"
#include "core/containers/cached_buffer_array.h"
#include "core/events/event.h"
#include "core/base/lock.h"

namespace veltrane::inline xml {
class YXmlExchange;
class YXmlNode;
}  // namespace veltrane::inline xml

namespace veltrane::audio {

/// One cycle with one guard sample before it and two after: Samples()[-1], [8192], [8193].
struct WaveTable {
    float storage[kCycleLength + 3] = {};
    float* Samples() { return storage + 1; }
    const float* Samples() const { return storage + 1; }
};

struct ShapeParameters {
    double Shape = kShapeSine;
    double EnvelopeDepth = 0;
    double StepDepth = 0;
    double Smoothness = 0;
    double CustomSampleDepth = 0;
    double Phase = 0;
    double Skew = 0;
    double FullSkew = 0;
    double Halve = 0;
    double Harmonic[7] = {};
    double HarmonicPhase[7] = {};
    double StepValues[32];
    bool PostEnable = false;
    bool PostWrap = false;
    double PostScale = 1.0;
    double PostAdd = 0;

    ShapeParameters();
};

struct HarmonicsPostProcess {
    double Sharpen = 0, Noise = 0, Clean = 0, Compress = 0, Harmonize = 0;
};

struct HarmonicsParameters {
    float Magnitudes[256] = {1.0f};
    float Phases[256] = {};
    double Harmonicity = 0.5;
    double Slope = -0.5;
    double Fullness = 0.5;
    double FundamentalMinimum = 0.75;
    double SampleRatio = 1.0;
    HarmonicsPostProcess PostProcess;
};

/// Single-copy shape inputs.
struct ShapeModulators {
    YEnvelope Envelope;
    bool CustomSampleAvailable = false;
    float CustomSample[kCycleLength] = {};
    int32_t StepItemCount = 8;   // 1..32 used; settings values are made safe on load
    int32_t StepTypes[32] = {};  // curve 0..36
    bool StepBaseLowest = true;
    int32_t StepQuantization = 1;
    double Fundamental = 1.0;
    bool TransformEnable = false;
    bool AmplitudeTransformEnable = false;
    YEnvelope Transform;
    YEnvelope AmplitudeTransform;
};

struct HarmonicsSource {
    int32_t Count = 32;  // 0..256
    int64_t Seed = 0;
    double SamplePosition = 0.2;  // 0..1
    double SampleAveraging = 1.0;
    int32_t DetectionMode = 2;  // 0 quick, 1 accurate by detection, 2 accurate by pitch
    YString SampleFilePath;
    bool SampleAvailable = false;
    AudioSample AnalysisSample;
    AudioSample AnalysedCycle;
    float SampleMagnitudes[256] = {};
    float SamplePhases[256] = {};
    YString AnalysisReport;
};

/// Process-wide display setting shared by every generator.
extern bool g_showHighlightPosition;

/// Edited on one thread (the GUI thread): pending blocks, ApplyPendingSettings, the settings
/// exchange and RenderPreview take no lock. Recompute, GenerateHarmonics and the analysis hold
/// the generator lock exclusively while they write the wavetable; readers of the table hold it
/// shared (ReadLock). Notifications are posted to the global queue, never called under the lock.
class SignalGenerator : public YEventReceiver {
public:
    SignalGenerator();
    ~SignalGenerator() override;
    SignalGenerator(const SignalGenerator&) = delete;
    SignalGenerator& operator=(const SignalGenerator&) = delete;

    // ---- The preset owner's operations ----
    static int32_t ReturnZero() { return 0; }
    bool GetPresetName(YXmlNode& node, YString& name);
    /// Asks the binding for the preset's name and info; when confirmed, writes the settings into
    /// the node and answers true. A cancel writes nothing and answers false.
    bool SavePreset(YXmlNode& node);
    /// Reads the settings from the node (applied and recomputed); true.
    bool LoadPreset(YXmlNode& node);
    /// The preset window's random button. Harmonics mode only: a fresh randomizer pick, the
    /// pending harmonics regenerated, applied and recomputed (so the wavetable matches the active
    /// block). Shape mode: nothing.
    void Randomize();

    /// Defaults for the pending blocks, the modulators and the harmonics source (one SharedRandom
    /// draw for the seed); with apply, apply and recompute. The active blocks change only by the
    /// apply.
    void Reset(bool apply);
    void ResetShapeModulators();
    void ApplyPendingSettings();
    /// Renders the active blocks into the wavetable under the lock, sets the guard samples and
    /// posts ChangedEvent.
    void Recompute();
    /// The pending blocks into the caller's 8192 floats, without the lock or the wavetable.
    void RenderPreview(float* out);

    // ---- Rendering (shape_render.cpp, harmonics.cpp) ----
    void RenderShape(ShapeParameters& p, float* out, bool commit);
    void RenderStepSequence(const ShapeParameters& p, float* out, double depth);
    void GenerateHarmonics(HarmonicsParameters& b);
    void RenderHarmonics(const HarmonicsParameters& b, float* out, bool commit);
    void AnalyseToHarmonics(const float* cycle, float* magnitudes, float* phases);
    void ConvertToHarmonics();
    /// amount 1 (or more): a fresh pick of the ten pending amounts and the seed; below: a walk.
    void RandomizeStep(double amount);

    // ---- Settings (generator_settings.cpp) ----
    void ExchangeSettings(YXmlExchange& exchange);
    void ExchangeShapeSettings(YXmlExchange& exchange);
    void ExchangeHarmonicsTable(YXmlExchange& exchange);
    void ExchangeHarmonicsSettings(YXmlExchange& exchange);

    // ---- Recorded audio (sample_analysis.cpp) ----
    /// Resamples the sample in place to 8192 frames and takes channel 0 as the custom cycle
    /// (scaled to a peak of 1 only when it is louder). Throws "The specified sample is empty.".
    void SetCustomSample(AudioSample& sample);
    void ClearCustomSample();
    /// Finds the pitch of Source.AnalysisSample, averages periods into AnalysedCycle, analyses
    /// its harmonics (harmonics mode afterwards) and writes AnalysisReport; holds the lock.
    void AnalyseSample();

    /// Called by the preset manager's change event: marks the harmonics for regeneration and
    /// posts ReloadEvent once.
    void OnPresetManagerEvent(YEventArgs24& args);

    YRecursiveLock& Lock() { return lock_; }
    const float* Table() const { return table_.Samples(); }
    float* Table() { return table_.Samples(); }
    PresetBinding& Presets() { return *presets_; }

    WaveTable table_;
    double TableRatio = 1.0;
    double TableLength = kCycleLength;
    double ShapeBlendFraction = 0;
    bool Normalize = true;
    bool Invert = false;
    ShapeModulators Modulators;
    ShapeParameters ActiveShape, PendingShape;
    HarmonicsSource Source;
    HarmonicsParameters ActiveHarmonics, PendingHarmonics;
    ViewZoomRecord ViewZoom;
    YEvent24 ReloadEvent;
    YEvent24 ChangedEvent;
    YEvent24 GroupEvents[34];  // raised by the editors
    /// The level and the phase of one of the seven extra harmonics changed: {0, sender, 0,
    /// harmonic index 0..6 (value2)}; raised by the editors.
    YEvent32 HarmonicLevelEvent;
    YEvent32 HarmonicPhaseEvent;
    int32_t Mode = 0;  // 0 shape, 1 harmonics; others render nothing
    bool UnsmoothedRectangle = false;
    bool InterpolateShapeChanges = true;
    void* AssignTarget = nullptr;
    double HighlightPosition = -1;
    bool Interpolate10 = true;
    bool Assignable = true;
    bool NeedsRegenerate = false;
    int32_t TopHarmonic = INT32_MAX;
    float SpectrumTable[kCycleLength] = {};
    bool KeepSpectrum = false;
    /// Buffers derived from the spectrum; every commit with KeepSpectrum marks them invalid.
    CachedBufferArray CachedBuffers;

private:
    YRecursiveLock lock_;
    Smoother smoother_;
    YCriticalSection smootherLock_;
    std::unique_ptr<PresetBinding> presets_;

    void PostOnce(YEvent24& event);
    void SetGuardSamples();
};

}  // namespace veltrane::audio
