#pragma once
// Definition elements and texts for the value tests.

#include <initializer_list>
#include <memory>
#include <utility>

#include "core/containers/hashed_name.h"
#include "core/base/ystring.h"
#include "gui/definitions/type_registry.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace valuetest {

using Attributes = std::initializer_list<std::pair<const char*, const char*>>;

/// A "value" element with text attributes, as the XML reader gives them.
inline std::unique_ptr<YXmlNode> Element(Attributes attributes) {
    auto node = std::make_unique<YXmlNode>(YString("value"));
    for (const auto& [name, text] : attributes) {
        YHashedName key;
        key.Set(YString::FromLatin1(name));
        YVariant v;
        v.SetText(YString::FromLatin1(text));
        node->SetAttribute(key, v);
    }
    return node;
}

/// The value the registry builds from the attributes (which name the "type").
inline std::unique_ptr<YValue> Create(Attributes attributes) {
    return EnsureTypeRegistry().CreateValue(*Element(attributes));
}

template <class Value>
Value& As(const std::unique_ptr<YValue>& value) {
    return dynamic_cast<Value&>(*value);
}

}  // namespace valuetest
