#include "presets/window/folder_tree.h"

#include <memory>

#include "core/exception.h"
#include "core/text/format.h"
#include "core/text/text_filter.h"
#include "gui/caption/caption.h"
#include "gui/dialogs/message_box.h"
#include "gui/markup/stml_document.h"
#include "presets/preset_manager.h"
#include "xml/dom/xml_node.h"
#include "xml/text/xml_entity_table.h"

namespace {

constexpr uint8_t kSingleLine = 0x10;

/// The counts of the document root's direct folder of that name; zero when it has none.
FolderPresetCounts NamedFolderCounts(YXmlNode& root, const char* name, const TextFilter* filter) {
    YVariant value;
    value.SetText(YString(name));
    YXmlNode* folder = root.FindSubItemWithAttribute(YString("Directory"), YString("Name"), value);
    return folder != nullptr ? CountFolderPresets(*folder, filter) : FolderPresetCounts{};
}

/// The caption of one folder: its label as plain text, then the counts faded and in italics.
YCaptionRef FolderCaption(const YString& label, const FolderPresetCounts& counts, bool filtered) {
    YFormat format(YString(filtered ? "<p singleline=1>{0} <alpha value=120><i>({1} of {2})"
                                    : "<p singleline=1>{0} <alpha value=120><i>({1})"));
    format.AddText(EscapeXmlText(label));
    if (filtered) format.AddInt(counts.shown);
    format.AddInt(counts.total);
    auto document = std::make_shared<StmlDocument>(true);
    document->Parse(format.text);
    YCaptionRef caption = YCaptionRef::FromDocument(std::move(document));
    YCaptionContent& content = caption.Detach();
    content.textLayout = static_cast<uint8_t>(content.textLayout | kSingleLine);
    if (auto* full = dynamic_cast<YCaption*>(&content)) full->alignment = YCaption::kAlignLeft;
    return caption;
}

}  // namespace

const YString& PresetDragType() {
    static const YString type("preset");
    return type;
}

FolderPresetCounts CountFolderPresets(const YXmlNode& folder, const TextFilter* filter) {
    FolderPresetCounts counts;
    counts.total = folder.CountSubItems(YString("preset"));
    counts.shown = filter != nullptr
                       ? static_cast<int32_t>(folder.CountMatching(YString("preset"), YString("name"), YString("info"), *filter))
                       : counts.total;
    return counts;
}

PresetFolderTree::PresetFolderTree(YControl* parent, const YString& name) : YTreeView<PresetFolderItem>(parent, name) {
    treeFlags = kOwnsRoot | kShowRoot | kCloseOthers;
}

PresetFolderTree::~PresetFolderTree() = default;

bool PresetFolderTree::DropChildren(YTreeItem&) { return false; }

void PresetFolderTree::OpenAllFolders() {
    SetChildrenOpen(Root(), true);
    Actualise();
}

void PresetFolderTree::CloseAllFolders() {
    if (Root() != nullptr) {
        SetChildrenOpen(Root(), false);
        Root()->SetFlag(YTreeItem::kOpen, true);
    }
    Actualise();
}

void PresetFolderTree::ClearItems() {
    SetRootItem(nullptr);
    Invalidate();
}

PresetFolderItem* PresetFolderTree::RebuildFolders(YXmlNode& document, bool autoOpen) {
    ClearItems();
    auto* root = new PresetFolderItem();
    SetRoot(root);
    root->Build(document);
    if (autoOpen) {
        for (YTreeItem* child : root->children) child->SetFlag(YTreeItem::kOpen, false);
    }
    Actualise();
    return root;
}

void PresetFolderTree::UpdateFolderCaptions(PresetFolderItem* item, const TextFilter* filter) {
    if (item == nullptr) return;
    std::vector<PresetFolderItem*> pending{item};
    while (!pending.empty()) {
        PresetFolderItem* next = pending.back();
        pending.pop_back();
        FolderPresetCounts counts;
        if (next->folder != nullptr) {
            counts = CountFolderPresets(*next->folder, filter);
            if (next->folder->Parent() == nullptr) {
                for (const char* randomizer : {"Randomizer", "Randomizer Multi"}) {
                    const FolderPresetCounts left = NamedFolderCounts(*next->folder, randomizer, filter);
                    counts.total -= left.total;
                    counts.shown -= left.shown;
                }
            }
        }
        const YString label = next->parent == nullptr ? YString("Root") : next->name;
        next->rowCaption = FolderCaption(label, counts, filter != nullptr);
        for (auto child = next->children.rbegin(); child != next->children.rend(); ++child) {
            pending.push_back(static_cast<PresetFolderItem*>(*child));
        }
    }
}

void PresetFolderTree::RestoreShownFolder(PresetFolderItem* shown) {
    if (shown == nullptr || shown == current) return;
    current = shown;
    EnsureVisible(shown);
    Invalidate();
}

int32_t PresetFolderTree::DropRowAt(YPixelPoint point) const {
    if (rows.empty()) return -1;
    return RowAt(point.y);
}

bool PresetFolderTree::DragOver(YControl*, void* data, YPixelPoint point) {
    const auto* type = static_cast<const YString*>(data);
    if (type == nullptr || type->CompareNoCase(0, PresetDragType(), 0, INT32_MAX) != 0) return false;
    const int32_t row = DropRowAt(point);
    if (row < 0) return false;
    YTreeItem* item = rows[static_cast<size_t>(row)];
    if (item != current) {
        // The folder under the pointer shows as current; the list keeps its folder until the
        // drag ends (no SelectionChanged).
        current = item;
        EnsureVisible(item);
        Invalidate();
    }
    return true;
}

bool PresetFolderTree::Drop(YControl* source, void*, YPixelPoint point) {
    const int32_t row = DropRowAt(point);
    if (row < 0) return false;
    if (window_ != nullptr) {
        MovePresetToFolder(window_->DraggedPreset(source), static_cast<PresetFolderItem*>(rows[static_cast<size_t>(row)]));
    }
    return true;
}

void PresetFolderTree::MovePresetToFolder(YXmlNode* preset, PresetFolderItem* folder) {
    if (preset == nullptr || folder == nullptr || folder->folder == nullptr || window_ == nullptr) return;
    YXmlNode* parent = preset->Parent();
    if (parent != nullptr) parent->RemoveChild(preset, true);
    folder->folder->AppendChild(preset);
    YPresetManager& manager = window_->FolderTreeManager();
    try {
        manager.WritePresetFile();
    } catch (const YException& e) {
        // Memory and file would differ: show why, then take the file's contents again.
        ShowErrorMessage(this, e.Message());
        manager.ReloadPresets();
        window_->DocumentReloaded();
    }
}
