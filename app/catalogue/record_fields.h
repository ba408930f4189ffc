#pragma once
// Reading the catalogue records' attributes: a missing attribute gives the fallback.

#include <cstdint>

#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

inline int32_t IntAttribute(YXmlNode* node, const YHashedName& name, int32_t fallback) {
    const YVariant* value = node ? widgetxml::Find(*node, name) : nullptr;
    return value ? value->ToInt() : fallback;
}

inline int32_t IntAttribute(YXmlNode* node, const char* name, int32_t fallback) {
    return node ? IntAttribute(node, YHashedName::FromLiteral(name), fallback) : fallback;
}

/// A flag held in a byte, 0 when missing.
inline uint8_t FlagAttribute(YXmlNode* node, const YHashedName& name) {
    return static_cast<uint8_t>(IntAttribute(node, name, 0));
}

inline uint8_t FlagAttribute(YXmlNode* node, const char* name) {
    return static_cast<uint8_t>(IntAttribute(node, name, 0));
}

/// The names of a record's state in its settings element, hashed once: every record reads them
/// when it is built and writes them at each StoreState.
struct RecordStateNames {
    YHashedName download = YHashedName::FromLiteral("Download");
    YHashedName downloaded = YHashedName::FromLiteral("Downloaded");
    YHashedName install = YHashedName::FromLiteral("Install");
    YHashedName installed = YHashedName::FromLiteral("Installed");
    YHashedName uninstall = YHashedName::FromLiteral("Uninstall");
    YHashedName version = YHashedName::FromLiteral("Version");
};

/// Read only once built, so any thread may use them.
inline const RecordStateNames& StateNames() {
    static const RecordStateNames names;
    return names;
}

}  // namespace veltrane::inline app
