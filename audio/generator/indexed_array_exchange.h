#pragma once
// Arrays of numbers kept as a row of attributes ("Item0", "Item1", ...) on one element. A save
// writes the entries that differ from the default; a load also reads the older form, a child
// element named like the key with its entry in "value" (the child wins over an attribute).

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlExchange;
}

namespace veltrane::audio {

/// Entries [0, count) named prefix + (firstIndex + i). A count of 0 or less does nothing. A load
/// throws "Could not find required attribute (value)." for an older-form child without
/// "value"; the entries before it are stored.
void ExchangeDoubleArray(YXmlExchange& exchange, double* values, int32_t count, const YString& prefix, int32_t firstIndex,
                         double defaultValue);
void ExchangeIntArray(YXmlExchange& exchange, int32_t* values, int32_t count, const YString& prefix, int32_t firstIndex,
                      int32_t defaultValue);
/// Loads only; a missing entry is 0.
void ExchangeFloatArray(YXmlExchange& exchange, float* values, int32_t count, const YString& prefix, int32_t firstIndex);

}  // namespace veltrane::audio
