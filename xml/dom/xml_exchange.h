#pragma once
// The save-or-load pair handed to every settings-exchange routine, and the preset-data mark on
// the root of a tree.

#include <cstdint>

#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

/// Bit 0 of Flags set: save into Node; clear: load from it. Bit 1 is handed on unchanged to
/// nested exchanges. The node is borrowed.
class YXmlExchange {
public:
    enum : uint8_t { kSave = 0x01, kHandOn = 0x02 };

    YXmlExchange(YXmlNode& node, uint8_t flags) : Flags(flags), Node(&node) {}

    bool Saving() const { return (Flags & kSave) != 0; }
    bool Loading() const { return (Flags & kSave) == 0; }
    /// A fresh pair for a child element with bits 0 and 1 of these flags.
    YXmlExchange ForChild(YXmlNode& child) const { return YXmlExchange(child, static_cast<uint8_t>(Flags & 3)); }

    uint8_t Flags;
    YXmlNode* Node;
};

/// The root of node's tree carries the preset-data mark (bit 0 of the root's marks).
bool IsPresetDocument(const YXmlNode& node);
/// Sets or clears the mark on the root of node's tree.
void SetPresetDocument(YXmlNode& node, bool preset);

}  // namespace veltrane::inline xml
