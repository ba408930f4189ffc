#pragma once
// An item of the presets window's folder tree: one "Directory" element of the preset tree (the
// root item stands for the tree's root), named after the folder's "Name". The item's own caption
// (YTreeItem::caption) holds the name as plain text, which the tree base uses as the key of saved
// states and paths; the row paints RowCaption, the mark-up the window sets with the name and
// the preset counts. The items are built whole from the document and keep their children while
// closed. GUI thread.

#include <cstdint>

#include "core/events/caption_ref.h"
#include "core/base/ystring.h"
#include "gui/widgets/lists/tree_control.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline presets {

class PresetFolderItem : public YTreeItem {
public:
    /// Enabled, open, with a check box (0x34); an empty caption of its own.
    PresetFolderItem() { flags = kDefaultFlags; }

    /// Makes the folder this item's and builds an item for every "Directory" child, at any depth,
    /// children sorted by name (case ignored, stable). Unless "SecretFeatures" is on, folders
    /// named "Randomizer" or "Randomizer Multi" are left out at every depth. A folder without
    /// "Name" throws the XML node's YException (the items built so far stay).
    void Build(YXmlNode& element);

    // ---- what the tree view asks of its item type ----
    /// The children are built with the item (Build): nothing to load.
    void LoadChildren() {}
    bool IsLeaf() const { return !HasChildren(); }
    /// A new share of the row's caption; the name as plain text while the window has set none.
    void GetCaption(YCaptionRef& out, uint8_t itemState) const;

    /// The item itself, else the first item of the children's subtrees in child order, whose
    /// folder element is `element`; null when none is.
    PresetFolderItem* FindByElement(const YXmlNode* element);
    /// Removes the child at `index` (deleted with its subtree unless keepItem), the later
    /// children moving down and the sibling links following. With shrink the storage is reduced
    /// to the count (0, 1 or 2) or the next power of two at or above it. Throws YException
    /// "Index out of range." for an index below 0 or not below the count; nothing changes then.
    void RemoveChildAt(int32_t index, bool keepItem, bool shrink);
    /// Deletes every child with its subtree.
    void DestroyChildren();

    /// Sets the mark-up of the row's caption (name and counts); the mark-up before stays with
    /// its caption, for a return to it. Nothing is parsed here.
    void SetRowMarkup(YString markup);
    const YString& RowMarkup() const { return rowMarkup_; }
    /// The caption painted for the row: the mark-up as a single-line, left-aligned document,
    /// parsed when first asked for (only shown rows are); empty while no mark-up is set.
    const YCaptionRef& RowCaption() const;

    YString name;                // the folder's "Name"; the key of saved states
    YXmlNode* folder = nullptr;  // the element shown; not owned

private:
    YString rowMarkup_, spareMarkup_;
    mutable YCaptionRef rowCaption_, spareCaption_;  // made from the mark-up when asked for
};

}  // namespace veltrane::inline presets
