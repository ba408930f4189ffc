// Random preset trees through compaction and back: every preset that compaction compressed must
// expand to exactly the element it was, a second pass must find nothing to do, and nameless
// presets with content must stay where they were. The bytes drive the tree's shape: each byte
// picks what to add next (a folder, a preset with or without a name and flags, a step up).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "presets/preset_file.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

YVariant Text(const YString& text) {
    YVariant v;
    v.SetText(text);
    return v;
}

void Build(YXmlNode& root, const uint8_t* data, size_t size) {
    YXmlNode* at = &root;
    int depth = 1;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        switch (b & 7) {
            case 0: {
                at = at->AddChild(YString("Directory"));
                ++depth;
                at->SetAttribute(YHashedName::FromLiteral("Name"), Text(YString(b & 8 ? "ONLINE EXCHANGE" : "Folder")));
                break;
            }
            case 1:
                if (at != &root) {
                    at = at->Parent();
                    --depth;
                }
                break;
            case 2: at->AddChild(YString("preset")); break;
            default: {
                YXmlNode* preset = at->AddChild(YString(b & 16 ? "Preset" : "preset"));
                if (b & 8) preset->SetAttribute(YHashedName::FromLiteral("name"), Text(YString::FromInt(i)));
                if (b & 32) preset->SetAttribute(YHashedName::FromLiteral("info"), Text(YString(b & 64 ? "" : "i")));
                if (b & 64) preset->SetAttribute(YHashedName::FromLiteral("Favourite"), Text(YString("0")));
                if (b & 128) preset->SetAttribute(YHashedName::FromLiteral("ExchangeIndex"), Text(YString::FromInt(b)));
                if ((b & 3) == 3)
                    preset->AddChild(YString("state"))
                        ->SetAttribute(YHashedName::FromLiteral("v"), Text(YString::FromInt(b)));
                break;
            }
        }
        if (depth > 200) return;
    }
}

// The binary form of the element, the measure of "the same element".
std::vector<uint8_t> Bytes(const YXmlNode& node) {
    YMemoryStream stream;
    node.SaveYbx(stream, false);
    return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.GetSize());
}

void CollectPresets(YXmlNode& node, std::vector<YXmlNode*>& out) {
    for (YXmlNode* c = node.FirstChild(); c != nullptr; c = c->NextSibling()) {
        if (c->Name().CompareNoCase(0, YString("preset"), 0, INT32_MAX) == 0) out.push_back(c);
        else CollectPresets(*c, out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    YXmlNode root(YString("Fuzzpresets"));
    Build(root, data, size);

    // Before: the bytes of every named, uncompressed preset, keyed by its unique name.
    std::vector<YXmlNode*> presets;
    CollectPresets(root, presets);
    std::vector<std::pair<YString, std::vector<uint8_t>>> before;
    int nameless = 0;
    for (YXmlNode* p : presets) {
        YString name;
        if (p->HasAttribute(YHashedName::FromLiteral("name")))
            before.emplace_back(p->GetAttributeText(name, YHashedName::FromLiteral("name"), YString()), Bytes(*p));
        else if (p->Attributes().Count() > 0 || p->ChildCount() > 0) ++nameless;
    }

    const int32_t changes = CompactPresetTree(root);
    if (changes < 0) abort();
    if (CompactPresetTree(root) != 0) abort();

    presets.clear();
    CollectPresets(root, presets);
    size_t named = 0;
    int namelessAfter = 0;
    for (YXmlNode* p : presets) {
        if (!p->HasAttribute(YHashedName::FromLiteral("name"))) {
            ++namelessAfter;
            continue;
        }
        if (!IsCompressedPreset(*p) || p->ChildCount() != 0) abort();
        YString name;
        p->GetAttributeText(name, YHashedName::FromLiteral("name"), YString());
        YMemoryStream stream;
        p->WriteValueToStream(stream, true);
        YXmlNode expanded;
        try {
            expanded.Load(stream);
        } catch (const YException&) {
            abort();
        }
        bool found = false;
        for (const auto& [n, bytes] : before)
            if (n == name) found = bytes == Bytes(expanded);
        if (!found) abort();
        ++named;
    }
    if (named != before.size() || namelessAfter != nameless) abort();
    return 0;
}
