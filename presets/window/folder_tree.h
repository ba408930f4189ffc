#pragma once
// The presets window's folder tree: the tree view over PresetFolderItem, which shows the
// "Directory" elements of the preset document, with the folders' captions (name and preset
// counts), the rebuild from the document, and dragging presets from the window's list onto a
// folder. The window reaches the tree through the members here and the tree reaches the window
// only through PresetFolderTreeWindow. GUI thread only.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "core/base/ystring.h"
#include "gui/dialogs/tree_view.h"
#include "presets/preset_folder_item.h"

namespace veltrane::inline core {
class TextFilter;
}
namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline presets {

class YPresetManager;

/// The drag type of preset rows: the control base's drag data of a preset drag points at this
/// text ("preset"); other drags point at their own type text.
const YString& PresetDragType();

/// Whether the element is a "preset" (the name compared as XML names are).
bool IsPresetElement(const YXmlNode& node);

/// What the folder tree needs of the presets window; the window implements it.
class PresetFolderTreeWindow {
public:
    virtual ~PresetFolderTreeWindow() = default;
    /// The manager whose preset document the tree shows.
    virtual YPresetManager& FolderTreeManager() = 0;
    /// Writes the presets file through the manager, which compacts the document first and may
    /// remove folder elements; the window then rebuilds the folder items (RebuildKeepingView).
    /// True when the items were rebuilt (every item pointer held before is stale then). Throws
    /// the write's YException.
    virtual bool SavePresets() = 0;
    /// The preset element of the row dragged from `source`; null when `source` is not the
    /// window's preset list or no row of it is being dragged.
    virtual YXmlNode* DraggedPreset(const YControl* source) = 0;
    /// The document was read again from its file: every folder item and list row is stale, so
    /// the window rebuilds the folder tree and refreshes.
    virtual void DocumentReloaded() = 0;
};

/// The two counts of one folder element: every "preset" below it at any depth, and of those the
/// ones whose "name", a blank and "info" pass the filter (all of them without a filter).
struct FolderPresetCounts {
    int32_t total = 0;
    int32_t shown = 0;
};
FolderPresetCounts CountFolderPresets(const YXmlNode& folder, const TextFilter* filter);

/// A preset that passed the counter's filter, with the two marks the presets list asks about.
struct CountedPreset {
    YXmlNode* element = nullptr;
    bool favourite = false;   // it has "Favourite"
    bool compressed = false;  // it has "compressed"
};

/// Takes the passing presets below the folder a counting walk lists, as the walk meets them.
using PassingPresetTaker = std::function<void(const CountedPreset&)>;

/// The counts of every folder of an item tree from one walk over the elements below the top
/// item's folder: each "preset" is tested once and credited to the nearest item folder above it.
/// With a filter the walk can also list one item's folder: it hands every preset below that
/// folder that passes to a taker, in document order, while the preset is at hand, so that a
/// list filled from the same document need neither walk the elements again nor ask the filter.
/// Valid while the document is unchanged.
class FolderPresetCounter {
public:
    /// The walk below `top`'s folder (nothing without one); the filter is not kept. With a
    /// filter, a `listed` folder and a taker, the walk lists that folder.
    FolderPresetCounter(const PresetFolderItem& top, const TextFilter* filter, const YXmlNode* listed = nullptr,
                        PassingPresetTaker take = {});
    ~FolderPresetCounter();

    /// The counts of an item's folder; a folder the walk did not meet is counted on its own.
    FolderPresetCounts CountsOf(const YXmlNode& folder) const;
    /// Whether the walk listed its folder: it met it as an item's folder, with a filter and a
    /// taker. Otherwise the taker got nothing.
    bool Listed() const { return listed_ != nullptr; }

private:
    struct Folder;
    void Add(const YXmlNode* folder);
    void Walk(const YXmlNode& top);
    const Folder* Find(const YXmlNode& folder) const;

    const TextFilter* filter_;
    const YXmlNode* listed_;  // null when the walk lists nothing
    PassingPresetTaker take_;
    std::unordered_map<const YXmlNode*, int32_t> slots_;
    std::vector<Folder> folders_;
};

class PresetFolderTree : public YTreeView<PresetFolderItem> {
public:
    /// No root; owns its root, shows it as a row and closes the other branches in single-click
    /// mode; no window until SetWindow.
    PresetFolderTree(YControl* parent, const YString& name);
    ~PresetFolderTree() override;

    /// The window whose list drops presets here (borrowed; null: drops move nothing).
    void SetWindow(PresetFolderTreeWindow* window) { window_ = window; }
    PresetFolderTreeWindow* Window() const { return window_; }

    // ---- selection and opening (the tree base's, named as the window calls them) ----
    using YTreeControlBase::EnsureVisible;
    using YTreeControlBase::SelectRow;
    /// Opens every descendant of the item (null: the root) or closes its children only; then its
    /// ancestors take the same mark, re-laying out when one changed and `rebuild` is set.
    void SetOpenAlongPath(PresetFolderItem* item, bool open, bool rebuild) { SetSubtreeOpen(item, open, rebuild); }
    /// Single-click mode: a click opens the folder and its ancestors and closes other branches.
    void SetAutoOpen(bool on) { SetTreeFlag(kSinglePath, on); }
    bool AutoOpen() const { return (treeFlags & kSinglePath) != 0; }

    /// "Open all": every folder below the root opens, at every depth; the tree re-lays out.
    void OpenAllFolders();
    /// "Close all": the root's direct children close (deeper folders keep their marks and show
    /// as before when reopened) and the root opens, even when it was closed; the tree re-lays
    /// out.
    void CloseAllFolders();

    // ---- folder items, captions and rebuild ----
    /// Deletes the whole item tree; no current item; repaints.
    void ClearItems();
    /// Replaces every item: a new root over the document root filled by PresetFolderItem::Build,
    /// its direct children closed with `autoOpen`, then the tree re-laid out. Returns the root
    /// (owned by the tree). Throws Build's YException (the tree then holds the new root with
    /// the folders built so far).
    PresetFolderItem* RebuildFolders(YXmlNode& document, bool autoOpen);
    /// Replaces every item by one built anew from the document (after a write removed folder
    /// elements the old items point at) and keeps what the tree showed: a new folder takes the
    /// open and check marks of the old folder at the same path (names from the root, equal names
    /// told apart by their order), and the current folder and `kept` move to the new items at
    /// their paths, else to their nearest ancestors that still exist. The old items are only
    /// read for their names and marks. No event is posted. Returns the new root (owned by the
    /// tree). Throws Build's YException after installing the folders built so far.
    PresetFolderItem* RebuildKeepingView(YXmlNode& document, PresetFolderItem*& kept);
    /// Gives the item and every item below it its caption mark-up (parsed when a row is first
    /// painted): "Root" or the folder's name (as plain text) followed by its counts, "(total)" or
    /// with a filter "(shown of total)"; the root's counts leave out the folders "Randomizer" and
    /// "Randomizer Multi".
    static void UpdateFolderCaptions(PresetFolderItem* item, const TextFilter* filter);
    /// The same captions from counts already taken over the item's tree (with or without a
    /// filter: `filtered`).
    static void SetFolderCaptions(PresetFolderItem* item, const FolderPresetCounter& counts, bool filtered);

    // ---- the presets list's end of drag ----
    /// Makes the folder the list shows current again after a drag moved the selection over
    /// the folders: when it is set and not current, it becomes current, is scrolled into view
    /// and the tree repaints. No event is posted.
    void RestoreShownFolder(PresetFolderItem* shown);

    // ---- dragging presets onto folders ----
    /// Accepts a drag of type "preset" over a row; the row's folder becomes current (made
    /// visible, repainted) without posting SelectionChanged.
    bool DragOver(YControl* source, void* data, YPixelPoint point) override;
    /// Over a row: the dragged preset moves into the row's folder (MovePresetToFolder); true.
    /// Outside the rows: nothing moves; false.
    bool Drop(YControl* source, void* data, YPixelPoint point) override;
    /// Appends the preset (taken out of its parent) as the last child of the folder's element and
    /// writes the presets file. When the write fails, the error is shown and the document is
    /// read again from the file (the window then rebuilds). Nothing without preset or folder.
    void MovePresetToFolder(YXmlNode* preset, PresetFolderItem* folder);

protected:
    /// The folders are built whole from the document: closing keeps the children.
    bool DropChildren(YTreeItem& item) override;

private:
    /// The row under a point of the control, -1 when none.
    int32_t DropRowAt(YPixelPoint point) const;

    PresetFolderTreeWindow* window_ = nullptr;
};

}  // namespace veltrane::inline presets
