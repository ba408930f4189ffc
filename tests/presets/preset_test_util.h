#pragma once
// Small helpers of the preset tests: text attribute values in and out.
#include <string>

#include "tests/support/text_helpers.h"
#include "xml/dom/xml_node.h"

namespace presettest {

inline YVariant Text(const char* text) {
    YVariant v;
    v.SetText(YString(text));
    return v;
}

/// The attribute's text, "<none>" when it is missing.
inline std::string Attr(const YXmlNode& node, const char* name) {
    YString out;
    return veltrane::test::Ascii(node.GetAttributeText(out, YHashedName::FromLiteral(name), YString("<none>")));
}

}  // namespace presettest
