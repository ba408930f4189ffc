/*
 * Models folders as tree items that list their subfolders from disk, sort them and work out their
 * own paths. An item stores just its name, and GetDirectoryItemPath joins the names from the root
 * down, so an item must be linked to its parent before it can list, probe or reveal children.
 * Children are raw pointers in a vector and are also chained by previous and next; adding, sorting
 * and removing must keep both in step. Load marks cache whether a folder has visible subfolders.
 */
#include "gui/dialogs/directory_item.h"

#include <algorithm>
#include <vector>

#include "core/base/merge_sort.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/text/text_compare.h"
#include "gui/caption/caption.h"
#include "gui/dialogs/directory_settings.h"
#include "io/files/file.h"
#include "io/files/file_enumerator.h"

namespace veltrane::inline gui {

namespace {

// Only ASCII digits count; digits of other scripts fall into the text runs.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

/// The end of the run of digits, or of other characters, that starts at `start`.
int32_t RunEnd(const YString& text, int32_t start) {
    // The start must lie inside the text, since its character decides which kind of run this is.
    const bool digits = IsDigit(text.CharAt(start));
    int32_t end = start + 1;
    while (end < text.Length() && IsDigit(text.CharAt(end)) == digits) ++end;
    return end;
}

/// Folder names in natural order: every run of digits compares by value (so "a2" comes before
/// "a10"), the text between as the natural compare does (case and accents ignored).
int32_t CompareNames(const YString& a, const YString& b) {
    int32_t i = 0, j = 0;
    // Walks both names run by run, and the first run that differs decides. For "a2" and "a10" the
    // runs "a" tie, then one digit against two gives -1.
    while (i < a.Length() && j < b.Length()) {
        const int32_t endA = RunEnd(a, i);
        const int32_t endB = RunEnd(b, j);
        const bool digitsA = IsDigit(a.CharAt(i));
        if (digitsA && IsDigit(b.CharAt(j))) {
            // Leading zeros are skipped, but the last digit stays, so "000" compares as "0". The
            // longer remainder is then the larger number, and equal lengths compare digit by
            // digit. No integer is built, so long runs cannot overflow. "a07" and "a7" come out
            // equal.
            int32_t startA = i, startB = j;
            while (startA + 1 < endA && a.CharAt(startA) == u'0') ++startA;
            while (startB + 1 < endB && b.CharAt(startB) == u'0') ++startB;
            if (endA - startA != endB - startB) return (endA - startA) - (endB - startB);
            for (; startA < endA; ++startA, ++startB)
                if (a.CharAt(startA) != b.CharAt(startB)) return a.CharAt(startA) - b.CharAt(startB);
        } else {
            const int32_t order = CompareNatural(a.Substring(i, endA), b.Substring(j, endB));
            if (order != 0) return order;
        }
        i = endA;
        j = endB;
    }
    // When all shared runs tie, the name with text left over comes later: "a" before "a1".
    return (i < a.Length() ? 1 : 0) - (j < b.Length() ? 1 : 0);
}

/// The sort order of siblings: priority, then name.
bool Before(const YDirectoryItem* a, const YDirectoryItem* b) {
    if (a->Priority() != b->Priority()) return a->Priority() < b->Priority();
    return CompareNames(a->Name(), b->Name()) < 0;
}

}  // namespace

// The root gets its path directly instead of from a parent; GetDirectoryItemPath starts from it.
// Children inherit the decorate option through LoadChildren.
std::unique_ptr<YDirectoryItem> YDirectoryItem::YDirectoryItem_Root(const YString& path, bool decorate) {
    std::unique_ptr<YDirectoryItem> root(new YDirectoryItem());
    root->name_ = path;
    root->path_ = path;
    root->options_ = decorate ? kDecorate : 0;
    return root;
}

// An empty parent path marks an entry of the drives view. The value of priority_ is taken from
// fullPath_, so fullPath_ must be declared before it in the class: members initialize in
// declaration order. Full-path entries start at 1 and thus sort after ordinary folders at 0.
YDirectoryItem::YDirectoryItem(const YString& parentPath, const YFileEntry& entry, uint8_t parentOptions)
    : name_(entry.name),
      displayName_(entry.name),
      // The drives view lists drive roots and personal folders, each by its full path.
      isDirectory_(entry.fullPath || parentPath.IsEmpty() || entry.isDirectory),
      fullPath_(entry.fullPath || parentPath.IsEmpty()),
      priority_(fullPath_ ? 1 : 0),
      options_(parentOptions) {
    if (fullPath_) {
        const YString last = GetFileName(name_);
        if (!last.IsEmpty()) displayName_ = last;  // "/" shows as itself
    }
    flags = kEnabled | kHasCheckBox;
    loadMarks = 0;
    if ((options_ & kDecorate) != 0) {
        const YString path = JoinPath(parentPath, name_);
        QuietGuard("YDirectoryItem::GetIcon", [&] { icon_ = YFile::GetIcon(path); });
        DirectorySettings settings;
        // The default priority goes in with the settings, and font and priority are taken over
        // only when loading succeeds.
        settings.priority = priority_;
        if (LoadDirectorySettings(path, settings)) {
            font_ = settings.font;
            priority_ = settings.priority;
        }
    }
    // Comes last because the caption is made from the display name, icon and font set above.
    MakeCaption();
}

YDirectoryItem::YDirectoryItem() {
    flags = kEnabled | kHasCheckBox;
    loadMarks = 0;
}

YDirectoryItem::~YDirectoryItem() = default;

void YDirectoryItem::MakeCaption() {
    YCaptionContent& content = caption.Detach();
    content.SetText(displayName_);
    if (icon_ != nullptr) content.SetBitmap(icon_);
    // A font of -1 means none was chosen, and the caption keeps its own.
    if (auto* full = dynamic_cast<YCaption*>(&content); full != nullptr && font_ != -1) full->fontIndex = font_;
}

// Renaming changes the path of this item and of everything below it, but does not move it among
// its siblings; their order may need SortChildren on the parent.
void YDirectoryItem::SetNames(const YString& name, const YString& displayName) {
    name_ = name;
    displayName_ = displayName;
    MakeCaption();
}

void YDirectoryItem::LoadChildren() {
    const YString path = GetDirectoryItemPath(*this);
    QuietGuard("YDirectoryItem::LoadChildren", [&] {
        YFileEnumerator enumerator(path, true, false, nullptr);
        YFileEntry entry;
        while (enumerator.Next(entry)) {
            if (YFile::IsHiddenEntry(path, entry.name)) continue;
            AddChild(std::make_unique<YDirectoryItem>(path, entry, options_));
        }
    });
    // Sorting stands outside the guard, so children added before a listing failed are still
    // ordered and linked.
    SortChildren();
}

// Accepts one dotted name such as ".config". The length test drops the empty name and ".", and the
// others drop ".." and anything with a slash, so the result is a direct child of this folder.
// Links and folders that cannot be opened give null.
YDirectoryItem* YDirectoryItem::RevealHiddenChild(const YString& name) {
    if (name.Length() < 2 || name.CharAt(0) != u'.' || name == YString("..") || name.Find(YString("/"), 0) >= 0)
        return nullptr;
    const YString path = GetDirectoryItemPath(*this);
    if (path.IsEmpty() || !YFile::IsHiddenEntry(path, name)) return nullptr;
    const YString full = JoinPath(path, name);
    if (YFile::IsLink(full) || !YFile::IsAccessibleDirectory(full)) return nullptr;
    const int32_t known = FindChild(name);
    if (known >= 0) return static_cast<YDirectoryItem*>(children[static_cast<size_t>(known)]);
    YFileEntry entry;
    entry.name = name;
    entry.isDirectory = true;
    AddChild(std::make_unique<YDirectoryItem>(path, entry, options_));
    SortChildren();
    // Looked up again because sorting may have moved the new child away from the end.
    const int32_t added = FindChild(name);
    return added >= 0 ? static_cast<YDirectoryItem*>(children[static_cast<size_t>(added)]) : nullptr;
}

bool YDirectoryItem::IsLeaf() const {
    if ((loadMarks & kChildrenLoaded) != 0) return children.empty();
    if ((loadMarks & kLeafProbed) == 0) {
        // The answer is kept in the marks, which the tree treats as the item's own cache.
        auto& self = const_cast<YDirectoryItem&>(*this);
        // The answer starts as "none found" and is withdrawn by the first visible entry or by a
        // failed listing. The probed mark keeps later calls from reading the disk again.
        self.loadMarks |= kLeafProbed | kProbeFoundNone;
        const YString path = GetDirectoryItemPath(*this);
        const bool listed = QuietGuard("YDirectoryItem::IsLeaf", [&] {
            YFileEnumerator enumerator(path, true, false, nullptr);
            YFileEntry entry;
            while (enumerator.Next(entry)) {
                // The same hidden test as in LoadChildren, so the probe and the later load agree
                // on what counts as a child.
                if (!YFile::IsHiddenEntry(path, entry.name)) {
                    self.loadMarks &= static_cast<uint8_t>(~kProbeFoundNone);
                    return;
                }
            }
        });
        // A folder that cannot be listed shows an open mark (and no children once opened).
        if (!listed) self.loadMarks &= static_cast<uint8_t>(~kProbeFoundNone);
    }
    return (loadMarks & kProbeFoundNone) != 0;
}

void YDirectoryItem::GetCaption(YCaptionRef& out, uint8_t) { out = caption; }

int32_t YDirectoryItem::FindChild(const YString& name) const {
    // Linux names may differ only in case: the exact spelling wins over a natural-order match.
    int32_t similar = -1;
    for (size_t i = 0; i < children.size(); ++i) {
        const YString& childName = static_cast<const YDirectoryItem*>(children[i])->name_;
        if (childName == name) return static_cast<int32_t>(i);
        // Remembers the first similar name but keeps looking. With children "Docs" and "docs", a
        // search for "docs" gives index 1, while "DOCS" gives index 0.
        if (similar < 0 && CompareNames(childName, name) == 0) similar = static_cast<int32_t>(i);
    }
    return similar;
}

void YDirectoryItem::SortChildren() {
    const size_t count = children.size();
    // The comparison gives 1 only when b must come strictly before a, so "b10" against "b2" gives
    // 1 and equal names give 0, which leaves them in their present order.
    StableMergeSort(children.data(), static_cast<int32_t>(count), [](const YTreeItem* a, const YTreeItem* b) {
        return Before(static_cast<const YDirectoryItem*>(b), static_cast<const YDirectoryItem*>(a)) ? 1 : 0;
    });
    // Sorting moves only the pointers in the vector, so the sibling links are rebuilt from the new
    // positions.
    for (size_t i = 0; i < count; ++i) {
        children[i]->previous = i > 0 ? children[i - 1] : nullptr;
        children[i]->next = i + 1 < count ? children[i + 1] : nullptr;
    }
}

void YDirectoryItem::ClearChildren(bool deleteItems, bool freeStorage) {
    std::vector<YTreeItem*> dropped;
    // The list is emptied before any child is deleted, so a destructor that looks at it finds no
    // dying items. Without deleteItems the children live on and the caller must hold their
    // pointers.
    dropped.swap(children);
    if (deleteItems)
        for (YTreeItem* child : dropped) delete child;
    if (!freeStorage) {
        // Clearing a vector keeps its capacity; swapping it back lets the next load reuse the
        // storage. Otherwise the storage goes when dropped leaves scope.
        dropped.clear();
        children.swap(dropped);
    }
}

void YDirectoryItem::RemoveChildAt(int32_t index, bool deleteItem, bool shrink) {
    if (index < 0 || static_cast<size_t>(index) >= children.size()) throw YException("", "Index out of range.", 0);
    YTreeItem* child = children[static_cast<size_t>(index)];
    // The neighbours are joined around the child before it goes. A child that is not deleted keeps
    // its own parent and sibling pointers.
    if (child->previous != nullptr) child->previous->next = child->next;
    if (child->next != nullptr) child->next->previous = child->previous;
    children.erase(children.begin() + index);
    if (deleteItem) delete child;
    if (shrink) {
        if (children.empty()) {
            std::vector<YTreeItem*>().swap(children);
        } else if (children.size() > 2) {
            // Capacity drops to the smallest power of two that fits: five remaining children get
            // room for eight. One or two children are left as they are.
            size_t capacity = 1;
            while (capacity < children.size()) capacity *= 2;
            std::vector<YTreeItem*> resized;
            resized.reserve(capacity);
            resized.assign(children.begin(), children.end());
            children.swap(resized);
        }
    }
}

// Climbs to the item without a parent, takes its root path and appends the collected names in
// reverse. Items "a" and "b" below a root "/home" join as "/home", then "a", then "b". The casts
// require that the whole chain consists of directory items.
YString GetDirectoryItemPath(const YDirectoryItem& item) {
    std::vector<const YDirectoryItem*> chain;
    const YTreeItem* top = &item;
    for (; top->parent != nullptr; top = top->parent) chain.push_back(static_cast<const YDirectoryItem*>(top));
    YString path = static_cast<const YDirectoryItem*>(top)->RootPath();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path = JoinPath(path, (*it)->Name());
    return path;
}

}  // namespace veltrane::inline gui
