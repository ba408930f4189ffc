#include "gui/values/numeric_value.h"

#include <cmath>
#include <limits>

#include "core/containers/hashed_name.h"
#include "core/base/format.h"
#include "core/text/format_scanner.h"
#include "gui/values/value_text.h"
#include "io/text/variant.h"
#include "kernels/kernels.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

// ---- saturating arithmetic at the storage type's limits ----

int64_t SaturatingMul(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return r;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return r;
}

int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return r;
}

// A number in double (or int64) brought into T: beyond the limits it takes the limit, and a
// real that is not a number stays one (integers take 0 for it).
template <typename T>
T Saturate(long double v) {
    constexpr long double kLo = static_cast<long double>(std::numeric_limits<T>::lowest());
    constexpr long double kHi = static_cast<long double>(std::numeric_limits<T>::max());
    if constexpr (std::is_integral_v<T>) {
        if (std::isnan(v)) return 0;
        if (v <= kLo) return std::numeric_limits<T>::lowest();
        if (v >= kHi) return std::numeric_limits<T>::max();
        return static_cast<T>(v);
    } else {
        if (v < kLo) return std::numeric_limits<T>::lowest();
        if (v > kHi) return std::numeric_limits<T>::max();
        return static_cast<T>(v);
    }
}

template <typename T>
T SaturateInt(int64_t v) {
    if (v < std::numeric_limits<T>::lowest()) return std::numeric_limits<T>::lowest();
    if (v > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

template <typename T>
bool Differs(T a, T b) {
    return !(a == b);  // for reals a number that is not one always differs
}

template <typename T>
T FromVariant(const YVariant& v) {
    if constexpr (std::is_same_v<T, int32_t>) return v.ToInt();
    else if constexpr (std::is_same_v<T, int64_t>) return v.ToInt64();
    else if constexpr (std::is_same_v<T, int16_t>) return v.ToInt16();
    else if constexpr (std::is_same_v<T, float>) return v.ToFloat();
    else return v.ToDouble();
}

// A decimal integer from the start: an optional '-' and at least one digit.
template <typename T>
bool ReadLeadingInteger(const YString& text, T& out) {
    int32_t read = 0;
    const int64_t v = text.ToInt64(10, &read);
    const int32_t sign = text.Length() > 0 && text[0] == u'-' ? 1 : 0;
    if (read <= sign) return false;
    out = SaturateInt<T>(v);
    return true;
}

bool StartsWithNumber(const YString& field, bool hex) {
    if (!hex) {
        double ignored;
        return ReadDecimalNumber(field, ignored);
    }
    const int32_t i = field.Length() > 0 && field[0] == u'-' ? 1 : 0;
    if (i >= field.Length()) return false;
    const char16_t c = field[i];
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool HasLiteralAttribute(YXmlNode& element, const char* name) {
    return element.HasAttribute(YHashedName::FromLiteral(name));
}

}  // namespace

template <typename T>
T* YValueNumber<T>::OwnNumber() {
    if constexpr (std::is_same_v<T, int32_t>) return &own_.i32;
    else if constexpr (std::is_same_v<T, int64_t>) return &own_.i64;
    else if constexpr (std::is_same_v<T, int16_t>) return &own_.i16;
    else if constexpr (std::is_same_v<T, float>) return &own_.f32;
    else return &own_.f64;
}

template <typename T>
YValueNumber<T>::YValueNumber(T minimum, T maximum, T def)
    : YValue(kInteger), min(minimum), max(maximum), inc(1), maxinc(10), defaultValue(def), storage_(OwnNumber()) {
    *storage_ = def;
    YValueNumber::RecomputeIncrements();
}

template <typename T>
YValueNumber<T>::YValueNumber(const ValueSource<T>& source, T minimum, T maximum)
    : YValue(kInteger), min(minimum), max(maximum), inc(1), maxinc(10), storage_(source.storage) {
    if (!storage_) {
        storage_ = OwnNumber();
        if (source.written) *storage_ = source.number;
    }
    written_ = source.written ? 1 : 0;
    defaultValue = *storage_;
    YValueNumber::RecomputeIncrements();
}

template <typename T>
void YValueNumber<T>::SetRange(T newMin, T newMax) {
    min = newMin;
    max = newMax;
    RecomputeIncrements();
}

template <typename T>
YString YValueNumber<T>::GetSettingsText() const {
    if constexpr (kInteger) return YString::FromInt(*storage_);
    else if constexpr (std::is_same_v<T, float>) return YString::FromDouble(*storage_, 8);
    else return YString::FromDouble(*storage_, 10);
}

template <typename T>
void YValueNumber<T>::SetSettingsText(const YString& text) {
    T number{};
    bool read;
    if constexpr (kInteger) {
        read = ReadLeadingInteger(text, number);
    } else {
        double d = 0;
        read = ReadDecimalNumber(text, d);
        number = static_cast<T>(d);
    }
    if (read) Store(number);
    Clamp();
}

template <typename T>
bool YValueNumber<T>::ResetToDefault() {
    const T before = *storage_;
    *storage_ = defaultValue;
    written_ = 1;
    Clamp();
    return Differs(before, defaultValue);
}

template <typename T>
bool YValueNumber<T>::IsDefault() const {
    if constexpr (kInteger) return *storage_ == defaultValue;
    else return std::fabs(static_cast<double>(*storage_) - static_cast<double>(defaultValue)) < 1e-10;
}

template <typename T>
void YValueNumber<T>::ReadXml(YXmlNode& element) {
    ValueBase::ReadName(*this, element);
    if (HasLiteralAttribute(element, "min")) min = FromVariant<T>(element.GetAttribute());
    if (HasLiteralAttribute(element, "max")) max = FromVariant<T>(element.GetAttribute());
    const bool hasDefault = HasLiteralAttribute(element, "default");
    if (hasDefault) {
        defaultValue = FromVariant<T>(element.GetAttribute());
        *storage_ = defaultValue;
        written_ = 1;
    }
    if (HasLiteralAttribute(element, "value")) {
        *storage_ = FromVariant<T>(element.GetAttribute());
        written_ = 1;
        if (!hasDefault) defaultValue = *storage_;
    }
    const bool hasInc = HasLiteralAttribute(element, "inc");
    const T givenInc = hasInc ? FromVariant<T>(element.GetAttribute()) : T{};
    const bool hasMaxinc = HasLiteralAttribute(element, "maxinc");
    const T givenMaxinc = hasMaxinc ? FromVariant<T>(element.GetAttribute()) : T{};
    if (HasLiteralAttribute(element, "format")) format = element.GetAttribute().ToString();
    RecomputeIncrements();
    if (hasInc) inc = givenInc;
    if (hasMaxinc) maxinc = givenMaxinc;
    else if (hasInc && inc > maxinc) maxinc = inc;
}

template <typename T>
const CharacterFilter& YValueNumber<T>::GetInputKind() const {
    if constexpr (kInteger) return TheIntegerFilter();
    else return TheNumberFilter();
}

template <typename T>
YString YValueNumber<T>::NumberToText(T number) const {
    if (format.Length() > 0) {
        YFormat filled{format.ToString()};
        if constexpr (kInteger) filled.AddInt(number);
        else filled.AddDouble(number);
        return filled.text;
    }
    if constexpr (kInteger) return YString::FromInt(number);
    else return YString::FromDouble(number, 4);
}

template <typename T>
bool YValueNumber<T>::ReadEntry(const YString& text, T& number) const {
    if (format.Length() == 0) {
        if constexpr (kInteger) {
            return ReadLeadingInteger(text, number);
        } else {
            double d = 0;
            if (!ReadDecimalNumber(text, d)) return false;
            number = static_cast<T>(d);
            return true;
        }
    }
    FormatScanner scanner(format.ToString(), text);
    if (scanner.MatchedCount() < 1 || !StartsWithNumber(scanner.Field(0).text, (scanner.Field(0).flags & 1) != 0))
        return false;
    if constexpr (std::is_same_v<T, int32_t>) scanner.ReadInt(number);
    else if constexpr (std::is_same_v<T, int64_t>) scanner.ReadInt64(number);
    else if constexpr (std::is_same_v<T, int16_t>) scanner.ReadInt16(number);
    else if constexpr (std::is_same_v<T, float>) scanner.ReadFloat(number);
    else scanner.ReadDouble(number);
    return true;
}

template <typename T>
bool YValueNumber<T>::Store(T number) {
    const T before = *storage_;
    *storage_ = number;
    written_ = 1;
    Clamp();
    return Differs(before, *storage_);
}

template <typename T>
bool YValueNumber<T>::SetFromText(const YString& text) {
    T number{};
    if (!ReadEntry(text, number)) return false;
    return Store(number);
}

template <typename T>
void YValueNumber<T>::Clamp() {
    if (*storage_ > max) {
        *storage_ = max;
        written_ = 1;
    }
    if (*storage_ < min) {
        *storage_ = min;
        written_ = 1;
    }
}

template <typename T>
bool YValueNumber<T>::Step(int32_t n, int32_t shift) {
    T number;
    if constexpr (kInteger) {
        const int64_t factor = shift >= 62 ? std::numeric_limits<int64_t>::max() : int64_t{1} << (shift < 0 ? 0 : shift);
        int64_t step = SaturatingMul(inc, factor);
        if (step > maxinc) step = maxinc;
        // In long double: exact wherever the sum lies within int64.
        number = Saturate<T>(static_cast<long double>(*storage_) + static_cast<long double>(n) * step);
    } else {
        T step = static_cast<T>(std::ldexp(static_cast<double>(inc), shift));
        if (step > maxinc) step = maxinc;
        number = Saturate<T>(static_cast<double>(*storage_) + static_cast<double>(n) * static_cast<double>(step));
    }
    return Store(number);
}

template <typename T>
bool YValueNumber<T>::StepWheel(int32_t n) {
    T number;
    if constexpr (kInteger) {
        if (n == 0) return Store(*storage_);
        const int64_t magnitude = n < 0 ? -static_cast<int64_t>(n) : n;
        const int64_t units = magnitude > 3 ? magnitude / 4 : 1;
        number = Saturate<T>(static_cast<long double>(*storage_) + static_cast<long double>(n < 0 ? -units : units) * inc);
    } else {
        number = Saturate<T>(static_cast<double>(*storage_) + static_cast<double>(n) * static_cast<double>(inc));
    }
    return Store(number);
}

template <typename T>
double YValueNumber<T>::ValueToNormalised(double v) const {
    const double range = static_cast<double>(max) - static_cast<double>(min);
    if (range == 0) return ApplyCurve(0);
    double x = (v - static_cast<double>(min)) / range;
    if (x > 1) x = 1;
    if (x < 0) x = 0;
    return ApplyCurve(x);
}

template <typename T>
double YValueNumber<T>::GetNormalised() const {
    if (max == min) return 0;
    return ValueToNormalised(static_cast<double>(*storage_));
}

template <typename T>
double YValueNumber<T>::GetNormalisedQuantised() const {
    const double position = GetNormalised();
    if (kInteger || steps < 2) return position;
    const double last = steps - 1;
    return std::round(position * last) / last;
}

template <typename T>
bool YValueNumber<T>::SetNormalised(double x) {
    return Store(NormalisedToValue(x));
}

template <typename T>
double YValueNumber<T>::TextToNormalised(const YString& text) const {
    T number{};
    if (!ReadEntry(text, number)) return 0;
    return ValueToNormalised(static_cast<double>(number));
}

template <typename T>
int32_t YValueNumber<T>::GetItemCount() const {
    if constexpr (kInteger) return SaturateInt<int32_t>(SaturatingAdd(SaturatingSub(max, min), 1));
    else return 0;
}

template <typename T>
YCaptionRef YValueNumber<T>::GetItemCaption(int32_t index) const {
    const int32_t count = GetItemCount();
    return NormalisedToCaption(count < 2 ? 0 : static_cast<double>(index) / (count - 1));
}

template <typename T>
bool YValueNumber<T>::SetItemIndex(int32_t index) {
    const int32_t count = GetItemCount();
    return SetNormalised(count < 2 ? 0 : static_cast<double>(index) / (count - 1));
}

template <typename T>
void YValueNumber<T>::RecomputeIncrements() {
    Clamp();
    if constexpr (kInteger) {
        const double derived = std::trunc((static_cast<double>(max) - static_cast<double>(min)) * 0.00025);
        inc = derived >= 1 ? Saturate<T>(derived) : T{1};
        maxinc = SaturateInt<T>(SaturatingMul(inc, 10));
    } else {
        const T derived = Saturate<T>(static_cast<double>(static_cast<T>(max - min) * static_cast<T>(0.00025)));
        inc = derived > 0 ? derived : T{1};
        maxinc = Saturate<T>(10.0 * static_cast<double>(inc));
    }
}

template <typename T>
T YValueNumber<T>::NormalisedToValue(double x) const {
    const double range = static_cast<double>(max) - static_cast<double>(min);
    if constexpr (kInteger) return Saturate<T>(static_cast<double>(min) + std::trunc(range * RemoveCurve(x) + 0.5));
    else return Saturate<T>(static_cast<double>(min) + RemoveCurve(x) * range);
}

template <typename T>
void YValueNumber<T>::NormalisedToValues(double* positions, int32_t count) const {
    RemoveCurveArray(positions, count);
    veltrane::kernels::ScaleThenOffset(positions, positions, count, static_cast<double>(max) - static_cast<double>(min),
                                       static_cast<double>(min));
}

template <typename T>
void YValueNumber<T>::NormalisedToValues(float* positions, int32_t count) const {
    RemoveCurveArray(positions, count);
    veltrane::kernels::ScaleThenOffset(positions, positions, count,
                                       static_cast<float>(static_cast<double>(max) - static_cast<double>(min)),
                                       static_cast<float>(min));
}

template class YValueNumber<int32_t>;
template class YValueNumber<int64_t>;
template class YValueNumber<int16_t>;
template class YValueNumber<float>;
template class YValueNumber<double>;

}  // namespace veltrane::inline gui
