#pragma once
// YDirectoryItem: one drive, personal folder or folder of the directory tree. An item reads its
// subfolders when the tree opens it, hides dot names, sorts its children by priority and then in
// natural order, and may carry an icon and a caption font from its ".dirsettings" file.
// GUI thread only.

#include <cstdint>
#include <memory>

#include "core/base/ystring.h"
#include "gui/widgets/lists/tree_control.h"

namespace veltrane::inline io {
class YFileEntry;
}
namespace veltrane::inline graphics {
class YBitmap;
}

namespace veltrane::inline gui {

class YDirectoryItem : public YTreeItem {
public:
    /// Bits of loadMarks beside kChildrenLoaded: the leaf probe ran; it found no subfolder.
    enum ProbeMarks : uint8_t { kLeafProbed = 0x02, kProbeFoundNone = 0x04 };
    /// Bit of options: icons and directory settings for the items below.
    enum Options : uint8_t { kDecorate = 0x02 };

    /// The root: name and path are the path (empty: the drives view); its caption is the tree's.
    static std::unique_ptr<YDirectoryItem> YDirectoryItem_Root(const YString& path, bool decorate);
    /// A child from a listing entry of the parent's folder, taking the parent's options. With
    /// decorate it gets the path's icon and the folder's ".dirsettings".
    YDirectoryItem(const YString& parentPath, const YFileEntry& entry, uint8_t parentOptions);
    ~YDirectoryItem() override;

    /// Appends the visible subfolders of the item's folder, sorted; a folder that cannot be
    /// listed gives none.
    void LoadChildren();
    /// No open mark: loaded without children, or the probe found no visible subfolder.
    bool IsLeaf() const;
    void GetCaption(YCaptionRef& out, uint8_t itemState);

    /// The child whose name is spelt exactly so, else the first one equal in natural order
    /// (case and accents ignored, numbers by value); -1 when none.
    int32_t FindChild(const YString& name) const;
    /// Stable: priority ascending, then names in natural order.
    void SortChildren();
    /// The hidden folder `name` (a name starting with a dot, which listings leave out) as a
    /// child, added when it is a directory here that is no link: a path that runs through it can
    /// then be walked and shown. Null for any other name or when there is no such folder.
    YDirectoryItem* RevealHiddenChild(const YString& name);
    /// Deletes (or only drops) every child; with freeStorage the list's memory goes too.
    void ClearChildren(bool deleteItems, bool freeStorage);
    /// Deletes (or drops) the child at the index; the later ones move up. Throws "Index out of
    /// range.".
    void RemoveChildAt(int32_t index, bool deleteItem, bool shrink);

    /// After a rename: the name (a full path for a full-path entry) and the shown text.
    void SetNames(const YString& name, const YString& displayName);

    const YString& Name() const { return name_; }
    const YString& DisplayName() const { return displayName_; }
    const YString& RootPath() const { return path_; }
    bool IsDirectory() const { return isDirectory_; }
    bool IsFullPathEntry() const { return fullPath_; }
    int8_t Priority() const { return priority_; }
    uint8_t ItemOptions() const { return options_; }
    int32_t Font() const { return font_; }
    const YBitmap* Icon() const { return icon_; }

private:
    YDirectoryItem();
    /// Builds the caption from the display name, the icon and the font.
    void MakeCaption();

    YString name_;
    YString displayName_;
    bool isDirectory_ = true;
    bool fullPath_ = false;
    int8_t priority_ = 0;
    uint8_t options_ = 0;
    int32_t font_ = -1;
    YString path_;
    const YBitmap* icon_ = nullptr;  // shared, from the icon cache
};

/// The item's folder: the root's path for the root, else the names from the top down joined to
/// the root's path.
YString GetDirectoryItemPath(const YDirectoryItem& item);

}  // namespace veltrane::inline gui
