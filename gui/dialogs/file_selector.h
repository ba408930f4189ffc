#pragma once
// YFileSelector: a directory tree beside the file list of its current directory, in a splitter.
// Options add captions, the tree's and the list's buttons, file icons and Previous / Random /
// Next buttons. Files dropped on it select themselves. The tree's current item is the current
// directory, the list's current row the current file. GUI type "fileselector". GUI thread only.

#include <cstdint>

#include "core/base/array.h"
#include "core/events/event.h"
#include "core/base/ystring.h"
#include "gui/widgets/basic/static_texts.h"

namespace veltrane::inline core {
class FileTypeFilterList;
}

namespace veltrane::inline gui {

class YDirectoryTree;
class YDirectoryItem;
class YFileListBox;
class YSplitter;

class YFileSelector : public YPanel {
public:
    enum Options : uint16_t {
        kCaptions = 0x01,          // "Directory tree" and "Available files" captions
        kDirectoryButtons = 0x02,  // the tree's buttons
        kFileButtons = 0x04,       // the list's "Rename" and "Delete"
        kDecoratedTree = 0x08,     // folder icons and directory settings
        kFileIcons = 0x10,
        kNoIconsForOnePattern = 0x20,
        kNoTree = 0x40,       // the tree is hidden and the list fills the selector
        kStepButtons = 0x80,  // Previous, Random, Next above the list
        kStandardOptions = 0x3E,
    };

    /// Builds the panes and the buttons, creates the root folder (failures ignored) and fills
    /// the list. `filters` is borrowed (none shows every file) and must outlive the selector or
    /// be replaced first (SetFilter).
    YFileSelector(YControl* parent, const YString& name, const YString& rootPath, const FileTypeFilterList* filters,
                  uint16_t options);
    ~YFileSelector() override;

    /// The control base's arrangement, then the tree and the list take the colorize colour.
    void Arrange() override;
    /// The control base's help, then "controlname" and "control".
    void GetHelp(YXmlNode& node) override;
    /// Queues the selector's change event.
    void NotifyChange(YControl* child) override;
    /// Selects the first dropped path (its folder and file), posts the change event and
    /// FileChosen; false when nothing was dropped, the selector is disabled or it failed.
    bool AcceptFiles(const std::vector<YString>& files, YPixelPoint point) override;
    /// Restores the tree first, refills the list, then restores the list's own state onto the
    /// new rows.
    void LoadState(YXmlNode& node) override;

    /// Refills the list for the current directory and selects the named file (none when empty).
    /// An inaccessible directory leaves the list disabled and empty.
    void Refresh(const YString& fileName);
    /// Gives the tree a new root when the path differs from the current root's.
    void SetRootPath(const YString& path, bool captionFromPath);
    /// Goes to the directory (relative to the tree's root; the nearest existing one) and selects
    /// the file.
    void SelectPath(const YString& relativePath, const YString& fileName);
    /// Goes to the directory of the path and selects its file; a directory path selects only the
    /// directory.
    void SelectFile(const YString& path);
    /// Replaces the filter list (borrowed) and keeps the current file selected when it still shows.
    void SetFilter(const FileTypeFilterList* filters);
    /// Appends the full paths of the marked rows, or of the current row when none is marked.
    void GetSelectedFiles(YArray<YString>& files);
    /// The current directory: the tree's current item's path, or its root's; empty without a tree
    /// item.
    YString CurrentDirectory() const;

    YDirectoryTree* Tree() const { return tree_; }
    YFileListBox* List() const { return list_; }
    YSplitter* Splitter() const { return splitter_; }
    const FileTypeFilterList* Filters() const { return filters_; }
    uint16_t SelectorOptions() const { return options_; }
    bool RootEmpty() const { return rootEmpty_; }

    /// Raised with the tree's SelectionChanged record.
    YEvent24 DirectoryChanged;
    /// Raised with the list's click record.
    YEvent24 FileClicked;
    /// Posted with the selector as sender when a file is chosen (double-click, steps, drops).
    YEvent24 FileChosen;

private:
    void OnTreeSelectionChanged(YEventArgs24& args);
    void OnListDoubleClick(YEventArgs24& args);
    /// Queues the selector's change event (the tree's and the list's selection listener).
    void PostChange(YEventArgs24& args);
    void OnStep(YEventArgs32B& args);
    void OnRandom(YEventArgs32B& args);
    void PostFileChosen();
    void AddStepButtons();

    const FileTypeFilterList* filters_;
    uint16_t options_;
    bool rootEmpty_;
    YSplitter* splitter_ = nullptr;
    YDirectoryTree* tree_ = nullptr;
    YFileListBox* list_ = nullptr;
};

/// Installs the "filelistbox" (icons on) and "fileselector" (no root, no filters, the standard
/// options) creators of GUI definitions, both with an empty name. The GUI's start calls it.
void InstallFileSelectorCreators();

}  // namespace veltrane::inline gui
