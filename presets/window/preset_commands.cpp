/*
 * Turns each window command into a change of the manager's preset document, a load of a preset, or
 * a call into the folder, backup and exchange code. Handlers for a selected preset go through
 * OnSelected, which finds the element and runs the body inside one of two error wrappers. Handlers
 * that edit keep one order: change elements in memory, write the presets file, then refresh the
 * window or end its modal run. Because the file is written last, RunWithRecovery can drop a
 * half-done edit by reading the document again.
 */
#include "presets/window/preset_commands.h"

#include <vector>

#include "core/base/exception.h"
#include "core/random.h"
#include "core/text/character_filter.h"
#include "core/base/format.h"
#include "gui/dialogs/edit_dialog.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/text/edit.h"
#include "presets/preset_exchange.h"
#include "presets/preset_manager.h"
#include "presets/preset_text.h"
#include "presets/window/author_report.h"
#include "presets/window/folder_tree.h"
#include "presets/window/preset_backup.h"
#include "presets/window/preset_exchange_files.h"
#include "presets/window/preset_folders.h"
#include "presets/window/preset_list.h"
#include "xml/dom/xml_node.h"
#include "xml/text/xml_entity_table.h"

namespace veltrane::inline presets {

namespace {

const YHashedName kCommandNameKey = YHashedName::FromLiteral("name");
const YHashedName kCommandInfoKey = YHashedName::FromLiteral("info");
const YHashedName kCommandFavouriteKey = YHashedName::FromLiteral("Favourite");
// The root's mark while the owner writes a preset: the owner knows it writes into the document.
constexpr uint8_t kPresetDocumentFlag = 1;

YString Attribute(const YXmlNode& element, const YHashedName& name) {
    YString text;
    return element.GetAttributeText(text, name, YString());
}

void SetText(YXmlNode& element, const YHashedName& name, const YString& text) {
    YVariant value;
    value.SetText(text);
    element.SetAttribute(name, value);
}

// Only the presence of the attribute is tested in these handlers, not its value, so the mark is
// taken away by removing the attribute; writing 0 would still count as a favourite.
void SetFavourite(YXmlNode& element) {
    YVariant one;
    one.SetInt8(1);
    element.SetAttribute(kCommandFavouriteKey, one);
}

YPresetManager& Manager(PresetWindow& window) { return *window.presetManager; }

// A missing list counts as zero rows, so a caller that returns on a count of zero or less has also
// made sure that presetList may be dereferenced.
int32_t RowCount(PresetWindow& window) { return window.presetList != nullptr ? window.presetList->ItemCount() : 0; }

/// The current folder's element; null without a current folder.
YXmlNode* SelectedFolder(PresetWindow& window) {
    PresetFolderItem* item = window.folderTree != nullptr ? window.folderTree->Current() : nullptr;
    return item != nullptr ? item->folder : nullptr;
}

// Changes bit 0 alone and leaves the root's other marks as they are: marks 6 become 7 when
// switched on and 6 again when switched off.
void SetDocumentFlag(PresetWindow& window, bool on) {
    YXmlNode& root = Manager(window).presetTree;
    const uint8_t marks = root.Marks();
    root.SetMarks(static_cast<uint8_t>(on ? marks | kPresetDocumentFlag : marks & ~kPresetDocumentFlag));
}

/// The owner's settings into the element while the document flag is set. False without an owner.
bool OwnerSaves(PresetWindow& window, YXmlNode& element, bool quiet, const YString& name) {
    YPresetManager& manager = Manager(window);
    if (manager.owner == nullptr) return false;
    SetDocumentFlag(window, true);
    // The destructor clears the flag on a normal return and when SavePreset throws. The return
    // expression is evaluated before the guard is destroyed, so the flag stays set for the whole
    // call.
    struct Unmark {
        PresetWindow& window;
        ~Unmark() { SetDocumentFlag(window, false); }
    } unmark{window};
    return manager.owner->SavePreset(&element, RowCount(window), &window, quiet, name);
}

/// Yes or no on the preset question: with named presets the preset's name (as plain text) in red.
bool AskAboutPreset(PresetWindow& window, YXmlNode& preset, const char* namedText, const char* plainText) {
    YString text(plainText);
    if (window.namedPresets) {
        // Mark-up is taken out of the name first and the remaining text is escaped after that. In
        // the opposite order the name's own tags would already be escaped and would show up in the
        // question.
        YString name = Attribute(preset, kCommandNameKey);
        HtmlToPlainText(name);
        // Escaped: a name is the user's or another user's text, never mark-up of the question.
        text = YFormat(YString(namedText)).AddText(EscapeXmlText(name)).text;
    }
    return AskQuestion(&window, MarkupCaption(text), true);
}

/// Add and Add with a random name: a new preset at the end of the current folder.
void AddPreset(PresetWindow& window, bool randomName) {
    YXmlNode* folder = SelectedFolder(window);
    if (folder == nullptr) return;
    RunWithRecovery(window, [&] {
        // The owner gets the selected preset's name as a proposal, which is empty without a
        // selection. With a random name it gets an empty proposal and is called quietly.
        YString proposal;
        if (!randomName) {
            if (YXmlNode* selected = window.SelectedPreset()) proposal = Attribute(*selected, kCommandNameKey);
        }
        // The element is already part of the folder while the owner fills it, so each way out
        // without success has to remove it again. The catch takes every exception type, because
        // RunWithRecovery reads the document again for a YException only.
        YXmlNode* preset = folder->AddChild(YString("preset"));
        bool saved = false;
        try {
            saved = OwnerSaves(window, *preset, randomName, proposal);
        } catch (...) {
            folder->RemoveChild(preset, false);
            throw;
        }
        if (!saved) {
            folder->RemoveChild(preset, false);
            return;
        }
        // Set after the owner has saved, so that the random name replaces any name the owner
        // stored in the element.
        if (randomName) SetText(*preset, kCommandNameKey, RandomPresetName());
        // If writing throws, neither of the next two calls runs: the new element is not made
        // current and the modal run goes on.
        window.SavePresets();
        MakeCurrentPreset(window, *preset);
        window.EndModal(2);
    });
}

/// Selects the row with notification and loads its preset.
void SelectAndLoad(PresetWindow& window, int32_t index) {
    // The selection has to be in place first, because OnLoad takes its preset from the window's
    // selection. OnLoad also has an error wrapper of its own, so a YException from loading is
    // shown there and does not reach the caller's wrapper.
    window.presetList->SelectIndex(index, true);
    PresetCommands::OnLoad(window);
}

/// The selected row's index, -1 without one.
int32_t SelectedIndex(PresetWindow& window) {
    // An index at or past the row count is treated like no selection, so callers can calculate
    // with the result without checking it again.
    const int32_t index = window.presetList->CurrentIndex();
    return index >= 0 && index < RowCount(window) ? index : -1;
}

/// Runs the preset handler on the selected preset; nothing without one.
void OnSelected(PresetWindow& window, bool recovery, const std::function<void(YXmlNode&)>& body) {
    // `recovery` is true for handlers that change the document. With false an error is just shown
    // and the document in memory stays as it is. The body runs before this function returns, so it
    // may capture the caller's locals by reference.
    YXmlNode* preset = window.SelectedPreset();
    if (preset == nullptr) return;
    const auto run = [&] { body(*preset); };
    if (recovery) RunWithRecovery(window, run);
    else RunReportingErrors(window, run);
}

/// Writes the presets file and refreshes the window.
void SaveAndRefresh(PresetWindow& window) {
    window.SavePresets();
    window.Actualise();
}

}  // namespace

// Other exception types pass through to the caller.
void RunReportingErrors(PresetWindow& window, const std::function<void()>& body) {
    try {
        body();
    } catch (const YException& e) {
        // Escaped, so that a "<" or "&" from a file name or preset text inside the message shows
        // as itself.
        ShowErrorMessage(&window, EscapeXmlText(e.Message()), YString());
    }
}

void RunWithRecovery(PresetWindow& window, const std::function<void()>& body) {
    try {
        body();
    } catch (const YException& e) {
        ShowErrorMessage(&window, EscapeXmlText(e.Message()), YString());
        // The tree's items point at folder elements of the document, so the tree is rebuilt after
        // the reload, not before. An exception thrown by the reload itself leaves this function.
        Manager(window).ReloadPresets();
        window.RebuildFolderTree();
    }
}

void MakeCurrentPreset(PresetWindow& window, YXmlNode& preset) {
    YPresetManager& manager = Manager(window);
    // The list is collected anew on each call, since adding, sorting or deleting shifts positions
    // and the path is worked out against this list. The button is updated last, once path and name
    // are both set.
    std::vector<YXmlNode*> list;
    manager.CollectPresets(manager.presetTree, list, true);
    manager.currentPreset->path = manager.GetPresetPath(preset, list);
    manager.currentPreset->name = Attribute(preset, kCommandNameKey);
    manager.UpdatePresetButton();
}

void PresetCommands::OnLoad(PresetWindow& window) {
    // Runs without recovery, because an error while loading is no reason to read the document
    // again. If ApplyPreset throws, MakeCurrentPreset is skipped and the earlier preset stays
    // current.
    OnSelected(window, false, [&](YXmlNode& preset) {
        // The preset is current whatever the owner answered.
        Manager(window).ApplyPreset(preset, &window);
        MakeCurrentPreset(window, preset);
    });
}

void PresetCommands::OnRandom(PresetWindow& window) {
    const int32_t count = RowCount(window);
    // Also keeps the remainder below from dividing by zero.
    if (count <= 0) return;
    RunReportingErrors(window, [&] {
        // The unsigned remainder lies between 0 and count - 1: a draw of 23 with 10 rows gives row
        // 3. The row already selected can come up again.
        SelectAndLoad(window, static_cast<int32_t>(NextRandom32() % static_cast<uint32_t>(count)));
    });
}

// Steps back and wraps round. Adding the count keeps the first row from going negative: with 5
// rows, row 3 gives 7 % 5 = 2 and row 0 gives 4 % 5 = 4. A single row without a selection gives -1
// % 1 = 0.
void PresetCommands::OnPrevious(PresetWindow& window) {
    const int32_t count = RowCount(window);
    if (count <= 0) return;
    // Without a selection this is the second-to-last row, as the remainder of signed division gives.
    RunReportingErrors(window, [&] { SelectAndLoad(window, (SelectedIndex(window) + count - 1) % count); });
}

void PresetCommands::OnNext(PresetWindow& window) {
    const int32_t count = RowCount(window);
    if (count <= 0) return;
    // With 5 rows, row 4 gives 5 % 5 = 0 and wraps to the top. No selection counts as -1 and so
    // gives row 0.
    RunReportingErrors(window, [&] { SelectAndLoad(window, (SelectedIndex(window) + 1) % count); });
}

void PresetCommands::OnFavourite(PresetWindow& window) {
    OnSelected(window, true, [&](YXmlNode& preset) {
        if (preset.HasAttribute(kCommandFavouriteKey)) preset.RemoveAttribute(kCommandFavouriteKey);
        else SetFavourite(preset);
        SaveAndRefresh(window);
    });
}

void PresetCommands::OnSubmitPreset(PresetWindow& window) {
    OnSelected(window, true, [&](YXmlNode& preset) {
        Manager(window).OnlineExchange(&preset, &window);
        window.RebuildFolderTree();
    });
}

// Needs no selection, so it uses the wrapper directly. It passes null where OnSubmitPreset passes
// the preset's element.
void PresetCommands::OnDownloadPresets(PresetWindow& window) {
    RunWithRecovery(window, [&] {
        Manager(window).OnlineExchange(nullptr, &window);
        window.RebuildFolderTree();
    });
}

void PresetCommands::OnAddPreset(PresetWindow& window) { AddPreset(window, false); }

void PresetCommands::OnAddRandomPreset(PresetWindow& window) { AddPreset(window, true); }

void PresetCommands::OnRandomRename(PresetWindow& window) {
    OnSelected(window, true, [&](YXmlNode& preset) {
        SetText(preset, kCommandNameKey, RandomPresetName());
        SaveAndRefresh(window);
    });
}

void PresetCommands::OnRenamePreset(PresetWindow& window) {
    OnSelected(window, true, [&](YXmlNode& preset) {
        // The dialog edits these copies, so cancelling it leaves the preset untouched.
        YString name = Attribute(preset, kCommandNameKey);
        YString info = Attribute(preset, kCommandInfoKey);
        if (!EditDialogWithInfo(&window, YString("Rename preset"), name, YString("Information"), info, true,
                                TheAnyTextFilter(), false)) {
            return;
        }
        SetText(preset, kCommandNameKey, name);
        // An emptied information field keeps the old information (Edit can clear it).
        if (!info.IsEmpty()) SetText(preset, kCommandInfoKey, info);
        SaveAndRefresh(window);
    });
}

void PresetCommands::OnReplacePreset(PresetWindow& window) {
    OnSelected(window, true, [&](YXmlNode& preset) {
        if (!AskAboutPreset(window, preset, "Are you sure you want to replace the selected preset <cred>{0}</cred> ?",
                            "Are you sure you want to replace the selected preset?")) {
            return;
        }
        // Copied out before Clear, so that they can be put back once the owner has filled the
        // element.
        const bool favourite = preset.HasAttribute(kCommandFavouriteKey);
        const YString name = Attribute(preset, kCommandNameKey);
        const YString info = Attribute(preset, kCommandInfoKey);
        preset.Clear();
        OwnerSaves(window, preset, true, YString());
        // Written after the owner's save, so the old name and information win over what it stored.
        // Without named presets neither is put back, but the favourite mark is kept either way.
        if (window.namedPresets) {
            SetText(preset, kCommandNameKey, name);
            SetText(preset, kCommandInfoKey, info);
        }
        if (favourite) SetFavourite(preset);
        window.SavePresets();
        MakeCurrentPreset(window, preset);
        window.EndModal(2);
    });
}

void PresetCommands::OnDeletePreset(PresetWindow& window) {
    if (SelectedFolder(window) == nullptr) return;
    OnSelected(window, true, [&](YXmlNode& preset) {
        if (!AskAboutPreset(window, preset, "Are you sure you want to delete the selected preset <cred>{0}</cred> ?",
                            "Are you sure you want to delete the selected preset?")) {
            return;
        }
        PresetListBox& list = *window.presetList;
        // Row and count are taken while the rows still exist. With 5 rows, 4 remain: deleting row
        // 2 keeps index 2, deleting row 4 selects row 3. Deleting the only row gives -1, which
        // means no selection.
        const int32_t row = list.IndexOfElement(&preset);
        const int32_t remaining = list.ItemCount() - 1;
        // The rows go before the element: none may point at a destroyed element. The same row
        // stays selected, the one before it when it was the last.
        list.ClearRows();
        list.currentIndex.Set(row < remaining ? row : remaining - 1);
        // Goes through the preset's own parent instead of the current folder. `preset` must not be
        // used after this line.
        if (YXmlNode* parent = preset.Parent()) parent->RemoveChild(&preset, false);
        SaveAndRefresh(window);
    });
}

void PresetCommands::OnSortPresets(PresetWindow& window) {
    YXmlNode* folder = SelectedFolder(window);
    if (folder == nullptr) return;
    RunWithRecovery(window, [&] {
        // Reorders the elements themselves, and the new order is then written to the file, so it
        // is lasting and not just a way of showing the list.
        folder->SortSubItems(YString("name"));
        SaveAndRefresh(window);
    });
}

void PresetCommands::OnClearSearch(PresetWindow& window) {
    // Changes only what is shown, not the document, so nothing is saved and no recovery is needed.
    if (window.searchEdit == nullptr) return;
    window.searchEdit->SetText(YString());
    window.Actualise();
}

void PresetCommands::OnEditInfo(PresetWindow& window) {
    OnSelected(window, true, [&](YXmlNode& preset) {
        YString info = Attribute(preset, kCommandInfoKey);
        if (!EditDialogMultiLine(&window, YString("Edit preset information"), info, true, TheAnyTextFilter(), false))
            return;
        SetText(preset, kCommandInfoKey, info);
        SaveAndRefresh(window);
    });
}

void PresetWindowCommandRunner::Run(PresetWindow& window, PresetWindowCommand command) {
    using C = PresetWindowCommand;
    // There is no default case, so a compiler that checks switches over enumerations can report a
    // command that has no handler. At run time such a value does nothing.
    switch (command) {
        case C::kNone: break;
        case C::kBackup: RunPresetBackup(window); break;
        case C::kRestore: RunPresetRestore(window); break;
        case C::kNewFolder: PresetFolders::OnNewFolder(window); break;
        case C::kRenameFolder: PresetFolders::OnRenameFolder(window); break;
        case C::kDeleteFolder: PresetFolders::OnDeleteFolder(window); break;
        case C::kExportFolder: RunExportFolder(window); break;
        case C::kImportFolder: RunImportFolder(window); break;
        case C::kImportAllFiles: RunImportAllFiles(window); break;
        case C::kAuthorReport: RunAuthorReport(window); break;
        case C::kSubmitPreset: PresetCommands::OnSubmitPreset(window); break;
        case C::kDownloadPresets: PresetCommands::OnDownloadPresets(window); break;
        case C::kLoad: PresetCommands::OnLoad(window); break;
        case C::kAddPreset: PresetCommands::OnAddPreset(window); break;
        case C::kAddRandomPreset: PresetCommands::OnAddRandomPreset(window); break;
        case C::kRandomRename: PresetCommands::OnRandomRename(window); break;
        case C::kRenamePreset: PresetCommands::OnRenamePreset(window); break;
        case C::kReplacePreset: PresetCommands::OnReplacePreset(window); break;
        case C::kDeletePreset: PresetCommands::OnDeletePreset(window); break;
        case C::kSortPresets: PresetCommands::OnSortPresets(window); break;
        case C::kClearSearch: PresetCommands::OnClearSearch(window); break;
        case C::kFavourite: PresetCommands::OnFavourite(window); break;
        case C::kRandom: PresetCommands::OnRandom(window); break;
        case C::kPrevious: PresetCommands::OnPrevious(window); break;
        case C::kNext: PresetCommands::OnNext(window); break;
        case C::kEditInfo: PresetCommands::OnEditInfo(window); break;
    }
}

void InstallPresetWindowCommands() {
    // Static, because only its address is handed over and it has to outlive this call. Calling
    // again installs the same object.
    static PresetWindowCommandRunner runner;
    SetPresetWindowCommands(&runner);
}

}  // namespace veltrane::inline presets
