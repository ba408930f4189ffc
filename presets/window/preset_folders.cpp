#include "presets/window/preset_folders.h"

#include <algorithm>
#include <memory>

#include "core/text/character_filter.h"
#include "core/base/format.h"
#include "gui/dialogs/edit_dialog.h"
#include "gui/dialogs/message_box.h"
#include "presets/preset_exchange.h"
#include "presets/preset_manager.h"
#include "presets/window/folder_tree.h"
#include "presets/window/preset_commands.h"
#include "presets/window/preset_list.h"
#include "presets/window/preset_window.h"
#include "xml/dom/xml_node.h"
#include "xml/text/xml_entity_table.h"

namespace veltrane::inline presets {

namespace {

const YHashedName kFolderNameKey = YHashedName::FromLiteral("Name");

void SetName(YXmlNode& folder, const YString& name) {
    YVariant value;
    value.SetText(name);
    folder.SetAttribute(kFolderNameKey, value);
}

/// Runs the command on the current folder; nothing without one.
void OnCurrentFolder(PresetWindow& window, void (*body)(PresetWindow&, PresetFolderItem&)) {
    PresetFolderItem* item = window.folderTree != nullptr ? window.folderTree->Current() : nullptr;
    if (item == nullptr || item->folder == nullptr) return;
    RunWithRecovery(window, [&] { body(window, *item); });
}

/// The item becomes the tree's current one (scrolled into view), then the tree and the window
/// refresh.
void MakeCurrent(PresetWindow& window, PresetFolderItem& item) {
    PresetFolderTree& tree = *window.folderTree;
    if (tree.Current() != &item) {
        tree.current = &item;
        tree.EnsureVisible(&item);
        tree.Invalidate();
    }
    tree.Actualise();
    window.Actualise();
}

void NewFolder(PresetWindow& window, PresetFolderItem& parent) {
    YString name("New folder ");
    if (!EditDialog(&window, YString("Enter the name of the new folder"), name, true, TheAnyTextFilter(), false)) return;
    YXmlNode* element = parent.folder->AddChild(YString("Directory"));
    SetName(*element, name);
    auto made = std::make_unique<PresetFolderItem>();
    made->name = name;
    made->folder = element;
    // Appended last: the folders take their sorted places when the tree is next rebuilt.
    PresetFolderItem* item = &static_cast<PresetFolderItem&>(parent.AddChild(std::move(made)));
    if (window.SavePresets()) item = window.rootFolder->FindByElement(element);
    if (item != nullptr) MakeCurrent(window, *item);
}

void RenameFolder(PresetWindow& window, PresetFolderItem& folder) {
    YString name = folder.name;
    if (!EditDialog(&window, YString("Enter the new name of the folder"), name, true, TheAnyTextFilter(), false)) return;
    SetName(*folder.folder, name);
    folder.name = name;
    window.SavePresets();
    window.folderTree->Actualise();
    window.Actualise();
}

void DeleteFolder(PresetWindow& window, PresetFolderItem& folder) {
    auto* parent = static_cast<PresetFolderItem*>(folder.parent);
    if (parent == nullptr || parent->folder == nullptr) return;
    // Escaped, so that the name shows as it is written and cannot change the question.
    const YString question = YFormat(YString("Are you sure you want to delete the selected folder <cred>{0}</cred> "
                                             "including all its presets and sub-folders?"))
                                 .AddText(EscapeXmlText(folder.name))
                                 .text;
    if (!AskQuestion(&window, MarkupCaption(question), true)) return;
    window.presetList->ClearRows();  // rows of the folder's presets would outlive them
    parent->folder->RemoveChild(folder.folder, false);
    const auto at = std::find(parent->children.begin(), parent->children.end(), &folder);
    // The parent is current before the item goes: nothing points at a deleted item.
    window.folderTree->current = parent;
    parent->RemoveChildAt(static_cast<int32_t>(at - parent->children.begin()), false, false);
    if (window.SavePresets()) {
        // Rebuilt around the current folder's path: the parent item is gone, its folder is current.
        window.Actualise();
        return;
    }
    window.folderTree->EnsureVisible(parent);
    window.folderTree->Invalidate();
    MakeCurrent(window, *parent);
}

}  // namespace

void PresetFolders::OnNewFolder(PresetWindow& window) { OnCurrentFolder(window, &NewFolder); }

void PresetFolders::OnRenameFolder(PresetWindow& window) { OnCurrentFolder(window, &RenameFolder); }

void PresetFolders::OnDeleteFolder(PresetWindow& window) { OnCurrentFolder(window, &DeleteFolder); }

}  // namespace veltrane::inline presets
