/*
 * Builds the contents of the file selection window and implements the operations that tie them
 * together. Build creates the path field, the selector and the buttons and stores them in the
 * window; the handlers below react to their events. State shared by them is the caller's filter
 * list, currentFilter and the file-name field, from which GetFileName composes the result.
 * Accepting goes through Finish, which may ask before an existing file is overwritten. SaveState
 * and LoadState keep the folder, filter and name between runs, and LoadState depends on the order
 * of its steps.
 */
#include "gui/dialogs/file_selection_window_build.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "core/base/exception.h"
#include "core/events/event_queue.h"
#include "core/path.h"
#include "core/text/text_compare.h"
#include "core/base/format.h"
#include "gui/definitions/layouts.h"
#include "gui/dialogs/directory_item.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/dialogs/file_list_box.h"
#include "gui/dialogs/file_selector.h"
#include "gui/dialogs/message_box.h"
#include "gui/markup/stml_document.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "gui/widgets/basic/labelled_control.h"
#include "gui/widgets/menus/menu.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/control/windows.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"
#include "xml/text/xml_entity_table.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kSelectionIconOk = 45;
constexpr int32_t kSelectionIconCancel = 46;
constexpr int32_t kIconSearch = 121;
constexpr uint8_t kTextLayout = 24;
// Bit of the options that hides the path field and leaves out the Locate button; the options also
// go on to the selector.
constexpr int32_t kNoTree = 0x40;
constexpr int32_t kPaneRows = 16;

/// The current row's name; empty without a current row.
YString CurrentRowName(const YFileSelector& selector) {
    const YFileListItem* row = selector.List() != nullptr ? selector.List()->CurrentRow() : nullptr;
    return row != nullptr ? row->name : YString();
}

bool HasCurrentRow(const YFileSelector& selector) {
    return selector.List() != nullptr && selector.List()->CurrentRow() != nullptr;
}

/// The caller's filter at the index; null without a list or outside it.
const FileFilter* FilterAt(const FileTypeFilterList* filters, int32_t index) {
    // An index outside the list gives null instead of an access, so callers can pass currentFilter
    // unchecked.
    return filters != nullptr && index >= 0 && index < filters->Count() ? &filters->At(index) : nullptr;
}

YString RootFolder(const YFileSelector& selector) {
    // The result is empty both without a tree and in the drives view, whose root has an empty
    // path.
    const YDirectoryItem* root = selector.Tree() != nullptr ? selector.Tree()->Root() : nullptr;
    return root != nullptr ? GetDirectoryItemPath(*root) : YString();
}

/// The only pattern of a filter, or null when it has none or several.
const YString* SinglePattern(const FileFilter* filter) {
    // Only a single pattern tells which extension a name should get; with several the choice is
    // open, so the callers leave the name as typed.
    return filter != nullptr && filter->patterns.Count() == 1 ? &filter->patterns[0] : nullptr;
}

/// A stored index: an optional '-' and the decimal digits that follow (saturated); 0 without.
int64_t ReadStoredIndex(const YString& text) {
    int32_t at = 0;
    const bool negative = text.Length() > 0 && text[0] == u'-';
    if (negative) at = 1;
    int64_t value = 0;
    for (; at < text.Length() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        // Digits are still consumed but no longer added once the value reaches 2147483647, so a
        // long number cannot overflow the 64-bit value. "12x" gives 12, "-3" gives -3 and "-"
        // gives 0.
        if (value < std::numeric_limits<int32_t>::max()) value = value * 10 + (text[at] - u'0');
    }
    return negative ? -value : value;
}

/// The path without separators at its end ("/" stays).
YString DropTrailingSeparators(YString path) {
    while (path.Length() > 1 && path[path.Length() - 1] == u'/') path = path.Substring(0, path.Length() - 1);
    return path;
}

/// A typed folder as a path relative to the tree's root: '\' read as '/', trailing separators
/// dropped. An absolute path must lie inside the root (any path in the drives view, whose root
/// is empty); a relative one is taken from the root, in the drives view from the home folder,
/// never from the process's working folder. False for a path outside the root.
bool TypedPathRelativeToRoot(YString text, const YString& root, YString& relative) {
    text.ReplaceChar(u'\\', u'/');
    text = DropTrailingSeparators(text);
    // An empty field means the root itself, which is the empty relative path.
    if (text.IsEmpty()) {
        relative = YString();
        return true;
    }
    const bool absolute = text[0] == u'/';
    if (root.IsEmpty()) {
        // In the drives view the result is a full path, because there is no root to take it from:
        // "music" becomes the "music" folder inside the home folder.
        relative = absolute ? text : JoinPath(GetSystemFolder(kSystemFolderHome), text);
        return true;
    }
    if (!absolute) {
        relative = text;
        return true;
    }
    const YString base = DropTrailingSeparators(root);
    // The root typed in full has no separator after it and would fail the prefix test below, so it
    // is handled first.
    if (text == base) {
        relative = YString();
        return true;
    }
    YString prefix = base;
    // The separator belongs to the prefix, so that only whole folder names match: with the root
    // "/data/snd", "/data/snd/drums" gives "drums" and "/data/snd2" is refused. The root "/"
    // already ends with one and gets no second.
    if (!(prefix == YString("/"))) prefix.Append(YString("/"));
    if (text.Length() <= prefix.Length() || !(text.Substring(0, prefix.Length()) == prefix)) return false;
    relative = text.Substring(prefix.Length(), text.Length() - prefix.Length());
    return true;
}

class FileSelectionContents final : public FileSelectionBuilder {
public:
    void Build(FileSelectionWindow& window, int32_t mode, const YString& root, const FileTypeFilterList* filters,
               int32_t options) override;
};

void FileSelectionContents::Build(FileSelectionWindow& w, int32_t mode, const YString& root,
                                  const FileTypeFilterList* filters, int32_t options) {
    // The window: its file is written only when the run ends with 0 or 1.
    w.saveSubControlState = false;
    w.stateOnlyOnAccept = true;
    // Only the lowest bit of the caller's mode counts, and it selects saving. The overwrite flag
    // is always set, but Finish acts on it only in save mode.
    w.mode = static_cast<uint8_t>(((mode & 1) != 0 ? FileSelectionWindow::kSaveMode : 0) |
                                  FileSelectionWindow::kAskOverwrite);
    w.minClientSizeX = 600;
    w.currentFilter = 0;
    // The list is borrowed, not copied: GetFileName, the filter menu and LoadState read it later,
    // so it must live as long as the window uses it.
    w.callerFilters = filters;
    w.SetHelp(
        YString("<name>File selection window</name> serves to select a file to save or load data. You can see a file "
                "selector in the middle of the window. The file selector contains a directory tree that you use to move "
                "across the file system. In many cases the range is limited to a sub-tree to maintain better "
                "organisation. Next to the tree you can see the list of files present in the selected directory. There is "
                "a splitter between both of them that you can use to change the width of both of the lists."));

    // The top row: the path field and the Locate button.
    YLayout& top = AppendLayout<YSideLayout>(w, YSideLayout::kTop);
    w.pathEdit = new YEdit(&w, YString("path"), YString(), false);
    AddWithLabel(w, YCaptionRef(YString("Path"), kTextLayout), *w.pathEdit);
    w.pathEdit->layoutBorderY = 4;
    w.pathEdit->OnEnter.Connect(&w, &FileSelectionWindow::OnPathEnter);
    w.pathEdit->SetHelp(
        YString("<name>Path</name> contains the current path. Write a different one and press Enter to jump into it."));
    if ((options & kNoTree) != 0) {
        // The field is hidden and not left out, so ShowCurrentPath and the stored path still work
        // through it without a tree.
        w.pathEdit->SetVisible(false);
    } else {
        auto* locate = new YButton(&w, YString(), YCaptionRef::FromStdIcon(kIconSearch, 0),
                                   YEvent::MakeListener(&w, &FileSelectionWindow::OnLocate));
        locate->layoutRatioX = 0;
        locate->minClientSizeX = 50;
        locate->SetHelp(
            YString("<name><img icon=search> Locate</name> button shows the selected folder in the "
                    "system's file manager."));
        top.AddControl(*locate);
    }

    // The selector fills the rest.
    auto* selector = new YFileSelector(&w, YString("fileselector"), root, filters, static_cast<uint16_t>(options));
    w.fileSelector = selector;
    w.SetClientControl(selector);
    // Depending on the options the selector may lack a tree or a list, hence the checks here and
    // throughout the handlers.
    if (selector->Tree() != nullptr) selector->Tree()->minVisibleRows = kPaneRows;
    if (selector->List() != nullptr) selector->List()->minVisibleRows = kPaneRows;
    // The handlers are connected before the selector is first filtered or refreshed below, so that
    // events raised from then on reach the window.
    selector->DirectoryChanged.Connect(&w, &FileSelectionWindow::OnDirectoryChanged);
    selector->FileClicked.Connect(&w, &FileSelectionWindow::OnFileClicked);
    selector->FileChosen.Connect(&w, &FileSelectionWindow::OnFileChosen);

    // Save mode: the file-name field.
    YStaticText* fileNameLabel = nullptr;
    // fileNameEdit stays null when loading, and the later code takes that as the sign that the
    // name comes from the current row.
    if ((w.mode & FileSelectionWindow::kSaveMode) != 0) {
        fileNameLabel = new YStaticText(&w, YString("filenamelabel"), YCaptionRef(YString("Filename"), kTextLayout));
        fileNameLabel->layoutRatioX = 0;
        w.fileNameEdit = new YEdit(&w, YString("filename"), YString(), false);
        w.fileNameEdit->layoutBorderX = 4;
        w.fileNameEdit->layoutBorderY = 4;
        w.fileNameEdit->SetFocus();
        w.fileNameEdit->SetHelp(
            YString("<name>Filename</name> contains the current filename into which to save data. It is modified "
                    "automatically when you select an existing file or you can modify it manually."));
    }

    // The Filter button with more than one filter.
    if (filters != nullptr && filters->Count() > 1) {
        // The caption is a placeholder: ApplyFilter replaces it at once with the text of the
        // current filter. The button and the selector must both exist before that call, as it
        // updates them.
        w.filterButton = new YButton(&w, YString("filter"), YCaptionRef(YString("Filter"), kTextLayout),
                                     YEvent::MakeListener(&w, &FileSelectionWindow::OnFilterButton));
        w.filterButton->SetEnabled(true);
        w.filterButton->SetHelp(
            YString("<name>Filter</name> button changes the current filter, which modifies the set of files shown in the "
                    "file list based on their extension."));
        w.ApplyFilter();
    } else {
        // With no filter or just one there is nothing to choose. The selector keeps the caller's
        // list it was constructed with and only needs its first refresh.
        selector->Refresh(YString());
    }

    // The caller's panel.
    w.customPanel = new YPanel(&w, YString("custom"), false);

    // Ok and Cancel.
    w.okButton = new YButton(&w, YString("ok"), YCaptionRef::FromTextAndStdIcon(YString("Ok"), kSelectionIconOk, 1),
                             YEvent::MakeListener(&w, &FileSelectionWindow::OnOk));
    w.okButton->SetDefaultButton();
    w.okButton->minClientSizeY = 24;
    w.cancelButton = new YButton(&w, YString("cancel"),
                                 YCaptionRef::FromTextAndStdIcon(YString("Cancel"), kSelectionIconCancel, 1));
    w.cancelButton->minClientSizeY = 24;
    // Cancel ends the run with 2 and not through Finish, so no question is asked; since the state
    // is written only for 0 or 1, a cancelled run stores nothing.
    w.cancelButton->modalValue = 2;

    // The bottom rows, each above the ones before it.
    YLayout& buttons = AppendLayout<YSideLayout>(w, YSideLayout::kBottom);
    buttons.AddControl(*w.okButton);
    buttons.AddControl(*w.cancelButton);
    AppendLayout<YSideLayout>(w, YSideLayout::kBottom).AddControl(*w.customPanel);
    // Read upwards from the bottom edge, the rows are the buttons, the custom panel, the filter
    // and the file name; an absent control gets no row.
    if (w.filterButton != nullptr) AppendLayout<YSideLayout>(w, YSideLayout::kBottom).AddControl(*w.filterButton);
    if (w.fileNameEdit != nullptr) {
        YLayout& row = AppendLayout<YSideLayout>(w, YSideLayout::kBottom);
        row.AddControl(*fileNameLabel);
        row.AddControl(*w.fileNameEdit);
    } else {
        // Without a file-name field, which took the focus when it was created, typing starts in
        // the selector.
        selector->SetFocus();
    }
}

FileSelectionContents& Contents() {
    // One object serves every window: it has no fields, and Build puts everything it makes into
    // the window. Being static, it outlives the pointer registered with SetFileSelectionBuilder.
    static FileSelectionContents contents;
    return contents;
}

}  // namespace

void InstallFileSelectionWindow() { SetFileSelectionBuilder(&Contents()); }

// ---- The window's operations on its contents ----

YString FileSelectionWindow::GetFileName() const {
    if (fileSelector == nullptr) return YString();
    if (fileNameEdit == nullptr) return CurrentRowName(*fileSelector);
    YString name = fileNameEdit->GetText();
    if (callerFilters != nullptr) {
        // The extension comes from the current filter only. In save mode with the pattern "wav"
        // the text "take" gives "take.wav"; a filter with the patterns "wav" and "aif" leaves
        // "take" as it is.
        const YString* pattern = SinglePattern(FilterAt(callerFilters, currentFilter));
        if (pattern != nullptr && !pattern->IsEmpty()) {
            name.Append(YString("."));
            name.Append(*pattern);
        }
    }
    return name;
}

void FileSelectionWindow::AppendSelectedFiles(YArray<YString>& files) const {
    if (fileSelector != nullptr) fileSelector->GetSelectedFiles(files);
}

YString FileSelectionWindow::GetFilterText(int32_t index) const {
    const FileFilter* filter = FilterAt(callerFilters, index);
    if (filter == nullptr) return YString();
    // A filter described as "Sounds" with the patterns "wav" and "aif" reads "Sounds (wav;aif)";
    // without patterns only the description is shown.
    const YString patterns = filter->patterns.Join_Strings(YString(";"));
    if (patterns.IsEmpty()) return YFormat("{0}").AddText(filter->description).text;
    return YFormat("{0} ({1})").AddText(filter->description).AddText(patterns).text;
}

void FileSelectionWindow::ApplyFilter() {
    // The selector gets a list holding just the chosen filter, not the caller's whole list. The
    // list box counts patterns over all filters it is given, so this is what lets it hide the
    // extension when the chosen filter has one pattern.
    ownFilters.ClearArray(false, false);
    if (const FileFilter* filter = FilterAt(callerFilters, currentFilter)) {
        auto copy = std::make_unique<FileFilter>(filter->description, YString());
        copy->patterns = filter->patterns;
        ownFilters.Add(std::move(copy));
    }
    if (fileSelector != nullptr) fileSelector->SetFilter(&ownFilters);
    if (filterButton != nullptr) {
        filterButton->SetVisible(true);
        filterButton->SetCaption(YCaptionRef(GetFilterText(currentFilter), kTextLayout));
    }
}

void FileSelectionWindow::OnFilterButton(YEventArgs24&) {
    if (callerFilters == nullptr || callerFilters->Count() <= 1) return;
    auto* menu = new YPopupMenu(this, YString("Menu"));
    if (YWindows* gui = Gui()) gui->SetCurrentPopup(menu);
    for (int32_t i = 0; i < callerFilters->Count(); ++i) {
        // Each item carries the index of its filter, which OnFilterChosen then uses to index the
        // caller's list.
        auto* item = new YMenuItem(YString(), -1, i);
        item->caption = YCaptionRef(GetFilterText(i), kTextLayout);
        menu->AddItem(item);
    }
    menu->OnItemChosen.Connect(this, &FileSelectionWindow::OnFilterChosen);
    menu->ShowAt(this);
    menu->ShowModalAsync();
    menu->FlushInvalidation();
    menu->UpdateWindow();
}

void FileSelectionWindow::OnFilterChosen(YEventArgs24& args) {
    // The value is checked again before it becomes currentFilter, so a choice outside the list
    // changes nothing.
    if (callerFilters == nullptr || args.value < 0 || args.value >= callerFilters->Count()) return;
    currentFilter = static_cast<int32_t>(args.value);
    ApplyFilter();
}

void FileSelectionWindow::ShowCurrentPath() {
    if (pathEdit == nullptr) return;
    const YDirectoryItem* current = fileSelector != nullptr && fileSelector->Tree() != nullptr
                                        ? fileSelector->Tree()->Current()
                                        : nullptr;
    // The field shows the path relative to the root, the same form that GoToPath takes and
    // SaveState stores.
    pathEdit->SetText(current != nullptr ? GetDirectoryItemRelativePath(*current) : YString());
}

void FileSelectionWindow::GoToPath(const YString& path) {
    if (fileSelector == nullptr) return;
    // A folder that is missing or not accessible leaves the selection and the field as they are,
    // so a mistyped path stays there to be corrected.
    if (!YFile::IsAccessibleDirectory(JoinPath(RootFolder(*fileSelector), path))) return;
    fileSelector->SelectPath(path, YString());
    ShowCurrentPath();
    // After a successful jump the path field takes part in restoring: LoadState skips the stored
    // root and path while this flag is off.
    if (pathEdit != nullptr) pathEdit->enableSaveState = true;
}

void FileSelectionWindow::OnPathEnter(YEventArgs24&) {
    if (pathEdit == nullptr || fileSelector == nullptr) return;
    YString relative;
    // A path outside the root is ignored, and the typed text remains in the field.
    if (TypedPathRelativeToRoot(pathEdit->GetText(), RootFolder(*fileSelector), relative)) GoToPath(relative);
}

void FileSelectionWindow::OnLocate(YEventArgs24&) {
    if (fileSelector != nullptr) LocateDirectory(fileSelector->CurrentDirectory());
}

void FileSelectionWindow::OnDirectoryChanged(YEventArgs24&) { ShowCurrentPath(); }

namespace {

/// The name as the file-name field shows it: without the extension when the current filter has
/// exactly that one pattern.
YString FieldName(const FileSelectionWindow& w, const YString& name) {
    if (w.callerFilters == nullptr) return name;
    const YString* pattern = SinglePattern(FilterAt(w.callerFilters, w.currentFilter));
    // Case is disregarded, so "Take.WAV" is shown as "Take" under the pattern "wav". Taking the
    // extension off matters because GetFileName appends it again; otherwise "take.wav" would come
    // back as "take.wav.wav".
    if (pattern != nullptr && CompareTextNoCase(GetFileExtension(name), *pattern) == 0) return StripExtension(name);
    return name;
}

void ShowInField(YEdit& field, const YString& name) {
    field.SetText(name);
    // The whole name is selected so that typing replaces it. The length is read back from the
    // field, as the text it holds is what gets selected.
    field.SetSelection(0, field.GetText().Length());
}

}  // namespace

void FileSelectionWindow::TakeSelectedFileName() {
    if (fileNameEdit == nullptr || fileSelector == nullptr || fileSelector->List() == nullptr) return;
    ShowInField(*fileNameEdit, FieldName(*this, CurrentRowName(*fileSelector)));
}

void FileSelectionWindow::SetFileName(const YString& name) {
    if (fileSelector == nullptr) return;
    if (fileSelector->List() != nullptr) fileSelector->List()->SelectByName(name);
    // A name set explicitly wins over the stored one: with the flag off, a later LoadState
    // restores neither the selector's state nor the file name.
    fileSelector->enableSaveState = false;
    if (fileNameEdit != nullptr) ShowInField(*fileNameEdit, FieldName(*this, name));
}

void FileSelectionWindow::OnFileClicked(YEventArgs24&) {
    // Without a current row the name would be empty and wipe out what the user typed, so the field
    // is left alone.
    if (fileSelector != nullptr && HasCurrentRow(*fileSelector)) {
        TakeSelectedFileName();
    }
}

void FileSelectionWindow::OnFileChosen(YEventArgs24&) {
    if (fileSelector == nullptr || !HasCurrentRow(*fileSelector)) return;
    // The field must take the clicked name before Finish runs, because Finish composes the path to
    // check from that field.
    TakeSelectedFileName();
    PostOnChange();
    YEventArgs24 record;
    record.sender = this;
    // The event is queued before Finish, which can still return with the window open if the user
    // declines to overwrite.
    FileChosen.Post(&GlobalEventQueue(), record);
    Finish(1);
}

void FileSelectionWindow::OnOk(YEventArgs24&) {
    if (fileSelector == nullptr) return;
    const YString path = JoinPath(fileSelector->CurrentDirectory(), GetFileName());
    // Saving accepts a name that does not exist yet, loading needs an existing file, and a folder
    // is refused in both. An empty name joined with the folder names the folder itself and so ends
    // in the message below.
    if (((mode & kSaveMode) != 0 || YFile::Exists(path)) && !YFile::IsDirectory(path)) {
        ExecuteOnChange();
        Finish(1);
        return;
    }
    ShowInformation(this, YString("You have to select a file."), YString());
}

void FileSelectionWindow::Finish(int32_t result) {
    // The question is asked only when an accepted save would hit an existing file; any other
    // result closes the window directly.
    if (result == 1 && (mode & (kSaveMode | kAskOverwrite)) == (kSaveMode | kAskOverwrite) && fileSelector != nullptr) {
        const YString path = JoinPath(fileSelector->CurrentDirectory(), GetFileName());
        if (YFile::Exists(path)) {
            const bool several = fileSelector->List() != nullptr && fileSelector->List()->multiSelect;
            // The path is shown as it is: mark-up characters in a file name stay text.
            const YString text = several
                                     ? YString("Are you sure you want to rewrite selected files?")
                                     : YFormat(
                                           "Are you sure you want to rewrite the file?<p><p singleline=1><cred>{0}</cred>")
                                           .AddText(EscapeXmlText(path))
                                           .text;
            auto document = std::make_shared<StmlDocument>();
            document->Parse(text);
            // Declining returns before EndModal, so the window stays open and another name can be
            // chosen.
            if (!AskQuestion(this, YCaptionRef::FromDocument(document), false, YString())) return;
        }
    }
    EndModal(result);
}

bool FileSelectionWindow::SaveState(YXmlNode& node) {
    YControl::SaveState(node);
    if (fileSelector == nullptr) return true;
    fileSelector->SaveState(*node.GetOrAddSubItem(YString("Selector")));
    if (customPanel != nullptr) customPanel->SaveState(*node.GetOrAddSubItem(YString("Custom")));
    // The index is stored only when there was a choice, the same condition under which LoadState
    // reads it.
    if (callerFilters != nullptr && callerFilters->Count() > 1) widgetxml::SetInt(node, "filterindex", currentFilter);
    // The root is stored only when the selector reports an empty root; a root fixed by the caller
    // is not overridden from the file.
    if (fileSelector->RootEmpty()) widgetxml::SetText(node, "RootPath", RootFolder(*fileSelector));
    const YDirectoryItem* current = fileSelector->Tree() != nullptr ? fileSelector->Tree()->Current() : nullptr;
    widgetxml::SetText(node, "Path", current != nullptr ? GetDirectoryItemRelativePath(*current) : YString());
    // The name is stored with its extension; SetFileName takes it off again for the field when it
    // is restored.
    widgetxml::SetText(node, "FileName", GetFileName());
    return true;
}

void FileSelectionWindow::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    if (fileSelector != nullptr) {
        if (fileSelector->enableSaveState) {
            if (YXmlNode* selector = node.FindSubItem(YString("Selector"))) fileSelector->LoadState(*selector);
        }
        if (customPanel != nullptr) {
            if (YXmlNode* custom = node.FindSubItem(YString("Custom"))) customPanel->LoadState(*custom);
        }
        if (callerFilters != nullptr && callerFilters->Count() > 1) {
            if (const YVariant* index = widgetxml::Find(node, "filterindex")) {
                // A stored index outside the caller's list (it may have become shorter) is clamped.
                const int64_t stored = ReadStoredIndex(index->ToString());
                // The list holds at least two filters here, so the upper bound is never below the
                // lower one. With three filters a stored 7 becomes 2, and a stored -3 becomes 0.
                currentFilter = static_cast<int32_t>(std::clamp<int64_t>(stored, 0, callerFilters->Count() - 1));
                // The filter is applied before the path and name are restored: the rows should
                // already be those of this filter, and FieldName uses it to decide whether the
                // extension is hidden.
                ApplyFilter();
            }
        }
        if (fileNameEdit != nullptr && fileSelector->List() != nullptr) fileSelector->List()->SelectByName(GetFileName());
        if (pathEdit != nullptr && pathEdit->enableSaveState) {
            if (fileSelector->RootEmpty()) {
                if (const YVariant* rootPath = widgetxml::Find(node, "RootPath")) {
                    // The root has to be in place before the stored path is used, because GoToPath
                    // joins that path with the root to test the folder.
                    fileSelector->SetRootPath(rootPath->ToString(), true);
                }
            }
            if (const YVariant* path = widgetxml::Find(node, "Path")) GoToPath(path->ToString());
        }
        if (fileSelector->enableSaveState) {
            // The name comes last, after its folder has been opened, so that its row can be found.
            // SetFileName also switches off enableSaveState, which the two checks in this method
            // read.
            if (const YVariant* name = widgetxml::Find(node, "FileName")) SetFileName(name->ToString());
        }
    }
    RaiseStateLoaded();
}

}  // namespace veltrane::inline gui
