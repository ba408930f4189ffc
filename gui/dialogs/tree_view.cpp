/*
 * Changes the tree without leaving dangling pointers in the rows. Items taken out by DropChildren
 * or RemoveItem go to discarded_, which owns them from then on; Arrange and Actualise empty it
 * only after the base class has run. A replaced or removed root skips that list: the rows, the
 * current and the pending item are cleared first, then the root is deleted at once if the tree
 * owns it.
 */
#include "gui/dialogs/tree_view.h"

#include <algorithm>

#include "core/base/exception.h"

namespace veltrane::inline gui {

namespace {

/// The item's index among its parent's children; -1 for an item without a parent or not among
/// them (one already taken out of the tree).
int32_t IndexAmongSiblings(const YTreeItem& item) {
    if (item.parent == nullptr) return -1;
    const auto& siblings = item.parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), &item);
    return at == siblings.end() ? -1 : static_cast<int32_t>(at - siblings.begin());
}

}  // namespace

YTreeViewBase::YTreeViewBase(YControl* parent, const YString& name) : YTreeControlBase(parent, name) {}

YTreeViewBase::~YTreeViewBase() = default;

void YTreeViewBase::Arrange() {
    YTreeControlBase::Arrange();
    discarded_.clear();
}

void YTreeViewBase::Actualise() {
    YTreeControlBase::Actualise();
    discarded_.clear();
}

void YTreeViewBase::SetRootItem(YTreeItem* item) {
    // Without this test, setting the same owned root again would delete it and then keep the dead
    // pointer.
    if (item == root) return;
    // The rows and the current and pending items point into the old tree, laid out or not.
    rows.clear();
    current = nullptr;
    pendingItem = nullptr;
    if ((treeFlags & kOwnsRoot) != 0) delete root;
    root = item;
    if (Arranged()) Actualise();
}

void YTreeViewBase::LeaveSubtree(const YTreeItem& top, YTreeItem* successor, bool withTop) {
    const auto inside = [&](const YTreeItem* item) {
        return item != nullptr && ((withTop && item == &top) || item->IsBelow(&top));
    };
    if (inside(current)) current = successor;
    if (inside(pendingItem)) pendingItem = nullptr;
}

bool YTreeViewBase::DropChildren(YTreeItem& item) {
    item.loadMarks &= static_cast<uint8_t>(~YTreeItem::kChildrenLoaded);
    // Runs while the children are still linked to the item, because IsBelow has to recognise what
    // lies under it.
    LeaveSubtree(item, &item, false);
    std::vector<YTreeItem*> children;
    children.swap(item.children);
    // Kept alive until the next rebuild: the rows may still name them.
    for (YTreeItem* child : children) {
        child->parent = nullptr;
        discarded_.emplace_back(child);
    }
    return true;
}

void YTreeViewBase::RemoveItem(YTreeItem* item, bool notify) {
    if (item == nullptr) return;
    if (item == root) {
        const bool hadCurrent = current != nullptr;
        rows.clear();
        current = nullptr;
        pendingItem = nullptr;
        if (hadCurrent) {
            Invalidate();
            if (notify) PostSelectionChanged();
        }
        if ((treeFlags & kOwnsRoot) != 0) delete root;
        root = nullptr;
        Actualise();
        return;
    }
    YTreeItem* parent = item->parent;
    const int32_t index = IndexAmongSiblings(*item);
    // Nothing has been changed yet, so the throw leaves the tree as it was.
    if (index < 0) throw YException("", "Index out of range.", 0);
    if (current == item || (current != nullptr && current->IsBelow(item))) {
        // With siblings A (children A1 and A2) and B, removing B selects A2; removing A, which has
        // no previous sibling, selects the parent.
        YTreeItem* next = item->previous;
        if (next != nullptr) {
            while (!next->children.empty()) next = next->children.back();
        } else {
            next = parent;
        }
        current = next;
        EnsureVisible(next);
        Invalidate();
        if (notify) PostSelectionChanged();
    }
    if (item->previous != nullptr) item->previous->next = item->next;
    if (item->next != nullptr) item->next->previous = item->previous;
    parent->children.erase(parent->children.begin() + index);
    // The current item has already moved on above; what is left here is to forget a pending item
    // in the subtree.
    LeaveSubtree(*item, parent, true);
    item->parent = item->previous = item->next = nullptr;
    // The Actualise below frees the item, so the caller's pointer is dead once this method
    // returns.
    discarded_.emplace_back(item);
    Actualise();
}

}  // namespace veltrane::inline gui
