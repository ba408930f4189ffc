#pragma once
// ManagerModel: what the manager window holds besides its controls - the record arrays, the
// catalogue and settings documents, the path variables, the locks and the flags the GUI thread
// and the worker share - with the window's catalogue operations as members. The manager window
// holds one (ManagerWindowModel, whose hooks reach the window); tests build one alone.
//
// Threads: built and destroyed on the GUI thread. The record arrays and documents change only
// under itemListLock (or on the GUI thread before the worker starts); installFinished, runActive
// and workerPollMs are atomics; installationRunning and installingItem are read without a lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/catalogue/path_variables.h"
#include "app/catalogue/record_views.h"
#include "app/run/run_options.h"
#include "app/run/run_state.h"
#include "core/base/array.h"
#include "core/containers/string_map.h"
#include "core/progress_port.h"
#include "core/base/ystring.h"
#include "core/base/lock.h"
#include "xml/dom/save_xml_file.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

class AddonItem;
class PackageItem;
class PluginItem;
struct InstallPlan;

/// The modal boxes the catalogue operations show; the manager window installs the dialogs.
class ManagerMessages {
public:
    virtual ~ManagerMessages() = default;
    /// An information box with one "Ok" button and the default title; returns when closed.
    virtual void ShowInformationOk(const YString& markup) = 0;
    /// The same box with the text parsed as mark-up (the caller escapes the names it puts in);
    /// unless overridden, the text goes to ShowInformationOk as it is.
    virtual void ShowMarkupInformationOk(const YString& markup) { ShowInformationOk(markup); }
    /// An information box with one "Close" button and the default title.
    virtual void ShowInformation(const YString& markup) = 0;
    /// The same box with the text parsed as mark-up; unless overridden, the text goes to
    /// ShowInformation as it is.
    virtual void ShowMarkupInformation(const YString& markup) { ShowInformation(markup); }
    /// The error box ("Error", one "Close" button).
    virtual void ShowErrorMessage(const YString& markup) = 0;
    /// A Yes/No question with the default title; true only for "Yes".
    virtual bool AskQuestion(const YString& markup, bool yesIsDefault) = 0;
    /// "Yes" / "No" / "Cancel" with the default title; `defaultAnswer` 0 No, 1 Yes, 2 Cancel.
    /// Answers 3 Yes, 4 No, anything else for Cancel, Escape or closing. Unless overridden, the
    /// default answer is taken without a box.
    virtual int32_t AskYesNoCancel(const YString& /*markup*/, int32_t defaultAnswer) {
        return defaultAnswer == 1 ? 3 : defaultAnswer == 0 ? 4 : 2;
    }
    /// The information viewer titled `title` with one "Close" button, for long reports; an
    /// information box unless overridden.
    virtual void ShowReport(const YString& markup, const YString& /*title*/) { ShowInformation(markup); }
    /// The folder selection window over the manager (its state kept under `stateName`), run
    /// modally. True with the folder when the user confirmed one; false when none is shown.
    virtual bool ChooseFolder(const YString& /*stateName*/, const YString& /*title*/, YString& /*folder*/) {
        return false;
    }
    /// A progress window of one row showing `caption` (range 0 to 1), shown without a loop; null
    /// when none is shown. The caller owns it and uses it on the calling thread only.
    virtual std::unique_ptr<YProgressWindowControl> OpenProgressWindow(const YString& /*caption*/) { return nullptr; }
    /// True once the window is closing: the boxes still open end by themselves, with no answer
    /// from the user (a question about a file then counts as cancelled).
    virtual bool Closing() const { return false; }
};

class ManagerModel {
public:
    ManagerModel();
    /// Destroys the records (plug-ins, content packs, packages); the documents go with it.
    virtual ~ManagerModel();
    ManagerModel(const ManagerModel&) = delete;
    ManagerModel& operator=(const ManagerModel&) = delete;

    /// The run's options (silent, uninstall, cloud host, the plug-in list): every operation of
    /// the model and of the rooms above reads the run modes here. Set before the catalogue is
    /// read and the worker starts; read-only once the worker runs.
    RunOptions options;
    /// The run's folders and flags (the data and download folders, the kernel version, OFFLINE
    /// mode and its loaded data): every room reads them here, or is handed them. The data folder
    /// is set before the catalogue is read; threads as run_state.h says.
    RunState state;

    // ---- Catalogue (installer_definition.cpp, content_packs.cpp) ----
    /// Rebuilds the package records from the definition's "files" elements, joined to the
    /// installer database and the package settings, and enables exactly one processor variant of
    /// the kernel ("archenabled"). A "files" element whose path would lead outside DataFolder is
    /// left out and logged. Throws "Could not find required attribute (path)." for an element
    /// without "path" (the records built before stay). GUI thread, or under itemListLock.
    void ReadInstallerDefinition();
    /// The same for the processor level `level` on the named scale (0 none ... 8 AVX512).
    void ReadInstallerDefinition(int level);
    /// One content-pack record per "item" of the content-pack list with its "item" of the
    /// general settings (appended when missing). A pack without "name", or whose download would
    /// lead outside AddonDownloadFolder, is left out and logged.
    void BuildContentPackRecords();
    /// The information box for a plug-in whose tile cannot be selected (through `messages`).
    void ShowIncompatiblePluginMessage(const YString& name);
    /// Appends the required "name" of every child of the database's first "versions" element
    /// whose "beta" is 0 or missing to versionNames (not emptied first). Throws "Could not find
    /// required attribute (name)." for a child without it; the names before it stay.
    void CollectVersionNames();

    // ---- Path variables (path_variables.cpp) ----
    /// Empties and rebuilds the table: "{name32}", "{name}" and "{name64}" for each folder of the
    /// folder table (0 to 20; the last two without " (x86)"), "{.exe}", "{vst3}" and "{vst}"
    /// (the user's plug-in folders), then one entry per available "directory" element of the
    /// definition, whose "Available" it writes. A directory whose value is not an absolute path,
    /// holds a ".." component or an unexpanded "{...}" gets "Available" 0, no entry and a log
    /// line. Throws "Could not find required attribute ({0})." for a directory without "id",
    /// "default" or "defaultprefix"; the entries defined before stay. GUI thread.
    void InitPathVariables();
    /// Appends "{" + name + "}" and the value to the table; a repeated name never takes effect.
    void DefinePathVariable(const YString& name, const YString& value);
    /// The text with the table applied: each entry in order, every ASCII-case-insensitive
    /// occurrence of its name replaced by its value. Any thread once the table is built.
    YString ExpandPathVariables(const YString& text) const;
    /// The folders the manager installs into: the folder table (0 to 20), the VST and VST3
    /// folders (the table's and the user's), the content-pack download folder, the sample root
    /// and the Rhythmora factory path; empty and relative entries left out.
    YArray<YString> InstallRoots() const;
    /// The folders a package may write into: the company data folders (all-users, the user's and
    /// its library), the program folders, the Downloads folder, the VST and VST3 folders (the
    /// table's and the user's), the content-pack download folder, the sample root and the
    /// Rhythmora factory path. Never the home folder itself, nor a folder holding it, nor a folder
    /// in the user's configuration folder (platform::ConfigFolder: autostart entries and the
    /// like), whoever chose it, nor the user's other folders (documents, desktop, pictures, temp,
    /// fonts, menus). Each is read into its plain form once, for the checks of a run's
    /// destinations.
    FolderSet InstallDestinationRoots() const;
    /// Throws YException "Destination {0} lies outside the folders the manager installs into."
    /// unless the expanded destination is an absolute path without ".." (nor U+0001, the mark of
    /// bytes a stored text lost: FolderSet::PlainForm) that lies in (or is) one of
    /// InstallDestinationRoots. The installation calls it before it writes anything for a
    /// package.
    void CheckInstallDestination(const YString& destination) const;
    /// The same against roots InstallDestinationRoots gave: a run takes them once and checks
    /// each of its destinations against them.
    static void CheckInstallDestination(const YString& destination, const FolderSet& roots);
    /// Hands `add` the roots both lists share: the VST and VST3 folders (the user's and the
    /// table's), the content-pack download folder, the sample root and the Rhythmora factory path.
    template <typename Add>
    void AddPluginAndContentRoots(const Add& add) const;

    // ---- Planning a run (request_resolution.cpp, preinstall_checks.cpp) ----
    // GUI thread (or a silent run's start-up) with itemListLock held; the boxes go through
    // `messages` (none shown while it is null; a question then takes its default answer).
    /// Turns the chosen plug-ins into marks on packages and plug-ins (download and install, or
    /// uninstall): carries out PlanInstallRequests (install_plan.h) over this catalogue and its
    /// options; true when anything was marked or only the formats changed. With repair the
    /// downloaded ".md5" files are deleted too (DeleteSecurityInfoFiles).
    bool ResolveInstallRequests(bool repair, bool redownload);
    /// Carries an install plan out: the formats, the plug-ins' install and uninstall marks (each
    /// uninstall logged), each package's names (replaced), marks and uninstall requests, the
    /// "Database corrupt" box and line of each unresolved plug-in, and the side files' deletion.
    void ApplyInstallPlan(const InstallPlan& plan);
    /// Plans the uninstallation of every installed package (under UninstallMode: the listed
    /// plug-ins from the binaries package) and raises the transfer abort: carries out
    /// PlanUninstall.
    void RequestUninstall();
    /// Carries an uninstall plan out: runningAction 2, the transfer abort, the actions disabled,
    /// the formats and progress total, the plug-ins' uninstall marks and each package's names
    /// (added) and uninstall request.
    void ApplyUninstallPlan(const InstallPlan& plan);
    /// The package settings' elements of packages recorded as installed that no package record
    /// stands for (the definition no longer lists them, or left them out).
    std::vector<YXmlNode*> InstalledRecordsNotListed();
    /// Adds a package record, after the others, for each of InstalledRecordsNotListed, so that
    /// uninstalling everything removes it from its state file; each one added is logged.
    /// Returns how many.
    int32_t AddPackagesKnownOnlyByTheirRecord();
    /// True when the 64-bit VST folder is set and can take plug-ins (StoredFolderRefusal, logged
    /// and shown otherwise, and nothing is made); a missing folder is then created (throws "Could
    /// not create path \"{0}\"." when it cannot be).
    bool CheckVstFolder();
    /// Why the folder a setting of SettingsPackage.xml keeps ("VST64PluginsPath",
    /// "VST3CustomPath") cannot take plug-ins (it holds U+0001, bytes an older save lost, or it
    /// is no folder the manager installs into: InstallDestinationRoots), naming the setting and
    /// how to choose it again; empty when it can.
    YString StoredFolderRefusal(const char* key, const YString& folder) const;
    /// True when both instrument content folders are set and differ; otherwise withdraws the
    /// download request of the content pack at `packIndex` (when 0 or more) and shows why.
    bool CheckAddonFolders(int32_t packIndex);
    /// For "Tonalith" and "Rhythmora": offers each essential content pack not yet installed or
    /// requested, and requests the ones the user takes.
    void AskForRequiredPacks(const YString& pluginName);
    /// Whether the addon page's filter shows the content pack.
    bool AddonPassesPluginFilter(AddonItem& pack);

    /// Enables or disables the window's action buttons; the window overrides it.
    virtual void EnableActions(bool enable);
    /// A run was just marked for the worker: its pause ends now instead of after the poll
    /// interval. Any thread; nothing without a worker.
    virtual void WakeWorker() {}
    /// Repaints the whole window; the window overrides it.
    virtual void RepaintWindow();
    /// Lays the window's controls out again (after rows changed); the window overrides it. Any
    /// thread: off the window's thread the layout waits for the window's next timer tick.
    virtual void UpdateWindowLayout() {}

    // ---- Records (owned; grid order for plug-ins, catalogue order for the others) ----
    YArray<PluginItem*> plugins;
    YArray<AddonItem*> addons;
    YArray<PackageItem*> packages;
    /// A package of the definition whose texts lead out of the package store: no run fetches or
    /// installs it, but a request that wants it knows it cannot be installed (the reason is the
    /// refusal's message).
    struct RefusedPackage {
        std::unique_ptr<PackageItem> record;
        YString reason;
    };
    /// The definition's refused packages, in its order; read anew with the definition.
    std::vector<RefusedPackage> refusedPackages;

    // ---- Documents (roots) and the settings files' paths ----
    YXmlNode definition;          // "YInstallerDefinition.ybx"
    bool definitionRead = false;  // the last load of the definition read a document
    YXmlNode products;            // "PRODUCTSX.xml"
    YXmlNode database;            // the installer database
    YXmlNode settings;            // "Settings.xml"
    YXmlNode packageSettings;     // "SettingsPackage.xml"
    YXmlNode recordedPackages;    // the "files" elements of AddPackagesKnownOnlyByTheirRecord
    YXmlNode pluginSettings;      // "SettingsPlugins.xml"
    YString settingsPath;
    YString packageSettingsPath;
    YString pluginSettingsPath;
    /// What each settings file's last save left on disk: a save of what the file already holds
    /// writes nothing (SaveXmlFile with a record).
    YXmlSavedFile settingsSaved;
    YXmlSavedFile packageSettingsSaved;
    YXmlSavedFile pluginSettingsSaved;

    // ---- Path variables: names with their braces, values in parallel ----
    YArray<YString> pathVariableNames;
    YArray<YString> pathVariableValues;

    /// The window's progress reporter over its status line and progress bar (empty without them).
    ProgressReporter reporter;
    /// The install logs the content-pack page's uninstall dialog loaded, with each log's file name
    /// in "InstalledProducts" at the same index; the dialog sets "uninstallflag" on the chosen ones.
    std::vector<std::unique_ptr<YXmlNode>> installLogs;
    YArray<YString> installLogFiles;

    YCriticalSection itemListLock;
    YCriticalSection contentPackRequestLock;
    ManagerMessages* messages = nullptr;  // not owned
    /// The tiles and rows that show the records (app/manager's RecordTiles, made by the manager
    /// window before it builds anything, or with a page's first tile or row); null while nothing
    /// shows them. Set before the worker starts.
    std::unique_ptr<RecordViews> views;
    /// Where the sample root comes from: the Tonalith sample folder ("SampleRoot" of GPU.xml, a
    /// GUI setting the settings page and the sound library change while the program runs), read
    /// anew each time it is needed. The manager window sets it to read the GUI settings; a model
    /// without it (a test's, the catalogue alone) has no sample root. Set before the worker
    /// starts; what it calls must be safe on any thread (the worker checks destinations).
    std::function<YString()> sampleRootSource;
    /// The sample root as sampleRootSource gives it now; empty without one.
    YString SampleRoot() const { return sampleRootSource ? sampleRootSource() : YString(); }

    // ---- Flags shared with the worker ----
    uint8_t installationRunning = 0;
    AddonItem* installingItem = nullptr;
    std::atomic<uint8_t> installFinished{0};
    std::atomic<uint8_t> runActive{0};
    std::atomic<int32_t> workerPollMs{500};
    /// Content-pack files queued for installation, oldest first; under contentPackRequestLock,
    /// like installLogs and installLogFiles (the uninstall selection).
    YArray<YString> addonInstallQueue;
    /// A content pack whose installation failed, or whose download was given up, with the reason.
    struct AddonFailure {
        YString name;
        YString reason;
    };
    /// The content packs that failed since the worker last had no pack to work on, in the order
    /// they failed; worker thread only (NoteAddonFailure adds, ReportAddonFailures reports and
    /// clears them when the packs' run ends).
    std::vector<AddonFailure> addonFailures;
    /// Keeps the failure for the packs' closing report and marks the record (null: a pack file
    /// without a record) failed, so that its tile says so. Worker thread.
    void NoteAddonFailure(AddonItem* record, const YString& name, const YString& reason);
    /// No kernel variant of the definition runs on this processor (ReadInstallerDefinition): the
    /// plug-in tiles say so and a silent installation ends with 5.
    bool processorUnsupported = false;
    /// Bit 0: uninstall the flagged packs of installLogs; set by the GUI, cleared by the worker
    /// once the uninstallation has ended.
    std::atomic<uint8_t> addonRequestFlags{0};
    /// Bit 0: the user cancelled the offline-data job (GUI sets, worker clears at the job's end).
    std::atomic<uint8_t> offlineDataCancel{0};
    /// Bit 0: the offline folder was built (worker sets, the window's timer takes).
    std::atomic<uint8_t> offlineDataFinished{0};
    /// The setups the last offline-data job was asked for and could not fetch: written by the
    /// job (worker) before it sets offlineDataFinished, read by its report (GUI) after.
    YArray<YString> offlineSetupsMissing;
    uint8_t selectedFormats[3] = {0, 0, 0};  // VST, VST3, AAX
    uint8_t appliedFormats[3] = {0, 0, 0};
    int32_t runningAction = 0;  // 0 idle, 1 install or change, 2 uninstall, 3 update, 4 silent update
    float progressTotal = 0.0f;
    float uninstallProgress = 0.0f;
    int32_t offlineJob = 0;
    YString installedVersion;  // "InstalledVersion", "17" by default
    YArray<YString> versionNames;
    YString vst64PluginsPath;      // "VST64PluginsPath": the user's VST folder
    YString vst3CustomPath;        // "VST3CustomPath": the user's VST3 folder, empty for the default
    YString rhythmoraFactoryPath;  // the drum instrument's factory path (RhythmoraConfig.xml)
    YString offlineFolderPath;     // "OfflineFolderPath": the offline installation folder
    YArray<YString> offlinePacks;  // the content packs chosen for the offline folder
    /// The failures of the current run, lines joined by a line feed; its end reports them.
    YString runError;
    /// What the last plan carried out already knows the run cannot do: one "<package>: <reason>"
    /// line for each refused package a chosen plug-in wants. The install action makes them the
    /// run's first failures.
    YString plannedFailures;
    /// The program's exit code once a silent run ends: 5 when the run failed.
    int32_t exitCode = 0;

    // ---- Window values the planning reads ----
    /// The VST, VST3 and AAX check boxes' values and the sound-design instrument option
    /// ("CheckTNLInstr"), each borrowed from its control; null: no such box (off).
    const bool* formatBoxes[3] = {nullptr, nullptr, nullptr};
    const bool* instrumentOptionBox = nullptr;
    /// The addon page's filters: grid category name -> shown (1 for every category not hidden).
    YStringMap<uint8_t> addonFilters;
};

/// Loads a catalogue or settings document in any form the framework writes (YXmlNode::LoadFile:
/// regular files only, refusing a file larger than a compressed document may expand to, or
/// plain text larger than the text reader takes, before reading it). Throws the file's open
/// error, "File \"{0}\" is too large." or the loader's error.
void LoadManagerDocument(YXmlNode& document, const YString& path);

}  // namespace veltrane::inline app
