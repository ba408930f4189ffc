#pragma once
// YFileListBox: the files of one directory that pass a filter list, one row each (the name, or
// the name without its extension when the filters hold one pattern in all; the file's icon when
// asked), in natural order. The current file can be deleted (Delete key, "Delete" button) and
// renamed ("Rename" button). GUI type "filelistbox". Never lists subdirectories. GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/ystring.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/widgets/lists/list_box.h"

namespace veltrane::inline core {
class FileTypeFilterList;
}

namespace veltrane::inline gui {

class YLayout;

/// One row of the file list: a file name relative to the list's directory.
class YFileListItem : public YListItemBase {
public:
    YFileListItem(const YString& name, const YString& displayName);
    ~YFileListItem() override;

    int32_t Measure(YControl& list, int32_t width, bool isCurrent) override;
    /// The display name (text layout 24), with the icon, else the own bitmap when it has a size.
    void GetCaption(YCaptionRef& out, YControl& list, uint8_t state) override;
    bool HasName() const override { return true; }
    /// The file name.
    void GetText(YString& out) const override { out = name; }
    /// 0: the list box never reorders the rows itself.
    int32_t Compare(const YListItemBase& other) const override { return (void)other, 0; }
    /// The natural-order compare of the name with the text (numbers by value, case and accents
    /// ignored); 0 for equal.
    int32_t CompareText(const YString& text) const override;

    YString name;
    YString displayName;
    YBitmap ownBitmap;              // an image of the row's own, shown when there is no icon
    const YBitmap* icon = nullptr;  // from the icon cache; not owned

private:
    YCaptionRef caption_;  // built for captionName_
    YString captionName_;
};

/// The rows of a file list, owned; the list box reads them through the source interface.
class YFileListRows : public YListItemSource {
public:
    int32_t GetCount() const override { return static_cast<int32_t>(rows_.size()); }
    YFileListItem* GetItem(int32_t index) const override { return rows_[static_cast<size_t>(index)].get(); }
    int32_t IndexOf(const YListItemBase* item) const override;
    /// Rows keep their places: the file list orders them itself.
    int32_t MoveItem(int32_t from, int32_t to) override { return (void)from, to; }

    void Add(std::unique_ptr<YFileListItem> row) { rows_.push_back(std::move(row)); }
    /// Deletes the row; the later ones move up. Nothing for an index outside the rows.
    void RemoveAt(int32_t index);
    /// Deletes every row and frees the storage.
    void Clear();
    std::vector<std::unique_ptr<YFileListItem>>& Rows() { return rows_; }

private:
    std::vector<std::unique_ptr<YFileListItem>> rows_;
};

class YFileListBox : public YListBox {
public:
    /// An empty list with computed column count; with icons the row height is at least 18.
    YFileListBox(YControl* parent, const YString& name, bool showIcons);
    ~YFileListBox() override;

    /// Replaces every row with the files of the directory that the filters accept (none: every
    /// file), sorted, and refreshes. A directory that cannot be listed gives no rows. The
    /// filters are borrowed until the next fill.
    void Fill(const YString& directory, const FileTypeFilterList* filters);
    /// The row's name without its extension when the filters hold exactly one pattern in all,
    /// else the name.
    YString GetDisplayName(const YFileListItem& row) const;
    /// The directory joined with the current row's name; empty without a current row.
    YString GetCurrentPath() const;
    /// The current row, null when there is none.
    YFileListItem* CurrentRow() const;
    /// The row at the index (inside the rows).
    YFileListItem* Row(int32_t index) const;
    /// Selects, without notification, the first row whose name equals the text: the exact
    /// spelling first, else the natural-order match. Returns its index, -1 (selection kept)
    /// when none does.
    int32_t SelectByName(const YString& name);
    /// Asks, then deletes the current file; errors are shown. Nothing without a current file.
    void DeleteCurrent();
    /// Asks for a new name and renames the current file; errors are shown. Nothing without a
    /// current file or for a blank or unusable name.
    void RenameCurrent();
    /// Adds the "rename" and "delete" buttons to the layout (none: a new layout docked at the
    /// bottom of `list`). Flat buttons show no background.
    static void AddFileButtons(YFileListBox& list, YLayout* layout, bool flat);
    /// Deletes every row.
    void Clear();
    /// Stable natural-order sort of the rows by display name.
    void SortRows();
    bool OnDeleteKey(InputEvent& event) override;

    const YString& Directory() const { return directory_; }
    const FileTypeFilterList* Filters() const { return filters_; }
    bool ShowsIcons() const { return showIcons_; }
    /// The rows (owned by the list box as its item source).
    YFileListRows& Items() { return *rows_; }

private:
    void OnRenameClicked(YEventArgs32B& args);
    void OnDeleteClicked(YEventArgs32B& args);

    YFileListRows* rows_;
    YString directory_;
    bool showIcons_;
    const FileTypeFilterList* filters_ = nullptr;
};

/// The number of patterns of every filter together; 0 without a list.
int32_t CountFilterPatterns(const FileTypeFilterList* filters);

}  // namespace veltrane::inline gui
