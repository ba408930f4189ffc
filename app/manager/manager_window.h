#pragma once
// ManagerWindow: the program's one main window. It owns what the user actions, the 100 ms timer
// and the worker thread share (its `model`: records, documents, locks, flags), its boxes
// (`dialogs`, the model's ManagerMessages), the page controls the pages create and read, the
// server site, the self-update state and the worker itself. The run routine builds it on its
// stack under the module's root container: the constructor loads the settings and the catalogue
// (online or OFFLINE), builds the title, the header commands, the tab set with its three pages,
// runs the start actions of the command line and starts the worker. The destructor stops the
// worker, stores the settings and removes the ".md5" side files.
//
// Files: manager_window.cpp (construction and loading), manager_window_header.cpp (title,
// commands, tab set, start actions), manager_window_close.cpp (timer, close guard, shutdown),
// manager_window_scale.cpp (GUI scale); the pages and actions live in their own files.
//
// Threads: built, used and destroyed on the GUI thread; the worker reads and writes the shared
// members of the model under its rules. The timer never ticks during construction.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/catalogue/cache_file_writer.h"
#include "app/catalogue/manager_model.h"
#include "app/download/item_download.h"
#include "app/download/self_update.h"
#include "app/download/server_access.h"
#include "app/install/run_window.h"
#include "app/manager/catalogue_ahead.h"
#include "app/manager/dialog_messages.h"
#include "app/download/enable_actions.h"
#include "core/base/array.h"
#include "core/containers/string_map.h"
#include "core/base/ystring.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/control/control.h"
#include "gui/control/gui_timer.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline io {
class YMemoryStream;
}
namespace veltrane::inline gui {
class YButton;
class YCheckBox;
class YEdit;
class YPanel;
class YPathEdit;
class YProgressBar;
class YScrollerContainer;
class YSideLayout;
class YStaticText;
class YTabSet;
}  // namespace veltrane::inline gui

namespace veltrane::inline app {

class DownloadThread;
class ManagerWindow;
struct WorkerJobs;

/// The window's model: the catalogue operations' hooks into the window (the action controls, the
/// worker's wake-up, repainting and the layout) reach the window that holds it.
class ManagerWindowModel final : public ManagerModel {
public:
    explicit ManagerWindowModel(ManagerWindow& window) : window_(window) {}
    void EnableActions(bool enable) override;
    void WakeWorker() override;
    void RepaintWindow() override;
    void UpdateWindowLayout() override;

private:
    ManagerWindow& window_;
};

class ManagerWindow : public YPlainControl, public YTimer, public RunWindow {
public:
    /// Builds the whole window under `parent` (the module's root container) on the GUI thread;
    /// throws the YException the run routine reports (exit code 5). In a silent run the pages are
    /// built all the same, but the window is never shown and the timer never ticks. The run's
    /// options and its state (the data folder the run routine found) become the model's
    /// (model.options, model.state) before anything is read.
    ManagerWindow(YControl* parent, const RunOptions& options, const RunState& state);
    /// Stops the worker, stores the settings (only when no newer setup was prepared) and closes
    /// the log; see manager_window_close.cpp.
    ~ManagerWindow() override;

    // ---- For the run routine ----
    /// False when a newer setup was prepared: the run launches SelfUpdateSetupPath instead.
    bool UpToDate() const { return selfUpdate.upToDate; }
    const YString& SelfUpdateSetupPath() const { return selfUpdate.setupPath; }
    /// Whether the worker thread runs (one never started counts as not running).
    bool WorkerRunning() const;
    /// Waits for the worker without a time limit (silent runs); nothing when it never started.
    void WaitForWorker();

    // ---- Control overrides (manager_window_close.cpp) ----
    /// Both 0: the window has no content size of its own.
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// The close guard: asks before a running job is cut off.
    bool QueryClose() override;
    /// The window is gone (another program destroyed it): it closes as QueryClose's questions
    /// answered Yes close it; the settings are saved as at every end.
    void OnDestroyedOutside() override;
    /// The 100 ms tick: the two finish handlers, then the shared status.
    void OnTimer() override;

    // ---- Close, pending marks, shutdown (manager_window_close.cpp) ----
    /// The "Close" button of the plug-in page.
    void OnCloseButton();
    /// Clears every package's and plug-in's marks and saves the three settings files.
    void ClearPendingActions();
    /// Saves Settings.xml, SettingsPackage.xml and SettingsPlugins.xml as XML text, each failure
    /// swallowed on its own.
    void SaveSettingsFiles();
    /// Saves Settings.xml alone (failure swallowed).
    void SaveAddonSettings();
    /// Writes the thirteen keys of the close into PackageSettings, in their order.
    void StoreSettingKeys();

    // ---- Title, header commands, tab set, start actions (manager_window_header.cpp) ----
    /// The title mark-up: the icon cell and "YVeltrane" (" - OFFLINE MODE" when offline).
    static YString TitleMarkup(bool offline);
    /// The title's text: the product name (" - OFFLINE MODE" when offline); the native window's title.
    static YString TitleText(bool offline);
    /// DataFolder + "ico.tga" at half its 44 x 44 pixels (density 2), which every window then
    /// carries; without a readable file the windows' generated icon.
    void LoadTitleIcon();
    /// The title band's caption at the style's scale: the icon is 44 x 44 pixels times the
    /// window's style scale (density 2); its cell's width scales with the mark-up.
    void ShowTitle();
    /// The control base's reset, then the title at the new scale.
    void OnStyleChanged() override;
    void AddHeaderCommands();
    void BuildTabSet();
    /// A transparent page added to the pane's fill layout and to the tab set under `caption`.
    YPanel* AddPage(const YString& caption);
    /// The pages' start state after all pages are built.
    void ApplyStartState();
    /// The command line's and the settings' start actions.
    void RunStartActions();
    /// Starts the worker (unless ExitAtStart, an exit code or a run that already ended): binds its
    /// jobs and hooks first.
    void StartWorker();
    /// In OFFLINE mode: the offline buttons and the three plug-in actions follow the offline data.
    void UpdateControlsForOfflineMode();
    /// Fills actionEnabler.controls from the page controls.
    void FillActionControls();

    // ---- GUI scale (manager_window_scale.cpp) ----
    void OnScaleDown();
    void OnScaleUp();
    /// Changes the scale by delta (0 applies the stored value) within 0.4 to 2.0 and below the
    /// largest scale at which the window fits its work area; nothing while the window is
    /// maximised. The shown windows of the style take their new natural size around their centres.
    /// Errors are logged.
    void UpdateScale(double delta);
    /// Gives the style the scale `guiScale` and applies it to the windows.
    void ApplyScale();
    /// Whether the window's natural size fits its work area.
    bool FitsWorkArea();

    // ---- The action controls (ActionEnabler) ----
    void EnableActions(bool enable);
    void EnableOfflineDataActions(bool enable);

    // ---- RunWindow ----
    YProgressTextControl* FileInfo() override;
    void SetVersionCaption(const YString& text) override;
    void EnableProgressBar() override;
    void DisableProgressBar() override;
    void ResetOfflineDataButton() override;
    void ShowDownloadStatus(const YString& text, double progress) override;
    void StartInstallChange() override;
    void RequestWorkerStop() override;

    // ---- Plugins page: grid, tiles, toolbar, filters (plugins_page*, plugin_tile*) ----
    void BuildPluginsPage(YPanel* page);
    /// After an offline folder was loaded: a page that holds nothing yet (a fresh machine) is
    /// built from the documents now in the model (the plug-in grid and its filter boxes from the
    /// definition, the pack tiles from the content-pack list), and the pages get their start
    /// state. A page that shows records keeps them. GUI thread.
    void ShowLoadedCatalogue();
    void OnPluginTileChanged();
    void OnPluginTileRefused(const YString& text);
    void OnPluginTileClicked(YControl* sender);
    void OnPluginWebPage(YControl* sender);
    void OnBundleButton(YControl* sender);
    void SelectBundle(const YString& bundle, bool select);
    void ApplyCategoryFilter();
    void ApplySearchFilter();
    void UpdateSelectedCount();
    void OnCategoryFilterChanged(YControl* sender);
    void OnSearchTextChanged();
    void OnClearSearch();
    void OnSelectAll();
    void OnSelectNone();

    // ---- Versions, repair, install / change, uninstall all, package updates ----
    /// The version panel of the plug-in page.
    void BuildVersionPanel(YControl* parent);
    void OnVersionSelected();
    void OnAllowBetasChanged();
    void RepairInstallation();
    void InstallChange(bool repair, bool redownload);
    void UninstallAll();
    /// True when it started a package update (runningAction 3 or 4).
    bool CheckForUpdates(bool newDataLoaded);
    void ClearOldPackageFiles();

    // ---- Offline installation data (app/offline) ----
    /// The worker's offline-folder job; true when the folder is complete.
    bool CreateOfflineData();
    bool PrepareOfflineFolder();
    void OnOfflineDataCreated();
    void OnDownloadOfflineInstallData();
    void OnSelectOfflineAddons();
    void SetOfflineDataCancel(bool cancel);
    void OnLoadOfflineDataButton();
    void OnLoadOfflineInstallData(const YString& folder);

    // ---- Content packs: uninstall window, AddonsInstall.xml ----
    void OnUninstallAddons();
    void ReadAddonsInstallFile();

    // ---- Settings page (settings_page.cpp) ----
    void BuildSettingsPage(YPanel* page);
    /// Refuses to leave no plug-in format checked: `sender` is checked again.
    void OnPluginFormatChanged(YControl* sender);
    void OnVST64PluginsPathChanged();
    void OnDownloadPathChanged();
    void OnOfflineFolderPathChanged();
    void OnRhythmoraPathChanged();
    void OnSampleRootChanged();
    void OnDeleteInstallationPackages();

    // ---- Content-pack page and the window's status line (content_page.cpp) ----
    void BuildContentPackPage(YPanel* page);
    /// The pack tiles and the filter boxes of the content-pack page from model.products (none
    /// when it is empty); the boxes go before the page's spacer once it exists. GUI thread.
    void BuildContentPackTiles();
    void OnAddonFilterChanged(YControl* sender);
    void OnAddonDownloadInstall(YControl* sender);
    void OnAddonWebPage(YControl* sender);
    void OnAddonStatusDoubleClick(YControl* sender);
    void OnAddonFilesDropped(const YArray<YString>& files);
    void OnInstallAllAddons();
    void OnInstallAddonsManually();

    // ======================= State, in construction order =======================
    /// Records, documents, locks and the flags shared with the worker; made first, gone last.
    ManagerWindowModel model{*this};
    /// The server bases (ServerBase, CatalogueServerBase) and the download-override folder.
    ServerSite site;
    /// Why the start-up connection test failed (OFFLINE mode); empty online.
    YString connectionFailure;
    /// The versions database, the newest version, the prepared setup and UpToDate.
    SelfUpdateState selfUpdate;
    YString uninstallFolder;  // data folder + "Uninstall"
    /// Writes the kept definition and database while the window is built; done before the
    /// second half of the build (and before anything else is saved).
    CacheFileWriter catalogueCaches;
    /// The catalogue files the connection probe fetched while the settings were read; let go of
    /// once the database is loaded.
    CatalogueAhead catalogueAhead;
    /// The style's colour-settings window, or null.
    std::unique_ptr<YControl> colorSettingsWindow;
    uint8_t is64BitBuild = 1;
    uint8_t defaultOfflineInstallerPC = 1;
    uint8_t defaultOfflineInstallerMac = 0;
    YBitmap titleIconSource;  // 44 by 44, as loaded
    YBitmap titleIcon;        // the band's: 44 by 44 times the style's scale
    double guiScale = 1.0;
    double appliedScale = 1.0;  // the scale the style was last given

    // The tab set: the panel "YVeltraneTabs", its tab set, its pane and the pages.
    YPanel* tabsPanel = nullptr;
    YTabSet* tabSet = nullptr;
    YPanel* tabsPane = nullptr;
    YPanel* pluginsPage = nullptr;
    YPanel* contentPackPage = nullptr;
    YPanel* settingsPage = nullptr;
    // The content-pack page's tile area, its top row and the spacer before its buttons.
    YScrollerContainer* contentScroller = nullptr;
    YSideLayout* contentTopRow = nullptr;
    YControl* contentSpacer = nullptr;

    // Page controls (owned by the control tree; null until their page builds them).
    YPathEdit* offlineFolderEdit = nullptr;
    YPathEdit* vst64FolderEdit = nullptr;
    YPathEdit* addonDownloadPathEdit = nullptr;
    YPathEdit* rhythmoraPathEdit = nullptr;
    YPathEdit* sampleRootEdit = nullptr;
    /// The cells of the format boxes and of "TNLInstr"; the planning reads them (formatBoxes).
    bool vstChecked = true;
    bool vst3Checked = true;
    bool aaxChecked = true;
    bool tonalithInstrumentsChecked = true;
    /// Opens a content pack's web page; tests replace it to record the address.
    std::function<void(const YString&)> openAddonWebPage;
    YButton* downloadOfflineDataButton = nullptr;
    YButton* loadOfflineDataButton = nullptr;
    int32_t tickCount = 0;
    /// A layout asked for off the window's thread (the worker's): the next timer tick lays out.
    std::atomic<bool> layoutRequested{false};
    YButton* offlineAddonsButton = nullptr;
    YButton* installChangeButton = nullptr;
    YButton* uninstallAllButton = nullptr;
    YButton* repairButton = nullptr;
    YButton* installAllAddonsButton = nullptr;
    YButton* uninstallAddonsButton = nullptr;
    YButton* installManuallyButton = nullptr;
    YButton* deletePackagesButton = nullptr;
    YCheckBox* offlineInstallerPCCheck = nullptr;
    YCheckBox* offlineInstallerMacCheck = nullptr;
    YString offlineDownloadCaption = "Download offline installation data";
    /// The category headings of the plug-in grid in definition order, the hidden category last.
    std::vector<YControl*> categoryHeadings;
    /// Plug-in category -> shown, bound to the category filter check boxes.
    YStringMap<uint8_t> categoryFilter;
    uint8_t showBetaAddons = 0;
    YStaticText* selectedCountLabel = nullptr;
    YStaticText* pluginVersionLabel = nullptr;
    YStaticText* installerVersionLabel = nullptr;
    int32_t selectedTileAlpha = 55;
    /// A silent uninstall found nothing to do: no worker, no modal run.
    uint8_t exitAtStart = 0;
    YStaticText* statusText = nullptr;
    YProgressBar* progressBar = nullptr;
    /// The status line as the content-pack installers' progress targets (model's reporter).
    std::unique_ptr<YProgressTextControl> statusLineText;
    std::unique_ptr<YProgressBarControl> statusLineBar;
    YEdit* searchEdit = nullptr;
    YCheckBox* vstCheck = nullptr;
    YCheckBox* vst3Check = nullptr;
    YCheckBox* aaxCheck = nullptr;
    YCheckBox* tonalithInstrumentsCheck = nullptr;
    YCheckBox* autoPackageUpdateCheck = nullptr;
    YCheckBox* autoSelfUpdateCheck = nullptr;
    YCheckBox* autoClearPackagesCheck = nullptr;
    YCheckBox* allowBetaCheck = nullptr;
    YControl* versionSelector = nullptr;
    /// Index of the chosen version (key ManualPluginVersion) and the one last confirmed.
    int32_t manualPluginVersion = 0;
    int32_t confirmedPluginVersion = 0;

    /// The boxes over this window: the model's messages.
    DialogMessages dialogs{this};
    /// The enable rule over the action controls.
    ActionEnabler actionEnabler{model};
    /// What DownloadItem needs of the window; bound before the worker starts.
    ItemDownloadContext downloads;
    /// The one "FileInfo" text of the package runs.
    FileInfoText fileInfo{this};
    /// The worker thread; made and started at the end of construction.
    std::unique_ptr<DownloadThread> worker;
    /// The run was ended (RequestWorkerStop) while the window was being built, before its worker
    /// existed: a silent run with nothing to do. The worker is then not started, since a stop
    /// requested before the start would be lost and the silent wait would never end.
    bool runEndedBeforeWorker = false;

private:
    // Construction, first half (manager_window.cpp).
    /// Both halves of the construction after the window itself exists.
    void Build();
    /// Title to worker start, offline controls (manager_window_header.cpp).
    void BuildSecondHalf();
    void LoadSettingsFiles();
    /// The folder "!DownloaderOverride.xml" names, or empty (its error shown).
    YString ReadOverrideFolder();
    /// The site the settings would give, from the root start tag of SettingsPackage.xml alone.
    ServerSite StartupSite(const YString& overrideFolder) const;
    void ReadSettingKeys();
    void LoadDefinition();
    /// Keeps the definition read from text (the form served as YBX is kept as it came).
    void KeepDefinition();
    YString KeptDefinitionPath() const;
    void LoadProducts();
    void ReportMode();
    void LoadDatabase();
    /// Fetches the catalogue file at the server path into the stream (rewound), or takes what the
    /// probe fetched of it; on a failure shows `failure` with the error (not in silent runs), logs
    /// `failure` and returns false.
    bool FetchCatalogue(const char* path, const char* failure, YMemoryStream& stream);
    /// Binds the download context's and the worker's hooks to this window.
    void BindDownloadHooks();
    WorkerJobs MakeWorkerJobs();
    // Event adapters of the header commands and the tab set.
    void OnScaleDownCommand(YEventArgs32B& args);
    void OnScaleUpCommand(YEventArgs32B& args);
    void OnTabChanged(YEventArgs24& args);
    // Event adapters of the Settings page and the content-pack page.
    void OnPathEditChanged(YEventArgs24& args);
    void OnFormatBoxChanged(YEventArgs24& args);
    void OnSettingsButton(YEventArgs32B& args);
    void OnAddonFilterBox(YEventArgs24& args);
    void OnAddonButton(YEventArgs32B& args);
    void OnAddonStatusText(YEventArgs24& args);
    void OnAddonFilesEvent(YEventArgs32B& args);
    /// The shutdown of the destructor, before the members go.
    void Shutdown();
    /// Ends the modal runs of the other top-level windows (the worker's boxes) with 2, the value
    /// of a box closed without an answer.
    void EndOtherModalRuns();
};

/// Readers of the outside files of the construction (fuzzed).
/// DownloadPath with the maker's folder joined on unless it already ends in "Corvanta".
YString WithMakerFolder(const YString& path);
/// The "Path" child of a DefaultPaths document whose "id" is "vstplugins64": its text, or empty.
YString DefaultVstFolder(YXmlNode& defaultPaths);
/// The keys of SettingsPackage.xml the construction reads, with their defaults applied.
struct StartupSettings {
    YString downloadPath;      // always ending in "Corvanta"
    YString vst64PluginsPath;  // empty only with cloudHost
    YString vst3CustomPath;
    YString offlineFolderPath;  // downloadPath when missing or empty
    YString installedVersion;   // "17" when missing or empty
};
/// Reads the keys from the package settings' root. `downloads` is the Downloads folder,
/// `defaultVst` the DefaultPaths.xml folder (may be empty), `vstFallback` the folder used when
/// neither names one; with `cloudHost` no VST folder is read.
StartupSettings ReadStartupSettings(const YXmlNode& packageSettings, const YString& downloads, const YString& defaultVst,
                                    const YString& vstFallback, bool cloudHost);
/// The text of an override document's root element.
YString OverrideFolderOf(YXmlNode& overrideDocument);

}  // namespace veltrane::inline app
