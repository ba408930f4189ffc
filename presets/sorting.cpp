#include "presets/sorting.h"

#include "core/containers/hashed_name.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline presets {

namespace {

YString NameAttribute(const YXmlNode* node) {
    YString text;
    node->GetAttributeText(text, YHashedName::FromLiteral("Name"), YString());
    return text;
}

}  // namespace

int32_t CompareNodeNames(const YXmlNode* a, const YXmlNode* b) {
    return CompareTextNoCase(NameAttribute(a), NameAttribute(b));
}

void SortNodesByName(YXmlNode** nodes, int32_t count) { StableMergeSort(nodes, count, CompareNodeNames); }

void SortNodesByName(std::vector<YXmlNode*>& nodes) { SortNodesByName(nodes.data(), static_cast<int32_t>(nodes.size())); }

void SortChildrenByName(YXmlNode& node) {
    const int32_t count = node.ChildCount();
    if (count < 2) return;
    // Moving only neighbours that are strictly out of order ends in the stable order, which the
    // merge sort gives directly; the children are then unlinked and appended in that order.
    std::vector<YXmlNode*> children;
    children.reserve(static_cast<size_t>(count));
    for (YXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) children.push_back(child);
    StableMergeSort(children.data(), count,
                    [](const YXmlNode* a, const YXmlNode* b) { return CompareTextNoCase(a->Name(), b->Name()); });
    for (YXmlNode* child : children) {
        node.RemoveChild(child, true);
        node.AppendChild(child);
    }
}

}  // namespace veltrane::inline presets
