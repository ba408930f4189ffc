#pragma once
// The tree control: captioned items in a tree, shown as indented rows on the list view, with
// optional check boxes, items that open and close, and one current item. YTreeItem is one item;
// YTreeControlBase holds the model (the root, the visible rows, the current item), its painting,
// input and saved state, and is the base of every tree (directory and preset trees derive their
// own items and captions from it); YTreeControl is the "treecontrol" of GUI definitions, which
// adds the reader of items. GUI thread only.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/events/caption_ref.h"
#include "core/events/event.h"
#include "core/base/ystring.h"
#include "gui/widgets/lists/list_view.h"

namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline graphics {
class YDrawer;
}

namespace veltrane::inline gui {

/// What an item may carry for its tree; deleted with the item when the item owns it.
class YTreeItemData {
public:
    virtual ~YTreeItemData() = default;
};

/// One item of a tree; an item owns its children (and the tree owns its root).
class YTreeItem {
public:
    enum Flags : uint8_t { kCheckMask = 0x03, kEnabled = 0x04, kOpen = 0x10, kHasCheckBox = 0x20 };
    /// Bits of loadMarks; bits 1-2 are the item type's own (its leaf test).
    enum LoadMarks : uint8_t { kChildrenLoaded = 0x01 };
    static constexpr uint8_t kDefaultFlags = kEnabled | kOpen | kHasCheckBox;

    /// Enabled, open, with a check box, unchecked; its own empty single-line caption aligned
    /// left and centred vertically.
    YTreeItem();
    /// Deletes the children (any depth, without recursion) and owned user data.
    virtual ~YTreeItem();
    YTreeItem(const YTreeItem&) = delete;
    YTreeItem& operator=(const YTreeItem&) = delete;

    /// Appends the item as the last child: parent, level and sibling links set. Returns it.
    YTreeItem& AddChild(std::unique_ptr<YTreeItem> child);
    /// Reads the caption attributes and "check", "hascheckbox", "enabled", "open", "selected",
    /// then a new child for every child element "item". Returns the item marked "selected" last in
    /// document order within this subtree, or null. Throws what the XML layer throws.
    YTreeItem* ReadXml(YXmlNode& node);

    int32_t CheckState() const { return flags & kCheckMask; }
    void SetCheckState(int32_t state) { flags = static_cast<uint8_t>((flags & ~kCheckMask) | (state & kCheckMask)); }
    bool IsEnabled() const { return (flags & kEnabled) != 0; }
    bool IsOpen() const { return (flags & kOpen) != 0; }
    bool HasCheckBox() const { return (flags & kHasCheckBox) != 0; }
    void SetFlag(uint8_t flag, bool on) { flags = static_cast<uint8_t>(on ? flags | flag : flags & ~flag); }
    bool HasChildren() const { return !children.empty(); }
    /// The caption's text: the item's identity in saved state and paths.
    YString Text() const;
    /// The caption's text becomes the text.
    void SetText(const YString& text);
    /// Whether `ancestor` is this item's parent, or its parent's, and so on.
    bool IsBelow(const YTreeItem* ancestor) const;

    /// Borrowed data (the caller keeps it alive) or owned data (deleted with the item).
    void SetUserData(int32_t kind, YTreeItemData* data);
    void SetOwnedUserData(int32_t kind, std::unique_ptr<YTreeItemData> data);
    YTreeItemData* UserData() const { return userData_; }
    int32_t UserDataKind() const { return userKind_; }

    // What the walks over the whole tree read and write (opening, the rows' rebuild) side by side
    // after the virtual table, in one or two cache lines of the item.
    YTreeItem* parent = nullptr;
    YTreeItem* next = nullptr;
    YTreeItem* previous = nullptr;
    std::vector<YTreeItem*> children;  // owned

private:
    friend class YTreeControlBase;
    int32_t row_ = -1;  // the item's row at the last rebuild (checked against the rows)

public:
    uint8_t flags = kDefaultFlags;
    /// A plain item holds its children from the start; an item type whose tree loads children
    /// when an item opens starts with 0 (see YTreeView).
    uint8_t loadMarks = kChildrenLoaded;
    int32_t level = 0;
    YCaptionRef caption;

private:
    int32_t userKind_ = 0;
    YTreeItemData* userData_ = nullptr;
    std::unique_ptr<YTreeItemData> ownedData_;
};

class YTreeControlBase : public YListView {
public:
    /// Flags of the tree.
    enum TreeFlags : uint8_t { kOwnsRoot = 1, kShowRoot = 2, kSinglePath = 4, kCloseOthers = 8 };

    /// No root yet; lines drawn, margins and sizes at their defaults; owns its root, shows it and
    /// closes other paths; rows of the style's "DefaultTreeItemHeight"; content type "control".
    YTreeControlBase(YControl* parent, const YString& name);
    /// Deletes the item tree when it owns the root.
    ~YTreeControlBase() override;

    /// The list view's attributes, then "showroot".
    void ReadXml(YXmlNode& node) override;
    /// The control's state, the current item's path under "selected", then the open and checked
    /// items as nested "item" elements ("id": caption text) in the node itself. Checks of states
    /// 2 and 3 are written as 1. Whether the control's state or the path wrote anything.
    bool SaveState(YXmlNode& node) override;
    /// Every item closed and unchecked, then the saved marks; the saved "selected" path becomes
    /// current when it leads to an item. A path whose first step matches nothing leaves the
    /// current item to the rebuild. Adds nothing to the node.
    void LoadState(YXmlNode& node) override;

    // ---- painting, input and help ----
    /// Width 0, height minVisibleRows rows.
    void GetContentSize(int32_t& width, int32_t& height) override;
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    /// Rebuilds the rows and repaints.
    void Actualise() override;
    void GetHelp(YXmlNode& node) override;
    bool HasOwnHelp() override { return true; }
    bool OnEvent(InputEvent& event) override;
    /// 4 ("link") over a check box or an expand box that answers clicks; else the base's answer.
    int32_t HitTestFrame(YPixelPoint point) override;
    /// Paints the row of `index` into `rect` (the row inside the client's 2-pixel inner edges).
    virtual void PaintRow(YDrawer& drawer, const YPixelRect& rect, const YPixelRect& client, int32_t index);
    /// A new share of the caption the item shows; the item's own caption here.
    virtual void GetItemCaption(YCaptionRef& out, YTreeItem& item, uint8_t itemState);
    /// Writes the item's check and open marks and those of its named children; whether anything
    /// was written.
    virtual bool SaveItemState(YTreeItem& item, YXmlNode& node);
    virtual void LoadItemState(YTreeItem& item, YXmlNode& node);

    // ---- the model ----
    /// A new empty root (the old one deleted when owned); no current item.
    void ResetRoot();
    /// The visible rows from the root through open items; the current item stays while it is
    /// visited, else the first row becomes current. Sets the scroll range.
    void RebuildRows();
    /// Scrolls the item's row into view, or opens its closed ancestors when it has none.
    void EnsureVisible(YTreeItem* item);
    /// Makes the row current (posting the selection change with notify); nothing for an index
    /// outside the rows or the current row.
    void SelectRow(int32_t index, bool notify);
    /// Opens or closes an item with children; closing an ancestor of the current item makes it
    /// current. Posts the open and the selection change.
    void ToggleOpen(YTreeItem* item);
    /// Checks an unchecked enabled item, unchecks any other enabled one; posts the check change.
    void ToggleCheck(YTreeItem* item);
    /// Opens every descendant, or closes the item's children only (null: the root's); then the
    /// ancestors take the same mark, refreshing when one changed and `refresh` is set.
    void SetSubtreeOpen(YTreeItem* item, bool open, bool refresh);
    void SetDescendantsOpen(YTreeItem* item, bool open);
    /// Closes and unchecks the item and its descendants.
    void ClearItemStates(YTreeItem* item);
    /// Appends an element `name` with one "item" ("id") per non-empty caption text from the
    /// root's child down to the item; whether one was written. False without an item.
    bool SavePath(YTreeItem* item, YXmlNode& node, const YString& name);
    /// The item the path under the child element `name` leads to, as far as its steps match;
    /// null without a root, without that element or when its first step matches nothing.
    YTreeItem* FindPath(YXmlNode& node, const YString& name);
    /// The first child whose caption text equals the text, ignoring ASCII case and accents; -1
    /// for an empty text, no children or no match.
    static int32_t FindChildByText(const YTreeItem& item, const YString& text);
    /// Writes "check" 1 when check boxes show and the item is checked; whether it wrote.
    bool SaveItemCheck(YTreeItem& item, YXmlNode& node);
    /// Loads the item's children when its loaded mark is clear (the mark is set first).
    void EnsureChildren(YTreeItem& item);
    /// Clears the open mark; a tree that loads its items lazily also lets go of the children.
    void CloseItem(YTreeItem& item);

    YTreeItem* Root() const { return root; }
    YTreeItem* Current() const { return current; }
    const std::vector<YTreeItem*>& Rows() const { return rows; }
    int32_t RowCount() const { return static_cast<int32_t>(rows.size()); }
    /// The item's row, -1 when it is not one.
    int32_t RowOf(const YTreeItem* item) const;
    bool ShowRoot() const { return (treeFlags & kShowRoot) != 0; }
    void SetTreeFlag(uint8_t flag, bool on) {
        treeFlags = static_cast<uint8_t>(on ? treeFlags | flag : treeFlags & ~flag);
    }

    /// The item's column: its level, one more when the root shows.
    int32_t ColumnOf(const YTreeItem& item) const;
    /// Where the row's item paints its check box and caption and where its tree line runs
    /// (the row rectangle as PaintRow gets it).
    struct RowGeometry {
        YPixelRect checkBox;  // empty when the item shows none
        YPixelRect caption;
        int32_t lineX = 0;     // the item's line column
        int32_t middle = 0;    // the row's middle
        YPixelRect expandBox;  // empty without children
    };
    RowGeometry GetRowGeometry(const YTreeItem& item, const YPixelRect& row) const;
    /// The row under a point of control coordinates; -1 above the rows, without rows or with a
    /// row height below 1.
    int32_t RowAt(int32_t y) const;

    YTreeItem* root = nullptr;
    YTreeItem* current = nullptr;
    std::vector<YTreeItem*> rows;  // not owned
    int32_t drawLines = 1;
    int32_t leftMargin = 2;
    int32_t indent = 14;
    int32_t lineOffset = 5;
    int32_t lineGap = 2;
    int32_t expandBoxSize = 9;
    YTreeItem* pendingItem = nullptr;
    /// Posted with (tree, 0, item) after a check state toggled.
    YEvent32B OnCheckChanged;
    /// Posted with (tree, 0, item) after an item opened or closed.
    YEvent32B OnOpenChanged;
    uint8_t treeFlags = kOwnsRoot | kShowRoot | kCloseOthers;
    std::atomic<int32_t> ensureGuard{0};

protected:
    // The item type's operations. Plain items hold their children and keep them while closed; a
    // tree over items that load their children when opened overrides all three.
    virtual void LoadChildren(YTreeItem& item) { (void)item; }
    virtual bool IsLeaf(const YTreeItem& item) const { return !item.HasChildren(); }
    /// Lets go of a closed item's children and clears its loaded mark; whether it did.
    virtual bool DropChildren(YTreeItem& item) {
        (void)item;
        return false;
    }
    /// Closes the open items that are not the item or one of its ancestors, going down only
    /// along the item's path (single-click mode).
    void CloseOtherBranches(YTreeItem& item);

    int32_t VisibleRowCount() const override { return RowCount(); }
    /// The row's item waits in pendingItem until the rows have a height.
    void SetPendingCurrentRow(int32_t index) override;
    void PostItemEvent(YEvent32B& event, YTreeItem* item);
    /// Repaints the item's row when it is one.
    void InvalidateRow(int32_t row);
    /// Opens every closed ancestor of the item; whether one changed.
    static bool OpenAncestors(YTreeItem* item);
    bool KeyDown(int32_t key);
    bool MousePress(InputEvent& event, bool doubleClick);

private:
    /// Scrolling only repaints (the rows stay as they are).
    void OnScrolled(YEventArgs& args);
};

/// The "treecontrol" of GUI definitions: items from the definition's "item" elements.
class YTreeControl : public YTreeControlBase {
public:
    YTreeControl(YControl* parent, const YString& name) : YTreeControlBase(parent, name) {}
    /// The base's attributes, a new owned root read from the first "item" child (an empty one is
    /// added to a node without), the selected item made current, then "checkboxes", "showroot"
    /// and "open". Throws what the XML layer throws.
    void ReadXml(YXmlNode& node) override;
};

}  // namespace veltrane::inline gui
