/*
 * Turns the folder selected in the tree into list rows and carries moves of those rows back into
 * the preset document. PresetWindow::Actualise drives this: it clears the rows, picks a shallow or
 * a deep fill, writes the document when the fill renamed duplicates, then updates captions,
 * selection and buttons. Rows and folder items hold bare pointers into the document, so
 * SavePresets compares the folder elements around a write and has the tree rebuilt when they
 * differ. A drop takes two steps: OnRowsReordered notes the presets by element, and OnPresetsMoved
 * applies the move.
 */
#include "presets/window/preset_list.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/base/exception.h"
#include "core/text/text_compare.h"
#include "core/text/text_filter.h"
#include "graphics/font/text_layout.h"
#include "gui/caption/caption.h"
#include "gui/control/repaint_strategy.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/text/edit.h"
#include "presets/preset_manager.h"
#include "presets/sorting.h"
#include "presets/window/folder_tree.h"
#include "presets/window/preset_window.h"
#include "xml/dom/xml_names.h"
#include "xml/dom/xml_node.h"
#include "xml/text/xml_entity_table.h"

namespace veltrane::inline presets {

namespace {

// All four edges count as inside, so a pointer exactly on the right or bottom coordinate does not
// yet start a drag in OnEvent.
bool Contains(const YPixelRect& rect, YPixelPoint p) {
    return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

}  // namespace

// Both sizes stay -1 when the caption does not qualify, and the callers take a negative value as
// the sign to use the base class. Such a row is examined again on the next call, since only a
// stored height ends the method early.
void PresetListItem::MeasureOnce(YDrawer& drawer) {
    if (naturalHeight_ >= 0) return;
    const auto* shown = dynamic_cast<const YCaption*>(caption.Get());
    if (shown == nullptr || shown->Document() != nullptr || (shown->textLayout & kTextSingleLine) == 0) return;
    const YPixelSize size = shown->GetNaturalSize(drawer);
    naturalWidth_ = size.width;
    naturalHeight_ = size.height;
}

int32_t PresetListItem::Measure(YControl& list, int32_t width, bool isCurrent) {
    if (naturalHeight_ < 0) {
        const MeasureDrawerScope measure(list);
        if (YDrawer* drawer = measure.Drawer()) MeasureOnce(*drawer);
    }
    return naturalHeight_ >= 0 ? naturalHeight_ : YListItem::Measure(list, width, isCurrent);
}

int32_t PresetListItem::NaturalWidth(YControl& list, YDrawer& drawer) {
    MeasureOnce(drawer);
    return naturalWidth_ >= 0 ? naturalWidth_ : YListItem::NaturalWidth(list, drawer);
}

void PresetListBox::UpdateMetrics() {
    // Needed only while the row height is variable, which is what an itemHeight below 1 stands for
    // here. One drawer serves all the rows; a row left unmeasured would open a scope of its own in
    // Measure.
    if (itemHeight < 1 && itemSource != nullptr) {
        const MeasureDrawerScope measure(*this);
        if (YDrawer* drawer = measure.Drawer()) {
            const int32_t n = itemSource->GetCount();
            for (int32_t i = 0; i < n; ++i) static_cast<PresetListItem*>(itemSource->GetItem(i))->MeasureOnce(*drawer);
        }
    }
    YStringListBox::UpdateMetrics();
}

PresetListBox::PresetListBox(YControl* parent, const YString& name, PresetWindow* window)
    : YStringListBox(parent, name), window(window) {
    itemHeight = 0;
}

PresetListBox::~PresetListBox() = default;

YXmlNode* PresetListBox::ElementAt(int32_t index) const {
    // The range test lets callers pass an index just outside the rows, as OnRowsReordered does
    // with current - 1 and current + 1. The cast below is unchecked, so only PresetListItem rows
    // may be added to this list.
    if (index < 0 || index >= ItemCount()) return nullptr;
    return static_cast<PresetListItem*>(itemSource->GetItem(index))->element;
}

int32_t PresetListBox::IndexOfElement(const YXmlNode* element) const {
    const int32_t n = ItemCount();
    for (int32_t i = 0; i < n; ++i)
        if (ElementAt(i) == element) return i;
    return n;
}

void PresetListBox::ClearRows() { Items().Clear(); }

bool PresetListBox::OnEvent(InputEvent& event) {
    // Subtracting the control's window position gives a point relative to the list: with the list
    // at x = 200, an event at x = 215 becomes 15.
    const YPixelPoint p{event.x - WindowPosition().x, event.y - WindowPosition().y};
    if (event.kind == InputEvent::kLeftDown) {
        const int32_t row = ItemAtPoint(p);
        pressedRow_ = row >= 0 && row < ItemCount() ? row : -1;
    } else if (event.kind == InputEvent::kLeftUp) {
        pressedRow_ = -1;
    } else if (event.kind == InputEvent::kMove && buttonHeld && pressedRow_ >= 0 && DragSource() == nullptr &&
               !Contains(ClientRect(), p)) {
        // The pointer left the list with a row held: the preset now travels as drag data. A
        // drag of rows within the list moved the held row along with the current row.
        const int32_t row = dragStartIndex >= 0 ? CurrentIndex() : pressedRow_;
        // Forgotten before the drag starts, so that further moves outside the list do not start a
        // second one.
        pressedRow_ = -1;
        if (YXmlNode* element = ElementAt(row)) {
            // Set before StartDragDrop, so that PresetWindow::DraggedPreset already has its answer
            // when a drop target asks.
            dragged_ = element;
            StartDragDrop(const_cast<YString*>(&PresetDragType()));
        }
    }
    return YStringListBox::OnEvent(event);
}

void PresetListBox::DragFinished(YControl* target, void* data, YPixelPoint point, bool accepted) {
    YStringListBox::DragFinished(target, data, point, accepted);
    // Cleared before the window is told, because OnListDragFinished refreshes and makes the rows
    // anew.
    dragged_ = nullptr;
    if (window != nullptr) window->OnListDragFinished();
}

void MoveChildElement(YXmlNode& parent, int32_t from, int32_t to) {
    const int32_t count = parent.ChildCount();
    // As `to` counts positions after the removal, from == to would put the child back where it
    // was. An invalid `from` is refused, while `to` is clamped below.
    if (from == to || count < 2 || from < 0 || from >= count) return;
    std::vector<YXmlNode*> children;
    children.reserve(static_cast<size_t>(count));
    for (YXmlNode* child = parent.FirstChild(); child != nullptr; child = child->NextSibling()) children.push_back(child);
    YXmlNode* moved = children[static_cast<size_t>(from)];
    children.erase(children.begin() + from);
    const int32_t at = to <= 0                                       ? 0
                       : to >= static_cast<int32_t>(children.size()) ? static_cast<int32_t>(children.size())
                                                                     : to;
    children.insert(children.begin() + at, moved);
    // The new order is written by taking out each child and appending it again. The vector was
    // filled beforehand because the sibling links change during this loop. With A B C D, from = 3
    // and to = 1 give A D B C.
    for (YXmlNode* child : children) {
        parent.RemoveChild(child, true);
        parent.AppendChild(child);
    }
}

std::u16string PresetNameSet::Key(const YString& name) {
    // The folding works on a copy, so the preset keeps its spelling while "Lead" and "LEAD" share
    // one key.
    YString folded = name;
    folded.MakeLowerAscii();
    std::u16string key;
    key.reserve(static_cast<size_t>(folded.Length()));
    for (int32_t i = 0; i < folded.Length(); ++i) key.push_back(folded[i]);
    return key;
}

bool PresetNameSet::MakeUnique(YString& name) {
    std::u16string key = Key(name);
    bool changed = false;
    // The name is tested again after each change: with "Lead" and "Lead A" taken, "Lead" becomes
    // "Lead A" and then "Lead B". Only capitals step on, so "BASS" turns into "BAST", while a name
    // ending in Z or a small letter gets " A".
    for (int32_t step = 0; step < 100 && names_.count(key) != 0; ++step) {
        const int32_t n = name.Length();
        const char16_t last = n > 0 ? name[n - 1] : 0;
        if (n == 0) {
            name = YString("X");
        } else if (last >= u'A' && last <= u'Y') {
            YString next = name.Substring(0, n - 1);
            next.AppendChar(static_cast<char16_t>(last + 1));
            name = next;
        } else {
            name.Append(YString(" A"));
        }
        key = Key(name);
        changed = true;
    }
    // The key is also added when the 100 steps ran out; the set may hold it already, and the
    // insert then does nothing.
    names_.insert(std::move(key));
    return changed;
}

// ---- The window's list: refresh, fill, selection and moves ----

namespace {

const YHashedName kListNameKey = YHashedName::FromLiteral("name");
const YHashedName kListInfoKey = YHashedName::FromLiteral("info");
const YHashedName kListFavouriteKey = YHashedName::FromLiteral("Favourite");
const YHashedName kListCompressedKey = YHashedName::FromLiteral("compressed");
constexpr int32_t kFavouriteIcon = 109;
constexpr uint8_t kListSingleLine = 0x10;

bool IsListNodeNamed(const YXmlNode& node, const char* name) { return XmlNamesEqual(node.ShortName(), YString(name)); }

YString ListAttributeText(const YXmlNode& node, const YHashedName& key) {
    YString out;
    node.GetAttributeText(out, key, YString());
    return out;
}

bool HasListAttribute(YXmlNode& node, const YHashedName& key) { return node.HasAttribute(key); }

/// The child's position among the parent's children; -1 when it is not one of them (the pointer
/// is compared, never followed).
int32_t ChildPosition(const YXmlNode& parent, const YXmlNode* child) {
    int32_t at = 0;
    for (const YXmlNode* c = parent.FirstChild(); c != nullptr; c = c->NextSibling(), ++at)
        if (c == child) return at;
    return -1;
}

/// The elements folder items can stand for, in document order: the root and every "Directory"
/// reached through "Directory" elements. Two lists taken around a write are only compared.
std::vector<const YXmlNode*> FolderElements(const YXmlNode& root) {
    std::vector<const YXmlNode*> folders;
    std::vector<const YXmlNode*> pending{&root};
    while (!pending.empty()) {
        const YXmlNode* folder = pending.back();
        pending.pop_back();
        folders.push_back(folder);
        const size_t at = pending.size();
        for (const YXmlNode* child = folder->FirstChild(); child != nullptr; child = child->NextSibling())
            if (IsListNodeNamed(*child, "Directory")) pending.push_back(child);
        // The stack is popped from its end, so the children just pushed are reversed: A, B become
        // B, A, and A comes out first, followed by its own sub-folders.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(at), pending.end());
    }
    return folders;
}

}  // namespace

// Lives for one run of the fill. A second run after a write needs an empty name set, otherwise the
// presets would clash with their own names from the first run.
struct PresetWindow::FillState {
    const TextFilter* filter = nullptr;
    // The folder count made the rows of the folder's passing presets; else the deep fill walks
    // the elements and asks the filter.
    bool counted = false;
    PresetNameSet names;
    bool repair = false;
    YString name, info, text;  // reused from row to row
};

void PresetWindow::Arrange() {
    YPlainControl::Arrange();
    Actualise();
}

YXmlNode* PresetWindow::SelectedPreset() const {
    return presetList != nullptr ? presetList->ElementAt(presetList->CurrentIndex()) : nullptr;
}

void PresetWindow::Actualise() {
    // The construction refreshes only once the tree and the list exist.
    if (presetList == nullptr || folderTree == nullptr || rootFolder == nullptr || inRefresh_) {
        YPlainControl::Actualise();
        return;
    }
    // A refresh asked for while this one runs ends at the test above, because it would clear the
    // rows being filled. Leave resets the flag on an exception too.
    inRefresh_ = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{inRefresh_};

    Invalidate();
    const int32_t previousIndex = presetList->CurrentIndex();
    // Kept by element: the same preset stays selected whatever moved around it. The pointer is
    // only compared.
    const YXmlNode* previous = presetList->ElementAt(previousIndex);
    presetList->ClearRows();

    folderTree->SetAutoOpen(autoOpen);
    PresetFolderItem* folder = folderTree->Current();
    shownFolder = folder;
    if (folder == nullptr) {
        folder = rootFolder;
        folderTree->current = folder;
        folderTree->EnsureVisible(folder);
        folderTree->Invalidate();
    }

    YString search;
    if (searchEdit != nullptr) {
        search = searchEdit->GetText();
        // Typed words reach the filter joined by &: "warm pad" becomes "warm&pad".
        search.ReplaceChar(u' ', u'&');
    }
    TextFilter filter;
    const TextFilter* usedFilter = nullptr;
    if (!search.IsEmpty()) {
        filter.SetText(search);
        usedFilter = &filter;
    }

    // Rows are measured as they are made, while their captions are at hand; the list's own
    // measuring then finds them measured.
    const MeasureDrawerScope measure(*presetList);
    // Declared after measure and so destroyed before it: rowDrawer_ is null again before the
    // drawer's scope closes, also when a fill throws.
    struct RowDrawer {
        YDrawer*& drawer;
        ~RowDrawer() { drawer = nullptr; }
    } rowDrawer{rowDrawer_};
    rowDrawer_ = presetList->itemHeight < 1 ? measure.Drawer() : nullptr;

    // With a search the folder count asks the filter once per preset and makes the rows of the
    // shown folder's passing presets as it meets them (a search renames nothing, so the
    // document stays as counted); the deep fill then has none left to make.
    std::optional<FolderPresetCounter> counter;
    if (usedFilter != nullptr) {
        PassingPresetTaker take;
        PresetOwner* owner = presetManager->owner;
        if (namedPresets && owner != nullptr) {
            // These tests and arguments mirror those of AddRow, which the counted fill bypasses. A
            // change to which rows appear or how they look belongs in both places.
            take = [this, owner](const CountedPreset& preset) {
                if (showFavouritesOnly && !preset.favourite) return;
                AppendRow(*owner, *preset.element, owner->SupportsCompressedPresets() && preset.compressed,
                          preset.favourite);
            };
        }
        counter.emplace(*rootFolder, usedFilter, folder->folder, std::move(take));
    }

    bool hasSubfolders = false;
    const auto fill = [&] {
        YXmlNode& element = *folder->folder;
        FillState state;
        state.filter = usedFilter;
        // Names are repaired only among one folder's own presets, since a search or auto-open can
        // list several folders together. Both ways into the deep fill thus turn the repair off, so
        // that fill reports 0 and no write follows it.
        state.repair = namedPresets && usedFilter == nullptr && !autoOpen;
        // The shallow fill leaves this false whatever the folder contains, so its rows stay
        // movable; sub-folders are looked for only when their presets may be listed too.
        hasSubfolders = false;
        if ((autoOpen && folder != rootFolder) || usedFilter != nullptr) {
            hasSubfolders = element.FindSubItem(YString("Directory")) != nullptr;
            state.counted = counter && counter->Listed();
            return FillPresetListDeep(element, state);
        }
        return FillPresetList(element, state);
    };
    // Writing compacts the document, which may drop elements the rows point at and dissolve the
    // folder shown: the rows are made again from what was written, in the folder that then stands
    // at its path. That folder may hold duplicates of its own, hence a second write at most.
    for (int32_t writes = 0; fill() > 0 && writes < 2; ++writes) {
        presetList->ClearRows();
        SavePresets();
        // The save may have rebuilt the tree, and then the item held until now is gone.
        folder = folderTree->Current() != nullptr ? folderTree->Current() : rootFolder;
    }
    // Without a search the counting waits until the last write is done, so the captions show the
    // document as it now stands.
    if (!counter) counter.emplace(*rootFolder, nullptr);
    PresetFolderTree::SetFolderCaptions(rootFolder, *counter, usedFilter != nullptr);

    presetList->computeColumnCount = true;
    // IndexOfElement answers with the row count for a preset that is gone, and the old row number
    // is then used. If row 4 of 10 was deleted, it returns 9, and index goes back to 4, where the
    // next preset now stands.
    int32_t index = presetList->IndexOfElement(previous);
    if (previous == nullptr || index >= presetList->ItemCount()) index = previousIndex;
    presetList->currentIndex.Set(index);
    presetList->itemMovable = !hasSubfolders;
    presetList->Actualise();
    EnableButtons(*folder, hasSubfolders);
    ShowPresetInfo();
}

int32_t PresetWindow::FillPresetList(YXmlNode& folder, FillState& state) {
    int32_t renamed = 0;
    for (YXmlNode* child = folder.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (AddRow(*child, state)) ++renamed;
    }
    // Only the rows are sorted; the elements keep their order in the document.
    if (sortList) presetList->Items().Sort();
    return renamed;
}

int32_t PresetWindow::FillPresetListDeep(YXmlNode& folder, FillState& state) {
    if (state.counted) {
        // The folder count made the rows already, in this order; a search renames nothing.
        if (sortList) presetList->Items().Sort();
        return 0;
    }
    int32_t renamed = 0;
    // Depth first, without recursion: a document may nest deeply.
    YXmlNode* node = folder.FirstChild();
    while (node != nullptr) {
        if (AddRow(*node, state)) ++renamed;
        if (node->FirstChild() != nullptr) {
            node = node->FirstChild();
            continue;
        }
        while (node != nullptr && node != &folder && node->NextSibling() == nullptr) node = node->Parent();
        // The climb stops at an element with a next sibling or at the folder itself. Ending there
        // keeps the walk from going on to the folder's own siblings.
        node = node != nullptr && node != &folder ? node->NextSibling() : nullptr;
    }
    if (sortList) presetList->Items().Sort();
    return renamed;
}

bool PresetWindow::AddRow(YXmlNode& element, FillState& state) {
    if (!IsPresetElement(element)) return false;
    if (showFavouritesOnly && !HasListAttribute(element, kListFavouriteKey)) return false;
    bool renamed = false;
    if (namedPresets) {
        YString& name = element.GetAttributeText(state.name, kListNameKey, YString());
        if (state.filter != nullptr) {
            YString& text = state.text;
            text.MakeWritable();
            text.SetLength(0);
            text.Append(name);
            text.AppendChar(u' ');
            text.Append(element.GetAttributeText(state.info, kListInfoKey, YString()));
            // The filter sees name and information as one text: the name "Pad" with the
            // information "warm" is matched as "Pad warm".
            if (!state.filter->Matches(text)) return false;
        } else if (state.repair && state.names.MakeUnique(name)) {
            YVariant value;
            value.SetText(name);
            element.SetAttribute(kListNameKey, value);
            renamed = true;
        }
    }
    PresetOwner* owner = presetManager->owner;
    // No row can be captioned without an owner, but a rename made above is still reported so that
    // the document gets written.
    if (owner == nullptr) return renamed;
    AppendRow(*owner, element, owner->SupportsCompressedPresets() && HasListAttribute(element, kListCompressedKey),
              namedPresets && HasListAttribute(element, kListFavouriteKey));
    return renamed;
}

void PresetWindow::AppendRow(PresetOwner& owner, YXmlNode& element, bool expand, bool favourite) {
    YCaptionRef caption;
    bool listed = false;
    if (expand) {
        YXmlNode expanded;
        // The name is asked of an expanded copy that ends with this block. The row made below
        // points at the stored element, which is the one that selecting and moving work on.
        presetManager->GetPresetSettings(element, expanded);
        listed = owner.GetPresetName(&expanded, caption);
    } else {
        listed = owner.GetPresetName(&element, caption);
    }
    if (!listed) return;
    YCaptionContent& content = caption.Detach();
    if (favourite) content.SetStdIcon(kFavouriteIcon);
    content.textLayout = static_cast<uint8_t>(content.textLayout | kListSingleLine);
    auto* row = new PresetListItem(caption, &element);
    presetList->Items().Add(row);
    if (rowDrawer_ != nullptr) row->MeasureOnce(*rowDrawer_);
}

void PresetWindow::EnableButtons(PresetFolderItem& folder, bool hasSubfolders) {
    const bool nonRoot = &folder != rootFolder;
    // The root is exempt whatever its name. In the exchange folder adding and importing are
    // switched off, while renaming and deleting stay possible.
    const bool exchange = nonRoot && CompareTextNoCase(folder.name, YString("ONLINE EXCHANGE")) == 0;
    const bool rows = presetList->ItemCount() > 0;
    const auto enable = [](YButton* button, bool on) {
        if (button != nullptr) button->SetEnabled(on);
    };
    enable(addFolderButton, !exchange);
    enable(importButton, !exchange);
    enable(renameFolderButton, nonRoot);
    enable(deleteFolderButton, nonRoot);
    for (YButton* button : {loadButton, renamePresetButton, replaceButton, deletePresetButton, submitButton})
        enable(button, rows);
    enable(sortPresetsButton, rows && !hasSubfolders);
}

bool PresetWindow::SavePresets() {
    // The addresses are compared in document order, so a folder that was removed, added or moved
    // is noticed, while a changed name is not.
    const std::vector<const YXmlNode*> before = FolderElements(presetManager->presetTree);
    presetManager->WritePresetFile();
    // False tells the callers that their folder items still stand. After true they must look them
    // up again, as NewFolder does with FindByElement.
    if (rootFolder == nullptr || FolderElements(presetManager->presetTree) == before) return false;
    // Folder items point at elements the write removed: built anew, keeping the view.
    try {
        folderTree->RebuildKeepingView(presetManager->presetTree, shownFolder);
    } catch (...) {
        rootFolder = folderTree->Root();
        throw;
    }
    rootFolder = folderTree->Root();
    return true;
}

void PresetWindow::ShowPresetInfo() {
    if (infoEdit == nullptr) return;
    try {
        YXmlNode* element = SelectedPreset();
        if (element == nullptr) return;
        infoEdit->SetText(ListAttributeText(*element, kListInfoKey));
    } catch (const YException& e) {
        ShowErrorMessage(this, EscapeXmlText(e.Message()), YString());
    }
}

void PresetWindow::OnPresetSelected(YEventArgs24& args) {
    (void)args;
    ShowPresetInfo();
}

void PresetWindow::SelectPreset(YXmlNode* preset) {
    if (preset == nullptr || rootFolder == nullptr) return;
    YXmlNode* folderElement = preset->Parent();
    // Climbs to the nearest "Directory" or, for a preset outside any, to the element without a
    // parent. When no item stands for the element found, the root item is used.
    while (folderElement != nullptr && folderElement->Parent() != nullptr && !IsListNodeNamed(*folderElement, "Directory"))
        folderElement = folderElement->Parent();
    PresetFolderItem* item = folderElement != nullptr ? rootFolder->FindByElement(folderElement) : nullptr;
    if (item == nullptr) item = rootFolder;
    if (folderTree->Current() != item) {
        folderTree->current = item;
        folderTree->EnsureVisible(item);
        folderTree->Invalidate();
    }
    folderTree->EnsureVisible(item);
    Actualise();
    // Selected only after the refresh, because that makes the rows anew and an earlier index would
    // refer to the old ones.
    presetList->SelectIndex(presetList->IndexOfElement(preset), false);
}

void PresetWindow::OnRowsReordered(YEventArgs32B& args) {
    int32_t start = -1, current = -1;
    YListBox::UnpackIndices(args, start, current);
    // The row has already moved, so current is its new place. Dragged from row 1 to 3, the preset
    // goes after the one now in row 2; dragged from 3 to 1, it goes before the one now in row 2.
    movedPreset_ = presetList->ElementAt(current);
    moveAfter_ = current > start;
    moveNeighbour_ = presetList->ElementAt(moveAfter_ ? current - 1 : current + 1);
    if (current == start) movedPreset_ = nullptr;
}

void PresetWindow::OnPresetsMoved(YEventArgs32B& args) {
    (void)args;
    YXmlNode* moved = movedPreset_;
    YXmlNode* neighbour = moveNeighbour_;
    // Taken and cleared at once, so that a later event without its own OnRowsReordered cannot
    // repeat the move.
    movedPreset_ = moveNeighbour_ = nullptr;
    try {
        PresetFolderItem* folder = folderTree->Current();
        if (folder != nullptr && folder->folder != nullptr && moved != nullptr && neighbour != nullptr) {
            YXmlNode& element = *folder->folder;
            // The rows stand for elements: the dragged preset goes next to the preset it was
            // dropped beside, whatever order or filter the list showed. Both must still be
            // children of the folder.
            if (ChildPosition(element, moved) >= 0 && ChildPosition(element, neighbour) >= 0) {
                SortChildrenByName(element);
                // Positions are read after the sort, which may change them. With A B C D and B
                // dropped after D, from is 1 and to is 3; to falls to 2 for the removal and rises
                // to 3 for the place after D, giving A C D B.
                const int32_t from = ChildPosition(element, moved);
                int32_t to = ChildPosition(element, neighbour);
                if (from < to) --to;  // counted after the removal
                if (moveAfter_) ++to;
                MoveChildElement(element, from, to);
                SavePresets();
            }
        }
    } catch (const YException& e) {
        ShowErrorMessage(this, EscapeXmlText(e.Message()), YString());
        // The failure may have come halfway through the move, so the document is read again. The
        // folder items belong to the replaced content, hence the rebuild, which also refreshes the
        // window.
        presetManager->ReloadPresets();
        RebuildFolderTree();
        return;
    }
    Actualise();
}

void PresetWindow::OnListDragFinished() {
    folderTree->RestoreShownFolder(shownFolder);
    Actualise();
}

YXmlNode* PresetWindow::DraggedPreset(const YControl* source) {
    return source != nullptr && source == presetList ? presetList->DraggedElement() : nullptr;
}

void PresetWindow::RebuildFolderTree() {
    folderTree->ClearItems();
    // Null while the tree is rebuilt, so that a refresh arriving in between takes the short way
    // out of Actualise instead of using deleted items.
    rootFolder = nullptr;
    shownFolder = nullptr;
    try {
        rootFolder = folderTree->RebuildFolders(presetManager->presetTree, autoOpen);
    } catch (...) {
        rootFolder = folderTree->Root();  // the folders built before the failure
        throw;
    }
    Actualise();
}

}  // namespace veltrane::inline presets
