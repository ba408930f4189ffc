#pragma once
// The presets window of one preset manager: the folders of its presets document as a tree on the
// left, the presets of the selected folder as a list on the right, the search row and the
// information field below, and the buttons and switches of both. The folders and presets are
// "Directory" and "preset" elements of the manager's document, not files on disk.
//
// Every refresh (Actualise, which every layout pass runs too) rebuilds the rows from the
// document, repairs duplicate preset names (writing the file when it changed one), sets the
// folder captions and enables the buttons. The commands that change presets and folders reach
// the window's owner through PresetWindowCommands. GUI thread only.

#include <cstdint>
#include <memory>

#include "core/events/event.h"
#include "core/text/text_filter.h"
#include "gui/control/control.h"
#include "presets/window/folder_tree.h"

namespace veltrane::inline core {
class YCommand;
}
namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline gui {
class PresetOwner;
class YButton;
class YEdit;
}  // namespace veltrane::inline gui

namespace veltrane::inline presets {

class PresetListBox;
class PresetWindow;
class YPresetManager;

/// The commands of the window's buttons and command buttons, by the handler they reach.
enum class PresetWindowCommand : int32_t {
    kNone = -1,
    kBackup,
    kRestore,
    kNewFolder,
    kRenameFolder,
    kDeleteFolder,
    kExportFolder,
    kImportFolder,
    kImportAllFiles,
    kAuthorReport,
    kSubmitPreset,
    kDownloadPresets,
    kLoad,
    kAddPreset,
    kAddRandomPreset,
    kRandomRename,
    kRenamePreset,
    kReplacePreset,
    kDeletePreset,
    kSortPresets,
    kClearSearch,
    kFavourite,
    kRandom,
    kPrevious,
    kNext,
    kEditInfo,
};

/// What runs the window's commands on the presets; installed by the commands' own code. Without
/// one the buttons do nothing.
class PresetWindowCommands {
public:
    virtual ~PresetWindowCommands() = default;
    virtual void Run(PresetWindow& window, PresetWindowCommand command) = 0;
};

/// Installs the commands (borrowed; null removes them).
void SetPresetWindowCommands(PresetWindowCommands* commands);

/// Makes PresetWindow the window the preset managers open (SetPresetWindowFactory). Runs when
/// the preset library is linked in.
void InstallPresetWindow();

class PresetWindow : public YPlainControl, public PresetFolderTreeWindow {
public:
    /// Builds the window for the manager (loading its presets), owned by the owner control's
    /// window; it is not shown. Throws what loading the presets or building a control throws.
    PresetWindow(YPresetManager& manager, YControl* owner);
    ~PresetWindow() override;

    /// The control's arrangement, then the refresh.
    void Arrange() override;
    /// The refresh of folder captions, list rows, duplicate names and buttons.
    void Actualise() override;
    /// The window and the tree first, the refresh, then the list; then the pending preset.
    void LoadState(YXmlNode& node) override;

    /// Shows the preset: its folder becomes the tree's current one, the window refreshes and
    /// the preset's row is selected (without notification).
    void SelectPreset(YXmlNode* preset);
    /// The "info" of the selected row's preset into the information field.
    void ShowPresetInfo();
    /// The selected row's element; null without one.
    YXmlNode* SelectedPreset() const;
    /// Replaces every folder item from the document and refreshes; the root becomes current.
    void RebuildFolderTree();

    // ---- PresetFolderTreeWindow ----
    YPresetManager& FolderTreeManager() override { return *presetManager; }
    /// Writes the presets file when the manager is bound. The write compacts the document,
    /// which may dissolve folders (the exchange folder's sub-folders): then the folder items are
    /// built anew, the current and the shown folder kept by path (else their nearest surviving
    /// ancestors). Every write of the window goes through here. Throws the write's YException.
    bool SavePresets() override;
    YXmlNode* DraggedPreset(const YControl* source) override;
    void DocumentReloaded() override { RebuildFolderTree(); }

    // Listeners.
    void OnPresetSelected(YEventArgs24& args);
    void OnLoad(YEventArgs& args);
    void OnPresetsMoved(YEventArgs32B& args);
    void OnRowsReordered(YEventArgs32B& args);
    void OnSwitch(YEventArgs32B& args);
    void OnAutoOpen(YEventArgs32B& args);
    void OnOpenAll(YEventArgs32B& args);
    void OnCloseAll(YEventArgs32B& args);
    void OnCommandClick(YEventArgs32B& args);
    void OnSearchChanged(YEventArgs24& args);
    /// The list's end of a drag: the shown folder is the tree's current one again, then the
    /// refresh.
    void OnListDragFinished();

    bool namedPresets = false;
    bool autoOpen = false;
    bool showFavouritesOnly = false;
    bool sortList = false;
    PresetFolderItem* rootFolder = nullptr;  // owned by the tree
    PresetFolderTree* folderTree = nullptr;
    PresetFolderItem* shownFolder = nullptr;
    YButton* addFolderButton = nullptr;
    YButton* renameFolderButton = nullptr;
    YButton* deleteFolderButton = nullptr;
    YButton* exportButton = nullptr;
    YButton* importButton = nullptr;
    YButton* loadButton = nullptr;
    YButton* renamePresetButton = nullptr;
    YButton* replaceButton = nullptr;
    YButton* deletePresetButton = nullptr;
    YButton* submitButton = nullptr;
    YButton* sortPresetsButton = nullptr;
    YCommand* randomCommand = nullptr;
    YCommand* nextCommand = nullptr;
    YCommand* previousCommand = nullptr;
    YPresetManager* presetManager = nullptr;  // not owned
    YXmlNode* pendingPreset = nullptr;        // not owned
    PresetListBox* presetList = nullptr;
    YEdit* infoEdit = nullptr;
    YEdit* searchEdit = nullptr;
    YCommand* autoOpenCommand = nullptr;
    YCommand* showFavouriteCommand = nullptr;
    YCommand* sortCommand = nullptr;

    /// Raised after a preset was loaded from the window.
    YEvent24 PresetLoaded;

private:
    struct FillState;
    void Build(YControl* owner);
    void BuildTree(YControl& splitter);
    void BuildList(YControl& splitter);
    void BuildSearchAndInfo();
    YButton* AddButton(YControl& parent, class YLayout& row, const char* name, const YCaptionRef& caption,
                       const char* help, PresetWindowCommand command, bool tabStop);
    YCommand& AddCommand(YControl& on, const char* name, const YCaptionRef& caption, const char* help,
                         PresetWindowCommand command,
                         void (PresetWindow::*handler)(YEventArgs32B&) = &PresetWindow::OnCommandClick);
    YCommand& AddSwitch(YControl& on, const char* name, const YCaptionRef& caption, const char* help, bool state,
                        void (PresetWindow::*handler)(YEventArgs32B&));
    /// Appends the rows of the accepted presets; returns the number of renamed presets.
    int32_t FillPresetList(YXmlNode& folder, FillState& state);
    int32_t FillPresetListDeep(YXmlNode& folder, FillState& state);
    bool AddRow(YXmlNode& element, FillState& state);
    /// Appends the row of a preset the fill accepted: the owner's caption (of the expanded
    /// settings with `expand`), the favourite icon with `favourite`, single-line.
    void AppendRow(PresetOwner& owner, YXmlNode& element, bool expand, bool favourite);
    void EnableButtons(PresetFolderItem& folder, bool hasSubfolders);
    void RunCommand(PresetWindowCommand command);

    // The move a drag of rows made, by element: the dragged preset and the row it now stands
    // before (or, moved to the end, after).
    YXmlNode* movedPreset_ = nullptr;
    YXmlNode* moveNeighbour_ = nullptr;
    bool moveAfter_ = false;
    bool inRefresh_ = false;
    YDrawer* rowDrawer_ = nullptr;  // measures the rows a refresh makes; null outside one
};

}  // namespace veltrane::inline presets
