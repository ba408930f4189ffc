#pragma once
// The preset manager that every editor with presets owns. It binds one owner (the object whose
// settings a preset holds) to one presets file, keeps that file's contents in memory as an XML
// tree of "Directory" folders and "preset" elements, re-reads it only when its size or last-write
// time changed, and writes it back after every change. On it work the preset bar and the
// clipboard buttons, the presets menu, the presets window and the online exchange.
//
// Files (preset set Echo): the user file "Echo.presets" in the user data folder, its all-users
// twin of the same name in the all-users data folder, and the factory file "Echopresets.xml" in
// the user data folder. An explicit file replaces the user file and its twin and has no factory
// file. The tree's root element is named "Echopresets" in both cases.
//
// A preset path names a preset: the "Name" of each folder below the root, then the preset's
// "name", joined by '~' ("Pads~Warm~Slow choir"); a preset without "name" is "~" and its index
// in the flat list ("~3").
//
// GUI thread only; no locks. Two managers of one preset set keep their own trees and see each
// other's writes through the file's size and time.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/events/event.h"
#include "core/base/ystring.h"
#include "core/time/date_time.h"
#include "gui/control/preset_owner.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline core {
class YCommand;
}
namespace veltrane::inline gui {
class YControl;
class YMenu;
}  // namespace veltrane::inline gui

namespace veltrane::inline presets {

class PresetCommand;

/// The identity of the current preset: its display name and its preset path; both empty while
/// none is current.
struct CurrentPresetInfo {
    YString name;
    YString path;
};

class YPresetManager : public YEventReceiver {
public:
    /// Unbound, empty tree, title "Presets", the exchange at the program's web address.
    YPresetManager();
    /// Closes and deletes the presets window; the commands belong to their window and stay.
    ~YPresetManager() override;
    YPresetManager(const YPresetManager&) = delete;
    YPresetManager& operator=(const YPresetManager&) = delete;

    // ---- Binding and files ----
    /// Stores owner and editor always. When name and file both equal the stored ones (ignoring
    /// case) nothing else happens; otherwise the tree is emptied, name and file are stored and
    /// the presets window is closed. The current preset stays.
    void Setup(PresetOwner* owner, const YString& presetSetName, YControl* editor, const YString& presetFile);
    /// The same with a control as its own preset owner.
    void Setup(YControl* ownerControl, const YString& presetSetName, YControl* editor, const YString& presetFile);
    /// True while an explicit file or a preset-set name is set.
    bool IsBound() const { return !presetFile.IsEmpty() || !presetSetName.IsEmpty(); }

    /// The explicit file's name part (after its last backslash, else its last slash), else the
    /// preset-set name followed by ".presets".
    void GetUserFileName(YString& out) const;
    /// The preset-set name followed by "presets.xml", explicit file or not.
    void GetFactoryFileName(YString& out) const;
    /// The explicit file for both flag values; else the user file name in the user data folder
    /// (flag off) or the all-users data folder (flag on).
    void GetUserFilePath(YString& out, bool allUsers) const;
    /// Empty with an explicit file, else the factory file name in the user data folder.
    void GetFactoryFilePath(YString& out) const;

    /// Brings the tree up to date with the presets file: nothing when the tree holds something
    /// and the file's size and time equal the stamp; else the user file, or when it is missing
    /// the factory file, else the all-users twin. Files are read into a fresh tree: one that
    /// cannot be read leaves the tree as it was; when it is the user file (it exists), there is
    /// no fallback and the next write first keeps it aside as "<name>.unreadable".
    /// Compacts what it loaded (writing it back when that changed something). Unbound: nothing.
    void LoadPresets();
    /// Reads the user file again into a fresh tree, compacts it (saving when that changed
    /// something), marks the root and stamps the file. An unreadable file leaves the tree as it
    /// was. Unbound: nothing.
    void ReloadPresets();
    /// Writes the tree to presetFilePath: marks the root, compacts, saves, stamps. Throws the
    /// save's YException (the tree keeps the change). Unbound: nothing.
    void WritePresetFile();
    /// Records the file's size (-1 when it cannot be opened) and last-write time. Unbound:
    /// nothing. Errors are swallowed.
    void StampFile();
    /// True when the stamp equals the file's size and last-write time.
    bool StampMatchesFile() const;

    // ---- Lists and paths ----
    /// Appends the folder's "preset" children in document order, then each sub-folder's the
    /// same way in the order of their "Name" (case ignored, stable). With topLevel and
    /// "SecretFeatures" off, the folder's "Randomizer" and "Randomizer Multi" are left out.
    void CollectPresets(const YXmlNode& folder, std::vector<YXmlNode*>& list, bool topLevel) const;
    /// The index in the list of the preset with that path, or -1.
    int32_t FindPresetIndex(const YXmlNode& folder, const std::vector<YXmlNode*>& list, const YString& path) const;
    /// The preset path of the element (see above).
    YString GetPresetPath(const YXmlNode& preset, const std::vector<YXmlNode*>& list) const;

    // ---- Loading presets ----
    /// Loads one preset into the owner (a compressed one expanded, shared attributes copied).
    /// True when the owner took it: PresetLoaded is then raised (sender: editor) and the editor
    /// re-measured and laid out. A YException of the owner counts as false; an undecodable
    /// compressed value throws. The current preset does not change.
    bool ApplyPreset(YXmlNode& preset, YControl* control);
    /// The settings of a preset: a compressed one loaded from its value, else a deep copy.
    /// Throws the loader's YException.
    void GetPresetSettings(const YXmlNode& preset, YXmlNode& settings) const;
    /// "SharedAttribute0", "SharedAttribute1", ... from the preset, else from its folder, onto
    /// the settings node; stops at the first number neither has.
    static void CopySharedAttributes(const YXmlNode& preset, YXmlNode& settings);
    /// Next (+1) or Previous (-1) preset at the top level. False when there are no presets.
    bool StepPreset(YControl* control, int32_t step);
    /// A random preset other than the current one (ten draws at most). False without presets.
    bool LoadRandomPreset(YControl* control);
    /// Replaces the current preset's settings with the owner's and writes the file. False
    /// without presets; throws YException "No preset is selected." when the current preset is
    /// not in the file, and the write's YException.
    bool SaveCurrentPreset(YControl* control);
    /// Appends a preset filled quietly by the owner and named `name`, then writes the file.
    /// Returns the name. When the owner declines, the preset is removed again.
    YString CreatePreset(YControl* control, const YString& name);
    /// Appends a preset that the owner fills after asking the user (proposing the suggested
    /// name), then writes the file. False when declined or cancelled: the preset is removed.
    bool AddPreset(YControl* control, const YString& suggestedName);

    // ---- Presets menu and window ----
    /// Opens the presets menu at the mouse: the first 100 top-level presets (values 0-99), then
    /// "Add" (100000), "Presets" (100001) and with withEdit "Edit" (100002). Unbound: nothing
    /// (null). Returns the menu, which belongs to the GUI's current popup.
    YMenu* ShowPresetMenu(YControl* owner, bool withEdit);
    /// The menu's choice by its value (record.value).
    void OnPresetMenuChoice(YEventArgs24& record);
    /// The top-level "preset" element of that index; throws YException "Preset hasn't been
    /// found." when there are fewer.
    YXmlNode* FindRootPreset(int32_t index);
    /// Copies that preset, expanded when it has "compressed" (whatever its value), into target.
    void CopyRootPreset(int32_t index, YXmlNode& target);
    /// Closes the presets window when it is shown; else makes a new one (through the installed
    /// window factory), replacing a hidden one, and shows it (modally when asked or when the
    /// owner's window is modal).
    void ShowPresetsWindow(YControl* owner, bool modal);
    /// Closes and deletes the presets window, if any.
    void ClosePresetsWindow();

    // ---- Services of the editors (preset_services.h) ----
    void UpdatePresetButton();
    bool OnPresetsClick(YControl* control);
    /// The randomizer (preset_randomizer.cpp): draws a preset from the "Randomizer" or
    /// "Randomizer Multi" folder (else from all presets), merges others into it and loads the
    /// result into the owner as edited settings; the current preset is cleared either way, the
    /// button refreshed, the owner's OnRandomized run (unless the chosen folder has
    /// "AllowPostProcessing" 0) and SettingsRandomized raised. Returns 0 when the owner refused,
    /// else the number of candidates (squared for "Randomizer Multi", held to the int32 range);
    /// with fewer than two candidates nothing is loaded. A failure of the owner's load counts as
    /// a refusal and is then rethrown; an undecodable compressed preset throws its YException.
    int32_t Randomize();

    // ---- Preset bar and clipboard buttons (defined with the preset bar) ----
    /// The bar's commands on the window; returns the "Presets" command.
    PresetCommand* CreatePresetBar(YControl* window, int32_t showName, bool menuMode, bool withRandom,
                                   bool withNavigation);
    /// "Copy" and "Paste".
    void CreateClipboardButtons(YControl* window);
    /// The randomizer's "Random" command.
    YCommand* CreateRandomButton(YControl* window, bool textCaption, bool connect);
    bool ClipboardCopy(YControl* control);
    bool ClipboardPaste(YControl* control);
    /// "Create": a preset named by RandomPresetName.
    void OnCreateClick(YControl* control);
    /// The "Presets" command's Destroyed listener: forgets that bar's commands.
    void OnPresetCommandDestroyed(YEventArgs24& record);

    // ---- Online exchange (defined with the exchange) ----
    /// Submits the preset (or only downloads with null) and adds the presets others sent to
    /// "ONLINE EXCHANGE"; returns how many were added.
    int32_t OnlineExchange(YXmlNode* preset, YControl* control);

    // ---- Fields ----
    YString presetSetName;                   // names the presets file and the tree's root
    YString randomizerSuffix;                // appended by the randomizer to its attribute names
    YString presetFile;                      // explicit presets file; empty: the file in the user data folder
    PresetOwner* owner = nullptr;            // not owned
    YControl* editor = nullptr;              // re-laid-out after a load, sender of PresetLoaded; not owned
    YString exchangeAddress;                 // the online exchange's address
    YString exchangeEMail;                   // the user's e-mail address for the exchange; empty unless set
    PresetCommand* presetCommand = nullptr;  // the bar's "Presets" command; owned by its window
    std::vector<YCommand*> commands;         // every command this manager made; owned by their windows
    bool showPresetName = true;              // the "Presets" command carries the current preset's name

    YEvent24 PresetLoaded;        // a preset or pasted settings were loaded; sender: editor
    YEvent24 SettingsRandomized;  // raised by the randomizer; sender: the manager
    YEvent24 RandomPresetLoaded;  // after LoadRandomPreset; sender: the manager
    YEvent24 EditRequested;       // posted by the menu's "Edit"

    CurrentPresetInfo currentPresetInfo;                    // the manager's own record
    CurrentPresetInfo* currentPreset = &currentPresetInfo;  // the record in use

    YXmlNode presetTree;         // root of the presets document
    YString presetFilePath;      // the file last read (or tried)
    YDateTime presetFileTime;    // its last-write time at the last read or write (1980-01-01)
    int64_t presetFileSize = 0;  // its size then (-1: could not be opened)
    std::unique_ptr<YControl, void (*)(YControl*)> presetWindow{nullptr, &DeleteWindow};  // owned
    YString title;                    // the "Presets" caption while no preset is current
    YControl* menuInvoker = nullptr;  // the control the last presets menu was opened on

    /// The number of "SharedAttribute" numbers (0-99).
    static constexpr int32_t kSharedAttributes = 100;
    /// At most this many presets are listed in the menu.
    static constexpr int32_t kMenuPresets = 100;
    static constexpr int64_t kMenuAdd = 100000;
    static constexpr int64_t kMenuPresetsWindow = 100001;
    static constexpr int64_t kMenuEdit = 100002;

private:
    static void DeleteWindow(YControl* window);
    // Loads the presets and fills the flat list; false when unbound or empty.
    bool LoadPresetList(std::vector<YXmlNode*>& list, bool topLevel);
    // Applies the list's element as the current preset, refreshes the button.
    void TakeAsCurrent(YXmlNode& preset, const std::vector<YXmlNode*>& list, YControl* control);
    // Appends an empty preset, lets the owner fill it and writes the file; removes it when the
    // owner declines or the write fails.
    bool AppendPreset(YControl* control, bool quiet, const YString& name, bool setName);
    // Raises PresetLoaded and lays the editor out again after the owner took a preset.
    void AnnouncePresetLoaded();

    ControlPresetOwner controlOwner_;
    bool keepUnreadable_ = false;            // the user file could not be read: keep a copy before writing
    std::shared_ptr<YPresetManager*> self_;  // lets a late menu choice see that the manager is gone
};

}  // namespace veltrane::inline presets
