#include "xml/dom/xml_child_index.h"

#include "core/text/text_compare.h"
#include "xml/dom/xml_names.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

YXmlChildIndex::YXmlChildIndex(YXmlNode& parent, const YString& name, const YString& attributeName)
    : parent_(parent), name_(name) {
    attributeKey_.Set(attributeName);
    children_.reserve(static_cast<size_t>(parent.ChildCount()));
    for (YXmlNode* child = parent.FirstChild(); child; child = child->NextSibling()) {
        ++g_xmlChildrenVisited;
        if (!XmlNamesEqual(child->ShortName(), name)) continue;
        const YXmlAttribute* attribute = child->Attributes().Find(attributeKey_);
        // A later child with the same value stays behind the first, as it does for the walk.
        if (attribute != nullptr) children_.emplace(TextNoAccentKey(attribute->value.ToString()), child);
    }
}

std::u16string YXmlChildIndex::KeyOf(const YVariant& value) { return TextNoAccentKey(value.ToString()); }

YXmlNode* YXmlChildIndex::Find(const YVariant& value) { return Find(KeyOf(value)); }

YXmlNode* YXmlChildIndex::Find(const std::u16string& key) {
    const auto found = children_.find(key);
    if (found == children_.end()) return nullptr;
    found->second->HasAttribute(attributeKey_);
    return found->second;
}

YXmlNode* YXmlChildIndex::GetOrAdd(const YVariant& value) { return GetOrAdd(KeyOf(value), value); }

YXmlNode* YXmlChildIndex::GetOrAdd(const std::u16string& key, const YVariant& value) {
    if (YXmlNode* child = Find(key)) return child;
    YXmlNode* child = parent_.AddChild(name_);
    child->SetAttribute(attributeKey_, value);
    children_.emplace(key, child);
    return child;
}

}  // namespace veltrane::inline xml
