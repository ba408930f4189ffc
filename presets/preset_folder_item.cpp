#include "presets/preset_folder_item.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/base/exception.h"
#include "gui/caption/caption.h"
#include "gui/markup/stml_document.h"
#include "gui/window/gpu_settings.h"
#include "presets/sorting.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline presets {

namespace {

constexpr uint8_t kSingleLine = 0x10;

bool IsRandomizerFolder(const YString& name) {
    return CompareTextNoCase(name, YString("Randomizer")) == 0 ||
           CompareTextNoCase(name, YString("Randomizer Multi")) == 0;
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
        item->SetText(folderName);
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

void PresetFolderItem::GetCaption(YCaptionRef& out, uint8_t) const { out = rowMarkup_.IsEmpty() ? caption : RowCaption(); }

void PresetFolderItem::SetRowMarkup(YString markup) {
    if (markup == rowMarkup_) return;
    std::swap(rowMarkup_, spareMarkup_);
    std::swap(rowCaption_, spareCaption_);
    if (markup == rowMarkup_) return;
    rowMarkup_ = std::move(markup);
    rowCaption_ = YCaptionRef();
}

const YCaptionRef& PresetFolderItem::RowCaption() const {
    if (rowCaption_.Get() != nullptr || rowMarkup_.IsEmpty()) return rowCaption_;
    auto document = std::make_shared<StmlDocument>(true);
    document->Parse(rowMarkup_);
    YCaptionRef made = YCaptionRef::FromDocument(std::move(document));
    YCaptionContent& content = made.Detach();
    content.textLayout = static_cast<uint8_t>(content.textLayout | kSingleLine);
    if (auto* full = dynamic_cast<YCaption*>(&content)) full->alignment = YCaption::kAlignLeft;
    rowCaption_ = std::move(made);
    return rowCaption_;
}

PresetFolderItem* PresetFolderItem::FindByElement(const YXmlNode* element) {
    // Depth-first without recursion: the item, then each child's subtree in child order.
    std::vector<PresetFolderItem*> pending{this};
    while (!pending.empty()) {
        PresetFolderItem* item = pending.back();
        pending.pop_back();
        if (item->folder == element) return item;
        for (auto child = item->children.rbegin(); child != item->children.rend(); ++child) {
            pending.push_back(static_cast<PresetFolderItem*>(*child));
        }
    }
    return nullptr;
}

void PresetFolderItem::RemoveChildAt(int32_t index, bool keepItem, bool shrink) {
    if (index < 0 || static_cast<size_t>(index) >= children.size()) throw YException("", "Index out of range.", 0);
    YTreeItem* child = children[static_cast<size_t>(index)];
    if (child->previous != nullptr) child->previous->next = child->next;
    if (child->next != nullptr) child->next->previous = child->previous;
    children.erase(children.begin() + index);
    child->parent = child->previous = child->next = nullptr;
    if (!keepItem) delete child;
    if (shrink) {
        size_t capacity = children.size();
        if (capacity > 2) {
            size_t power = 4;
            while (power < capacity) power *= 2;
            capacity = power;
        }
        if (capacity == 0) {
            std::vector<YTreeItem*>().swap(children);
        } else if (children.capacity() > capacity) {
            std::vector<YTreeItem*> smaller;
            smaller.reserve(capacity);
            smaller.assign(children.begin(), children.end());
            children.swap(smaller);
        }
    }
}

void PresetFolderItem::DestroyChildren() {
    std::vector<YTreeItem*> taken;
    taken.swap(children);
    for (YTreeItem* child : taken) delete child;  // each deletes its own subtree without recursion
}

}  // namespace veltrane::inline presets
