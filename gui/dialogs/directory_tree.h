#pragma once
// YDirectoryTree: the file system as a tree of folders below a root folder, or, with an empty
// root path, the drives view (the drive roots and the personal folders). It can carry buttons
// that create, rename and delete folders, shortcut buttons to the drives view and the personal
// folders, and the Drives and Favourites menus. Other windows read the chosen folder from it
// (GetSelectedPath, or GetDirectoryItemPath of its current item). GUI thread only.
//
// Everything that changes the disk is guarded: names typed for create and rename are trimmed and
// must be one plain name; a rename never replaces an existing entry; a delete never removes the
// drives view's root, a drive root, the home folder, a personal folder or one of their ancestors,
// and never follows links.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/array.h"
#include "core/events/caption_ref.h"
#include "core/base/ystring.h"
#include "gui/dialogs/directory_item.h"
#include "gui/dialogs/favourite_paths.h"
#include "gui/dialogs/tree_view.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

class YButton;
class YMenuItem;

class YDirectoryTree : public YTreeView<YDirectoryItem>, public FavouritesHost {
public:
    /// The standard font of the root row's caption ("italic").
    static constexpr int32_t kRootCaptionFont = 2;
    /// Requested row height with icons, before GUI scaling.
    static constexpr int32_t kDecoratedRowHeight = 18;
    /// Shortcut buttons' user values (indexes into ShortcutPaths()).
    enum Shortcut : int32_t { kShortcutRoot, kShortcutHome, kShortcutDesktop, kShortcutDocuments, kShortcutDownloads };

    /// A tree over the root path ("" is the drives view), its root row open and captioned "Root"
    /// in italics. With decorate, items carry icons and their folders' ".dirsettings", and rows
    /// are at least kDecoratedRowHeight high.
    YDirectoryTree(YControl* parent, const YString& name, const YString& rootPath, bool decorate);
    ~YDirectoryTree() override;

    /// The bottom row of "create", "rename" and "delete" buttons; in the drives view also the
    /// left column of shortcut buttons (Root, Home, Desktop, Documents, Downloads) and the Drives
    /// and Favourites menu buttons. The shortcut paths are resolved here, once.
    void AddButtons();

    /// A new root for the path with the old root's options; the caption is the path when
    /// captionFromPath and the path is not empty, else "Root". With notify, posts OnChange and
    /// then SelectionChanged (each with the tree).
    void SetRootPath(const YString& path, bool notify, bool captionFromPath);
    /// Selects the folder of an absolute path: a missing folder selects its deepest existing
    /// ancestor below the root, a path outside the root selects the root.
    void GoToPath(const YString& path, bool notify);
    /// Selects the folder of a path relative to the root ('/'-separated), or the nearest one;
    /// opens the way to it and scrolls it into view. Posts SelectionChanged with notify when the
    /// current item changed.
    void SelectRelativePath(const YString& relativePath, bool notify);
    /// The item of a relative path, loading children on the way; the deepest match with nearest,
    /// else null when a component matches no child. Null without a root.
    YDirectoryItem* FindItem(const YString& relativePath, bool nearest);
    /// GetDirectoryItemPath of the item, else of the current item; "" without either.
    YString GetSelectedPath(const YDirectoryItem* item = nullptr) const;
    /// GetDirectoryItemPath of the current item, else of the root; "" without a root.
    YString CurrentOrRootPath() const;
    /// GetDirectoryItemPath of the root; "" without a root (and in the drives view).
    YString RootPath() const;
    /// A typed folder as an absolute path: an absolute text normalised ('\' read as '/'), a
    /// relative one below the root (below the home folder in the drives view), never below the
    /// process's working folder; the empty text gives the root's path.
    YString ResolvePath(const YString& typed) const;

    /// The tree view's state; always reports that it wrote, so the window-state file keeps the
    /// tree's node.
    bool SaveState(YXmlNode& node) override;
    void LoadState(YXmlNode& node) override;
    /// Rebuilds the rows; the Delete button follows the current item.
    void Actualise() override;
    /// The root row shows RootCaption().
    void GetItemCaption(YCaptionRef& out, YTreeItem& item, uint8_t itemState) override;

    // ---- the buttons' actions (each asks the user first where it should) ----
    void OnCreate();
    void OnRename();
    void OnDelete();
    /// Makes ShortcutPaths()[index] the root, captioned with its path ("Root" for the drives view).
    void OnShortcut(int32_t index);
    void OnDrives();
    void OnDriveChosen(int32_t id);
    void OnFavourites();
    void OnFavouriteChosen(int32_t id);

    // ---- what the actions do once the user has answered; errors go to an error box ----
    /// Trims the name and creates it below the current item (the root without one), then re-reads
    /// that folder and selects the new one (or the nearest existing). Whether it was created.
    bool CreateDirectoryNamed(const YString& typedName);
    /// Renames the current item's folder to the trimmed name beside it, never replacing an
    /// existing entry; the item keeps its name on failure. Whether it was renamed.
    bool RenameCurrentTo(const YString& typedName);
    /// Deletes the current item's folder with everything below it (links are removed, never
    /// followed) and its row. Refuses the folders that DeleteRefused names. Whether it was deleted.
    bool DeleteCurrent();
    /// Whether deleting the folder must be refused: the empty path (the drives view's root), "/",
    /// a drive root, the home folder, a personal folder, or an ancestor of one of them.
    static bool DeleteRefused(const YString& path);
    /// The trimmed name when it is one plain name: not empty, ".", ".." and holding no '/', '\'
    /// or NUL; else the empty text.
    static YString CheckedFolderName(const YString& typedName);

    const YCaptionRef& RootCaption() const { return rootCaption_; }
    const YArray<YString>& ShortcutPaths() const { return shortcutPaths_; }
    const YArray<YString>& MenuPaths() const { return menuPaths_; }
    /// The Delete button of AddButtons; null before. Disabled while the current item is the
    /// drives view's root.
    YButton* DeleteButton() const { return deleteButton_; }
    /// The favourites of this tree ("FavouritePaths.xml" in the user data folder).
    YFavouritePaths& Favourites() { return favourites_; }

    // ---- FavouritesHost ----
    YString SelectedFavouritePath() override { return CurrentOrRootPath(); }
    void ShowFavourite(const YString& path) override;
    void ShowFavouritesInformation(const YString& text) override;
    void ShowFavouritesError(const YString& text) override;
    bool AskFavouritesQuestion(const YString& text) override;

private:
    enum class MenuKind { kDrives, kFavourites };
    void MakeRootCaption(const YString& text);
    void UpdateDeleteButton();
    void OnButton(YEventArgs32B& args);
    void OnSelectionChangedInternal(YEventArgs24& args);
    void ShowError(const YString& text);
    /// A popup "Menu" at the pointer replacing the open popup; with a separator before the last
    /// two rows when more rows precede them. Its choice goes to OnDriveChosen or OnFavouriteChosen.
    void ShowMenu(std::vector<std::unique_ptr<YMenuItem>> rows, bool separatorBeforeLast2, MenuKind kind);
    void OnMenuChosen(YEventArgs24& args);

    YCaptionRef rootCaption_;
    YArray<YString> shortcutPaths_;
    YArray<YString> menuPaths_;
    YFavouritePaths favourites_;
    std::vector<YButton*> shortcutButtons_;  // children, in shortcut order
    YButton* deleteButton_ = nullptr;
    uint8_t rootOptions_ = 0;
    bool rootCaptionFromPath_ = false;
    MenuKind menuKind_ = MenuKind::kDrives;
};

/// The item's path without the root path; "" for the root.
YString GetDirectoryItemRelativePath(const YDirectoryItem& item);

/// Installs the "directorytree" creator of GUI definitions: a tree with an empty name over the
/// drives view, decorated, without buttons. The GUI's start calls it.
void InstallDirectoryTreeCreator();

/// Where "Locate" hands a folder to be shown in the desktop's file manager (xdg-open); tests
/// install a recorder.
class DirectoryLauncher {
public:
    virtual ~DirectoryLauncher() = default;
    /// Opens the folder (an absolute native path); 0 or an errno.
    virtual int Open(const std::string& nativePath) = 0;
};
/// null restores the desktop's opener.
void SetDirectoryLauncher(DirectoryLauncher* launcher);
/// The help of a "Locate" button.
extern const char* const kLocateButtonHelp;
/// Shows an existing folder in the system's file manager: only an absolute path of an existing
/// directory, normalised, is handed over as the opener's one argument. Whether it was handed over.
bool LocateDirectory(const YString& path);

}  // namespace veltrane::inline gui
