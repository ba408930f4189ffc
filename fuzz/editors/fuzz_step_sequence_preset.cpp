// Step sequence presets from files, the clipboard or an exchange: the text is parsed and loaded
// into a sequence without and with a generator. Whatever the preset holds, the count stays in
// 2..32, the types in 0..36 and every value finite, so no later step indexes past the arrays.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "audio/generator/signal_generator.h"
#include "core/base/exception.h"
#include "editors/graph/step_sequencer.h"
#include "fuzz/audio/xml_bytes.h"

using namespace veltrane;

using veltrane::editors::StepSequence;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckSequence(const StepSequence& s) {
    Check(s.Count() >= 2 && s.Count() <= 32);
    Check(s.Quantization() >= 1 && s.Quantization() <= 100);
    for (int32_t i = 0; i < 32; ++i) Check(std::isfinite(s.Values()[i]));
    if (s.Types())
        for (int32_t i = 0; i < 32; ++i) Check(s.Types()[i] >= 0 && s.Types()[i] <= 36);
}

void Load(StepSequence& s, YXmlNode& node) {
    try {
        s.LoadPreset(node);
    } catch (const YException&) {
    }
    CheckSequence(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YXmlNode root;
    if (!ParseXmlBytes(root, data, size)) return 0;

    int32_t count = 8;
    double values[32] = {};
    StepSequence plain(&count, values, nullptr);
    Load(plain, root);

    static auto generator = std::make_unique<veltrane::audio::SignalGenerator>();
    StepSequence withGenerator(*generator);
    Load(withGenerator, root);
    float out[veltrane::audio::kCycleLength];
    generator->RenderStepSequence(generator->PendingShape, out, 1.0);
    return 0;
}
