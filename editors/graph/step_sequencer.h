#pragma once
// The step sequence that the step sequencer edits in place: 2 to 32 steps, each a value and, when
// the sequence belongs to a signal generator, a step type (0 flat, 1..36 the generator's curves).
// Everything lives with the caller; this class only points at it. Presets are outside input:
// the count is brought into 2..32, each type into 0..36 and non-finite values read as 0 before
// anything is stored, and a load that fails part-way leaves the sequence as it was.

#include <cstdint>
#include <functional>

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::audio {
class SignalGenerator;
}

namespace veltrane::editors {

constexpr int32_t kMinimumSteps = 2;
constexpr int32_t kMaximumSteps = 32;
constexpr int32_t kStepTypeCount = 37;

class StepSequence {
public:
    /// With a generator, count and values are its step count and pending step values, and the
    /// types, base flag and quantization are its own. The count is clamped into 2..32 and written
    /// back; the state for Restore is taken here, once.
    StepSequence(int32_t* count, double* values, audio::SignalGenerator* generator);
    /// Over the generator's step fields.
    explicit StepSequence(audio::SignalGenerator& generator);
    StepSequence(const StepSequence&) = delete;
    StepSequence& operator=(const StepSequence&) = delete;

    int32_t Count() const { return *count_; }
    /// Clamped into 2..32.
    void SetCount(int32_t count);
    /// The count handed in, clamped like the count itself.
    int32_t CountDefault() const { return countDefault_; }
    double* Values() const { return values_; }
    /// Null without a generator.
    int32_t* Types() const { return types_; }
    audio::SignalGenerator* Generator() const { return generator_; }

    int32_t Quantization() const { return *quantization_; }
    /// Clamped into 1..100.
    void SetQuantization(int32_t q);
    /// Where the quantization lives: the generator's field, else the sequence's own int.
    int32_t* QuantizationStorage() const { return quantization_; }
    /// The generator's "Base on 0%" flag; false without a generator.
    bool BaseLowest() const;

    /// The value range that drawing and mouse edits use, and the value a reset gives. The
    /// envelope caller sets its own; -1..1 and 0 otherwise.
    double Minimum = -1;
    double Maximum = 1;
    double Base = 0;

    /// Sets step i (chosenType >= 0 with a generator also sets its type); rounded to single
    /// precision. Raises nothing.
    void SetStepValue(int32_t i, double v, int32_t chosenType);
    /// The value of a mouse position: fraction 0..1 of the range, snapped to the quantization
    /// levels; a range with Maximum == Minimum gives that value.
    double ValueAt(double fraction) const;
    /// A locked step moved by pixels (upwards positive): 0.1% of the range per pixel, clamped.
    double FineAdjusted(double value, int32_t pixels) const;

    /// One draw each from the shared random generator: values in -1..1 (on q levels when the
    /// quantization is 2 or more), or types 0..36 (generator only).
    void RandomValues();
    void RandomShapes();
    /// Puts back the count, values and types of construction, then applies.
    void Restore();
    /// With a generator: apply its pending settings and recompute. Then OnApply.
    void Apply();
    std::function<void()> OnApply;

    /// Writes "Count", "Quantization" (when not 1), "Item0".."Item31" and, with a generator,
    /// "Types0".."Types<count-1>".
    void SavePreset(YXmlNode& node) const;
    /// Reads a preset made safe (see above) and applies; throws on an entry element without
    /// "value", leaving the sequence untouched.
    void LoadPreset(YXmlNode& node);

private:
    int32_t* count_;
    double* values_;
    audio::SignalGenerator* generator_;
    int32_t* types_ = nullptr;
    int32_t ownQuantization_ = 1;
    int32_t* quantization_ = &ownQuantization_;
    int32_t countDefault_;
    int32_t savedCount_;
    double savedValues_[kMaximumSteps];
    int32_t savedTypes_[kMaximumSteps] = {};
};

}  // namespace veltrane::editors
