// Signal generator settings from a preset or editor state: the text is parsed, loaded into a
// generator (which renders it), saved, and loaded into a second generator, whose pending blocks
// must equal the first's.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "audio/buffer/audio_sample.h"
#include "audio/generator/signal_generator.h"
#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_exchange.h"

using namespace veltrane;

using veltrane::audio::SignalGenerator;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Values within 1e-10 of their default are not written, and decimal text may round the last bit.
bool Same(double a, double b) {
    // Equality comes first because two infinities of one sign differ by NaN, which would fail the
    // tolerance. The tolerance is 1e-9 up to magnitude 1 and relative above it: at a = 2000 a
    // difference of 2e-6 still passes.
    return a == b || (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}

// Checks just the settings that belong to the mode in use; a mode other than 0 or 1 is compared by
// the three common fields alone.
void Compare(const SignalGenerator& a, const SignalGenerator& b) {
    Check(a.Mode == b.Mode && a.Normalize == b.Normalize && a.Invert == b.Invert);
    if (a.Mode == 0) {
        const auto& p = a.PendingShape;
        const auto& q = b.PendingShape;
        const std::pair<double, double> pairs[] =
            {{p.Shape, q.Shape},         {p.Smoothness, q.Smoothness}, {p.EnvelopeDepth, q.EnvelopeDepth},
             {p.StepDepth, q.StepDepth}, {p.Phase, q.Phase},           {p.Skew, q.Skew},
             {p.FullSkew, q.FullSkew},   {p.Halve, q.Halve},           {p.PostScale, q.PostScale},
             {p.PostAdd, q.PostAdd}};
        for (const auto& [x, y] : pairs) Check(Same(x, y));
        for (int k = 0; k < 7; ++k)
            Check(Same(p.Harmonic[k], q.Harmonic[k]) && Same(p.HarmonicPhase[k], q.HarmonicPhase[k]));
        // The counts must agree before the loop, which indexes both generators by the first one's
        // count.
        Check(a.Modulators.StepItemCount == b.Modulators.StepItemCount);
        for (int i = 0; i < a.Modulators.StepItemCount; ++i) {
            Check(Same(p.StepValues[i], q.StepValues[i]));
            Check(a.Modulators.StepTypes[i] == b.Modulators.StepTypes[i]);
        }
    } else if (a.Mode == 1) {
        Check(a.Source.Count == b.Source.Count && a.Source.Seed == b.Source.Seed);
        for (int k = 0; k < a.Source.Count; ++k)
            Check(Same(a.PendingHarmonics.Magnitudes[k], b.PendingHarmonics.Magnitudes[k]) &&
                  Same(a.PendingHarmonics.Phases[k], b.PendingHarmonics.Phases[k]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    audio::SetAudioDecodeBudget(1 << 19);
    YXmlNode root;
    // Both generators live across inputs, so each load starts from what an earlier input left. As
    // values near their default are missing from the saved text, the reload has to bring the
    // default back in the second one, or Compare aborts.
    static SignalGenerator* first = new SignalGenerator;
    static SignalGenerator* second = new SignalGenerator;
    try {
        YMemoryStream input;
        input.Write(data, static_cast<int64_t>(size));
        input.Seek(0, 0);
        root.ParseText(input);
        YXmlExchange load(root, 0);
        first->ExchangeSettings(load);
    } catch (const YException&) {
        return 0;
    }
    // From here on nothing is caught: once settings have loaded, an exception from rendering,
    // saving or reloading them ends the fuzzer as a failure.
    first->Recompute();
    YXmlNode saved(YString("value"));
    YXmlExchange save(saved, YXmlExchange::kSave);
    first->ExchangeSettings(save);
    YXmlExchange reload(saved, 0);
    second->ExchangeSettings(reload);
    Compare(*first, *second);
    return 0;
}
