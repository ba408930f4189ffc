#pragma once
// Reading the catalogue records' attributes: a missing attribute gives the fallback.

#include <cstdint>

#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

inline int32_t IntAttribute(YXmlNode* node, const char* name, int32_t fallback) {
    const YVariant* value = node ? widgetxml::Find(*node, name) : nullptr;
    return value ? value->ToInt() : fallback;
}

/// A flag held in a byte, 0 when missing.
inline uint8_t FlagAttribute(YXmlNode* node, const char* name) {
    return static_cast<uint8_t>(IntAttribute(node, name, 0));
}

}  // namespace veltrane::inline app
