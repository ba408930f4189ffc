#include "presets/window/folder_tree.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/base/exception.h"
#include "core/text/text_filter.h"
#include "gui/caption/caption.h"
#include "gui/dialogs/message_box.h"
#include "presets/preset_manager.h"
#include "xml/dom/xml_names.h"
#include "xml/dom/xml_node.h"
#include "xml/text/xml_entity_table.h"

namespace veltrane::inline presets {

namespace {


/// The document root's direct folder of that name; null when it has none.
const YXmlNode* NamedFolder(YXmlNode& root, const char* name) {
    YVariant value;
    value.SetText(YString(name));
    return root.FindSubItemWithAttribute(YString("Directory"), YString("Name"), value);
}


/// The mark-up of one folder's caption: its label as plain text, then the counts faded and in
/// italics. Faded to 210 of 255: at less the counts read below 4.5:1 on the current row's accent.
/// It reads "<p singleline=1>{label} <alpha value=210><i>({total})", with a filter
/// "...<i>({shown} of {total})"; the label escaped.
YString FolderMarkup(const YString& label, const FolderPresetCounts& counts, bool filtered) {
    YString markup("<p singleline=1>");
    // Most names hold nothing to escape: they go in as they are, as escaping would leave them.
    bool plain = true;
    for (int32_t i = 0; i < label.Length() && plain; ++i) {
        const char16_t c = label[i];
        plain = c != u'&' && c != u'<' && c != u'>' && c != u'\'' && c != u'"' && c != u'\n';
    }
    markup.Append(plain ? label : EscapeXmlText(label));
    markup.Append(YString(" <alpha value=210><i>("));
    if (filtered) {
        markup.Append(YString::FromInt(counts.shown));
        markup.Append(YString(" of "));
    }
    markup.Append(YString::FromInt(counts.total));
    markup.AppendChar(u')');
    return markup;
}

std::u16string NameKey(const YString& name) {
    std::u16string key;
    key.reserve(static_cast<size_t>(name.Length()));
    for (int32_t i = 0; i < name.Length(); ++i) key.push_back(name[i]);
    return key;
}

/// Pairs the items of two folder trees by path, from the two roots down: the n-th child of a
/// name under one item with the n-th child of that name under its partner. Each new item takes
/// its partner's open and check marks. Returns old item -> new item; only names and marks of the
/// old items are read.
std::unordered_map<const YTreeItem*, YTreeItem*> MatchByPath(YTreeItem& oldRoot, YTreeItem& newRoot) {
    constexpr uint8_t kMarks = YTreeItem::kOpen | YTreeItem::kCheckMask;
    std::unordered_map<const YTreeItem*, YTreeItem*> matched;
    std::vector<std::pair<YTreeItem*, YTreeItem*>> pending{{&oldRoot, &newRoot}};
    while (!pending.empty()) {
        auto [before, after] = pending.back();
        pending.pop_back();
        matched.emplace(before, after);
        after->flags = static_cast<uint8_t>((after->flags & ~kMarks) | (before->flags & kMarks));
        std::unordered_map<std::u16string, std::pair<size_t, std::vector<YTreeItem*>>> byName;
        for (YTreeItem* child : before->children)
            byName[NameKey(static_cast<PresetFolderItem*>(child)->name)].second.push_back(child);
        for (YTreeItem* child : after->children) {
            auto found = byName.find(NameKey(static_cast<PresetFolderItem*>(child)->name));
            if (found == byName.end()) continue;
            auto& [used, olds] = found->second;
            if (used < olds.size()) pending.emplace_back(olds[used++], child);
        }
    }
    return matched;
}

/// The new item at the old item's path, else at its nearest ancestor's that has one.
YTreeItem* FollowPath(const std::unordered_map<const YTreeItem*, YTreeItem*>& matched, const YTreeItem* old) {
    for (; old != nullptr; old = old->parent) {
        const auto found = matched.find(old);
        if (found != matched.end()) return found->second;
    }
    return nullptr;
}

}  // namespace

bool IsPresetElement(const YXmlNode& node) {
    // Held as units, so that a name spelt the same compares without folding.
    static const YString preset = YString::FromUtf16(u"preset");
    return XmlNamesEqual(node.ShortName(), preset);
}

const YString& PresetDragType() {
    static const YString type("preset");
    return type;
}

FolderPresetCounts CountFolderPresets(const YXmlNode& folder, const TextFilter* filter) {
    FolderPresetCounts counts;
    counts.total = folder.CountSubItems(YString("preset"));
    counts.shown = filter != nullptr ? static_cast<int32_t>(folder.CountMatching(YString("preset"), YString("name"),
                                                                                 YString("info"), *filter))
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

PresetFolderItem* PresetFolderTree::RebuildKeepingView(YXmlNode& document, PresetFolderItem*& kept) {
    auto fresh = std::make_unique<PresetFolderItem>();
    std::exception_ptr failure;
    try {
        fresh->Build(document);
    } catch (...) {
        failure = std::current_exception();  // the folders built so far are shown all the same
    }
    YTreeItem* shown = nullptr;
    if (Root() != nullptr) {
        const auto matched = MatchByPath(*Root(), *fresh);
        shown = FollowPath(matched, current);
        kept = static_cast<PresetFolderItem*>(FollowPath(matched, kept));
    } else {
        kept = nullptr;
    }
    PresetFolderItem* root = fresh.release();
    SetRoot(root);  // deletes the old items
    current = shown != nullptr ? shown : root;
    EnsureVisible(current);
    Actualise();
    Invalidate();
    if (failure) std::rethrow_exception(failure);
    return root;
}

// ---- Counting the presets of every folder in one walk ----

struct FolderPresetCounter::Folder {
    FolderPresetCounts counts;
    int32_t parent = -1;  // the nearest item folder around it
    bool visited = false;
};

namespace {

const YHashedName kNameKey = YHashedName::FromLiteral("name");
const YHashedName kInfoKey = YHashedName::FromLiteral("info");
const YHashedName kFavouriteKey = YHashedName::FromLiteral("Favourite");
const YHashedName kCompressedKey = YHashedName::FromLiteral("compressed");

/// Appends the value's text form (YVariant::ToString) to the units; a text is read in place.
void AppendValueText(std::u16string& out, const YVariant& value) {
    if (value.GetKind() == YVariant::kText) {
        const YShortString& text = value.Text();
        if (const char16_t* units = text.Units()) {
            out.append(units, static_cast<size_t>(text.Length()));
            return;
        }
        for (int32_t i = 0; i < text.Length(); ++i) out.push_back(text.CharAt(i));
        return;
    }
    const YString text = value.ToString();
    for (int32_t i = 0; i < text.Length(); ++i) out.push_back(text.CharAt(i));
}

/// What the count and the list read of one preset, from one pass over its attributes: the first
/// "name" and "info" (as YXmlAttributeList::Find takes them) and whether it has the two marks.
struct PresetAttributes {
    const YXmlAttribute* name = nullptr;
    const YXmlAttribute* info = nullptr;
    bool favourite = false;
    bool compressed = false;

    explicit PresetAttributes(const YXmlNode& preset) {
        for (const YXmlAttribute* a = preset.Attributes().First(); a != nullptr; a = a->next) {
            const uint32_t hash = a->name.Hash();
            if (hash == kNameKey.Hash()) {
                if (name == nullptr && CompareHashedName(a->name, kNameKey) == 0) name = a;
            } else if (hash == kInfoKey.Hash()) {
                if (info == nullptr && CompareHashedName(a->name, kInfoKey) == 0) info = a;
            } else if (hash == kFavouriteKey.Hash()) {
                favourite = favourite || CompareHashedName(a->name, kFavouriteKey) == 0;
            } else if (hash == kCompressedKey.Hash()) {
                compressed = compressed || CompareHashedName(a->name, kCompressedKey) == 0;
            }
        }
    }
};

}  // namespace

FolderPresetCounter::FolderPresetCounter(const PresetFolderItem& top, const TextFilter* filter, const YXmlNode* listed,
                                         PassingPresetTaker take)
    : filter_(filter), listed_(filter != nullptr && take ? listed : nullptr), take_(std::move(take)) {
    std::vector<const PresetFolderItem*> pending{&top};
    while (!pending.empty()) {
        const PresetFolderItem* item = pending.back();
        pending.pop_back();
        if (item->folder != nullptr) Add(item->folder);
        for (const YTreeItem* child : item->children) pending.push_back(static_cast<const PresetFolderItem*>(child));
    }
    if (top.folder != nullptr && top.folder->Parent() == nullptr) {
        // The document root's counts leave out the randomizer folders, listed or not.
        for (const char* name : {"Randomizer", "Randomizer Multi"}) {
            if (const YXmlNode* randomizer = NamedFolder(*top.folder, name)) Add(randomizer);
        }
    }
    if (top.folder != nullptr) Walk(*top.folder);
    if (listed_ != nullptr && Find(*listed_) == nullptr) listed_ = nullptr;
}

FolderPresetCounter::~FolderPresetCounter() = default;

void FolderPresetCounter::Add(const YXmlNode* folder) {
    if (slots_.emplace(folder, static_cast<int32_t>(folders_.size())).second) folders_.emplace_back();
}

void FolderPresetCounter::Walk(const YXmlNode& top) {
    const auto found = slots_.find(&top);
    if (found == slots_.end()) return;
    // The searched text of a preset: its "name", a blank and its "info"; reused from preset to
    // preset.
    std::u16string text;
    // The item folders entered and not yet left, innermost last; and all of them in the order
    // entered.
    std::vector<std::pair<const YXmlNode*, int32_t>> open{{&top, found->second}};
    std::vector<int32_t> entered{found->second};
    folders_[static_cast<size_t>(found->second)].visited = true;
    // While the listed folder is open: its place in `open` (0 when it is the top), else none.
    constexpr size_t kNotListing = SIZE_MAX;
    size_t listing = listed_ == &top ? 0 : kNotListing;
    const auto leave = [&](const YXmlNode* node) {
        if (open.back().first != node) return;
        open.pop_back();
        if (listing != kNotListing && open.size() <= listing) listing = kNotListing;
    };
    YXmlNode* node = top.FirstChild();
    while (node != nullptr) {
        if (IsPresetElement(*node)) {
            Folder& folder = folders_[static_cast<size_t>(open.back().second)];
            ++folder.counts.total;
            if (filter_ != nullptr) {
                const PresetAttributes attributes(*node);
                text.clear();
                if (attributes.name != nullptr) AppendValueText(text, attributes.name->value);
                text.push_back(u' ');
                if (attributes.info != nullptr) AppendValueText(text, attributes.info->value);
                if (filter_->Matches(text.data(), static_cast<int32_t>(text.size()))) {
                    ++folder.counts.shown;
                    if (listing != kNotListing) take_({node, attributes.favourite, attributes.compressed});
                }
            }
        } else if (const auto slot = slots_.find(node); slot != slots_.end()) {
            Folder& folder = folders_[static_cast<size_t>(slot->second)];
            folder.parent = open.back().second;
            folder.visited = true;
            if (node == listed_ && listing == kNotListing) listing = open.size();
            open.emplace_back(node, slot->second);
            entered.push_back(slot->second);
        }
        if (node->FirstChild() != nullptr) {
            node = node->FirstChild();
            continue;
        }
        leave(node);
        while (node != &top && node->NextSibling() == nullptr) {
            node = node->Parent();
            leave(node);
        }
        node = node != &top ? node->NextSibling() : nullptr;
    }
    // Nested folders were entered after the folders around them: add them up from the last.
    for (auto slot = entered.rbegin(); slot != entered.rend(); ++slot) {
        const Folder& folder = folders_[static_cast<size_t>(*slot)];
        if (folder.parent < 0) continue;
        FolderPresetCounts& outer = folders_[static_cast<size_t>(folder.parent)].counts;
        outer.total += folder.counts.total;
        outer.shown += folder.counts.shown;
    }
    if (filter_ == nullptr) {
        for (Folder& folder : folders_) folder.counts.shown = folder.counts.total;
    }
}

const FolderPresetCounter::Folder* FolderPresetCounter::Find(const YXmlNode& folder) const {
    const auto found = slots_.find(&folder);
    if (found == slots_.end() || !folders_[static_cast<size_t>(found->second)].visited) return nullptr;
    return &folders_[static_cast<size_t>(found->second)];
}

FolderPresetCounts FolderPresetCounter::CountsOf(const YXmlNode& folder) const {
    const Folder* counted = Find(folder);
    return counted != nullptr ? counted->counts : CountFolderPresets(folder, filter_);
}

void PresetFolderTree::UpdateFolderCaptions(PresetFolderItem* item, const TextFilter* filter) {
    if (item == nullptr) return;
    SetFolderCaptions(item, FolderPresetCounter(*item, filter), filter != nullptr);
}

void PresetFolderTree::SetFolderCaptions(PresetFolderItem* item, const FolderPresetCounter& counter, bool filtered) {
    if (item == nullptr) return;
    const YXmlNode* randomizers[2] = {nullptr, nullptr};
    if (item->folder != nullptr && item->folder->Parent() == nullptr) {
        randomizers[0] = NamedFolder(*item->folder, "Randomizer");
        randomizers[1] = NamedFolder(*item->folder, "Randomizer Multi");
    }
    // The item, then each child's subtree in child order.
    std::vector<PresetFolderItem*> pending{item};
    while (!pending.empty()) {
        PresetFolderItem* next = pending.back();
        pending.pop_back();
        FolderPresetCounts counts;
        if (next->folder != nullptr) {
            counts = counter.CountsOf(*next->folder);
            if (next->folder->Parent() == nullptr) {
                for (const YXmlNode* randomizer : randomizers) {
                    if (randomizer == nullptr) continue;
                    const FolderPresetCounts left = counter.CountsOf(*randomizer);
                    counts.total -= left.total;
                    counts.shown -= left.shown;
                }
            }
        }
        const YString label = next->parent == nullptr ? YString("Root") : next->name;
        next->SetRowMarkup(FolderMarkup(label, counts, filtered));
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
    try {
        window_->SavePresets();
    } catch (const YException& e) {
        // Memory and file would differ: show why, then take the file's contents again.
        ShowErrorMessage(this, e.Message());
        window_->FolderTreeManager().ReloadPresets();
        window_->DocumentReloaded();
    }
}

}  // namespace veltrane::inline presets
