#pragma once
// Attribute access that the readers of definitions and saved state share: the widgets', the
// catalogue's and the install runs'.

#include <cstdint>

#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

namespace widgetxml {

/// The attribute's value, or null when the node has none.
inline YVariant* Find(YXmlNode& node, const YHashedName& name) {
    return node.HasAttribute(name) ? &node.GetAttribute() : nullptr;
}
inline YVariant* Find(YXmlNode& node, const char* name) { return Find(node, YHashedName::FromLiteral(name)); }

// The same by a name hashed once, for readers and writers that touch the same names per record.
inline void SetInt(YXmlNode& node, const YHashedName& name, int32_t value) {
    YVariant v;
    v.SetInt32(value);
    node.SetAttribute(name, v);
}

inline void SetInt8(YXmlNode& node, const YHashedName& name, int8_t value) {
    YVariant v;
    v.SetInt8(value);
    node.SetAttribute(name, v);
}

inline void SetText(YXmlNode& node, const YHashedName& name, const YString& text) {
    YVariant v;
    v.SetText(text);
    node.SetAttribute(name, v);
}

inline void SetInt(YXmlNode& node, const char* name, int32_t value) {
    YVariant v;
    v.SetInt32(value);
    node.SetAttribute(YHashedName::FromLiteral(name), v);
}

inline void SetInt8(YXmlNode& node, const char* name, int8_t value) {
    YVariant v;
    v.SetInt8(value);
    node.SetAttribute(YHashedName::FromLiteral(name), v);
}

inline void SetText(YXmlNode& node, const char* name, const YString& text) {
    YVariant v;
    v.SetText(text);
    node.SetAttribute(YHashedName::FromLiteral(name), v);
}

}  // namespace widgetxml

}  // namespace veltrane::inline xml
