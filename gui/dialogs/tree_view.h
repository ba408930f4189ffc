#pragma once
// YTreeView<Item>: the tree control over an item type that loads its children when an item opens
// (directory items, preset folders). The rows, painting, input and saved state are the tree
// base's; the item type gives the children, the leaf test and the caption. Closing an item lets
// go of its children (they load again when it reopens). GUI thread only.

#include <concepts>
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/widgets/lists/tree_control.h"

namespace veltrane::inline gui {

/// What the tree view asks of its item type. The item derives from YTreeItem and starts with
/// loadMarks 0; LoadChildren adds the children with AddChild (and leaves none when loading
/// fails); IsLeaf answers whether the item shows no open mark; GetCaption gives a share of the
/// caption to paint.
template <class Item>
concept TreeViewItem = std::derived_from<Item, YTreeItem> &&
    requires(Item& item, const Item& constItem, YCaptionRef& caption, uint8_t state) {
    item.LoadChildren();
    { constItem.IsLeaf() } -> std::convertible_to<bool>;
    item.GetCaption(caption, state);
};

/// The common part of every YTreeView: letting go of children, removing items, the root.
class YTreeViewBase : public YTreeControlBase {
public:
    YTreeViewBase(YControl* parent, const YString& name);
    ~YTreeViewBase() override;

    /// Rebuild the rows, then free the items let go of since the last rebuild (until then the
    /// old rows may still name them).
    void Arrange() override;
    void Actualise() override;

    /// Removes the item and its subtree. When the current item is the item or lies inside it, the
    /// item's previous sibling's deepest last descendant (else the item's parent) becomes current,
    /// is made visible, and with `notify` the selection change is posted. Removing the root
    /// leaves the tree without one. Throws "Index out of range." when the item is not among its
    /// parent's children.
    void RemoveItem(YTreeItem* item, bool notify);
    /// Closes and unchecks the item, then loads its children anew.
    void ResetItems(YTreeItem* item) { ClearItemStates(item); }
    /// The path of the item under "selected"; whether an "item" was written.
    bool SaveSelectedPath(YTreeItem* item, YXmlNode& node) { return SavePath(item, node, YString("selected")); }
    /// The item the "selected" path leads to; null when its first step matches nothing.
    YTreeItem* LoadSelectedPath(YXmlNode& node) { return FindPath(node, YString("selected")); }
    /// Opens or closes the item's children (the whole subtree when opening), then its ancestors.
    void OpenAll(YTreeItem* item, bool open, bool actualise) { SetSubtreeOpen(item, open, actualise); }
    void SetChildrenOpen(YTreeItem* item, bool open) { SetDescendantsOpen(item, open); }

    YEvent32B& ItemChecked = OnCheckChanged;
    YEvent32B& ItemOpened = OnOpenChanged;
    YEvent24& SelectionChanged = OnSelectionChanged;

protected:
    /// The item becomes the root (owned when the tree owns its root; the old one deleted then);
    /// the rows, the current and the pending item are forgotten.
    void SetRootItem(YTreeItem* item);
    bool DropChildren(YTreeItem& item) override;

private:
    /// A current item inside the subtree of `top` (`top` itself with `withTop`) becomes the
    /// successor; a pending item there is forgotten.
    void LeaveSubtree(const YTreeItem& top, YTreeItem* successor, bool withTop);
    std::vector<std::unique_ptr<YTreeItem>> discarded_;
};

template <TreeViewItem Item>
class YTreeView : public YTreeViewBase {
public:
    YTreeView(YControl* parent, const YString& name) : YTreeViewBase(parent, name) {}

    /// When the item differs from the root: see SetRootItem; the tree is actualised once it has
    /// been laid out.
    void SetRoot(Item* item) { SetRootItem(item); }
    Item* Root() const { return static_cast<Item*>(root); }
    Item* Current() const { return static_cast<Item*>(current); }

protected:
    void LoadChildren(YTreeItem& item) override { static_cast<Item&>(item).LoadChildren(); }
    bool IsLeaf(const YTreeItem& item) const override { return static_cast<const Item&>(item).IsLeaf(); }
    void GetItemCaption(YCaptionRef& out, YTreeItem& item, uint8_t itemState) override {
        static_cast<Item&>(item).GetCaption(out, itemState);
    }
};

}  // namespace veltrane::inline gui
