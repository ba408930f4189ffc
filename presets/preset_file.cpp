#include "presets/preset_file.h"

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline presets {

namespace {

const YHashedName kName = YHashedName::FromLiteral("name");
const YHashedName kInfo = YHashedName::FromLiteral("info");
const YHashedName kCompressed = YHashedName::FromLiteral("compressed");
const YHashedName kFavourite = YHashedName::FromLiteral("Favourite");
const YHashedName kExchangeIndex = YHashedName::FromLiteral("ExchangeIndex");

bool IsNamed(const YXmlNode& node, const char* name) {
    return node.Name().CompareNoCase(0, YString(name), 0, INT32_MAX) == 0;
}

// Moves the sub-folders' children to the end of the exchange folder until none is left; true
// when at least one was dissolved.
bool FlattenExchangeFolder(YXmlNode& folder) {
    bool dissolved = false;
    for (;;) {
        YXmlNode* sub = folder.FirstChild();
        while (sub != nullptr && !IsNamed(*sub, "Directory")) sub = sub->NextSibling();
        if (sub == nullptr) return dissolved;
        while (YXmlNode* child = sub->FirstChild()) {
            sub->RemoveChild(child, true);
            folder.AppendChild(child);
        }
        folder.RemoveChild(sub, false);
        dissolved = true;
    }
}

void Compress(YXmlNode& preset) {
    YString name;
    YString info;
    preset.GetAttributeText(name, kName, YString());
    preset.GetAttributeText(info, kInfo, YString());
    const bool favourite = preset.HasAttribute(kFavourite);
    const bool exchange = preset.HasAttribute(kExchangeIndex);
    YMemoryStream bytes;
    preset.SaveYbx(bytes, false);  // throws before anything changes
    preset.Clear();
    preset.SetAttribute(kName, [&] {
        YVariant v;
        v.SetText(name);
        return v;
    }());
    if (!info.IsEmpty())
        preset.SetAttribute(kInfo, [&] {
            YVariant v;
            v.SetText(info);
            return v;
        }());
    YVariant one;
    one.SetInt8(1);
    preset.SetAttribute(kCompressed, one);
    if (favourite) preset.SetAttribute(kFavourite, one);
    if (exchange) {
        YVariant zero;
        zero.SetInt32(0);
        preset.SetAttribute(kExchangeIndex, zero);
    }
    preset.SetValueBuffer(bytes.Data(), bytes.GetSize(), true);
}

// The element after node in document order, not entering node's children when skip is set.
YXmlNode* NextInWalk(YXmlNode* node, const YXmlNode& root, bool skipChildren) {
    if (!skipChildren && node->FirstChild() != nullptr) return node->FirstChild();
    while (node != &root) {
        if (node->NextSibling() != nullptr) return node->NextSibling();
        node = node->Parent();
    }
    return nullptr;
}

}  // namespace

YXmlNode* FindExchangeFolder(const YXmlNode& root) {
    for (YXmlNode* child = root.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (!IsNamed(*child, "Directory")) continue;
        YString name;
        if (child->GetAttributeText(name, YHashedName::FromLiteral("Name"), YString()) == YString("ONLINE EXCHANGE"))
            return child;
    }
    return nullptr;
}

bool IsCompressedPreset(YXmlNode& preset) { return preset.HasAttribute(kCompressed); }

int32_t CompactPresetTree(YXmlNode& root) {
    int32_t changes = 0;
    if (YXmlNode* exchange = FindExchangeFolder(root)) changes = FlattenExchangeFolder(*exchange) ? 1 : 0;
    YXmlNode* node = &root;
    while (node != nullptr) {
        if (!IsNamed(*node, "preset")) {
            node = NextInWalk(node, root, false);
            continue;
        }
        YXmlNode* next = NextInWalk(node, root, true);
        if (!node->HasAttribute(kName)) {
            // A nameless preset with content is kept as it is; only an empty one goes.
            if (node->Attributes().Count() == 0 && node->ChildCount() == 0 && node != &root)
                node->Parent()->RemoveChild(node, false);
        } else if (!node->HasAttribute(kCompressed)) {
            try {
                Compress(*node);
            } catch (const YException&) {
                return changes;
            }
            ++changes;
        }
        node = next;
    }
    return changes;
}

}  // namespace veltrane::inline presets
