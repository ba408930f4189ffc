// YPresetManager::Randomize: new settings for the owner drawn from its own presets. The preset
// author steers it with the top-level folders "Randomizer" and "Randomizer Multi", weights
// ("Probability" plus the manager's suffix), and per-folder "AllowPostProcessing", "Merge",
// "Iterations" and shared attributes.

#include "presets/preset_randomizer.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/random.h"
#include "core/text/text_compare.h"
#include "gui/control/control.h"
#include "presets/preset_manager.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline presets {

namespace {

// Marks on the root of the settings handed to the owner: preset data, and drawn at random.
constexpr uint8_t kRandomizerPresetDocument = 0x01;
constexpr uint8_t kRandomLoad = 0x02;

bool IsRandomizerNodeNamed(const YXmlNode& node, const char* name) {
    return node.Name().CompareNoCase(0, YString(name), 0, INT32_MAX) == 0;
}

YHashedName HashedText(const YString& text) {
    YHashedName name;
    name.Set(text);
    return name;
}

// The int32 of the attribute, or the default when the node has none.
int32_t IntAttribute(const YXmlNode& node, const YString& name, int32_t fallback) {
    const YXmlAttribute* found = node.Attributes().Find(HashedText(name));
    return found != nullptr ? found->value.ToInt() : fallback;
}

bool HasRandomizerAttribute(const YXmlNode& node, const YString& name) {
    return node.Attributes().Find(HashedText(name)) != nullptr;
}

// The top-level folder named exactly so.
YXmlNode* FindFolder(const YXmlNode& root, const char* folderName) {
    const YHashedName name = YHashedName::FromLiteral("Name");
    for (YXmlNode* child = root.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (!IsRandomizerNodeNamed(*child, "Directory")) continue;
        YString text;
        child->GetAttributeText(text, name, YString());
        if (child->Attributes().Find(name) != nullptr && text == YString(folderName)) return child;
    }
    return nullptr;
}

}  // namespace

int32_t RandomizerWeight(const YXmlNode& node, const YString& weightName) { return IntAttribute(node, weightName, 100); }

int32_t RandomizerWeightedPick(const std::vector<YXmlNode*>& nodes, const YString& weightName) {
    if (nodes.empty()) return -1;
    // Weights come from the presets file: their sum may pass the int32 range.
    int64_t total = 0;
    for (const YXmlNode* node : nodes) total += RandomizerWeight(*node, weightName);
    int64_t x = total > 0 ? static_cast<int64_t>(NextRandom32() % static_cast<uint64_t>(total)) : total;
    for (size_t i = 0; i < nodes.size(); ++i) {
        x -= RandomizerWeight(*nodes[i], weightName);
        if (x <= 0) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t RandomizerMergeCount(int32_t remaining, bool multi) {
    const int32_t q = std::max(remaining, 0);
    if (multi) return std::max(std::min(q / 2, 8), std::min(q, 3));
    const int32_t k = std::min(static_cast<int32_t>(std::trunc(std::pow(static_cast<double>(q), 0.4))), 7);
    return k >= 2 ? k : 1;
}

int32_t YPresetManager::Randomize() {
    LoadPresets();

    // The folder: "Randomizer" on heads, else "Randomizer Multi" when there is one.
    YXmlNode* folder = FindFolder(presetTree, "Randomizer");
    bool multi = false;
    if (folder == nullptr || (NextRandom32() & 1) != 0) {
        if (YXmlNode* multiFolder = FindFolder(presetTree, "Randomizer Multi")) {
            folder = multiFolder;
            multi = true;
        }
    }
    YString weightName("Probability");
    weightName.Append(randomizerSuffix);

    // The source: a weighted sub-folder of the folder, the folder itself, or the whole tree.
    YXmlNode* source = folder != nullptr ? folder : &presetTree;
    int32_t allowPostProcessing = 1;
    if (folder != nullptr) {
        std::vector<YXmlNode*> subFolders;
        for (YXmlNode* child = folder->FirstChild(); child != nullptr; child = child->NextSibling())
            if (IsRandomizerNodeNamed(*child, "Directory")) subFolders.push_back(child);
        const int32_t chosen = RandomizerWeightedPick(subFolders, weightName);
        if (chosen >= 0) {
            source = subFolders[static_cast<size_t>(chosen)];
            allowPostProcessing = IntAttribute(*source, YString("AllowPostProcessing"), 1);
        }
    }

    std::vector<YXmlNode*> list;
    CollectPresets(*source, list, false);
    const int32_t n = static_cast<int32_t>(std::min<size_t>(list.size(), INT32_MAX));

    bool refused = false;
    std::exception_ptr failure;
    if (n >= 2) {
        // The main preset: weighted when the first preset carries a weight, else uniform.
        size_t index = 0;
        if (HasRandomizerAttribute(*list.front(), weightName)) {
            const int32_t picked = RandomizerWeightedPick(list, weightName);
            index = picked >= 0 ? static_cast<size_t>(picked) : list.size() - 1;
        } else {
            index = NextRandom32() % static_cast<uint32_t>(list.size());
        }
        YXmlNode result;
        GetPresetSettings(*list[index], result);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));

        if (IntAttribute(*source, YString("Merge"), 1) != 0) {
            const int32_t count = HasRandomizerAttribute(*source, YString("Iterations"))
                                      ? IntAttribute(*source, YString("Iterations"), 0)
                                      : RandomizerMergeCount(static_cast<int32_t>(list.size()), multi);
            for (int32_t k = 0; k < count && !list.empty(); ++k) {
                const size_t i = NextRandom32() % static_cast<uint32_t>(list.size());
                YXmlNode merged;
                GetPresetSettings(*list[i], merged);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                result.Randomize(merged, true);
                CopySharedAttributes(merged, result);
            }
        }
        CopySharedAttributes(*source, result);
        YVariant edit;
        edit.SetInt8(1);
        result.GetOrAddSubItem(YString("ActivePreset"))->SetAttribute(YHashedName::FromLiteral("Edit"), edit);

        result.SetMarks(static_cast<uint8_t>(result.Marks() | kRandomizerPresetDocument | kRandomLoad));
        try {
            refused = owner == nullptr || !owner->LoadPreset(&result, editor);
        } catch (...) {
            // A failed load is a refusal; the failure itself goes on to the caller's guard once
            // the manager is in order again.
            refused = true;
            failure = std::current_exception();
        }
        result.SetMarks(static_cast<uint8_t>(result.Marks() & ~kRandomLoad));
    }

    // The settings no longer match a preset, whatever happened.
    currentPreset->name = YString();
    currentPreset->path = YString();
    UpdatePresetButton();
    if (allowPostProcessing != 0 && owner != nullptr) owner->OnRandomized();
    YEventArgs24 record;
    record.sender = this;
    SettingsRandomized.ExecuteImmediately(record);
    if (failure) std::rethrow_exception(failure);

    if (refused) return 0;
    AnnouncePresetLoaded();
    if (!multi) return n;
    return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(n) * n, INT32_MAX));
}

}  // namespace veltrane::inline presets
