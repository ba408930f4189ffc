#pragma once
// Small helpers of the preset tests: text attribute values in and out, trees from XML text.
#include <string>

#include "io/streams/memory_stream.h"
#include "tests/support/text_helpers.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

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

/// The XML text with ' standing for " (to keep the texts short).
inline std::string Quoted(std::string xml) {
    for (char& c : xml)
        if (c == '\'') c = '"';
    return xml;
}

/// A tree from XML text; ' stands for ".
inline void Parse(YXmlNode& tree, const std::string& xml) {
    const std::string text = Quoted(xml);
    YMemoryStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    stream.Seek(0, 0);
    tree.Load(stream);
}

}  // namespace presettest
