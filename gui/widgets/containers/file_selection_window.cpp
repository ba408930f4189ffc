#include "gui/widgets/containers/file_selection_window.h"

#include <atomic>

#include "core/base/exception.h"
#include "gui/control/gui_context.h"

namespace veltrane::inline gui {

namespace {

std::atomic<FileSelectionBuilder*> g_builder{nullptr};

YString FileWindowName(const YString& name) {
    YString text("File_");
    text.Append(name);
    return text;
}

}  // namespace

void SetFileSelectionBuilder(FileSelectionBuilder* builder) { g_builder.store(builder); }
FileSelectionBuilder* GetFileSelectionBuilder() { return g_builder.load(); }

FileSelectionWindow::FileSelectionWindow(YControl* owner, const YString& name, int32_t mode, const YString& title,
                                         const FileTypeFilterList* filters, const YString& initialPath, int32_t flag)
    : YPlainControl(GuiContext().rootContainer, FileWindowName(name)) {
    CreateWindow(owner, title, 0, 0, 0, 0);  // the root container has no window: no owner then
    // The contents are laid out together at the end: each control added laid the whole window
    // out again.
    SetLayoutEnabled(false);
    Build(mode, initialPath, filters, flag);
    SetLayoutEnabled(true);
    if (LayoutEnabled()) LayoutWindow();
}

FileSelectionWindow::~FileSelectionWindow() = default;

void FileSelectionWindow::Build(int32_t mode, const YString& initialPath, const FileTypeFilterList* filters,
                                int32_t flag) {
    FileSelectionBuilder* builder = GetFileSelectionBuilder();
    if (builder == nullptr) YException::NotImplemented("FileSelectionWindow::Build");
    callerFilters = filters;
    builder->Build(*this, mode, initialPath, filters, flag);
}

}  // namespace veltrane::inline gui
