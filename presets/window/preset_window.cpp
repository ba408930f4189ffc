// The presets window's construction: its controls, rows of buttons, commands and help texts, the
// tree commands, the state loading and the hook through which its buttons reach the commands.

#include "presets/window/preset_window.h"

#include <vector>

#include "core/events/command.h"
#include "core/text/text_compare.h"
#include "gui/control/gui_context.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/values/standard_name_lists.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/labelled_control.h"
#include "gui/widgets/containers/splitter.h"
#include "gui/widgets/text/edit.h"
#include "gui/window/gpu_settings.h"
#include "presets/preset_manager.h"
#include "presets/preset_naming.h"
#include "presets/preset_services.h"
#include "presets/window/folder_tree.h"
#include "presets/window/preset_commands.h"
#include "presets/window/preset_list.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline presets {

namespace {

constexpr uint8_t kTextLayout = 24;
// The key under which AddButton attaches a button's command number and OnCommandClick finds it
// again.
constexpr int32_t kCommandTag = YAttachmentTable::MakeTag("PWCM");
// The number of folders, counted by CountSubItems on the document's root, from which a window
// starts with auto-open on: 19 leave it off, 20 turn it on.
constexpr int32_t kAutoOpenFolders = 20;

// Shared by all the preset windows and not owned here. While it is null, RunCommand does nothing.
PresetWindowCommands* g_commands = nullptr;

// Asked only while a window is being built, so a change of the setting shows in windows made
// afterwards.
bool SecretFeaturesShown() { return GlobalGuiSettings().secretFeatures.load() != 0; }

int32_t Icon(const char* name) { return StdIconNames().Find(YString(name)); }

YCaptionRef CaptionText(const char* text) { return YCaptionRef(YString(text), kTextLayout); }

YCaptionRef TextAndIcon(const char* text, const char* icon) {
    return YCaptionRef::FromTextAndStdIcon(YString(text), Icon(icon), 0);
}

bool IsWindowNodeNamed(const YXmlNode& node, const char* name) {
    return CompareTextNoCase(node.Name(), YString(name)) == 0;
}

/// The first "preset" element in depth-first order, null when there is none.
YXmlNode* FirstPreset(YXmlNode& root) {
    std::vector<YXmlNode*> stack{&root};
    while (!stack.empty()) {
        YXmlNode* node = stack.back();
        stack.pop_back();
        // The root is skipped even if it bears the name itself, because only what lies inside it
        // can be a preset of the document.
        if (node != &root && IsWindowNodeNamed(*node, "preset")) return node;
        std::vector<YXmlNode*> children;
        for (YXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
            children.push_back(child);
        // Pushed in reverse because the stack hands out the last one first: for children A and B,
        // B goes in before A, and A with everything below it is searched before B. The explicit
        // stack keeps deep nesting off the call stack.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

}  // namespace

void SetPresetWindowCommands(PresetWindowCommands* commands) { g_commands = commands; }

PresetWindow::PresetWindow(YPresetManager& manager, YControl* owner)
    : YPlainControl(GuiContext().rootContainer, YString("Presets_")), presetManager(&manager) {
    // The base class is constructed with the bare prefix, and the full name follows once the
    // manager's set name is appended: a set called "Synth" gives "Presets_Synth".
    YString name("Presets_");
    name.Append(manager.presetSetName);
    SetName(name);
    Build(owner);
}

PresetWindow::~PresetWindow() = default;

// The steps depend on one another. The document is loaded first, the root item and the two modes
// are derived from it, then the tree and the list are built, and only with both in place can a
// preset be selected.
void PresetWindow::Build(YControl* owner) {
    YPresetManager& manager = *presetManager;
    CreateWindow(owner, manager.title, 0, 0, 0, 0);
    saveSubControlState = true;

    // Must come before everything that reads presetTree: the folder items, namedPresets, autoOpen
    // and the search for the current preset.
    manager.LoadPresets();
    SetHelp(YString("<name>Preset management window</name> provides management for your presets."));
    AddCommand(*this, "Backup", CaptionText("Backup"),
               "<name>Backup</name> button lets you backup presets for all Corvanta software into a single file, so "
               "you can transfer it to a different machine and restore the presets there for example.",
               PresetWindowCommand::kBackup);
    AddCommand(*this, "Restore", CaptionText("Restore from backup"),
               "<name>Restore from backup</name> button lets you restore presets for all Corvanta software from a "
               "single file created by the <reference>Backup</reference> button.",
               PresetWindowCommand::kRestore);

    rootFolder = new PresetFolderItem();
    rootFolder->folder = &manager.presetTree;
    // No tree holds the root item yet, so a failed build has to delete it here. The pointer is
    // cleared as well, since Actualise takes a null rootFolder as a window that is not ready.
    try {
        rootFolder->Build(manager.presetTree);
    } catch (...) {
        delete rootFolder;
        rootFolder = nullptr;
        throw;
    }

    // The first preset speaks for the whole document. Without a name on it, or without any preset,
    // the window gets no search field, information field, favourites, sorting or rename button,
    // and the fill neither filters nor repairs names.
    YXmlNode* first = FirstPreset(manager.presetTree);
    namedPresets = first != nullptr && first->HasAttribute(YHashedName::FromLiteral("name"));
    // Has to be known before BuildTree, which passes it to the tree, closes the top folders by it
    // and uses it as the initial state of the switch.
    autoOpen = manager.presetTree.CountSubItems(YString("Directory")) >= kAutoOpenFolders;

    auto* splitter = new YSplitter(this, YString("splitter"), false);
    splitter->SetGrid(2, 1);
    SetClientControl(splitter);

    BuildTree(*splitter);
    BuildList(*splitter);
    splitter->SetCellControl(0, 0, folderTree);
    splitter->SetCellControl(1, 0, presetList);

    std::vector<YXmlNode*> presets;
    manager.CollectPresets(manager.presetTree, presets, false);
    // The manager's current preset is looked up by its path among the collected ones. The result
    // can lie outside the vector when there is no match, hence the range test.
    const int32_t index = manager.FindPresetIndex(manager.presetTree, presets, manager.currentPreset->path);
    if (index >= 0 && index < static_cast<int32_t>(presets.size())) {
        // Remembered beyond this selection, because LoadState hands it on together with a way to
        // select it.
        pendingPreset = presets[static_cast<size_t>(index)];
        SelectPreset(pendingPreset);
    }

    AddCloseButton(YString());
    // Built after the first selection, so the refresh that selection causes runs while searchEdit
    // and infoEdit are still null. Both Actualise and ShowPresetInfo test for that, and the tests
    // are also needed for presets without names, where the fields are not made at all.
    if (namedPresets) BuildSearchAndInfo();
}

void PresetWindow::BuildTree(YControl& splitter) {
    folderTree = new PresetFolderTree(&splitter, YString("tree"));
    folderTree->SetWindow(this);
    folderTree->SetCaption(YString("Folders"), 1);
    // This is how choosing a folder fills the list: the tree reports the new selection, and the
    // window's refresh reads the tree's current folder.
    folderTree->SelectionChanged.Connect(this, &PresetWindow::CallActualise);
    folderTree->layoutRatioX = 1;
    folderTree->SetAutoOpen(autoOpen);
    folderTree->enableSaveState = true;
    folderTree->SetHelp(YString(
        "<name>Folders tree</name> lets you organize your presets into any number of folders. Use the buttons at the "
        "bottom of the window to create, rename or delete sub-folders. Note that these are not actual files & "
        "folders on disk, but are records in the preset database."));
    folderTree->SetRoot(rootFolder);
    // A window that starts with auto-open shows its top folders closed at first; the tree opens
    // them as they are selected.
    if (autoOpen) {
        for (YTreeItem* child : rootFolder->children) child->SetFlag(YTreeItem::kOpen, false);
    }

    // The pointer is kept because the switch is read back twice: in OnAutoOpen when the user
    // presses it and in LoadState after saved states were restored.
    autoOpenCommand = &AddSwitch(*folderTree, "AutoOpen", CaptionText("Auto-open"),
                                 "<name>Auto-open</name> switch makes the tree automatically open selected items, so "
                                 "that all sub-folders are visible, whenever you select one. This makes it easier to "
                                 "browse through large structures containing many folders. The switch also makes the "
                                 "browser show all presets available in the selected folder including all sub-folders "
                                 "(except when you select the root folder).",
                                 autoOpen, &PresetWindow::OnAutoOpen);
    // This command and the next have handlers of their own and carry kNone, since they act on the
    // tree alone and do not pass through RunCommand.
    AddCommand(*folderTree, "OpenAll", CaptionText("Open all"),
               "<name>Open all</name> button expands the whole tree, so you can see all of the "
               "folders. This may be handy when editing large preset structures.",
               PresetWindowCommand::kNone, &PresetWindow::OnOpenAll);
    AddCommand(*folderTree, "CloseAll", CaptionText("Close all"),
               "<name>Close all</name> button collapses the whole tree except for the root "
               "folder. This may be handy when editing large preset structures.",
               PresetWindowCommand::kNone, &PresetWindow::OnCloseAll);

    YLayout& rowA = AppendLayout<YSideLayout>(*folderTree, YSideLayout::kBottom);
    YLayout& rowB = AppendLayout<YSideLayout>(*folderTree, YSideLayout::kBottom);
    // The add, rename, delete and import buttons are kept in fields because EnableButtons switches
    // them for the folder shown. It does not touch the export button, which stays usable for the
    // root too.
    addFolderButton = AddButton(*folderTree, rowB, "add", CaptionText("Add"),
                                "<name>Add</name> button creates a new folder in the tree",
                                PresetWindowCommand::kNewFolder, false);
    renameFolderButton = AddButton(*folderTree, rowB, "rename", CaptionText("Rename"),
                                   "<name>Rename</name> button lets you rename the selected folder.",
                                   PresetWindowCommand::kRenameFolder, false);
    deleteFolderButton = AddButton(*folderTree, rowB, "delete", CaptionText("Delete"),
                                   "<name>Delete</name> button deletes the folder including all the presets and "
                                   "subfolders in it.",
                                   PresetWindowCommand::kDeleteFolder, false);
    exportButton = AddButton(*folderTree, rowA, "export", CaptionText("Export"),
                             "<name><img icon=export> Export</name> button lets you export the selected folder "
                             "including all presets and sub-folders into a file, which you can then transfer to any "
                             "computer. Or just use as a back-up.",
                             PresetWindowCommand::kExportFolder, false);
    importButton = AddButton(*folderTree, rowA, "import", CaptionText("Import"),
                             "<name><img icon=import> Import</name> button lets you import a file containing presets "
                             "and sub-folders and add it to the selected folder. The importer will ask you whether to "
                             "destroy the original contents, so that the new presets replace previous ones, or to "
                             "keep both.",
                             PresetWindowCommand::kImportFolder, false);
    if (SecretFeaturesShown()) {
        AddButton(*folderTree, rowA, "importall", CaptionText("Import all"),
                  "<name><img icon=import> Import all</name> button lets you import all files from the specified "
                  "directory and add them to the selected folder.",
                  PresetWindowCommand::kImportAllFiles, false);
        AddButton(*folderTree, rowA, "importall", CaptionText("Authors"),
                  "<name><img icon=analyse> Authors</name> displays a report of the authors creating the presets.",
                  PresetWindowCommand::kAuthorReport, false);
    }
}

void PresetWindow::BuildList(YControl& splitter) {
    presetList = new PresetListBox(&splitter, YString("listbox"), this);
    presetList->SetCaption(YString("Presets"), 1);
    presetList->minClientSizeX = 150;
    presetList->minClientSizeY = 300;
    presetList->enableSaveState = true;
    presetList->SetHelp(YString(
        "<name>Presets list</name> contains all presets available in the selected folder. "
        "<control>Double-click</control> on a preset or use <control>Load</control> button to load a preset. Use the "
        "buttons at the bottom of the list to perform additional changes. Please note that these are not actual "
        "files & folders on disk, but are records in the preset database."));
    // Moving to another row updates only the information field. The list is not refilled, which
    // would replace the very rows the selection moves over.
    presetList->OnSelectionChanged.Connect(this, &PresetWindow::OnPresetSelected);
    // A double-click and the list's activation share one handler, which runs the same command as
    // the Load button.
    presetList->LeftDoubleClickEvent.Connect(this, &PresetWindow::OnLoad);
    presetList->OnActivate.Connect(this, &PresetWindow::OnLoad);
    // The two move events work as a pair. OnRowsReordered only notes which preset was moved and
    // beside which one it landed; OnPresetsMoved uses that note to change the document.
    presetList->OnItemMoved.Connect(this, &PresetWindow::OnPresetsMoved);
    presetList->OnItemsReordered.Connect(this, &PresetWindow::OnRowsReordered);
    presetList->SetFocus();

    YListBox& list = *presetList;
    // Favourites and sorting exist only for named presets. In other windows showFavouriteCommand
    // and sortCommand stay null, which is why OnSwitch and LoadState test them.
    if (namedPresets) {
        AddCommand(list, "Favourite", YCaptionRef::FromStdIcon(Icon("heartfull"), 0),
                   "<name><img icon=heartfull> Favourite</name> button toggles the 'favourite' indicator for the "
                   "selected preset.",
                   PresetWindowCommand::kFavourite);
        showFavouriteCommand = &AddSwitch(list, "ShowFavourite", TextAndIcon("Show", "heartfull"),
                                          "<name><img icon=heartfull> Show</name> button shows only the favourite "
                                          "presets and hides the others.",
                                          false, &PresetWindow::OnSwitch);
        showFavouriteCommand->flags2 |= 0x04;
        sortCommand = &AddSwitch(list, "Sort", CaptionText("Sort"),
                                 "<name><img icon=rotate> Sort</name> button shows the presets sorted alphabetically.",
                                 false, &PresetWindow::OnSwitch);
        sortCommand->flags2 |= 0x04;
    }
    // Random, previous and next are offered for unnamed presets too, as they need only the rows
    // and not their names.
    randomCommand = &AddCommand(list, "RandomPreset", YCaptionRef::FromStdIcon(Icon("randomize"), 0),
                                "<name><img icon=randomize> Random</name> button selects and loads a random preset "
                                "from the current folder. This way you can quickly browse the presets in the folder "
                                "in a completely random order.",
                                PresetWindowCommand::kRandom);
    previousCommand = &AddCommand(list, "Previous", YCaptionRef::FromStdIcon(Icon("lefttriangle"), 0),
                                  "<name><img icon=lefttriangle> Previous</name> button selects and loads the "
                                  "previous preset from the current folder.",
                                  PresetWindowCommand::kPrevious);
    nextCommand = &AddCommand(list, "Next", YCaptionRef::FromStdIcon(Icon("righttriangle"), 0),
                              "<name><img icon=righttriangle> Next</name> button selects and loads the next preset "
                              "from the current folder.",
                              PresetWindowCommand::kNext);

    YLayout& rowC = AppendLayout<YSideLayout>(list, YSideLayout::kBottom);
    YLayout& rowD = AppendLayout<YSideLayout>(list, YSideLayout::kBottom);
    // Kept in a field because it acts on the selected preset and is disabled while the list is
    // empty. The download button beside it needs no preset, so its pointer is dropped and it stays
    // enabled.
    submitButton = AddButton(list, rowC, "OnlinePresetExchange", CaptionText("Submit preset"),
                             "<name><img icon=network> Submit preset</name> button submits the selected preset to the "
                             "online exchange servers and retrieves all the presets currently in the database. This "
                             "feature serves as an online database of presets available for all the user community. "
                             "Please do not submit garbage presets.",
                             PresetWindowCommand::kSubmitPreset, false);
    AddButton(list, rowC, "OnlinePresetExchange", CaptionText("Download presets"),
              "<name><img icon=network> Download presets</name> button retrieves all the presets currently in the "
              "database. This feature serves as an online database of presets available for all the user community. "
              "Please consider participating by submitting your presets as well.",
              PresetWindowCommand::kDownloadPresets, false);
    loadButton = AddButton(list, rowD, "load", CaptionText("Load"),
                           "<name>Load</name> button loads the specified preset. Please note that you can do the same "
                           "thing by double-clicking the preset itself or pressing the Enter key.",
                           PresetWindowCommand::kLoad, false);
    // Not kept in a field: it creates a preset from the current settings and must work in an empty
    // folder as well.
    AddButton(list, rowD, "add", CaptionText("Add"),
              "<name>Add</name> button creates a new preset using the current settings.", PresetWindowCommand::kAddPreset,
              false);
    const bool secret = SecretFeaturesShown();
    if (secret) {
        AddButton(list, rowD, "add", TextAndIcon("Random", "add"),
                  "<name><img icon=add> Add</name> button saves a new preset with a random name.",
                  PresetWindowCommand::kAddRandomPreset, true);
        if (namedPresets) {
            AddButton(list, rowD, "randomrename", TextAndIcon("Random", "pencil"),
                      "<name><img icon=pencil> Random rename</name> button changes the name of the preset to a "
                      "random name.",
                      PresetWindowCommand::kRandomRename, true);
        }
    }
    // For presets without names the field stays null, and EnableButtons passes over it.
    if (namedPresets) {
        renamePresetButton = AddButton(list, rowD, "rename", CaptionText("Rename"),
                                       "<name>Rename</name> button lets you rename the selected preset.",
                                       PresetWindowCommand::kRenamePreset, false);
    }
    replaceButton = AddButton(list, rowD, "replace", CaptionText("Replace"),
                              "<name><img icon=replace> Replace</name> button replaces the selected preset by one "
                              "with current settings.",
                              PresetWindowCommand::kReplacePreset, false);
    deletePresetButton = AddButton(list, rowD, "delete", CaptionText("Delete"),
                                   "<name>Delete</name> button deletes the selected preset.",
                                   PresetWindowCommand::kDeletePreset, false);
    // Unlike the Sort switch above, which orders only the rows through sortList, this button runs
    // a command on the presets themselves. EnableButtons allows it only with rows present and
    // without sub-folders reported by the fill.
    if (namedPresets && secret) {
        sortPresetsButton = AddButton(list, rowD, "sort", CaptionText("Sort"),
                                      "<name><img icon=rotate> Sort</name> button sorts the presets by name. Please "
                                      "note that this change is permanent.",
                                      PresetWindowCommand::kSortPresets, false);
    }
}

void PresetWindow::BuildSearchAndInfo() {
    YLayout& searchRow = AppendLayout<YSideLayout>(*this, YSideLayout::kBottom);
    searchEdit = new YEdit(this, YString("Search"), YString(), true);
    AddWithLabel(*this, CaptionText("Search"), *searchEdit);
    searchEdit->layoutBorderY = 8;
    searchEdit->SetColorizeColor(0xFF7F0000);
    searchEdit->textColorIndex = 2;
    // Each change of the text refills the list through Actualise, which reads the field anew; the
    // search text is not stored anywhere else in the window.
    searchEdit->OnChange.Connect(this, &PresetWindow::OnSearchChanged);
    searchEdit->SetHelp(
        YString("<name>Search</name> filters the list of available presets to those containing the "
                "keywords in name or information."));
    YButton* clear = AddButton(*this, searchRow, "Clear", CaptionText("Clear"),
                               "<name>Clear</name> button deletes all text in the search field.",
                               PresetWindowCommand::kClearSearch, true);
    clear->layoutRatioX = 0;

    YLayout& infoRow = AppendLayout<YSideLayout>(*this, YSideLayout::kBottom);
    infoEdit = new YEdit(this, YString("info"), YString(), true);
    infoEdit->MakeMultiLine();
    infoEdit->contentLines = 5;
    infoEdit->layoutRatioY = 100;
    infoEdit->minClientSizeY = 80;
    infoEdit->SetCaption(YString("Preset information"), 1);
    infoEdit->collapsible = true;
    infoEdit->SetCollapsed(true);
    // The field only displays what ShowPresetInfo puts there for the selected preset. Changes go
    // through the Edit command added below, so typing here could not get lost on the next
    // selection.
    infoEdit->SetReadOnly(true);
    infoEdit->SetHelp(
        YString("<name>Preset information</name> field contains optional information about the preset, "
                "which you can edit when creating or renaming the preset."));
    infoRow.AddControl(*infoEdit);
    YCommand& edit = AddCommand(*infoEdit, "Edit", CaptionText("Edit"), "", PresetWindowCommand::kEditInfo);
    edit.helpText = YString();
}

// Buttons share one listener and differ only in the attached command number. Adding a button
// therefore takes a new PresetWindowCommand value and its handling in the installed commands, not
// another handler. The result may be ignored unless the button has to be enabled and disabled
// later.
YButton* PresetWindow::AddButton(YControl& parent, YLayout& row, const char* name, const YCaptionRef& caption,
                                 const char* help, PresetWindowCommand command, bool tabStop) {
    auto* button = new YButton(&parent, YString(name), caption, YEvent::MakeListener(this, &PresetWindow::OnCommandClick));
    button->Attachments().InsertValue(kCommandTag, static_cast<int64_t>(command));
    button->tabStop = tabStop;
    button->SetHelp(YString(help));
    row.AddControl(*button);
    return button;
}

YCommand& PresetWindow::AddCommand(YControl& on, const char* name, const YCaptionRef& caption, const char* help,
                                   PresetWindowCommand command, void (PresetWindow::*handler)(YEventArgs32B&)) {
    auto made = std::make_unique<YCommand>(YString(name), caption, false);
    made->helpText = YString(help);
    // Commands carry their number in buttonValue, where buttons use an attachment; OnCommandClick
    // reads whichever applies.
    made->buttonValue = static_cast<int32_t>(command);
    made->OnExecute.Connect(this, handler);
    // The control takes over the command. The reference returned points at the object it now owns,
    // so it must not be used after the control has gone.
    return on.AddStateItem(std::move(made));
}

// A switch carries no command number. Its state is a single byte, 1 for on and 0 for off, and the
// handler asks the switch with IsOn instead of receiving the value.
YCommand& PresetWindow::AddSwitch(YControl& on, const char* name, const YCaptionRef& caption, const char* help, bool state,
                                  void (PresetWindow::*handler)(YEventArgs32B&)) {
    auto made = std::make_unique<YCommand>(YString(name), caption, true,
                                           std::vector<uint8_t>{state ? uint8_t{1} : uint8_t{0}});
    made->flags |= YCommand::kSwitch;
    made->helpText = YString(help);
    made->OnExecute.Connect(this, handler);
    return on.AddStateItem(std::move(made));
}

void PresetWindow::OnCommandClick(YEventArgs32B& args) {
    PresetWindowCommand command;
    // Two kinds of sender arrive here. A command comes as args.object and holds its number itself;
    // for a button the object is null and the number is looked up on the sender. The cast relies
    // on the object being a YCommand, so events with other objects must not be connected to this
    // handler.
    if (args.object != nullptr) {
        command = static_cast<PresetWindowCommand>(static_cast<YCommand*>(args.object)->buttonValue);
    } else {
        auto* button = static_cast<YControl*>(args.sender);
        if (button == nullptr) return;
        // A control without the tag yields -1, which is passed on as a command value like any
        // other number.
        command = static_cast<PresetWindowCommand>(button->Attachments().FindValue(kCommandTag, -1));
    }
    RunCommand(command);
}

void PresetWindow::OnLoad(YEventArgs& args) {
    (void)args;
    RunCommand(PresetWindowCommand::kLoad);
}

void PresetWindow::RunCommand(PresetWindowCommand command) {
    // The window knows only the number of a command; what it does is up to the installed object,
    // which gets the window to work on.
    if (g_commands != nullptr) g_commands->Run(*this, command);
}

void PresetWindow::OnSwitch(YEventArgs32B& args) {
    (void)args;
    // Both switches share this handler, and both are read whichever one was pressed. The fields
    // must be set before Actualise, because the fill reads the fields and not the switches.
    if (showFavouriteCommand != nullptr) showFavouritesOnly = showFavouriteCommand->IsOn();
    if (sortCommand != nullptr) sortList = sortCommand->IsOn();
    Actualise();
}

void PresetWindow::OnAutoOpen(YEventArgs32B& args) {
    (void)args;
    // Field and tree are set together. The tree uses the mode to open folders, while Actualise
    // uses the field to decide between the folder's own presets and those of its sub-folders, and
    // hands it to the tree again.
    autoOpen = autoOpenCommand->IsOn();
    folderTree->SetAutoOpen(autoOpen);
}

void PresetWindow::OnOpenAll(YEventArgs32B& args) {
    (void)args;
    folderTree->OpenAllFolders();
}

void PresetWindow::OnCloseAll(YEventArgs32B& args) {
    (void)args;
    folderTree->CloseAllFolders();
}

void PresetWindow::OnSearchChanged(YEventArgs24& args) {
    (void)args;
    Actualise();
}

void PresetWindow::LoadState(YXmlNode& node) {
    // The preset found by Build goes along with a callback, so that a selection made while loading
    // runs through SelectPreset and brings the folder, the rows and the current row into line.
    LoadPresetWindowState(*this, *folderTree, *presetList, node, pendingPreset,
                          [this](YXmlNode& preset) { SelectPreset(&preset); });
    // The switches' states came back with the window's state.
    if (autoOpenCommand != nullptr) autoOpen = autoOpenCommand->IsOn();
    // These two switches are missing when presets have no names, and the fields then keep their
    // values.
    if (showFavouriteCommand != nullptr) showFavouritesOnly = showFavouriteCommand->IsOn();
    if (sortCommand != nullptr) sortList = sortCommand->IsOn();
}

void InstallPresetWindow() {
    // The commands are installed before the factory, so a window made through the factory does not
    // come up ahead of them.
    InstallPresetWindowCommands();
    // The factory hands the new window to its caller, who owns it; the owner argument is only
    // passed on to the window's creation.
    SetPresetWindowFactory([](YPresetManager& manager, YControl* owner) -> std::unique_ptr<YControl> {
        return std::make_unique<PresetWindow>(manager, owner);
    });
}

}  // namespace veltrane::inline presets
