// The manager window's "Settings" page: the plug-in formats and the VST folder, the automatic
// switches, the package cache, the instruments' content folders and the offline panel, with the
// handlers its controls call. Path changes are written at once; the check boxes at shutdown.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/content/drum_pack.h"
#include "app/run/text_cat.h"
#include "app/run/manager_log.h"
#include "app/manager/manager_window.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "gui/caption/caption.h"
#include "gui/definitions/grid_layout.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/dialogs/path_edit.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/labelled_control.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/text/edit.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/window_settings.h"
#include "gui/control/windows.h"
#include "io/files/file.h"
#include "xml/dom/save_xml_file.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"
#include "xml/module/module.h"

namespace veltrane::inline app {

namespace {

constexpr int32_t kSettingsCaptionTypeNormal = 2;
constexpr int32_t kStdIconBrowse = 121;

const char* const kVstFolderHelp =
    "<name>VST plugins directory (64bit)</name> specifies directory containing 64-bit VST plugins. If you specify and "
    "invalid directory, the VST plugins will not be available.\nIf in doubt, set this folder to ~/.vst/Corvanta";
// The text ends with an open list because BuildSettingsPage appends the definition's hostsVST
// attribute to it. kVst3Help is completed the same way from hostsVST3. Without the attribute the
// help still shows, with no host named after the colon.
const char* const kVstHelp =
    "Installs all VST plugins. You can disable this if you do not need VST plugins.<p>VST is supported by: ";
const char* const kVst3Help =
    "Installs all VST3 plugins. You can disable this if you do not need VST3 plugins.<p>VST3 is supported by: ";
const char* const kAaxHelp = "AAX plug-ins need a host that does not run on this system, so they are not installed here.";
const char* const kInstrumentsHelp =
    "Install main set of Tonalith instruments. The full editions of Tonalith use this set; the free player does not "
    "need it.";
const char* const kAutoPackageHelp =
    "Will the plugins packages be updated automatically without your prompt?<p>If automatic updates are disabled, you "
    "can choose whether to update the packages to the newest version or not.<p>This setting has no function when "
    "installation data are loaded in offline mode: the packages are then updated automatically.";
const char* const kAutoSelfHelp =
    "Will the Veltrane itself be updated automatically without your prompt?<p>We recommend keeping it enabled.";
const char* const kAutoClearHelp =
    "Automatic delete of installation packages<p>If enabled Veltrane will automatically manage to clear unused "
    "installation packages - older or other versions packages.<p>Disable it to keep older versions, for example to "
    "compare them.";
const char* const kDeletePackagesHelp =
    "<name>Delete installation packages</name> allows you to delete ALL installation package files (package cache). "
    "Clear the cache only when you do not expect further installations; it frees up to 700MB.";
const char* const kDownloadPathHelp =
    "<name>Download path</name> Specifies the folder to download the addons to. A sub-folder named Corvanta is always "
    "created inside it, which is why the folder can only be chosen with the browse button. An addon file may be "
    "deleted after its installation, but it is better to keep it.";
const char* const kRhythmoraPathHelp =
    "<name>Rhythmora factory path</name> controls the location of all the Rhythmora data, from samples to rhythms.";
const char* const kSamplePathHelp =
    "<name>Tonalith sample path</name> controls the location of all samples for Tonalith. It is highly recommended to "
    "use a fast SSD drive, so that the streaming is quick enough.";
const char* const kOfflineFolderHelp =
    "<name>Download offline install data to</name> Specifies the folder where all downloaded offline data are saved. "
    "By default, this folder is set to the same location as the 'Download to' folder. When it differs, the offline "
    "download copies the selected addons into it.";
const char* const kOfflineDownloadHelp =
    "<name>Download offline installation data</name> lets you create full offline installation folder. Copy the "
    "folder to a computer without internet access and load it there.";
const char* const kOfflineLoadHelp =
    "<name>Load offline installation data</name> lets you load all offline installation data from a folder made "
    "with \"Download offline installation data\".";
const char* const kInstallerPCHelp =
    "Include the Veltrane installer for PC (MS Windows). If not checked, you can alternatively download the installer "
    "for each platform from our website.";
const char* const kInstallerMacHelp =
    "Include the Veltrane installer for Apple macOS. If not checked, you can alternatively download the installer for "
    "each platform from our website.";
const char* const kOfflineAddonsHelp =
    "Here you can select which addons will be included in the offline installation data.\n Pay attention to Tonalith "
    "and Rhythmora instruments, as these require the essential addons (Tonalith essentials and Rhythmora essentials).";

const char* const kOfflineDownloadFolderChanged =
    "You have changed addon download folder in offline mode, which is used as source for all addons.\nIf you are going "
    "to install addons, you need to load offline installation data again.";
const char* const kNoFormat = "Invalid plugin interface configuration detected. At least one interface must be selected.";
const char* const kNothingToDelete = "Nothing to delete, installation packages have already been cleared.";
// OnDeleteInstallationPackages picks between this question and the next by OfflineMode, since
// offline the deleted packages cannot simply be fetched again.
const char* const kDeleteOffline =
    "Are you sure you want to delete all installation packages?\nSince you are in offline mode, this operation will "
    "prevent any further plugin installations.\n\nNote: To install plugins again, you will need to load the offline "
    "installation data.";
const char* const kDeleteOnline =
    "Are you sure you want to delete all installation packages?\nFuture plugin installations or updates will require "
    "re-downloading these files.";

// Gives empty text both for a null node and for a missing attribute (the empty third argument is
// the default), so callers can append the result to a help text without testing it.
YString SettingsAttribute(const YXmlNode* node, const char* name) {
    YString text;
    if (node == nullptr) return text;
    return node->GetAttributeText(text, YHashedName::FromLiteral(name), YString());
}

/// A stored check-box key: 0 unchecked, anything else checked, missing `fallback`.
uint8_t StoredCheck(YXmlNode& settings, const char* key, int32_t fallback) {
    const YVariant* value = widgetxml::Find(settings, key);
    // The comparison reduces the number to 0 or 1 before it reaches a box, because BoolCell lets a
    // box write its byte straight into a bool. A stored 5 gives 1, a stored 0 gives 0, and a
    // missing key with fallback 1 gives 1.
    return (value != nullptr ? value->ToInt() : fallback) != 0 ? 1 : 0;
}

/// The byte a box shows: a bool cell, written through its bytes (only 0 and 1 are stored).
YCell BoolCell(bool& cell) { return YCell::Linked(reinterpret_cast<uint8_t*>(&cell)); }

// Makes a box inside `parent` and places it in `row`, behind what the row already holds. With a
// linked cell the box works directly on a flag of the window, which must then live as long as the
// box; without one the caller has to ask the box itself for its state.
YCheckBox* AddCheck(YControl& parent, YSideLayout& row, const char* name, const char* caption, const YString& help,
                    YCell cell = YCell()) {
    auto* box = new YCheckBox(&parent, YString(name), YCaptionRef(YString(caption), 24), cell);
    box->SetHelp(help);
    box->layoutRatioX = 0;
    box->layoutBorderX = 8;
    row.AddControl(*box);
    // Each box starts checked. This is only a starting value: a caller with a saved state has to
    // set it afterwards, as BuildSettingsPage does for every box it makes.
    box->SetChecked(YCell::Given(1));
    return box;
}

// Appends a new row to the panel and returns its layout, so that the caller can add controls after
// the title. A null title gives a row without a leading text, as the rows of buttons use it.
YSideLayout& AddSettingsRow(YControl& panel, const char* title) {
    YSideLayout& row = AppendLayout<YSideLayout>(panel, YSideLayout::kTop);
    if (title != nullptr) {
        auto* text = new YStaticText(&panel, YString(), YCaptionRef(YString(title), 24));
        text->layoutRatioX = 0;
        // The same minimum width for each title lets the controls behind short and long titles
        // start at the same x, as long as no title needs more than 220.
        text->minClientSizeX = 220;
        row.AddControl(*text);
    }
    return row;
}

// Each panel gets a side layout of its own on the page, so panels appear in the order of the
// calls. The caller fills the returned panel with rows afterwards.
YPanel* AddPanel(YControl& page, const char* name, const char* caption) {
    auto* panel = new YPanel(&page, YString(name), true);
    panel->SetCaption(YString(caption), kSettingsCaptionTypeNormal);
    AppendLayout<YSideLayout>(page, YSideLayout::kTop).AddControl(*panel);
    return panel;
}

/// The select button shows "Browse" with its icon.
void SetBrowseCaption(YPathEdit& edit) {
    YCaptionRef caption(YString("Browse"), 24);
    caption.Detach().SetStdIcon(kStdIconBrowse);
    edit.SelectButton()->SetCaption(caption);
    edit.SelectButton()->minClientSizeX = 90;
}

/// The label of a path edit: as wide as the widest label of the page's path edits, so that the
/// fields of all of them start at one x (each row is a grid of its own, in panels of their own).
class PathLabel final : public YLabel {
public:
    using Peers = std::vector<PathLabel*>;
    // The label enters itself in the shared list, so a label made later also widens the ones made
    // before it. Each label holds a share of the list, which therefore outlives the local pointer
    // in BuildSettingsPage that created it.
    PathLabel(YControl* parent, const YString& name, const YCaptionRef& caption, std::shared_ptr<Peers> peers)
        : YLabel(parent, name, caption), peers_(std::move(peers)) {
        peers_->push_back(this);
        minimalSizeReusable = false;  // it measures its peers
    }
    // Leaving the list is required: the remaining labels walk it on each measurement and would
    // otherwise call into a destroyed label.
    ~PathLabel() override { std::erase(*peers_, this); }
    // A copy would hold the list without being entered in it, so its peers would never take its
    // width into account.
    PathLabel(const PathLabel&) = delete;
    PathLabel& operator=(const PathLabel&) = delete;

    // Starts from the label's own size and raises only the width to the widest visible peer; the
    // height stays its own. With own widths of 120, 180 and 150, all three labels report 180. If
    // the one of 180 is hidden, the other two report 150.
    void GetContentSize(int32_t& width, int32_t& height) override {
        OwnContentSize(width, height);
        for (PathLabel* peer : *peers_) {
            if (peer == this || !peer->IsVisible()) continue;
            int32_t w = 0, h = 0;
            // Asks for the peer's own size, not its GetContentSize: that one would measure this
            // label again, and the two would call each other without end.
            peer->OwnContentSize(w, h);
            width = std::max(width, w);
        }
    }

private:
    // The qualified call reaches the base class measurement and bypasses the override above, which
    // is what keeps the measuring of peers free of recursion.
    void OwnContentSize(int32_t& width, int32_t& height) { YLabel::GetContentSize(width, height); }
    std::shared_ptr<Peers> peers_;
};

// Builds one row: a container with a two-column grid, holding the label and the path edit. The
// names derive from `name`, so "DownloadPath" gives "DownloadPathRow" and "DownloadPathLabel". The
// edit is returned with no handler connected; the caller does that.
YPathEdit* AddSettingsPathEdit(YControl& panel, const char* name, const char* label, const YString& value,
                               const char* help, const std::shared_ptr<PathLabel::Peers>& labels) {
    auto* row = new YContainer(&panel, Cat(YString(name), YString("Row")));
    AppendLayout<YSideLayout>(panel, YSideLayout::kTop).AddControl(*row);
    auto* edit = new YPathEdit(row, YString(name), YString());
    // The field is filled before the caller connects OnChange, so showing the stored path cannot
    // run the handler that would normalise it and write it to disk again.
    edit->Field()->SetText(value);
    // The label and the field side by side, as a labelled control is added.
    auto& grid = AppendLayout<YGridLayout>(*row, 2);
    auto* shownLabel = new PathLabel(row, Cat(YString(name), YString("Label")), YCaptionRef(YString(label), 24), labels);
    // The label goes into the grid before the edit, which puts it in the first column.
    grid.AddControl(*shownLabel);
    edit->layoutRatioX = 100;
    edit->SetLinkedControl(shownLabel);
    grid.AddControl(*edit);
    SetBrowseCaption(*edit);
    edit->SetHelp(YString(help));
    return edit;
}

}  // namespace

// Builds the three panels from top to bottom and fills them from the model and the settings files.
// Within the plug-in panel the order matters: boxes are made first, then given their saved values,
// and only then are their flags copied to the model. The control pointers kept in the window are
// what the shared handlers below compare the sender with, so a new path edit or button needs a
// branch there as well.
void ManagerWindow::BuildSettingsPage(YPanel* page) {
    // Called for each path edit after AddSettingsPathEdit has returned, thus after its first text
    // was set. All of them share one handler, which tells them apart by pointer.
    auto connectPath = [this](YPathEdit* edit) { edit->OnChange.Connect(this, &ManagerWindow::OnPathEditChanged); };
    // The labels of the page's path edits, which share one width.
    const auto pathLabels = std::make_shared<PathLabel::Peers>();

    // ---- Plug-in settings ----
    YPanel* plugins = AddPanel(*page, "PluginSettingsPanel", "Plugin settings");
    vst64FolderEdit = AddSettingsPathEdit(*plugins, "VST64PluginsPath", "VST plugins directory (64bit)",
                                          model.vst64PluginsPath, kVstFolderHelp, pathLabels);
    connectPath(vst64FolderEdit);

    YSideLayout& formats = AddSettingsRow(*plugins, "Audio plugins installation type");
    // The three format boxes are linked to flags of the window. OnPluginFormatChanged and the
    // model read those flags and need no access to the controls.
    vstCheck = AddCheck(*plugins, formats, "VST", "VST",
                        Cat(YString(kVstHelp), SettingsAttribute(&model.definition, "hostsVST")), BoolCell(vstChecked));
    vst3Check = AddCheck(*plugins, formats, "VST3", "VST3",
                         Cat(YString(kVst3Help), SettingsAttribute(&model.definition, "hostsVST3")),
                         BoolCell(vst3Checked));
    aaxCheck = AddCheck(*plugins, formats, "AAX", "AAX", YString(kAaxHelp), BoolCell(aaxChecked));
    for (YCheckBox* box : {vstCheck, vst3Check, aaxCheck}) box->OnChange.Connect(this, &ManagerWindow::OnFormatBoxChanged);

    YSideLayout& additional = AddSettingsRow(*plugins, "Additional installation settings");
    tonalithInstrumentsCheck = AddCheck(*plugins, additional, "TNLInstr", "Install Tonalith factory instruments",
                                        YString(kInstrumentsHelp), BoolCell(tonalithInstrumentsChecked));
    // This box and the next two are made without a cell, so no flag of the window follows them:
    // their state has to be read from the box.
    autoPackageUpdateCheck = AddCheck(*plugins, additional, "AutoPkgUpdate", "Auto plugin updates",
                                      YString(kAutoPackageHelp));
    autoSelfUpdateCheck = AddCheck(*plugins, additional, "AutoSelfUpdate", "Auto installer updates",
                                   YString(kAutoSelfHelp));
    autoClearPackagesCheck = AddCheck(*plugins, additional, "AutoClearPkgs", "Auto clear packages",
                                      YString(kAutoClearHelp));

    deletePackagesButton = new YButton(plugins, YString(), YCaptionRef(YString("Delete installation packages"), 25));
    deletePackagesButton->SetHelp(YString(kDeletePackagesHelp));
    deletePackagesButton->layoutRatioX = 0;
    deletePackagesButton->minClientSizeX = 220;
    deletePackagesButton->layoutBorderX = deletePackagesButton->layoutBorderY = 4;
    AddSettingsRow(*plugins, nullptr).AddControl(*deletePackagesButton);
    deletePackagesButton->clickEvent.Connect(this, &ManagerWindow::OnSettingsButton);

    // The saved values; a missing key checks its box.
    vstCheck->SetChecked(YCell::Given(StoredCheck(model.packageSettings, "CheckVST", 1)));
    vst3Check->SetChecked(YCell::Given(StoredCheck(model.packageSettings, "CheckVST3", 1)));
    aaxCheck->SetChecked(YCell::Given(StoredCheck(model.packageSettings, "CheckAAX", 1)));
    // AAX needs a host that does not run here: the box shows its stored state only.
    aaxCheck->SetEnabled(false);
    // Records the formats as they stand at start, before the user can change a box. A silent run
    // leaves appliedFormats as it was. For example, a stored CheckVST of 0 with no key for VST3
    // gives 0 and 1 in the first two places.
    if (!model.options.SilentMode) {
        model.appliedFormats[0] = vstChecked ? 1 : 0;
        model.appliedFormats[1] = vst3Checked ? 1 : 0;
        model.appliedFormats[2] = aaxChecked ? 1 : 0;
    }
    tonalithInstrumentsCheck->SetChecked(YCell::Given(StoredCheck(model.packageSettings, "CheckTNLInstr", 1)));
    autoPackageUpdateCheck->SetChecked(YCell::Given(StoredCheck(model.packageSettings, "CheckAutoPkgUpdate", 1)));
    autoSelfUpdateCheck->SetChecked(YCell::Given(StoredCheck(model.packageSettings, "CheckAutoSelfUpdate", 1)));
    autoClearPackagesCheck->SetChecked(YCell::Given(StoredCheck(model.packageSettings, "CheckAutoClearPkgs", 1)));
    // The model receives the addresses of the window's flags, not their values, so a later click
    // is visible through them without another call. The pointers are valid only while this window
    // exists. The index order VST, VST3, AAX must match that of appliedFormats above.
    model.formatBoxes[0] = &vstChecked;
    model.formatBoxes[1] = &vst3Checked;
    model.formatBoxes[2] = &aaxChecked;
    model.instrumentOptionBox = &tonalithInstrumentsChecked;

    // ---- Addon settings ----
    YPanel* addons = AddPanel(*page, "AddonSettingsPanel", "Addon settings");
    addonDownloadPathEdit = AddSettingsPathEdit(*addons, "DownloadPath", "Download to", model.state.DownloadPath,
                                                kDownloadPathHelp, pathLabels);
    // The path cannot be typed, only chosen with the browse button, because OnDownloadPathChanged
    // adds a sub-folder to whatever was chosen.
    addonDownloadPathEdit->Field()->SetReadOnly(true);
    connectPath(addonDownloadPathEdit);

    // This path comes from a configuration of its own and not from the package settings, so it has
    // to be loaded before the edit that shows it is made.
    model.rhythmoraFactoryPath = LoadRhythmoraConfig();
    rhythmoraPathEdit = AddSettingsPathEdit(*addons, "RhythmoraPath", "Rhythmora factory path", model.rhythmoraFactoryPath,
                                            kRhythmoraPathHelp, pathLabels);
    connectPath(rhythmoraPathEdit);

    const YString gpuFile = YModule::GetDataPath_File_User(YString("GPU.xml"), false);
    // Starts at the default, so a missing GPU.xml needs no branch of its own. A file without the
    // SampleRoot attribute ends at the same value through the default passed to GetAttributeText.
    YString sampleRoot = DefaultSampleRoot();
    if (YFile::Exists(gpuFile)) {
        // A damaged file keeps the default; the window still opens.
        ExceptionGuard("Read sample path", [&] {
            YXmlNode gpu;
            LoadManagerDocument(gpu, gpuFile);
            gpu.GetAttributeText(sampleRoot, YHashedName::FromLiteral("SampleRoot"), DefaultSampleRoot());
        });
    }
    // Set even when the default is used, so the global settings and the edit below start with the
    // same path.
    GlobalGuiSettings().SetSampleRoot(sampleRoot);
    sampleRootEdit = AddSettingsPathEdit(*addons, "SampleRoot", "Tonalith sample path", sampleRoot, kSamplePathHelp,
                                         pathLabels);
    connectPath(sampleRootEdit);

    // ---- Offline installation ----
    YPanel* offline = AddPanel(*page, "PluginOfflinePanel", "Offline installation settings");
    offline->SetVisible(true);
    offline->collapsible = true;
    // The panel starts folded; its controls are still built here, so their pointers are set
    // whether or not the user ever opens it.
    offline->SetCollapsed(true);
    offlineFolderEdit = AddSettingsPathEdit(*offline, "OfflineFolderPath", "Download offline installation data to",
                                            model.offlineFolderPath, kOfflineFolderHelp, pathLabels);
    connectPath(offlineFolderEdit);

    YSideLayout& buttons = AddSettingsRow(*offline, nullptr);
    downloadOfflineDataButton = new YButton(offline, YString(), YCaptionRef(offlineDownloadCaption, 25));
    downloadOfflineDataButton->SetHelp(YString(kOfflineDownloadHelp));
    loadOfflineDataButton = new YButton(offline, YString(), YCaptionRef(YString("Load offline installation data"), 25));
    loadOfflineDataButton->SetHelp(YString(kOfflineLoadHelp));
    // Starts disabled and needs a later SetEnabled(true) before the user can load a folder, while
    // the download button beside it can be used at once.
    loadOfflineDataButton->SetEnabled(false);
    for (YButton* button : {downloadOfflineDataButton, loadOfflineDataButton}) {
        // Equal ratios give the two buttons the same share of the row.
        button->layoutRatioX = 50;
        button->layoutBorderX = button->layoutBorderY = 4;
        buttons.AddControl(*button);
        button->clickEvent.Connect(this, &ManagerWindow::OnSettingsButton);
    }

    YSideLayout& include = AddSettingsRow(*offline, "Include in offline installation data");
    offlineInstallerPCCheck = AddCheck(*offline, include, "InstallerPC", "PC installer", YString(kInstallerPCHelp));
    offlineInstallerMacCheck = AddCheck(*offline, include, "InstallerMac", "macOS installer", YString(kInstallerMacHelp));
    // With no stored key these two boxes fall back to a default for each installer, unlike the
    // boxes of the first panel, which fall back to checked.
    offlineInstallerPCCheck->SetChecked(
        YCell::Given(StoredCheck(model.packageSettings, "CheckOffInstallerPC", defaultOfflineInstallerPC)));
    offlineInstallerMacCheck->SetChecked(
        YCell::Given(StoredCheck(model.packageSettings, "CheckOffInstallerMac", defaultOfflineInstallerMac)));
    offlineAddonsButton = new YButton(offline, YString(), YCaptionRef(YString("Addons"), 25));
    offlineAddonsButton->SetHelp(YString(kOfflineAddonsHelp));
    offlineAddonsButton->layoutRatioX = 0;
    offlineAddonsButton->minClientSizeX = 120;
    offlineAddonsButton->layoutBorderX = 4;
    include.AddControl(*offlineAddonsButton);
    offlineAddonsButton->clickEvent.Connect(this, &ManagerWindow::OnSettingsButton);
}

// ---- Event adapters ----

void ManagerWindow::OnPathEditChanged(YEventArgs24& args) {
    // The cast is not checked at run time, so this handler may be connected to YPathEdit controls
    // only, as connectPath does.
    auto* edit = static_cast<YPathEdit*>(static_cast<YControl*>(args.sender));
    const YString text = edit->Field()->GetText();
    // Each branch stores the raw text first and then calls the handler without arguments. The
    // handler takes the text from where it was stored, normalises it in place and saves it, so the
    // two steps cannot be swapped.
    if (edit == vst64FolderEdit) {
        model.vst64PluginsPath = text;
        OnVST64PluginsPathChanged();
    } else if (edit == addonDownloadPathEdit) {
        model.state.DownloadPath = text;
        OnDownloadPathChanged();
    } else if (edit == rhythmoraPathEdit) {
        model.rhythmoraFactoryPath = text;
        OnRhythmoraPathChanged();
    } else if (edit == sampleRootEdit) {
        GlobalGuiSettings().SetSampleRoot(text);
        OnSampleRootChanged();
    } else if (edit == offlineFolderEdit) {
        model.offlineFolderPath = text;
        OnOfflineFolderPathChanged();
    }
}

void ManagerWindow::OnFormatBoxChanged(YEventArgs24& args) { OnPluginFormatChanged(static_cast<YControl*>(args.sender)); }

void ManagerWindow::OnSettingsButton(YEventArgs32B& args) {
    // The buttons have empty names and are told apart by pointer. A sender that matches none of
    // the four is ignored.
    auto* sender = static_cast<YControl*>(args.sender);
    if (sender == deletePackagesButton) OnDeleteInstallationPackages();
    else if (sender == downloadOfflineDataButton) OnDownloadOfflineInstallData();
    else if (sender == loadOfflineDataButton) OnLoadOfflineDataButton();
    else if (sender == offlineAddonsButton) OnSelectOfflineAddons();
}

// ---- Handlers ----

namespace {

// Puts the key into the settings document and then writes the whole document, so other keys
// changed in memory since the last save go to disk with it. The guard covers only the write: if
// that fails, the new path still stands in the document and a later save can store it.
void StorePathKey(ManagerWindow& window, const char* key, const YString& path) {
    widgetxml::SetText(window.model.packageSettings, key, path);
    ExceptionGuard("Save SettingsPackage.xml", [&] {
        SaveXmlFile(window.model.packageSettings, window.model.packageSettingsPath, false,
                    window.model.packageSettingsSaved);
    });
}

}  // namespace

// The normalised form replaces the raw text in the model before it is stored, so memory and file
// hold the same spelling of the path.
void ManagerWindow::OnVST64PluginsPathChanged() {
    model.vst64PluginsPath = YFile::NormalizePath(model.vst64PluginsPath);
    StorePathKey(*this, "VST64PluginsPath", model.vst64PluginsPath);
}

void ManagerWindow::OnOfflineFolderPathChanged() {
    model.offlineFolderPath = YFile::NormalizePath(model.offlineFolderPath);
    StorePathKey(*this, "OfflineFolderPath", model.offlineFolderPath);
}

void ManagerWindow::OnDownloadPathChanged() {
    if (model.state.OfflineMode) dialogs.ShowInformation(YString(kOfflineDownloadFolderChanged));
    // The folder is kept in memory as it is written to the file.
    model.state.DownloadPath = WithMakerFolder(YFile::NormalizePath(model.state.DownloadPath));
    // Has to follow the line above: this second copy of the folder must include the normalisation
    // and the added sub-folder, not the text the user chose.
    model.state.AddonDownloadFolder = model.state.DownloadPath;
    StorePathKey(*this, "DownloadPath", model.state.DownloadPath);
}

// Saved through SaveRhythmoraConfig and not StorePathKey, as this path is kept outside the package
// settings. An error is shown to the user here; when only the save failed, the model keeps the new
// path for this run.
void ManagerWindow::OnRhythmoraPathChanged() {
    try {
        model.rhythmoraFactoryPath = YFile::NormalizePath(model.rhythmoraFactoryPath);
        SaveRhythmoraConfig(model.rhythmoraFactoryPath);
    } catch (const YException& error) {
        dialogs.ShowErrorMessage(error.Message());
    }
}

void ManagerWindow::OnSampleRootChanged() {
    try {
        GpuSettings& gui = GlobalGuiSettings();
        // Reads back the raw text that OnPathEditChanged has just put into the global settings and
        // replaces it with the normalised form. `gui` is a reference, so the change is made in the
        // shared object.
        gui.SetSampleRoot(YFile::NormalizePath(gui.SampleRoot()));
        if (Gui() != nullptr) Gui()->ReloadGpuSettings();
        else SaveGpuSettings(gui, GpuSettingsPath());
    } catch (const YException& error) {
        dialogs.ShowErrorMessage(error.Message());
    }
}

// Keeps at least one of VST and VST3 on. It relies on the linked flags already holding the new
// state when OnChange arrives. With VST off, clearing VST3 brings the message and VST3 is checked
// again, while VST stays off; clearing VST with VST3 on returns at once.
void ManagerWindow::OnPluginFormatChanged(YControl* sender) {
    // AAX is never installed here (its box is disabled), so it does not count as a format left on.
    if (vstChecked || vst3Checked) return;
    dialogs.ShowInformation(YString(kNoFormat));
    // Only the box just cleared is restored. Should this call raise OnChange again, the test at
    // the top ends the second pass, since the format is on by then. A null sender, or one that is
    // no check box, changes nothing.
    if (auto* box = dynamic_cast<YCheckBox*>(sender)) box->SetChecked(YCell::Given(1));
}

// Looks for the folder before asking, so the user is not asked to confirm a deletion with nothing
// to delete. The question depends on the mode, and any answer but yes leaves disk and model
// untouched.
void ManagerWindow::OnDeleteInstallationPackages() {
    const YString cache = JoinPath(model.state.DataFolder, YString("PKG"));
    if (!YFile::Exists(cache)) {
        dialogs.ShowErrorMessage(YString(kNothingToDelete));
        return;
    }
    if (!dialogs.AskQuestion(YString(model.state.OfflineMode ? kDeleteOffline : kDeleteOnline), true)) return;
    try {
        // Removes the PKG folder itself and not just its files, so a second call finds no folder
        // and reports that there is nothing to delete.
        YFile::RemoveTree(cache);
        dialogs.ShowInformation(YString("All packages have been successfully deleted."));
        // Reached only when RemoveTree did not throw. Each record must forget its downloaded file,
        // or the model would go on counting on packages that are gone; StoreState passes the
        // change on.
        for (PackageItem* package : model.packages) {
            package->downloaded = 0;
            package->StoreState();
        }
        if (model.state.OfflineMode) {
            // Cleared before UpdateControlsForOfflineMode runs, so that the controls are set from
            // the new state and not from the one before the deletion.
            model.state.OfflinePackagesPresent = false;
            UpdateControlsForOfflineMode();
        }
    } catch (const YException& error) {
        dialogs.ShowErrorMessage(Cat(YString("Unable to delete installation packages, error: "), error.Message()));
    }
}

}  // namespace veltrane::inline app
