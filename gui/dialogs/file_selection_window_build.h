#pragma once
// The contents of the file selection window (gui/widgets/containers/file_selection_window.h): the path field
// with its Locate button, the file selector, the file-name field, the Filter button and its menu,
// the caller's panel, Ok and Cancel, and what they do. The window's operations on its contents
// are defined in file_selection_window_build.cpp; this header installs them. GUI thread.

namespace veltrane::inline gui {

/// Makes the file-selection dialogs FileSelectionWindow's builder. The GUI start calls it; calling
/// it again changes nothing.
void InstallFileSelectionWindow();

}  // namespace veltrane::inline gui
