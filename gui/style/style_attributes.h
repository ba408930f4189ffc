#pragma once
// Attribute access of the style's readers: names matched as the node matches them, values read
// as variants with the reader's default when the attribute is missing. Internal to gui/style.

#include "core/containers/hashed_name.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace style_attributes {

inline YHashedName Name(const YString& name) {
    YHashedName hashed;
    hashed.Set(name);
    return hashed;
}
inline bool Has(YXmlNode& node, const YString& name) { return node.HasAttribute(Name(name)); }
inline int32_t Int(YXmlNode& node, const YString& name, int32_t fallback) {
    return node.HasAttribute(Name(name)) ? node.GetAttribute().ToInt() : fallback;
}
inline double Double(YXmlNode& node, const YString& name, double fallback) {
    return node.HasAttribute(Name(name)) ? node.GetAttribute().ToDouble() : fallback;
}
inline YString Text(const YXmlNode& node, const YString& name) {
    YString out;
    node.GetAttributeText(out, Name(name), YString());
    return out;
}
inline void SetText(YXmlNode& node, const YString& name, const YString& text) {
    YVariant value;
    value.SetText(text);
    node.SetAttribute(Name(name), value);
}
inline void SetInt8(YXmlNode& node, const YString& name, int8_t v) {
    YVariant value;
    value.SetInt8(v);
    node.SetAttribute(Name(name), value);
}
inline void SetInt32(YXmlNode& node, const YString& name, int32_t v) {
    YVariant value;
    value.SetInt32(v);
    node.SetAttribute(Name(name), value);
}
inline void SetDouble(YXmlNode& node, const YString& name, double v) {
    YVariant value;
    value.SetDouble(v);
    node.SetAttribute(Name(name), value);
}
inline YString MainColorName(int32_t index) {
    YString name("MainColor");
    name.Append(YString::FromInt(index));
    return name;
}

}  // namespace style_attributes

}  // namespace veltrane::inline gui
