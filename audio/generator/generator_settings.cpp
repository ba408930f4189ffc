// The signal generator's settings element: its own attributes, "Zoom", "Envelope", "Step", the
// shape block ("Operations", "CustomSample") and the harmonics block ("Harmonics").
//
// Every value read is made safe before use: counts and indices stay inside their arrays, warp
// amounts inside the ranges the render indexes with, and a number that is not finite counts as
// missing. A save first removes the keys and children it owns, so a value back at its default
// leaves nothing behind to be read again.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "audio/generator/indexed_array_exchange.h"
#include "audio/generator/signal_generator.h"
#include "core/containers/hashed_name.h"
#include "core/containers/keyword_table.h"
#include "io/streams/memory_stream.h"
#include "io/text/variant.h"
#include "kernels/vector_ops.h"
#include "xml/dom/xml_exchange.h"

namespace veltrane::audio {
namespace {

// The position of a name is the number held in the member: Mode 0 saves as "Normal", 1 as
// "Harmonics". Settings carry the name, so renaming an entry makes stored settings load as the
// fallback, and reordering changes what the tests on Mode mean.
const NameTable<2> kGeneratorModeNames("Normal", "Harmonics");
const NameTable<3> kDetectionNames("Quick", "Accurate by detection", "Accurate by pitch");

YHashedName GeneratorKey(const char* name) { return YHashedName::FromLiteral(name); }

// Written as a negated less-than so that NaN counts as different; a plain >= would let NaN pass as
// equal to the default.
bool Differs(double a, double b) { return !(std::fabs(a - b) < 1e-10); }

// ---- one key, both directions ----

class Keys {
public:
    explicit Keys(YXmlExchange& exchange) : ex_(exchange), node_(*exchange.Node) {}

    bool Saving() const { return ex_.Saving(); }
    YXmlNode& Node() { return node_; }

    // A double written when `write`; a missing or non-finite value loads as `missing`.
    void Double(const char* name, double& value, bool write, double missing) {
        // On save a false write flag just returns and leaves any existing key in place, which is
        // why callers remove their keys before a save.
        const YHashedName key = GeneratorKey(name);
        if (Saving()) {
            if (!write) return;
            YVariant v;
            v.SetDouble(value);
            node_.SetAttribute(key, v);
        } else {
            value = Read(key, missing);
        }
    }
    // As Double, but a missing key keeps the current value.
    void DoubleKept(const char* name, double& value) {
        // Saves unconditionally: the load has no fallback to restore a skipped value from, so a
        // key left out would come back as whatever the member held.
        if (Saving()) {
            Double(name, value, true, value);
        } else if (node_.HasAttribute(GeneratorKey(name))) {
            // GetAttribute takes no key and returns the attribute the preceding HasAttribute
            // found, so no other lookup on the node may come between the two.
            const double v = node_.GetAttribute().ToDouble();
            if (std::isfinite(v)) value = v;
        }
    }
    // One fallback serves both directions, so a skipped value loads back the same to within 1e-10.
    // With fallback 5, a Shape of 5 writes nothing and loads as 5, while 5.5 is written.
    void DoubleDefault(const char* name, double& value, double fallback) {
        Double(name, value, Differs(value, fallback), fallback);
    }
    void Bool(const char* name, bool& value, bool fallback) {
        const YHashedName key = GeneratorKey(name);
        if (Saving()) {
            if (value == fallback) return;
            YVariant v;
            v.SetInt8(value ? 1 : 0);
            node_.SetAttribute(key, v);
        } else {
            value = node_.HasAttribute(key) ? node_.GetAttribute().ToBool() : fallback;
        }
    }
    void Int(const char* name, int32_t& value, int32_t fallback) {
        const YHashedName key = GeneratorKey(name);
        if (Saving()) {
            if (value == fallback) return;
            YVariant v;
            v.SetInt32(value);
            node_.SetAttribute(key, v);
        } else {
            value = node_.HasAttribute(key) ? node_.GetAttribute().ToInt() : fallback;
        }
    }
    // A name of the table, written when it is not `fallback`; an unknown name loads as fallback.
    template <int32_t K>
    void Choice(const char* name, int32_t& value, const NameTable<K>& names, int32_t fallback) {
        const YHashedName key = GeneratorKey(name);
        if (Saving()) {
            if (value == fallback || value < 0 || value >= K) return;
            YVariant v;
            v.SetText(names.Text(value));
            node_.SetAttribute(key, v);
        } else {
            const int32_t found = node_.HasAttribute(key) ? names.Find(node_.GetAttribute().ToString()) : -1;
            value = found < 0 ? fallback : found;
        }
    }

    double Read(const YHashedName& key, double missing) {
        if (!node_.HasAttribute(key)) return missing;
        const double v = node_.GetAttribute().ToDouble();
        return std::isfinite(v) ? v : missing;
    }

private:
    YXmlExchange& ex_;
    YXmlNode& node_;
};

// Looks at attributes and children only, not at the element's value. Call it after the last use of
// child, since the element may be gone on return.
void DeleteIfEmpty(YXmlNode& parent, YXmlNode* child) {
    if (child && child->Attributes().Count() == 0 && child->ChildCount() == 0) parent.RemoveChild(child, false);
}

void RemoveChildren(YXmlNode& node, std::initializer_list<const char*> names) {
    // The inner loop repeats the search until nothing is found, so duplicates of a name go too;
    // removing just the first would leave an old one for the next load to find.
    for (const char* name : names)
        while (YXmlNode* child = node.FindSubItem(YString(name))) node.RemoveChild(child, false);
}

void RemoveAttributes(YXmlNode& node, std::initializer_list<const char*> names) {
    for (const char* name : names) node.RemoveAttribute(GeneratorKey(name));
}

// Floats as little-endian bytes in a zlib-packed value, or read back tolerantly (short data
// zero-filled, undecodable data zeros).
void SaveFloats(YXmlNode& child, const float* values, int32_t count) {
    child.SetValueBuffer(values, static_cast<int64_t>(count) * 4, true);
}
void LoadFloats(YXmlNode& child, float* values, int32_t count) {
    // The caller bounds count to the array first; 256 values ask for 1024 bytes. A YException ends
    // in zeros rather than a half-filled array, and other exceptions pass through.
    try {
        child.ReadValueBytes(values, count * 4, true, 2);
    } catch (const YException&) {
        kernels::ZeroValues(values, count);
    }
}

// Tests all 32 levels, whatever StepItemCount is, because the marker saved on true makes the load
// rewrite all 32 with the pattern 1, -1, 1, -1.
bool IsDefaultStepLevels(const double* levels) {
    for (int32_t i = 0; i < 32; ++i)
        if (Differs(levels[i], i % 2 == 0 ? 1.0 : -1.0)) return false;
    return true;
}

}  // namespace

// Runs one key list for both directions: Keys writes or reads depending on the exchange. Mode
// comes first because it selects the block that follows. Loaded shape and harmonics amounts land
// in the Pending structures, the helper methods copy those to the Active ones, and a load ends by
// applying and recomputing.
void SignalGenerator::ExchangeSettings(YXmlExchange& exchange) {
    YXmlNode& node = *exchange.Node;
    Keys keys(exchange);
    if (keys.Saving()) {
        RemoveAttributes(node, {"Mode", "Normalize", "Invert", "InterpolateShapeChanges", "ShowHighlightPosition",
                                "Interpolate10", "Assignable", "value", "Smoothness", "EnvelopeDepth", "STEPPRESET"});
        RemoveChildren(node, {"Envelope", "Step", "Harmonics"});
    } else {
        // Has to precede the reads: DoubleKept and the custom sample's Depth keep the current
        // value when a key is missing, so what Reset leaves is their default.
        Reset(false);
    }
    keys.Choice("Mode", Mode, kGeneratorModeNames, 0);
    keys.Bool("Normalize", Normalize, true);
    keys.Bool("Invert", Invert, false);
    // The default follows UnsmoothedRectangle: with that flag set, false is the value left out.
    // Save and load must therefore see the same flag, or a missing key loads as the opposite
    // value.
    keys.Bool("InterpolateShapeChanges", InterpolateShapeChanges, !UnsmoothedRectangle);
    keys.Bool("ShowHighlightPosition", g_showHighlightPosition, true);
    keys.Bool("Interpolate10", Interpolate10, true);
    keys.Bool("Assignable", Assignable, true);
    {
        YXmlNode* zoom = node.GetOrAddSubItem(YString("Zoom"));
        YXmlExchange inner = exchange.ForChild(*zoom);
        ExchangeViewZoom(inner, ViewZoom, YString("Zoom"));
    }
    if (Mode == 1) {
        YXmlNode* harmonics = node.GetOrAddSubItem(YString("Harmonics"));
        YXmlExchange inner = exchange.ForChild(*harmonics);
        // The table goes first because it sets Source.Count, and ExchangeHarmonicsSettings sizes
        // the SampleMagnitudes and SamplePhases it reads by that count.
        ExchangeHarmonicsTable(inner);
        ExchangeHarmonicsSettings(inner);
    } else if (Mode == 0) {
        ShapeParameters& p = PendingShape;
        keys.DoubleDefault("value", p.Shape, 5);
        keys.DoubleDefault("Smoothness", p.Smoothness, 0);
        p.Smoothness = std::clamp(p.Smoothness, 0.0, 1.0);
        keys.DoubleDefault("EnvelopeDepth", p.EnvelopeDepth, 0);
        // The drawn shape.
        if (keys.Saving()) {
            // A default wave writes no Envelope element, and a load that finds none resets the
            // wave, so the two branches mirror each other.
            if (!Modulators.Envelope.IsDefaultWave()) {
                YXmlExchange inner = exchange.ForChild(*node.GetOrAddSubItem(YString("Envelope")));
                Modulators.Envelope.Exchange(inner, true);
            }
        } else if (YXmlNode* envelope = node.FindSubItem(YString("Envelope"))) {
            YXmlExchange inner = exchange.ForChild(*envelope);
            Modulators.Envelope.Exchange(inner, true);
        } else {
            Modulators.Envelope.ResetToDefaultWave();
        }
        // The step sequencer.
        YXmlNode* step = node.GetOrAddSubItem(YString("Step"));
        YXmlExchange stepExchange = exchange.ForChild(*step);
        Keys stepKeys(stepExchange);
        ShapeModulators& m = Modulators;
        // StepItemCount is read and clamped before it bounds the level and type loops below; a
        // stored 100 becomes 32 and a stored 0 becomes 1. Unclamped, 100 would run past the 32
        // levels.
        stepKeys.Int("StepItemCount", m.StepItemCount, 8);
        m.StepItemCount = std::clamp(m.StepItemCount, 1, 32);
        stepKeys.DoubleDefault("StepDepth", p.StepDepth, 0);
        stepKeys.Bool("StepBaseLowest", m.StepBaseLowest, true);
        stepKeys.Int("StepQuantization", m.StepQuantization, 1);
        if (keys.Saving()) {
            // The marker sits on the parent node rather than on Step, so an otherwise default Step
            // element stays empty and is removed below. Its value 0 is not read; the load tests
            // only that the key exists.
            if (IsDefaultStepLevels(p.StepValues)) {
                YVariant marker;
                marker.SetInt32(0);
                node.SetAttribute(GeneratorKey("STEPPRESET"), marker);
            } else {
                ExchangeDoubleArray(stepExchange, p.StepValues, m.StepItemCount, YString("Item"), 0, 1.0);
            }
        } else if (node.HasAttribute(GeneratorKey("STEPPRESET"))) {
            for (int32_t i = 0; i < 32; ++i) p.StepValues[i] = i % 2 == 0 ? 1.0 : -1.0;
        } else {
            ExchangeDoubleArray(stepExchange, p.StepValues, m.StepItemCount, YString("Item"), 0, 1.0);
            for (int32_t i = 0; i < m.StepItemCount; ++i)
                if (!std::isfinite(p.StepValues[i])) p.StepValues[i] = 1.0;
        }
        ExchangeIntArray(stepExchange, m.StepTypes, m.StepItemCount, YString("Types"), 0, 0);
        // A stored type has to name a known curve shape, so a value outside the range falls back
        // to shape 0.
        for (int32_t i = 0; i < m.StepItemCount; ++i)
            if (m.StepTypes[i] < 0 || m.StepTypes[i] >= kCurveShapeCount) m.StepTypes[i] = 0;
        // Waits until levels, types and scalar keys are all exchanged. On a load it also takes
        // away an empty Step element that GetOrAddSubItem created for the reads.
        DeleteIfEmpty(node, step);
        // Last of the shape steps, because it copies PendingShape to ActiveShape near its end; a
        // field exchanged after it would miss that copy.
        ExchangeShapeSettings(exchange);
    }
    presets_->ExchangeCurrentPreset(exchange);
    if (!keys.Saving()) {
        Source.AnalysisSample.Clear();
        Source.AnalysedCycle.Clear();
        NeedsRegenerate = false;
        ApplyPendingSettings();
        Recompute();
    }
}

void SignalGenerator::ExchangeShapeSettings(YXmlExchange& exchange) {
    YXmlNode& node = *exchange.Node;
    if (exchange.Saving()) RemoveChildren(node, {"Operations", "CustomSample"});
    YXmlNode* operations = node.GetOrAddSubItem(YString("Operations"));
    YXmlExchange opExchange = exchange.ForChild(*operations);
    Keys keys(opExchange);
    ShapeParameters& p = PendingShape;
    ShapeModulators& m = Modulators;
    keys.DoubleDefault("Phase", p.Phase, 0);
    keys.DoubleDefault("Skew", p.Skew, 0);
    keys.DoubleDefault("FullSkew", p.FullSkew, 0);
    keys.DoubleDefault("Halve", p.Halve, 0);
    if (!keys.Saving()) {
        // The ranges the warps index with: the editors' -1..1 for Skew and Halve, and powers of
        // ten that stay finite for FullSkew.
        p.Skew = std::clamp(p.Skew, -1.0, 1.0);
        p.Halve = std::clamp(p.Halve, -1.0, 1.0);
        p.FullSkew = std::clamp(p.FullSkew, -300.0, 300.0);
    }
    keys.Bool("PostEnable", p.PostEnable, false);
    keys.Bool("PostWrap", p.PostWrap, false);
    keys.DoubleDefault("PostScale", p.PostScale, 1);
    keys.DoubleDefault("PostAdd", p.PostAdd, 0);
    // Both flags are exchanged ahead of their curves because they decide whether a curve element
    // is used at all: with a flag off, the save stores no curve and the load leaves the current
    // one alone.
    keys.Bool("TransformEnable", m.TransformEnable, false);
    keys.Bool("AmplitudeTransformEnable", m.AmplitudeTransformEnable, false);
    // Entry k stands for harmonic k + 2, so k 0 uses "Harmonic2" and "HarmonicPhase2" and k 6 uses
    // "Harmonic8" and "HarmonicPhase8". The fundamental has its own key below, with default 1
    // instead of 0.
    for (int32_t k = 0; k < 7; ++k) {
        char level[16], phase[24];
        std::snprintf(level, sizeof level, "Harmonic%d", k + 2);
        std::snprintf(phase, sizeof phase, "HarmonicPhase%d", k + 2);
        YHashedName levelKey, phaseKey;
        levelKey.Set(YString::FromLatin1(level));
        phaseKey.Set(YString::FromLatin1(phase));
        for (auto [key, value] : {std::pair{&levelKey, &p.Harmonic[k]}, std::pair{&phaseKey, &p.HarmonicPhase[k]}}) {
            if (keys.Saving()) {
                if (Differs(*value, 0)) {
                    YVariant v;
                    v.SetDouble(*value);
                    operations->SetAttribute(*key, v);
                }
            } else {
                *value = keys.Read(*key, 0);
            }
        }
    }
    keys.DoubleDefault("Fundamental", m.Fundamental, 1);
    if (m.TransformEnable) {
        YXmlExchange inner = exchange.ForChild(*operations->GetOrAddSubItem(YString("Transform")));
        m.Transform.Exchange(inner, true);
    }
    if (m.AmplitudeTransformEnable) {
        YXmlExchange inner = exchange.ForChild(*operations->GetOrAddSubItem(YString("AmplitudeTransform")));
        m.AmplitudeTransform.Exchange(inner, true);
    }
    // The custom sample.
    if (exchange.Saving()) {
        // The cycle is stored as a mono FLAC of kCycleLength frames. Its rate of 48000 is not
        // looked at by the load below, which goes by the frame count.
        if (m.CustomSampleAvailable) {
            YXmlNode* custom = node.GetOrAddSubItem(YString("CustomSample"));
            YVariant depth;
            depth.SetDouble(p.CustomSampleDepth);
            custom->SetAttribute(GeneratorKey("Depth"), depth);
            AudioSample sample;
            sample.SetSampleRate(48000);
            float* channel = m.CustomSample;
            // The sample works on CustomSample's own memory from here, so both the normal and the
            // throwing path detach it before it is destroyed.
            sample.AttachBuffers(&channel, 1, kCycleLength, 0);
            YMemoryStream stream;
            try {
                sample.WriteFlac(stream);
            } catch (...) {
                sample.Detach();
                throw;
            }
            sample.Detach();
            custom->SetValueBuffer(stream.Data(), stream.GetSize(), false);
            YVariant flac;
            // The load tests for the key, not its value: present means FLAC, absent means
            // kCycleLength raw floats.
            flac.SetInt8(1);
            custom->SetAttribute(GeneratorKey("flac"), flac);
        }
    } else if (YXmlNode* custom = node.FindSubItem(YString("CustomSample"))) {
        m.CustomSampleAvailable = true;
        if (custom->HasAttribute(GeneratorKey("Depth"))) {
            const double depth = custom->GetAttribute().ToDouble();
            if (std::isfinite(depth)) p.CustomSampleDepth = depth;
        }
        if (custom->HasAttribute(GeneratorKey("flac"))) {
            YMemoryStream stream;
            custom->WriteValueToStream(stream, true);
            AudioSample sample;
            sample.ReadFlac(stream, INT32_MAX);
            if (sample.Frames() <= 0 || sample.Channels() <= 0) {
                // Nothing decoded: no sample to play.
                m.CustomSampleAvailable = false;
                p.CustomSampleDepth = 0;
            } else {
                // CopyValues takes exactly kCycleLength samples, so a different length is
                // resampled first; a shorter sample copied as it is would be read past its end.
                // Only channel 0 is kept.
                if (sample.Frames() != kCycleLength) sample.ResampleToLength(kCycleLength, true, false);
                kernels::CopyValues(m.CustomSample, sample.Data(0), kCycleLength);
            }
        } else {
            custom->ReadValueBytes(m.CustomSample, kCycleLength * 4, false, 0);
        }
    } else {
        m.CustomSampleAvailable = false;
        p.CustomSampleDepth = 0;
    }
    // Runs on a save too, so saving also makes the pending shape the active one.
    ActiveShape = PendingShape;
    DeleteIfEmpty(node, operations);
}

void SignalGenerator::ExchangeHarmonicsTable(YXmlExchange& exchange) {
    YXmlNode& node = *exchange.Node;
    Keys keys(exchange);
    HarmonicsParameters& b = PendingHarmonics;
    if (keys.Saving()) {
        RemoveChildren(node, {"Magnitudes", "Phases"});
        // Clamps the member itself, so the stored Count and the lengths of both arrays agree: 300
        // becomes 256 in all three.
        Source.Count = std::clamp(Source.Count, 0, 256);
        YVariant v;
        v.SetInt32(Source.Count);
        node.SetAttribute(GeneratorKey("Count"), v);
        SaveFloats(*node.GetOrAddSubItem(YString("Magnitudes")), b.Magnitudes, Source.Count);
        SaveFloats(*node.GetOrAddSubItem(YString("Phases")), b.Phases, Source.Count);
    } else {
        if (node.HasAttribute(GeneratorKey("Count"))) Source.Count = node.GetAttribute().ToInt();
        Source.Count = std::clamp(Source.Count, 0, 256);  // before Count x 4 bytes are read
        // Two layouts are accepted: packed Magnitudes and Phases elements or, when Magnitudes is
        // absent, arrays named X and Y. The save writes only the first.
        if (YXmlNode* magnitudes = node.FindSubItem(YString("Magnitudes"))) {
            LoadFloats(*magnitudes, b.Magnitudes, Source.Count);
            // A missing Phases element is created empty, so the phases load as zeros instead of
            // keeping older values.
            LoadFloats(*node.GetOrAddSubItem(YString("Phases")), b.Phases, Source.Count);
        } else {
            ExchangeFloatArray(exchange, b.Magnitudes, Source.Count, YString("X"), 0);
            ExchangeFloatArray(exchange, b.Phases, Source.Count, YString("Y"), 0);
        }
        // Raw bytes can decode to NaN or infinity, and one such entry would spread through the
        // inverse FFT to the whole cycle. Entries from Count on are not touched.
        for (int32_t k = 0; k < Source.Count; ++k) {
            if (!std::isfinite(b.Magnitudes[k])) b.Magnitudes[k] = 0;
            if (!std::isfinite(b.Phases[k])) b.Phases[k] = 0;
        }
    }
    ActiveHarmonics = PendingHarmonics;
}

void SignalGenerator::ExchangeHarmonicsSettings(YXmlExchange& exchange) {
    YXmlNode& node = *exchange.Node;
    Keys keys(exchange);
    HarmonicsParameters& b = PendingHarmonics;
    HarmonicsSource& s = Source;
    if (keys.Saving()) {
        RemoveAttributes(node,
                         {"SampleAveraging", "DetectionMode", "SampleAvailable", "PostProcess.Sharpen",
                          "PostProcess.Noise", "PostProcess.Clean", "PostProcess.Compress", "PostProcess.Harmonize"});
        RemoveChildren(node, {"SampleMagnitudes", "SamplePhases"});
    }
    keys.DoubleKept("Harmonicity", b.Harmonicity);
    keys.DoubleKept("Slope", b.Slope);
    keys.DoubleKept("Fullness", b.Fullness);
    keys.DoubleKept("FundamentalMinimum", b.FundamentalMinimum);
    keys.DoubleKept("SampleRatio", b.SampleRatio);
    if (keys.Saving()) {
        YVariant seed;
        seed.SetInt64(s.Seed);
        node.SetAttribute(GeneratorKey("Seed"), seed);
    } else if (node.HasAttribute(GeneratorKey("Seed"))) {
        s.Seed = node.GetAttribute().ToInt64();
    }
    keys.DoubleKept("SamplePosition", s.SamplePosition);
    s.SamplePosition = std::clamp(s.SamplePosition, 0.0, 1.0);
    keys.DoubleDefault("SampleAveraging", s.SampleAveraging, 1);
    keys.Choice("DetectionMode", s.DetectionMode, kDetectionNames, 2);
    if (keys.Saving()) {
        YVariant path;
        path.SetText(s.SampleFilePath);
        node.SetAttribute(GeneratorKey("SampleFilePath"), path);
    } else if (node.HasAttribute(GeneratorKey("SampleFilePath"))) {
        s.SampleFilePath = node.GetAttribute().ToString();
    }
    keys.Bool("SampleAvailable", s.SampleAvailable, false);
    if (s.SampleAvailable) {
        const int32_t count = std::clamp(s.Count, 0, 256);
        if (keys.Saving()) {
            SaveFloats(*node.GetOrAddSubItem(YString("SampleMagnitudes")), s.SampleMagnitudes, count);
            SaveFloats(*node.GetOrAddSubItem(YString("SamplePhases")), s.SamplePhases, count);
        } else {
            LoadFloats(*node.GetOrAddSubItem(YString("SampleMagnitudes")), s.SampleMagnitudes, count);
            LoadFloats(*node.GetOrAddSubItem(YString("SamplePhases")), s.SamplePhases, count);
        }
    }
    keys.DoubleDefault("PostProcess.Sharpen", b.PostProcess.Sharpen, 0);
    keys.DoubleDefault("PostProcess.Noise", b.PostProcess.Noise, 0);
    keys.DoubleDefault("PostProcess.Clean", b.PostProcess.Clean, 0);
    keys.DoubleDefault("PostProcess.Compress", b.PostProcess.Compress, 0);
    keys.DoubleDefault("PostProcess.Harmonize", b.PostProcess.Harmonize, 0);
    // Repeats the copy made by ExchangeHarmonicsTable, because the amounts and post-process values
    // above are exchanged after it.
    ActiveHarmonics = PendingHarmonics;
}

}  // namespace veltrane::audio
