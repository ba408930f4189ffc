/*
 * Edits, randomises, saves and loads a step sequence through pointers into the caller's memory, so
 * a change shows there at once. The arrays hold 32 entries; the count only says how many are in
 * play. Single step edits just store, while the bulk changes (random draws, Restore, LoadPreset)
 * end in Apply, which recomputes the generator and then calls OnApply. The constructor takes the
 * state that Restore puts back.
 */
#include "editors/graph/step_sequencer.h"

#include <algorithm>
#include <cmath>

#include "audio/generator/indexed_array_exchange.h"
#include "audio/generator/signal_generator.h"
#include "core/containers/hashed_name.h"
#include "core/random.h"
#include "core/base/ystring.h"
#include "io/text/variant.h"
#include "xml/dom/xml_exchange.h"
#include "xml/dom/xml_node.h"

namespace veltrane::editors {
namespace {

int32_t ClampCount(int32_t count) { return std::clamp(count, kMinimumSteps, kMaximumSteps); }

// Both ends can come up: a draw of 0 gives 0.0 and the largest 32-bit draw gives exactly 1.0.
double UniformDraw() {
    const uint32_t r = NextRandom32();
    return static_cast<double>(r) / 4294967295.0;
}

YHashedName SequencerKey(const char* literal) { return YHashedName::FromLiteral(literal); }

YHashedName IndexedKey(const char* prefix, int32_t i) {
    YString name(prefix);
    name.Append(YString::FromInt(i));
    YHashedName key;
    key.Set(name);
    return key;
}

}  // namespace

StepSequence::StepSequence(int32_t* count, double* values, audio::SignalGenerator* generator)
    : count_(count), values_(values), generator_(generator) {
    *count_ = ClampCount(*count_);
    // Taken after the clamp, so the default and the saved count are in 2..32 too. values must have
    // room for 32 entries whatever the count, because all of them are saved below and written back
    // by Restore.
    countDefault_ = *count_;
    if (generator_) {
        types_ = generator_->Modulators.StepTypes;
        quantization_ = &generator_->Modulators.StepQuantization;
        *quantization_ = std::clamp(*quantization_, 1, 100);
    }
    savedCount_ = *count_;
    std::copy(values_, values_ + kMaximumSteps, savedValues_);
    if (types_) std::copy(types_, types_ + kMaximumSteps, savedTypes_);
}

StepSequence::StepSequence(audio::SignalGenerator& generator)
    : StepSequence(&generator.Modulators.StepItemCount, generator.PendingShape.StepValues, &generator) {}

void StepSequence::SetCount(int32_t count) { *count_ = ClampCount(count); }

void StepSequence::SetQuantization(int32_t q) { *quantization_ = std::clamp(q, 1, 100); }

bool StepSequence::BaseLowest() const { return generator_ && generator_->Modulators.StepBaseLowest; }

// The index is checked against 32, not the count, so steps out of play can be set too. A
// chosenType outside 0..36, such as -1, leaves the type as it is.
void StepSequence::SetStepValue(int32_t i, double v, int32_t chosenType) {
    if (i < 0 || i >= kMaximumSteps) return;
    if (types_ && chosenType >= 0 && chosenType < kStepTypeCount) types_[i] = chosenType;
    values_[i] = static_cast<float>(v);
}

double StepSequence::ValueAt(double fraction) const {
    const double span = Maximum - Minimum;
    if (!(span != 0)) return Minimum;
    double v = std::clamp(Minimum + fraction * span, std::min(Minimum, Maximum), std::max(Minimum, Maximum));
    const int32_t q = Quantization();
    if (q >= 2) {
        // With q = 5 on -1..1 and fraction 0.6, v is 0.2, 4 * 1.2 / 2 = 2.4 rounds to level 2, and
        // the result is 0. In a reversed range offset and span are both negative, so the level
        // still falls in 0..q-1.
        const double k = std::lround((q - 1) * (v - Minimum) / span);
        v = Minimum + span * k / (q - 1);
    }
    return v;
}

double StepSequence::FineAdjusted(double value, int32_t pixels) const {
    const double v = value + pixels * (Maximum - Minimum) * 0.001;
    return std::clamp(v, std::min(Minimum, Maximum), std::max(Minimum, Maximum));
}

void StepSequence::RandomValues() {
    const int32_t q = Quantization();
    for (int32_t i = 0; i < Count(); ++i) {
        const double u = UniformDraw();
        if (q < 2) {
            values_[i] = static_cast<float>(2 * u - 1);
        } else {
            // u = 0.9 with q = 5 gives 3.6, so level 4 and the value 1.
            const long n = std::lround(u * (q - 1));
            values_[i] = static_cast<float>(static_cast<float>(2.0 * n / (q - 1)) - 1.0f);
        }
    }
    Apply();
}

void StepSequence::RandomShapes() {
    if (!types_) return;
    for (int32_t i = 0; i < Count(); ++i) types_[i] = static_cast<int32_t>(NextRandom32() % kStepTypeCount);
    Apply();
}

void StepSequence::Restore() {
    std::copy(savedValues_, savedValues_ + kMaximumSteps, values_);
    *count_ = savedCount_;
    if (types_) std::copy(savedTypes_, savedTypes_ + kMaximumSteps, types_);
    Apply();
}

void StepSequence::Apply() {
    if (generator_) {
        generator_->ApplyPendingSettings();
        generator_->Recompute();
    }
    // Comes last, so the callback finds the generator recomputed. The test is needed because
    // calling an empty std::function throws.
    if (OnApply) OnApply();
}

void StepSequence::SavePreset(YXmlNode& node) const {
    YVariant v;
    v.SetInt32(Count());
    node.SetAttribute(SequencerKey("Count"), v);
    if (Quantization() != 1) {
        v.SetInt32(Quantization());
        node.SetAttribute(SequencerKey("Quantization"), v);
    }
    for (int32_t i = 0; i < kMaximumSteps; ++i) {
        v.SetDouble(values_[i]);
        node.SetAttribute(IndexedKey("Item", i), v);
    }
    if (types_) {
        for (int32_t i = 0; i < Count(); ++i) {
            v.SetInt32(types_[i]);
            node.SetAttribute(IndexedKey("Types", i), v);
        }
    }
}

void StepSequence::LoadPreset(YXmlNode& node) {
    // Everything is read into copies first, so a failing entry changes nothing.
    int32_t count = Count();
    if (node.HasAttribute(SequencerKey("Count"))) count = ClampCount(node.GetAttribute().ToInt());
    // A missing Quantization means 1, since SavePreset leaves it out in that case; a missing Count
    // keeps the present one.
    int32_t quantization = 1;
    if (node.HasAttribute(SequencerKey("Quantization"))) quantization = std::clamp(node.GetAttribute().ToInt(), 1, 100);
    YXmlExchange exchange(node, 0);
    double values[kMaximumSteps];
    audio::ExchangeDoubleArray(exchange, values, kMaximumSteps, YString("Item"), 0, 0.0);
    for (double& v : values)
        if (!std::isfinite(v)) v = 0;
    int32_t types[kMaximumSteps];
    if (types_) {
        // Types at and beyond the new count are not read, so they start as copies and go back
        // unchanged.
        std::copy(types_, types_ + kMaximumSteps, types);
        audio::ExchangeIntArray(exchange, types, count, YString("Types"), 0, 0);
        for (int32_t i = 0; i < count; ++i) types[i] = std::clamp(types[i], 0, kStepTypeCount - 1);
    }
    *count_ = count;
    *quantization_ = quantization;
    std::copy(values, values + kMaximumSteps, values_);
    if (types_) std::copy(types, types + kMaximumSteps, types_);
    Apply();
}

}  // namespace veltrane::editors
