#pragma once
// FileSelectionWindow: the top-level window that hosts the contents of a file selection (help,
// path edit, file selector, file-name edit, filter button, Ok and Cancel). The window is made
// here; its contents come from the file-selection dialogs through FileSelectionBuilder, which
// they install. GUI thread.

#include <cstdint>

#include "core/events/event.h"
#include "core/file_type_filter.h"
#include "gui/control/control.h"

class FileSelectionWindow;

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
    /// A top-level window under the GUI's root container named "File_" + name, titled `title`,
    /// owned by `owner`'s window (none when `owner` is the root container), then Build. Throws
    /// what the window's creation and Build throw.
    FileSelectionWindow(YControl* owner, const YString& name, int32_t mode, const YString& title,
                        const FileTypeFilterList* filters, const YString& initialPath, int32_t flag);
    ~FileSelectionWindow() override;

    /// Fills the window through the installed builder. Throws YException (code 1, "Service
    /// \"FileSelectionWindow::Build\" is not implemented.") while none is installed.
    void Build(int32_t mode, const YString& initialPath, const FileTypeFilterList* filters, int32_t flag);

    // The contents, set by the builder (children of the window, borrowed).
    YControl* pathEdit = nullptr;
    YControl* fileSelector = nullptr;
    YControl* fileNameEdit = nullptr;
    YControl* filterButton = nullptr;
    const FileTypeFilterList* callerFilters = nullptr;
    /// A list the window owns (empty at first), for filters its contents make.
    FileTypeFilterList ownFilters;
    /// Used by the contents; no listeners at first. Released before the own filters.
    YEvent24 contentEvent;
};
