#pragma once
// FileSelectionWindow: the top-level window that hosts the contents of a file selection (help,
// path edit, file selector, file-name edit, filter button, Ok and Cancel). The window is made
// here; its contents come from the file-selection dialogs through FileSelectionBuilder, which
// they install, and so do the operations on them (gui/dialogs/file_selection_window_build.cpp).
// GUI thread.

#include <cstdint>

#include "core/base/array.h"
#include "core/events/event.h"
#include "core/file_type_filter.h"
#include "gui/control/control.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

class FileSelectionWindow;
class YButton;
class YEdit;
class YFileSelector;
class YPanel;

/// Fills a file selection window; installed by the file-selection dialogs.
class FileSelectionBuilder {
public:
    virtual ~FileSelectionBuilder() = default;
    /// `filters` is the caller's list (may be null), borrowed for the window's life.
    virtual void Build(FileSelectionWindow& window, int32_t mode, const YString& initialPath,
                       const FileTypeFilterList* filters, int32_t flag) = 0;
};

/// The builder FileSelectionWindow::Build calls (borrowed; null removes it). Any thread.
void SetFileSelectionBuilder(FileSelectionBuilder* builder);
FileSelectionBuilder* GetFileSelectionBuilder();

class FileSelectionWindow : public YPlainControl {
public:
    /// Bits of `mode`.
    enum ModeBits : uint8_t { kSaveMode = 0x01, kAskOverwrite = 0x02 };

    /// A top-level window under the GUI's root container named "File_" + name, titled `title`,
    /// owned by `owner`'s window (none when `owner` is the root container), then Build. Throws
    /// what the window's creation and Build throw.
    FileSelectionWindow(YControl* owner, const YString& name, int32_t mode, const YString& title,
                        const FileTypeFilterList* filters, const YString& initialPath, int32_t flag);
    ~FileSelectionWindow() override;

    /// Fills the window through the installed builder. Throws YException (code 1, "Service
    /// \"FileSelectionWindow::Build\" is not implemented.") while none is installed.
    void Build(int32_t mode, const YString& initialPath, const FileTypeFilterList* filters, int32_t flag);

    // ---- The contents' operations, defined with the file-selection dialogs
    // (gui/dialogs/file_selection_window_build.cpp). Each does nothing (or answers empty) while
    // the window has no file selector. ----
    /// The chosen name relative to the tree's current folder: the file-name field's text plus
    /// "." and the current filter's only pattern (save mode), else the current row's name.
    YString GetFileName() const;
    /// Appends the full path of every marked row (else of the current row), in list order.
    void AppendSelectedFiles(YArray<YString>& files) const;
    /// "description (patterns)" of the caller's filter at the index; empty outside the list.
    YString GetFilterText(int32_t index) const;
    /// Hands the selector a copy of the current filter and shows it on the Filter button.
    void ApplyFilter();
    /// Goes to a folder relative to the tree's root when it is an accessible directory.
    void GoToPath(const YString& path);
    void ShowCurrentPath();
    void TakeSelectedFileName();
    void SetFileName(const YString& name);
    /// Ends the modal run; with 1 in save mode first asks before an existing file is rewritten
    /// (No keeps the window open).
    void Finish(int32_t result);
    /// The base state, "Selector", "Custom", then "filterindex", "RootPath", "Path", "FileName".
    bool SaveState(YXmlNode& node) override;
    /// Reads back what SaveState wrote; a "filterindex" outside the caller's list is clamped.
    void LoadState(YXmlNode& node) override;

    // Listeners of the contents.
    void OnPathEnter(YEventArgs24& args);
    void OnLocate(YEventArgs24& args);
    void OnDirectoryChanged(YEventArgs24& args);
    void OnFileClicked(YEventArgs24& args);
    void OnFileChosen(YEventArgs24& args);
    void OnOk(YEventArgs24& args);
    void OnFilterButton(YEventArgs24& args);
    void OnFilterChosen(YEventArgs24& args);

    // The contents, set by the builder (children of the window, borrowed).
    YEdit* pathEdit = nullptr;
    YFileSelector* fileSelector = nullptr;
    YEdit* fileNameEdit = nullptr;    // save mode only
    YButton* filterButton = nullptr;  // with more than one filter only
    YPanel* customPanel = nullptr;    // for the caller's own controls
    const FileTypeFilterList* callerFilters = nullptr;
    int32_t currentFilter = 0;  // index into callerFilters
    /// A list the window owns (empty at first): a copy of the current filter for the selector.
    FileTypeFilterList ownFilters;
    uint8_t mode = 0;  // ModeBits
    YButton* okButton = nullptr;
    YButton* cancelButton = nullptr;
    /// Posted with the window as sender when the selector reports a chosen file. Released
    /// before the own filters.
    YEvent24 FileChosen;
};

}  // namespace veltrane::inline gui
