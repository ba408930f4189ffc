#include "presets/preset_folder_item.h"

#include <memory>
#include <vector>

#include "gui/window/gpu_settings.h"
#include "presets/sorting.h"
#include "xml/dom/xml_node.h"

namespace {

bool IsRandomizerFolder(const YString& name) {
    return CompareTextNoCase(name, YString("Randomizer")) == 0 || CompareTextNoCase(name, YString("Randomizer Multi")) == 0;
}

}  // namespace

void PresetFolderItem::Build(YXmlNode& element) {
    folder = &element;
    const bool secret = GlobalGuiSettings().secretFeatures.load() != 0;
    for (YXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child->Name().CompareNoCase(0, YString("Directory"), 0, INT32_MAX) != 0) continue;
        const YString folderName = child->GetRequiredAttribute(YHashedName::FromLiteral("Name")).ToString();
        if (!secret && IsRandomizerFolder(folderName)) continue;
        auto item = std::make_unique<PresetFolderItem>();
        item->name = folderName;
        PresetFolderItem& made = static_cast<PresetFolderItem&>(AddChild(std::move(item)));
        made.Build(*child);
    }
    std::vector<PresetFolderItem*> sorted;
    sorted.reserve(children.size());
    for (YTreeItem* child : children) sorted.push_back(static_cast<PresetFolderItem*>(child));
    SortByName(sorted.data(), static_cast<int32_t>(sorted.size()));
    for (size_t i = 0; i < sorted.size(); ++i) {
        children[i] = sorted[i];
        sorted[i]->previous = i > 0 ? sorted[i - 1] : nullptr;
        sorted[i]->next = i + 1 < sorted.size() ? sorted[i + 1] : nullptr;
    }
}
