#pragma once
// The contents of the file selection window (gui/widgets/file_selection_window.h): the path field
// with its Locate button, the file selector, the file-name field, the Filter button and its menu,
// the caller's panel, Ok and Cancel, and what they do. The window's operations on its contents
// are defined in file_selection_window_build.cpp; this header installs them. GUI thread.

#include <string>

/// Makes the file-selection dialogs FileSelectionWindow's builder. The GUI start calls it; calling
/// it again changes nothing.
void InstallFileSelectionWindow();

/// Opens a folder in the desktop's file manager for the window's Locate button.
class FolderLauncher {
public:
    virtual ~FolderLauncher() = default;
    /// Opens the existing folder at the absolute native path; 0 or the errno of the failed start.
    virtual int Open(const std::string& nativeFolder) = 0;
};

/// Borrowed; null restores the desktop's opener (xdg-open with the folder as its one argument).
void SetFolderLauncher(FolderLauncher* launcher);
