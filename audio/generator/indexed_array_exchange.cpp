/*
 * Moves arrays of numbers between memory and numbered entries of one XML element. The double and
 * integer functions hand a comparison, a setter and a parser to one shared template, which either
 * writes the entries that differ from the default or fills the array from the element. Both
 * directions build their keys in the same way, so prefix and first index must match between a save
 * and its load. The float function has its own load loop and returns at once on a save.
 */
#include "audio/generator/indexed_array_exchange.h"

#include <cmath>

#include "core/containers/hashed_name.h"
#include "io/text/variant.h"
#include "xml/dom/xml_exchange.h"

namespace veltrane::audio {
namespace {

YString KeyOf(const YString& prefix, int32_t index) {
    YString key = prefix;
    key.Append(YString::FromInt(index));
    return key;
}

YHashedName Hashed(const YString& key) {
    YHashedName name;
    name.Set(key);
    return name;
}

// The entry's text on load; false when neither form holds it.
bool EntryText(YXmlNode& node, const YString& key, YString& text) {
    if (YXmlNode* child = node.FindSubItem(key)) {
        text = child->GetRequiredAttribute(YHashedName::FromLiteral("value")).ToString();
        return true;
    }
    if (!node.HasAttribute(Hashed(key))) return false;
    // GetAttribute takes no name: it relies on the HasAttribute call just above, so no other
    // lookup may come between them.
    text = node.GetAttribute().ToString();
    return true;
}

// An optional '-', then decimal digits up to the first other character, in 32 bits.
int32_t LeadingInt(const YString& text) {
    int32_t i = 0;
    const bool negative = text.Length() > 0 && text[0] == u'-';
    if (negative) i = 1;
    // Unsigned arithmetic lets a long number wrap modulo 2^32 instead of overflowing a signed int:
    // 4294967297 yields 1. Text without leading digits yields 0.
    uint32_t value = 0;
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10u + (text[i] - u'0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// One array in both directions: Differs decides what a save writes, Store sets the variant and
// Parse reads a loaded text.
template <class T, class Differs, class Store, class Parse>
void ExchangeNumbers(YXmlExchange& exchange, T* values, int32_t count, const YString& prefix, int32_t firstIndex,
                     T defaultValue, Differs differs, Store store, Parse parse) {
    YXmlNode& node = *exchange.Node;
    for (int32_t i = 0; i < count; ++i) {
        const YString key = KeyOf(prefix, firstIndex + i);
        if (exchange.Saving()) {
            // A default entry leaves no attribute, so the load must be given the same defaultValue
            // to restore it.
            if (differs(values[i], defaultValue)) {
                YVariant v;
                store(v, values[i]);
                node.SetAttribute(Hashed(key), v);
            }
        } else {
            YString text;
            values[i] = EntryText(node, key, text) ? parse(text) : defaultValue;
        }
    }
}

}  // namespace

void ExchangeDoubleArray(YXmlExchange& exchange, double* values, int32_t count, const YString& prefix, int32_t firstIndex,
                         double defaultValue) {
    // Values closer than 1e-10 to the default count as equal, are not written and come back as the
    // exact default.
    ExchangeNumbers(
        exchange, values, count, prefix, firstIndex, defaultValue,
        [](double a, double b) { return std::fabs(a - b) >= 1e-10; }, [](YVariant& v, double x) { v.SetDouble(x); },
        [](const YString& text) { return text.ToDouble(); });
}

void ExchangeIntArray(YXmlExchange& exchange, int32_t* values, int32_t count, const YString& prefix, int32_t firstIndex,
                      int32_t defaultValue) {
    ExchangeNumbers(
        exchange, values, count, prefix, firstIndex, defaultValue, [](int32_t a, int32_t b) { return a != b; },
        [](YVariant& v, int32_t x) { v.SetInt32(x); }, &LeadingInt);
}

void ExchangeFloatArray(YXmlExchange& exchange, float* values, int32_t count, const YString& prefix, int32_t firstIndex) {
    if (exchange.Saving()) return;
    YXmlNode& node = *exchange.Node;
    for (int32_t i = 0; i < count; ++i) {
        YString text;
        EntryText(node, KeyOf(prefix, firstIndex + i), text);
        values[i] = static_cast<float>(text.ToDouble());
    }
}

}  // namespace veltrane::audio
