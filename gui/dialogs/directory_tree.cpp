/*
 * Turns paths into tree items and back, and runs the tree's buttons and menus. GoToPath makes a
 * path relative to the root, SelectRelativePath passes it to FindItem, which loads children level
 * by level, and the item found is opened up to and selected. The create, rename and delete
 * handlers ask the user, then call a method that changes the disk, shows a failure as a message
 * and refreshes the rows. The drives and favourites menus share one handler, so menuKind_ has to
 * be set before a menu is shown.
 */
#include "gui/dialogs/directory_tree.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "core/base/exception.h"
#include "core/path.h"
#include "core/text/character_filter.h"
#include "core/base/format.h"
#include "core/text/utf8_codec.h"
#include "gui/caption/caption.h"
#include "gui/definitions/control_creators.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/dialogs/edit_dialog.h"
#include "gui/dialogs/message_box.h"
#include "gui/markup/stml_document.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/menus/menu.h"
#include "gui/widgets/menus/menu_item.h"
#include "gui/control/windows.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "xml/text/xml_entity_table.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kDriveIcon = 44;
constexpr int32_t kHeartIcon = 109;

/// The folders whose deletion is refused, with everything above them: the personal folders.
constexpr int32_t kPersonalFolders[] = {kSystemFolderHome, kSystemFolderDesktop, kSystemFolderDocuments,
                                        kSystemFolderDownloads};

YString Filled(const char* format, const YString& value) { return YFormat(YString(format)).AddText(value).text; }
// The texts fill the placeholders in the order they are added: a goes to {0}, b to {1}.
YString Filled(const char* format, const YString& a, const YString& b) {
    return YFormat(YString(format)).AddText(a).AddText(b).text;
}

/// A caption of the text and a standard icon above it (the menu buttons of the left column).
YCaptionRef TextIconCaption(const char* text, int32_t icon) {
    YCaptionRef caption = YCaptionRef::FromTextAndStdIcon(YString(text), icon, 0);
    caption.Detach().imageSide = 3;
    return caption;
}

/// The path a refused name would have made, as typed (JoinPath would resolve "." and "..").
YString ShownPath(const YString& folder, const YString& typed) {
    // The pieces are joined by hand, so folder "/data" and typed " .. " show as "/data/..". The
    // slash is added only where the folder lacks one, which keeps "/" from giving "//name".
    YString name = typed;
    name.TrimLeft();
    name.TrimRight();
    if (folder.IsEmpty()) return name;
    YString path = folder;
    if (path.CharAt(path.Length() - 1) != u'/') path.Append(YString("/"));
    path.Append(name);
    return path;
}

/// Whether `inner` is `outer` or lies below it ('/'-separated normal paths).
bool SameOrBelow(const YString& inner, const YString& outer) {
    if (inner == outer) return true;
    // "/" already ends in the separator, so the general test below would fail for it: in "/home"
    // it would look at index 1 and find 'h'.
    if (outer == YString("/")) return inner.Length() > 0 && inner.CharAt(0) == u'/';
    // The separator must follow the matched part: "/home/ab" starts with "/home/a" but has 'b' at
    // index 7, so it is not below it. An empty outer would count as above every absolute path.
    return inner.Length() > outer.Length() && inner.Substring(0, outer.Length()) == outer &&
           inner.CharAt(outer.Length()) == u'/';
}

/// The desktop's opener, unless a test installed another.
class DesktopDirectoryLauncher final : public DirectoryLauncher {
public:
    int Open(const std::string& nativePath) override { return veltrane::platform::OpenWithDesktop(nativePath); }
};
DesktopDirectoryLauncher g_desktopLauncher;
std::atomic<DirectoryLauncher*> g_launcher{&g_desktopLauncher};

}  // namespace

YDirectoryTree::YDirectoryTree(YControl* parent, const YString& name, const YString& rootPath, bool decorate)
    : YTreeView<YDirectoryItem>(parent, name), favourites_(YFavouritePaths::DefaultFilePath()) {
    treeFlags = kOwnsRoot | kShowRoot;
    styleFlags.upperCase = false;  // folder names keep their case
    // Kept as the fallback for SetRootPath, which otherwise takes the options from the root it
    // replaces.
    rootOptions_ = decorate ? YDirectoryItem::kDecorate : 0;
    MakeRootCaption(YString("Root"));
    auto root = YDirectoryItem::YDirectoryItem_Root(rootPath, decorate);
    root->SetFlag(YTreeItem::kOpen, true);
    // The tree takes the root over here, in line with kOwnsRoot above; the local pointer is empty
    // afterwards.
    SetRoot(root.release());
    OnSelectionChanged.Connect(this, &YDirectoryTree::OnSelectionChangedInternal);
    if (decorate) {
        // The height is only ever raised, so a larger one already set stays. Rows are rebuilt only
        // when the control has been arranged before.
        itemHeight = std::max(itemHeight, kDecoratedRowHeight);
        if (Arranged()) Actualise();
    }
}

YDirectoryTree::~YDirectoryTree() = default;

void YDirectoryTree::MakeRootCaption(const YString& text) {
    YCaptionRef caption(text, 24);
    // The font index belongs to YCaption; a caption of another class keeps the font it has.
    if (auto* full = dynamic_cast<YCaption*>(&caption.Detach())) full->fontIndex = kRootCaptionFont;
    rootCaption_ = std::move(caption);
}

void YDirectoryTree::GetItemCaption(YCaptionRef& out, YTreeItem& item, uint8_t itemState) {
    // The root's own name is its whole path, or empty in the drives view, so its row shows the
    // tree's caption instead.
    if (&item == root) {
        out = rootCaption_;
        return;
    }
    YTreeView<YDirectoryItem>::GetItemCaption(out, item, itemState);
}

// ---- paths and selection ----

YString GetDirectoryItemRelativePath(const YDirectoryItem& item) {
    std::vector<const YDirectoryItem*> chain;
    // The loop stops at the item without a parent, so the root adds nothing and its own relative
    // path is empty. For "a/b" the chain holds b, then a, and is read backwards below.
    for (const YTreeItem* step = &item; step->parent != nullptr; step = step->parent)
        chain.push_back(static_cast<const YDirectoryItem*>(step));
    YString path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path = JoinPath(path, (*it)->Name());
    return path;
}

YString YDirectoryTree::GetSelectedPath(const YDirectoryItem* item) const {
    if (item == nullptr) item = Current();
    return item != nullptr ? GetDirectoryItemPath(*item) : YString();
}

// Unlike GetSelectedPath, this falls back on the root when nothing is selected. An empty result
// therefore means the drives view's root or a tree without a root.
YString YDirectoryTree::CurrentOrRootPath() const {
    const YDirectoryItem* item = Current() != nullptr ? Current() : Root();
    return item != nullptr ? GetDirectoryItemPath(*item) : YString();
}

YString YDirectoryTree::RootPath() const { return Root() != nullptr ? GetDirectoryItemPath(*Root()) : YString(); }

YString YDirectoryTree::ResolvePath(const YString& typed) const {
    YString text = typed;
    text.TrimLeft();
    text.TrimRight();
    // Must come before the test for a leading slash: "\data\x" becomes "/data/x" and counts as
    // absolute.
    text.ReplaceChar(u'\\', u'/');
    if (text.IsEmpty()) return RootPath();
    if (text.CharAt(0) == u'/') return YFile::NormalizePath(text);
    // Relative: below the root, or below the home folder in the drives view; never the
    // process's working folder.
    YString base = RootPath();
    if (base.IsEmpty()) base = GetSystemFolder(kSystemFolderHome);
    // Dots are resolved after joining, so "x/../y" below the root "/data" gives "/data/y".
    return YFile::NormalizePath(JoinPath(base, text));
}

YDirectoryItem* YDirectoryTree::FindItem(const YString& relativePath, bool nearest) {
    YDirectoryItem* item = Root();
    if (item == nullptr) return nullptr;
    // Children are read on demand, so each level has to be loaded before it is searched; the same
    // call follows every step down.
    EnsureChildren(*item);
    YString rest = relativePath;
    if (item->Name().IsEmpty() && !rest.IsEmpty()) {
        // The drives view lists drive roots and personal folders by their full paths: the entry
        // that holds the longest leading part of the path is the first step.
        int32_t best = -1;
        int32_t bestLength = -1;
        for (size_t i = 0; i < item->children.size(); ++i) {
            const YString& name = static_cast<YDirectoryItem*>(item->children[i])->Name();
            // With the entries "/" and "/home/a", the path "/home/a/x" lies below both; the longer
            // name wins, so the walk starts at the personal folder.
            if (name.Length() > bestLength && SameOrBelow(rest, name)) {
                best = static_cast<int32_t>(i);
                bestLength = name.Length();
            }
        }
        if (best < 0) {
            // No entry holds the path as spelt, so the whole of it is tried as a name. FindChild
            // also matches in natural order, which finds an entry that differs in case. Setting
            // bestLength to the full length then leaves nothing to walk.
            const int32_t exact = item->FindChild(rest);
            if (exact < 0) return nearest ? item : nullptr;
            best = exact;
            bestLength = rest.Length();
        }
        item = static_cast<YDirectoryItem*>(item->children[static_cast<size_t>(best)]);
        EnsureChildren(*item);
        // Cuts off the entry and the slash after it: "/home/a/x" loses 7 + 1 characters and leaves
        // "x". For "/" the slash is the name itself, so one character goes and "/data" leaves
        // "data". The min covers a path equal to the entry, where 7 + 1 would run past its end.
        rest = rest.Substring(std::min(bestLength + (bestLength > 1 ? 1 : 0), rest.Length()), 0x7fffffff);
        if (rest.IsEmpty()) return item;
    }
    if (rest.IsEmpty()) return item;
    YArray<YString> parts;
    rest.Split(u'/', parts, YString());
    for (const YString& part : parts) {
        const int32_t index = part.IsEmpty() ? -1 : item->FindChild(part);
        // A hidden folder on the way (a plug-in folder below "~/.vst") is shown, so the tree
        // opens where the path leads instead of above it.
        YDirectoryItem* next = index >= 0 ? static_cast<YDirectoryItem*>(item->children[static_cast<size_t>(index)])
                                          : item->RevealHiddenChild(part);
        // With nearest, "a/gone/b" ends at a; without it, one missing folder makes the whole
        // search fail.
        if (next == nullptr) return nearest ? item : nullptr;
        item = next;
        EnsureChildren(*item);
    }
    return item;
}

void YDirectoryTree::SelectRelativePath(const YString& relativePath, bool notify) {
    YDirectoryItem* item = FindItem(relativePath, true);
    if (item == nullptr) return;
    // An item below a closed folder has no row yet, so the rows are rebuilt before the view
    // scrolls to it.
    if (OpenAncestors(item)) Actualise();
    EnsureVisible(item);
    // The item may have been scrolled out of view, so this exit comes after EnsureVisible; no
    // event is posted, as the selection stays the same.
    if (item == Current()) return;
    current = item;
    EnsureVisible(item);
    Invalidate();
    // The selection was assigned directly and without notify no event follows, so
    // OnSelectionChangedInternal cannot be relied on to update the button.
    UpdateDeleteButton();
    if (notify) PostSelectionChanged();
}

void YDirectoryTree::GoToPath(const YString& path, bool notify) {
    const YString rootPath = RootPath();
    YString relative;
    if (path.IsEmpty() || path.CharAt(0) != u'/') {
        // Not absolute: taken below the root, never below the process's working folder.
        relative = path;
    } else if (rootPath.IsEmpty()) {
        // Stays absolute, because the entries of the drives view are matched by their full paths.
        relative = YFile::NormalizePath(path);
    } else {
        // With the root "/data", the path "/data/x/y" becomes "x/y". Both sides have to be normal
        // paths for the shared part to be found.
        relative = YFile::MakeRelativePath(YFile::NormalizePath(path), rootPath);
        // Nothing shared: the path lies outside the root, which is then selected.
        if (!relative.IsEmpty() && relative.CharAt(0) == u'/') relative = YString("..");
    }
    SelectRelativePath(relative, notify);
}

void YDirectoryTree::SetRootPath(const YString& path, bool notify, bool captionFromPath) {
    // Read before SetRoot replaces the old root, so decoration survives a change of folder.
    const uint8_t options = Root() != nullptr ? Root()->ItemOptions() : rootOptions_;
    auto item = YDirectoryItem::YDirectoryItem_Root(path, (options & YDirectoryItem::kDecorate) != 0);
    item->SetFlag(YTreeItem::kOpen, true);
    // The old root goes with this call, so callers must not use item pointers they took before it.
    SetRoot(item.release());
    Invalidate();
    // Remembered so that renaming the root can rebuild its caption in the same style. An empty
    // path has nothing to show and gets "Root" whatever the caller asked for.
    rootCaptionFromPath_ = captionFromPath && !path.IsEmpty();
    MakeRootCaption(rootCaptionFromPath_ ? path : YString("Root"));
    Actualise();
    if (notify) {
        PostOnChange();
        PostSelectionChanged();
    }
}

// ---- state ----

bool YDirectoryTree::SaveState(YXmlNode& node) {
    YTreeView<YDirectoryItem>::SaveState(node);
    return true;
}

void YDirectoryTree::LoadState(YXmlNode& node) {
    YTreeView<YDirectoryItem>::LoadState(node);
    UpdateDeleteButton();
}

// ---- buttons ----

void YDirectoryTree::AddButtons() {
    YLayout& bottom = AppendLayout<YSideLayout>(*this, YSideLayout::kBottom);
    // Every button made here reports to OnButton, which tells most of them apart by name; a name
    // changed here has to change there too.
    const auto addButton = [&](YLayout& layout, const char* name, YCaptionRef caption) {
        auto* button = new YButton(this, YString(name), caption);
        button->SetShowBackground(true);
        button->clickEvent.Connect(this, &YDirectoryTree::OnButton);
        layout.AddControl(*button);
        return button;
    };
    addButton(bottom, "create", YCaptionRef(YString("Create"), 24));
    addButton(bottom, "rename", YCaptionRef(YString("Rename"), 24));
    deleteButton_ = addButton(bottom, "delete", YCaptionRef(YString("Delete"), 24));
    // Decided once, when the buttons are added: a tree that starts in the drives view keeps this
    // column after its root moves elsewhere.
    if (RootPath().IsEmpty()) {
        shortcutPaths_.Clear_Strings();
        shortcutButtons_.clear();
        YLayout& left = AppendLayout<YSideLayout>(*this, YSideLayout::kLeft);
        const struct {
            const char* name;
            int32_t folder;
        } shortcuts[] = {{"Root", -1},
                         {"Home", kSystemFolderHome},
                         {"Desktop", kSystemFolderDesktop},
                         {"Documents", kSystemFolderDocuments},
                         {"Downloads", kSystemFolderDownloads}};
        for (const auto& shortcut : shortcuts) {
            // Paths and buttons are appended in step, so a button's index is also the index of its
            // path. "Root" comes first with an empty path, which stands for the drives view.
            shortcutPaths_.Append_String(shortcut.folder < 0 ? YString() : GetSystemFolder(shortcut.folder));
            shortcutButtons_.push_back(addButton(left, shortcut.name, YCaptionRef(YString(shortcut.name), 24)));
        }
        addButton(left, "Drives", TextIconCaption("Drives", kDriveIcon))->SetColorizeColor(0xFF007F1B);
        addButton(left, "Favourites", TextIconCaption("Favourites", kHeartIcon))->SetColorizeColor(0xFF7F0000);
    }
    UpdateDeleteButton();
    RequestRelayout();
}

void YDirectoryTree::OnButton(YEventArgs32B& args) {
    auto* button = dynamic_cast<YButton*>(static_cast<YControl*>(args.sender));
    if (button == nullptr) return;
    const YString& name = button->Name();
    if (name == YString("create")) {
        OnCreate();
    } else if (name == YString("rename")) {
        OnRename();
    } else if (name == YString("delete")) {
        OnDelete();
    } else if (name == YString("Drives")) {
        OnDrives();
    } else if (name == YString("Favourites")) {
        OnFavourites();
    } else {
        // The folder shortcuts are found by pointer, and their position selects the path. A button
        // that is in neither group does nothing.
        const auto found = std::find(shortcutButtons_.begin(), shortcutButtons_.end(), button);
        if (found != shortcutButtons_.end()) OnShortcut(static_cast<int32_t>(found - shortcutButtons_.begin()));
    }
}

void YDirectoryTree::OnSelectionChangedInternal(YEventArgs24&) { UpdateDeleteButton(); }

// A rebuild may follow a change of root or selection, so the delete button is checked again each
// time.
void YDirectoryTree::Actualise() {
    YTreeView<YDirectoryItem>::Actualise();
    UpdateDeleteButton();
}

// An enabled button does not mean the folder may be deleted: "/" enables it, and DeleteRefused
// turns the request down after the click. Without AddButtons there is no button and nothing
// happens.
void YDirectoryTree::UpdateDeleteButton() {
    if (deleteButton_ == nullptr) return;
    // The drives view's root stands for every drive: nothing to delete there.
    const bool enable = Root() != nullptr && !CurrentOrRootPath().IsEmpty();
    if (deleteButton_->IsEnabled() != enable) deleteButton_->SetEnabled(enable);
}

void YDirectoryTree::ShowError(const YString& text) { ShowErrorMessage(this, text, YString("Error")); }

// ---- create, rename, delete ----

YString YDirectoryTree::CheckedFolderName(const YString& typedName) {
    YString name = typedName;
    name.TrimLeft();
    name.TrimRight();
    // An empty result is the sign for a refused name; the callers test for it and show the text as
    // typed. Names such as ".x" pass, and spaces inside a name are kept.
    if (name.IsEmpty() || name == YString(".") || name == YString("..")) return YString();
    for (int32_t i = 0; i < name.Length(); ++i) {
        const char16_t c = name.CharAt(i);
        // Separators are refused so that a name cannot lead into another folder, the backslash
        // because ResolvePath reads it as a slash. A zero character would end the name early in a
        // system call.
        if (c == u'/' || c == u'\\' || c == 0) return YString();
    }
    return name;
}

void YDirectoryTree::OnCreate() {
    YString text;
    if (!EditDialog(this, YString("Enter new directory name"), text, true, TheAnyTextFilter(), false)) return;
    CreateDirectoryNamed(text);
}

bool YDirectoryTree::CreateDirectoryNamed(const YString& typedName) {
    // Without a selection the new folder goes into the root's folder.
    YDirectoryItem* parent = Current() != nullptr ? Current() : Root();
    if (parent == nullptr) return false;
    const YString parentPath = GetDirectoryItemPath(*parent);
    const YString name = CheckedFolderName(typedName);
    const YString newPath = name.IsEmpty() ? ShownPath(parentPath, typedName) : JoinPath(parentPath, name);
    bool created = false;
    // The drives view's root has no folder of its own to create in.
    if (name.IsEmpty() || parentPath.IsEmpty()) {
        ShowError(Filled("Could not create path \"{0}\".", newPath));
    } else {
        try {
            YFile::CreatePathRecursive(newPath);
            created = true;
        } catch (const YException& e) {
            ShowError(e.Message());
        }
    }
    // Read the parent's folder again, then select what exists of the new path.
    CloseItem(*parent);
    // Clears the loaded mark and the result of the leaf probe; otherwise a folder once found empty
    // would keep its old, empty list. GoToPath then loads the children again while walking to the
    // new folder. If the new name starts with a dot, the listing leaves it out and that walk
    // reveals it.
    parent->loadMarks = 0;
    parent->SetFlag(YTreeItem::kOpen, true);
    GoToPath(created ? newPath : parentPath, true);
    Actualise();
    return created;
}

void YDirectoryTree::OnRename() {
    YDirectoryItem* item = Current();
    if (item == nullptr) return;
    YString text = item->Name();
    // These items are named by a full path, but the user edits just the last part: "/media/disk"
    // offers "disk".
    if (item->IsFullPathEntry() || item == Root()) text = GetFileName(GetDirectoryItemPath(*item));
    if (!EditDialog(this, Filled("Rename directory \"{0}\" to", text), text, true, TheAnyTextFilter(), false)) return;
    RenameCurrentTo(text);
}

bool YDirectoryTree::RenameCurrentTo(const YString& typedName) {
    YDirectoryItem* item = Current();
    if (item == nullptr) return false;
    const YString oldPath = GetDirectoryItemPath(*item);
    const YString name = CheckedFolderName(typedName);
    // The new name is joined to the folder the item is in now, so a rename never moves it
    // elsewhere.
    const YString folder = GetDirectoryPart(oldPath);
    const YString newPath = name.IsEmpty() ? ShownPath(folder, typedName) : JoinPath(folder, name);
    bool renamed = false;
    if (name.IsEmpty() || oldPath.IsEmpty()) {
        ShowError(Filled("Could not rename file \"{0}\" to \"{1}\".", oldPath, newPath));
    } else {
        try {
            YFile::Rename(oldPath, newPath, false);
            renamed = true;
        } catch (const YException& e) {
            ShowError(e.Message());
        }
    }
    if (renamed) {
        if (item == Root()) {
            // The root keeps its path itself, so a new root is made for the new path. The old item
            // is gone after this call and is not used below.
            SetRootPath(newPath, false, rootCaptionFromPath_);
        } else {
            // A full-path entry needs the whole new path as its name, since paths below it are
            // built from it: "/media/a" renamed to "b" is named "/media/b" and shown as "b".
            // Loaded children stay valid, as their paths are joined from the names when asked for.
            item->SetNames(item->IsFullPathEntry() ? newPath : name, name);
        }
    }
    Actualise();
    PostSelectionChanged();
    return renamed;
}

// A folder is refused when a drive root or personal folder is that folder or lies inside it. With
// the home folder "/home/a", both "/home" and "/home/a" are refused, while "/home/a/x" passes if
// it holds none of the others.
bool YDirectoryTree::DeleteRefused(const YString& path) {
    if (path.IsEmpty()) return true;
    const YString target = YFile::NormalizePath(path);
    if (target.IsEmpty() || target == YString("/")) return true;
    // The folder as the system reaches it: links on the way resolved, the last name kept (a link
    // there is removed as a link).
    YString reached = target;
    std::string parent;
    // Zero means resolved; on failure the path as given is used alone. If "/l" is a link to
    // "/home", then "/l/a" is also checked as "/home/a".
    if (veltrane::platform::ResolvePath(ToNative(GetDirectoryPart(target)), parent) == 0)
        reached = JoinPath(FromNative(parent), GetFileName(target));
    YArray<YString> protectedPaths;
    YFile::ListDriveRoots(protectedPaths);
    for (int32_t folder : kPersonalFolders) protectedPaths.Append_String(GetSystemFolder(folder));
    for (const YString& kept : protectedPaths) {
        if (kept.IsEmpty()) continue;
        // Each kept folder is compared under both its spellings. If "/home/a/Documents" is a link
        // to "/store/docs", deleting "/store" is refused because of the resolved one.
        const YString lexical = YFile::NormalizePath(kept);
        YString real = lexical;
        std::string resolved;
        if (veltrane::platform::ResolvePath(ToNative(lexical), resolved) == 0) real = FromNative(resolved);
        for (const YString& folder : {lexical, real})
            if (SameOrBelow(folder, target) || SameOrBelow(folder, reached)) return true;
    }
    return false;
}

void YDirectoryTree::OnDelete() {
    YDirectoryItem* item = Current();
    if (item == nullptr) return;
    const YString path = GetDirectoryItemPath(*item);
    // Checked before asking, so the user is not asked about a deletion that would be refused.
    // DeleteCurrent checks again, because it can be called by itself and the disk may change while
    // the question is open.
    if (DeleteRefused(path)) {
        ShowError(Filled("Could not remove directory \"{0}\".", path));
        return;
    }
    YString name = item == Root() ? path : item->Name();
    auto document = std::make_shared<StmlDocument>();
    // The name is shown as text, never read as mark-up.
    document->Parse(
        Filled("Are you sure you want to delete directory<p><p singleline=1><cred>{0}</cred><p><p>and all subdirectories?",
               EscapeXmlText(name)));
    if (!AskQuestion(this, YCaptionRef::FromDocument(document), false, YString("Question"))) return;
    DeleteCurrent();
}

bool YDirectoryTree::DeleteCurrent() {
    YDirectoryItem* item = Current();
    if (item == nullptr) return false;
    const YString path = GetDirectoryItemPath(*item);
    if (DeleteRefused(path)) {
        ShowError(Filled("Could not remove directory \"{0}\".", path));
        return false;
    }
    try {
        YFile::RemoveTree(path);
        // Runs only after the folder is gone from the disk: an exception from RemoveTree skips it
        // and the item stays in the tree.
        RemoveItem(item, false);
    } catch (const YException& e) {
        ShowError(e.Message());
        return false;
    }
    Actualise();
    PostSelectionChanged();
    return true;
}

// ---- shortcuts and menus ----

void YDirectoryTree::OnShortcut(int32_t index) {
    if (index < 0 || index >= shortcutPaths_.Count()) return;
    // Index 0 carries the empty path and so returns to the drives view.
    SetRootPath(shortcutPaths_[index], true, true);
}

void YDirectoryTree::ShowMenu(std::vector<std::unique_ptr<YMenuItem>> rows, bool separatorBeforeLast2, MenuKind kind) {
    auto menu = std::make_unique<YMenu>(this, YString("Menu"));
    menu->styleFlags.upperCase = false;  // the rows name folders: on Linux a path in capitals is another one
    // The index of the row that gets a separator above it: of 7 rows the last two are set apart,
    // so it is 5. With just two rows it is 0, and the test for i > 0 below avoids a separator at
    // the top. Without a separator it equals the row count and is never reached.
    const size_t plain = separatorBeforeLast2 && rows.size() >= 2 ? rows.size() - 2 : rows.size();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i == plain && i > 0) menu->AddSeparator();
        menu->AddItem(rows[i].release());
    }
    // Set before the menu appears, since OnMenuChosen has nothing else to tell the two menus
    // apart.
    menuKind_ = kind;
    menu->OnItemChosen.Connect(this, &YDirectoryTree::OnMenuChosen);
    menu->ShowAt(nullptr);
    // Up to here the unique_ptr frees the menu if a step throws; from here on this function no
    // longer owns it.
    YMenu* shown = menu.release();
    if (YWindows* gui = Gui()) gui->SetCurrentPopup(shown);
    shown->ShowModalAsync();
}

void YDirectoryTree::OnMenuChosen(YEventArgs24& args) {
    const auto id = static_cast<int32_t>(args.value);
    if (menuKind_ == MenuKind::kDrives) {
        OnDriveChosen(id);
    } else {
        OnFavouriteChosen(id);
    }
}

void YDirectoryTree::OnDrives() {
    // Each row's id is its index in this list, so the list has to stay as it is until the choice
    // arrives.
    menuPaths_.Clear_Strings();
    YFile::ListDriveRoots(menuPaths_);
    if (menuPaths_.Count() == 0) return;
    std::vector<std::unique_ptr<YMenuItem>> rows;
    for (int32_t i = 0; i < menuPaths_.Count(); ++i)
        rows.push_back(std::make_unique<YMenuItem>(menuPaths_[i], kDriveIcon, i));
    ShowMenu(std::move(rows), false, MenuKind::kDrives);
}

void YDirectoryTree::OnDriveChosen(int32_t id) {
    if (id < 0 || id >= menuPaths_.Count()) return;
    SetRootPath(menuPaths_[id], true, true);
}

void YDirectoryTree::OnFavourites() {
    const std::vector<FavouriteMenuEntry> entries = favourites_.BuildMenu();
    menuPaths_ = favourites_.MenuPaths();
    std::vector<std::unique_ptr<YMenuItem>> rows;
    for (const FavouriteMenuEntry& entry : entries) {
        // Separators from the favourites are dropped because ShowMenu draws its own above the last
        // two rows.
        if (entry.id == YFavouritePaths::kSeparatorId) continue;
        rows.push_back(std::make_unique<YMenuItem>(entry.text, entry.icon, entry.id));
    }
    ShowMenu(std::move(rows), true, MenuKind::kFavourites);
}

void YDirectoryTree::OnFavouriteChosen(int32_t id) { favourites_.OnChosen(id, *this); }

void YDirectoryTree::ShowFavourite(const YString& path) {
    // Back to the drives view first, so that a favourite outside the present root can be reached.
    // GoToPath then starts from the entry with the longest matching path. Both steps notify, so
    // listeners may hear of the drives view before the favourite.
    SetRootPath(YString(), true, true);
    GoToPath(path, true);
}

void YDirectoryTree::ShowFavouritesInformation(const YString& text) {
    ShowInformation(this, text, YString("Information"));
}

void YDirectoryTree::ShowFavouritesError(const YString& text) { ShowError(text); }

bool YDirectoryTree::AskFavouritesQuestion(const YString& text) {
    return AskQuestion(this, text, true, YString("Question"));
}

// ---- the GUI definitions' creator and the file manager ----

void InstallDirectoryTreeCreator() {
    // A tree made from a definition starts unnamed in the drives view, decorated and without
    // buttons; AddButtons is a separate call.
    SetControlClass(YString("directorytree"),
                    [](YControl& owner) -> YControl* { return new YDirectoryTree(&owner, YString(), YString(), true); });
}

const char* const kLocateButtonHelp =
    "<name><img icon=search> Locate</name> button shows the selected folder in the system's file manager.";

void SetDirectoryLauncher(DirectoryLauncher* launcher) {
    // Only the pointer is stored, so an installed launcher has to outlive its use here. Null puts
    // the desktop's opener back.
    g_launcher.store(launcher != nullptr ? launcher : &g_desktopLauncher);
}

bool LocateDirectory(const YString& path) {
    // A relative path is refused, as it would depend on the process's working folder.
    if (path.IsEmpty() || path.CharAt(0) != u'/') return false;
    const YString folder = YFile::NormalizePath(path);
    // Files and missing paths stop here, so the launcher is handed nothing but existing folders.
    // Its result 0 counts as success.
    if (!YFile::IsDirectory(folder)) return false;
    return g_launcher.load()->Open(ToNative(folder)) == 0;
}

}  // namespace veltrane::inline gui
