#pragma once
// Compaction of a preset tree: the folder of presets fetched from the online exchange is kept
// flat, empty nameless presets go, and every preset is stored in the compressed form.
//
// The compressed form is a "preset" element without children whose attributes are, in this
// order, "name", "info" (only when not empty), "compressed" = 1, "Favourite" = 1 (only when the
// preset had one) and "ExchangeIndex" = 0 (only when the preset had one), and whose value holds
// the element as it was, in the binary XML form without compression of its own, zlib-packed.

#include <cstdint>

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline presets {

/// The first "Directory" child of the root named "ONLINE EXCHANGE" (case counts), else null.
YXmlNode* FindExchangeFolder(const YXmlNode& root);

/// Compacts the tree in place and returns the number of changes (dissolving the exchange
/// folder's sub-folders counts once, every preset compressed once). Removing an empty nameless
/// preset is not counted. A nameless preset with attributes or children is left as it is.
/// Callers save the tree when the result is above 0. Serialising a preset may throw YException
/// (a preset nested too deeply); that preset is then left as it was and the pass ends there.
int32_t CompactPresetTree(YXmlNode& root);

/// True for a preset element in the compressed form (it has a "compressed" attribute).
bool IsCompressedPreset(YXmlNode& preset);

}  // namespace veltrane::inline presets
