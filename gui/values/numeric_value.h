#pragma once
// The numeric value types: one number of a storage type T (int32, int64, int16, float, double)
// with a range, increments, a default, an optional "{n}" format and a linear normalised
// position. Unit types (unit_values.h) and frequencies (frequency_values.h) build on the double.

#include <cstdint>
#include <type_traits>

#include "gui/values/value.h"

namespace veltrane::inline gui {

/// Binds a value constructed in code to a number: with storage null the value keeps the number
/// itself (taking `number` only when `written` is set); otherwise it uses the owner's variable.
/// The value's default is the number it shows at construction.
template <typename T>
struct ValueSource {
    T number{};
    T* storage = nullptr;
    bool written = true;
};

template <typename T>
class YValueNumber : public YValue {
public:
    static constexpr bool kInteger = std::is_integral_v<T>;

    /// Own storage holding the default; increments derived from the range.
    YValueNumber(T min, T max, T defaultValue);
    YValueNumber() : YValueNumber(0, 1, 0) {}
    /// Bound as the source says, clamped into min..max, increments derived.
    YValueNumber(const ValueSource<T>& source, T min, T max);

    T Get() const { return *storage_; }
    /// Points the value at an owner's variable (null: back to its own storage).
    void Bind(T* storage) { storage_ = storage ? storage : OwnNumber(); }
    /// New range, then RecomputeIncrements.
    void SetRange(T newMin, T newMax);

    YString GetSettingsText() const override;
    void SetSettingsText(const YString& text) override;
    bool ResetToDefault() override;
    bool IsDefault() const override;
    /// "id", "min", "max", "default", "value", "format", then the derived increments, which
    /// "inc" and "maxinc" override. Throws the element's conversion failures.
    void ReadXml(YXmlNode& element) override;
    const CharacterFilter& GetInputKind() const override;
    YString ToText() const override { return NumberToText(*storage_); }
    bool SetFromText(const YString& text) override;
    void Clamp() override;
    /// Saturates at the storage type's limits.
    bool Step(int32_t n, int32_t shift) override;
    bool StepWheel(int32_t n) override;
    double ValueToNormalised(double v) const override;
    double GetNormalised() const override;
    double GetNormalisedQuantised() const override;
    bool SetNormalised(double x) override;
    YString NormalisedToText(double x) const override { return NumberToText(NormalisedToValue(x)); }
    double TextToNormalised(const YString& text) const override;
    double GetNormalisedOrigin() const override { return ApplyCurve(origin); }
    int32_t GetItemCount() const override;
    YCaptionRef GetItemCaption(int32_t index) const override;
    bool SetItemIndex(int32_t index) override;

    /// Clamp, then inc = (max - min) × 0.00025 (integers: truncated, at least 1; reals: 1 when
    /// not positive) and maxinc = 10 × inc, saturating at the type's limits.
    virtual void RecomputeIncrements();
    virtual T NormalisedToValue(double x) const;
    /// Positions to numbers in place (not rounded).
    virtual void NormalisedToValues(double* positions, int32_t count) const;
    virtual void NormalisedToValues(float* positions, int32_t count) const;

    T min, max, inc, maxinc, defaultValue;
    int32_t steps = 0;  // positions of GetNormalisedQuantised for reals; 0 is continuous
    double origin = 0;  // where a value bar starts, as a position
    YTinyString format;

protected:
    /// The display text of a number (ToText, NormalisedToText).
    virtual YString NumberToText(T number) const;
    /// Reads an entry text; false when it holds no number, which leaves the value unchanged.
    virtual bool ReadEntry(const YString& text, T& number) const;
    /// Stores a number: written flag, Clamp; true when the number changed.
    bool Store(T number);

    T* storage_;

private:
    T* OwnNumber();
};

extern template class YValueNumber<int32_t>;
extern template class YValueNumber<int64_t>;
extern template class YValueNumber<int16_t>;
extern template class YValueNumber<float>;
extern template class YValueNumber<double>;

using YValueInt32 = YValueNumber<int32_t>;
using YValueInt64 = YValueNumber<int64_t>;
using YValueInt16 = YValueNumber<int16_t>;
using YValueFloat = YValueNumber<float>;

/// The double value; the unit types derive from it.
class YValueDouble : public YValueNumber<double> {
public:
    using YValueNumber<double>::YValueNumber;
};

}  // namespace veltrane::inline gui
