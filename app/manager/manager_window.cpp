// ManagerWindow construction, first half: the settings files, the paths, the connection test,
// the self-update check and the three catalogue files with the online/OFFLINE decision. The
// second half (title, tab set, start actions, worker) is in manager_window_header.cpp.
#include "app/manager/manager_window.h"

#include <atomic>
#include <memory>
#include <utility>

#include "app/catalogue/package_item.h"
#include "app/content/content_pack.h"
#include "app/run/manager_download.h"
#include "app/download/worker.h"
#include "app/install/run_finish.h"
#include "app/install/package_run.h"
#include "app/install/run_progress.h"
#include "app/manager/record_tiles.h"
#include "app/run/text_cat.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "gui/window/gpu_settings.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "io/net/connection_reuse.h"
#include "io/compression/zlib_stream.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/save_xml_file.h"
#include "xml/text/xml_tree_builder.h"
#include "xml/module/module.h"

namespace veltrane::inline app {

namespace {

const char* const kMakerFolder = "Corvanta";
const char* const kKeepDefinitionFailure = "Could not save InstallerDefinition.ybx, error: ";
const char* const kHelpText =
    "<name>Download & Install</name> feature on addons tab lets you easily download and install various addons "
    "from our servers. Select the addons you want and let the program download and install them for you.";

/// The module's per-user data folder (the parent of DataFolder): where DefaultPaths.xml and
/// "!DownloaderOverride.xml" lie.
YString UserDataFile(const char* name) { return YModule::GetDataPath_File_User(YString(name), false); }

/// A package the run installs was given up: the run's other requests are withdrawn, so that
/// nothing of it is installed, and the run ends with the give-up as its failure.
void EndPackageRun(ManagerModel& model, RunWindow& window, const YString& failure) {
    {
        ScopedLock lock(model.itemListLock);
        for (PackageItem* package : model.packages) {
            if (!package->install) continue;
            package->download = 0;
            package->downloading = 0;
            package->install = 0;
            package->StoreState();
        }
    }
    if (!model.runError.IsEmpty()) model.runError.AppendChar(u'\n');
    model.runError.Append(failure);
    model.runActive.exchange(0);
    model.installFinished.exchange(1);
    if (model.options.SilentMode) OnInstallationFinished(model, window);
}

}  // namespace

YString WithMakerFolder(const YString& path) {
    const YString maker(kMakerFolder);
    const int32_t length = path.Length();
    const int32_t makerLength = maker.Length();
    if (length >= makerLength && path.Substring(length - makerLength, makerLength) == maker) return path;
    return JoinPath(path, maker);
}

YString DefaultVstFolder(YXmlNode& defaultPaths) {
    YVariant id;
    id.SetText(YString("vstplugins64"));
    YXmlNode* path = defaultPaths.FindSubItemWithAttribute(YString("Path"), YString("id"), id);
    return path != nullptr ? path->Value().ToString() : YString();
}

YString OverrideFolderOf(YXmlNode& overrideDocument) { return overrideDocument.Value().ToString(); }

ManagerWindow::ManagerWindow(YControl* parent, const RunOptions& options, const RunState& state)
    : YPlainControl(parent, YString("YVeltrane")) {
    model.options = options;
    model.state = state;
    CreateWindow(parent, YString("Download & Install plugins and addons for Corvanta plugins"), 0, 0, 1, 1);
    WriteToLog(YString("ManagerWindow::ManagerWindow"));
    SetHelp(YString(kHelpText));
    model.messages = &dialogs;
    model.sampleRootSource = [] { return GlobalGuiSettings().SampleRoot(); };
    // The records' controls are the window's from the start: the worker reads the model's views,
    // which must not appear under it when the offline loader builds the first tiles.
    RecordTiles::Of(model);

    try {
        Build();
    } catch (...) {
        // The destructor does not run for a window that was never built: stop what was started.
        if (worker != nullptr) worker->RequestStop();
        throw;
    }
}

void ManagerWindow::Build() {
    // The connection test, the self-update check, the catalogue files and the pictures all go to
    // the same server: one connection and one TLS session serve them in turn.
    YConnectionReuse connections;
    const YString overrideFolder = ReadOverrideFolder();
    // The connection test asks the server that SettingsPackage.xml's root may name: it runs on a
    // thread of its own while the settings files are read, and counts when they name the same.
    // Once the test passes, its thread fetches the catalogue files over the same connection.
    ConnectionProbe probe(StartupSite(overrideFolder), [this](const ServerSite& tested) { catalogueAhead.Fetch(tested); });
    LoadSettingsFiles();
    site = ServerSite(&model.packageSettings);
    site.overrideFolder = overrideFolder;
    model.state.OfflineMode = probe.OfflineFor(site, &connectionFailure);
    ReadSettingKeys();
    model.state.AddonDownloadFolder = model.state.DownloadPath;

    if (!model.options.SilentMode && !model.state.OfflineMode) {
        SelfUpdateContext context;
        context.site = &site;
        context.packageSettings = &model.packageSettings;
        context.messages = &dialogs;
        context.offlineMode = model.state.OfflineMode;
        SelfUpdateCheck(context, selfUpdate);
    }

    LoadDefinition();
    LoadProducts();
    ReportMode();
    model.InitPathVariables();
    uninstallFolder = JoinPath(model.state.DataFolder, YString("Uninstall"));
    if (!YFile::Exists(uninstallFolder)) YFile::CreatePath(uninstallFolder);
    // A commit a kill cut short is finished first; only then are the stale part files removed.
    FinishInterruptedCommits(model, uninstallFolder);
    RemoveStalePartFiles(model.state.DataFolder, uninstallFolder);
    // Only now may the kept catalogue files be written: their part files lie in the data folder.
    catalogueCaches.Start();
    LoadDatabase();
    catalogueAhead.Forget();
    if (model.database.ChildCount() > 0 || !model.database.Value().ToString().IsEmpty()) model.ReadInstallerDefinition();

    // The kept definition and database are on disk before anything else is saved.
    catalogueCaches.Wait();
    if (!selfUpdate.upToDate) return;
    BuildSecondHalf();
}

void ManagerWindow::LoadSettingsFiles() {
    struct File {
        const char* name;
        YXmlNode& document;
        YString& path;
        const char* root;
        YXmlSavedFile& saved;
    } files[] = {
        {"Settings.xml", model.settings, model.settingsPath, "VeltraneAddonsSettings", model.settingsSaved},
        {"SettingsPackage.xml", model.packageSettings, model.packageSettingsPath, "VeltranePackagesSettings",
         model.packageSettingsSaved},
        {"SettingsPlugins.xml", model.pluginSettings, model.pluginSettingsPath, "VeltranePluginsSettings",
         model.pluginSettingsSaved},
    };
    // What the run routine read of SettingsPackage.xml is taken while the file is the one read.
    const std::shared_ptr<ReadSettingsFile> read = std::exchange(model.state.packageSettingsRead, nullptr);
    for (File& file : files) {
        file.path = JoinPath(model.state.DataFolder, YString(file.name));
        file.document.Clear();
        if (read != nullptr && &file.document == &model.packageSettings && read->path == file.path &&
            read->record.StillHolds(file.path)) {
            file.document.TakeContent(read->document);
            file.saved.CopyFrom(read->record);
        } else if (YFile::Exists(file.path)) {
            try {
                // The record of what the file reads as lets a save of the unchanged settings
                // leave it as it is (its root's name is taken as the file holds it).
                LoadXmlFile(file.document, file.path, file.saved);
            } catch (const YException&) {
                file.document.Clear();
            }
        }
        file.document.SetName(YString(file.root));
    }
    // Taken or not, the start's reading is done with: nothing is left to take.
    if (read != nullptr) {
        read->document.Clear();
        read->record.Forget();
    }
}

YString ManagerWindow::ReadOverrideFolder() {
    const YString path = UserDataFile("!DownloaderOverride.xml");
    if (!YFile::Exists(path)) return YString();
    try {
        YXmlNode document;
        LoadManagerDocument(document, path);
        return OverrideFolderOf(document);
    } catch (const YException& error) {
        dialogs.ShowErrorMessage(error.Message());
    }
    return YString();
}

ServerSite ManagerWindow::StartupSite(const YString& overrideFolder) const {
    // The root of what the start read of SettingsPackage.xml, else the root's start tag of the
    // file when it is plain text: anything else, or a tag that does not read, leaves the server
    // the settings would give when empty.
    YXmlNode head;
    const YXmlNode* root = &head;
    const YString path = JoinPath(model.state.DataFolder, YString("SettingsPackage.xml"));
    if (const ReadSettingsFile* read = model.state.packageSettingsRead.get(); read != nullptr && read->path == path) {
        root = &read->document;
    } else {
        try {
            YFileStream file;
            file.Open(path, YFileStream::kRead);
            uint8_t first = 0;
            if (file.Read(&first, 1) == 1 && first == '<') {
                file.Seek(0, 0);
                ParseXmlStartTag(head, file);
            }
        } catch (const YException&) {
            head.Clear();
        }
    }
    // An address the site would ignore is logged once, by the site the settings give.
    YString address;
    root->GetAttributeText(address, YHashedName::FromLiteral("ServerAddress"), YString());
    ServerSite guess(address.IsEmpty() || IsPlainHttpsAddress(address) ? root : nullptr);
    guess.overrideFolder = overrideFolder;
    return guess;
}

void ManagerWindow::ReadSettingKeys() {
    YString defaultVst;
    const YString defaults = UserDataFile("DefaultPaths.xml");
    if (!model.options.CloudMode && YFile::Exists(defaults)) {
        try {
            YXmlNode document;
            LoadManagerDocument(document, defaults);
            defaultVst = DefaultVstFolder(document);
        } catch (const YException& e) {
            ReportSwallowed("Read DefaultPaths.xml", e);
        }
    }
    const StartupSettings keys = ReadStartupSettings(model.packageSettings, GetSystemFolder(kSystemFolderDownloads),
                                                     defaultVst,
                                                     JoinPath(GetSystemFolder(kSystemFolderHome),
                                                              YString(".vst/Corvanta")),
                                                     model.options.CloudMode);
    model.state.DownloadPath = keys.downloadPath;
    model.vst64PluginsPath = keys.vst64PluginsPath;
    model.vst3CustomPath = keys.vst3CustomPath;
    model.offlineFolderPath = keys.offlineFolderPath;
    model.installedVersion = keys.installedVersion;
}

StartupSettings ReadStartupSettings(const YXmlNode& packageSettings, const YString& downloads, const YString& defaultVst,
                                    const YString& vstFallback, bool cloudHost) {
    StartupSettings keys;
    YString path;
    packageSettings.GetAttributeText(path, YHashedName::FromLiteral("DownloadPath"),
                                     JoinPath(downloads, YString(kMakerFolder)));
    keys.downloadPath = WithMakerFolder(path);
    if (!cloudHost) {
        packageSettings.GetAttributeText(keys.vst64PluginsPath, YHashedName::FromLiteral("VST64PluginsPath"),
                                         defaultVst.IsEmpty() ? vstFallback : defaultVst);
        if (keys.vst64PluginsPath.IsEmpty()) keys.vst64PluginsPath = vstFallback;
    }
    packageSettings.GetAttributeText(keys.vst3CustomPath, YHashedName::FromLiteral("VST3CustomPath"), YString());
    packageSettings.GetAttributeText(keys.offlineFolderPath, YHashedName::FromLiteral("OfflineFolderPath"),
                                     keys.downloadPath);
    if (keys.offlineFolderPath.IsEmpty()) keys.offlineFolderPath = keys.downloadPath;
    packageSettings.GetAttributeText(keys.installedVersion, YHashedName::FromLiteral("InstalledVersion"), YString("17"));
    if (keys.installedVersion.IsEmpty()) keys.installedVersion = YString("17");
    return keys;
}

bool ManagerWindow::FetchCatalogue(const char* path, const char* failure, YMemoryStream& stream) {
    YString error;
    if (!catalogueAhead.Take(site, path, stream, error)) {
        HttpDownloadFile(site, error, YString(path), stream, false, nullptr, -1, -1);
        stream.Seek(0, 0);
    }
    if (error.IsEmpty()) return true;
    const YString text(failure);
    if (!model.options.SilentMode) dialogs.ShowErrorMessage(Cat(text, error));
    WriteToLog(Cat(text, error));
    return false;
}

void ManagerWindow::LoadDefinition() {
    model.definition.Clear();
    model.definitionRead = false;
    if (model.state.OfflineMode) {
        try {
            LoadManagerDocument(model.definition, JoinPath(model.state.DataFolder, YString("YInstallerDefinition.ybx")));
            model.definitionRead = true;
            WriteToLog(YString("\nFile InstallerDefinition.ybx loaded successfully.\n"));
        } catch (const YException&) {
            model.definition.Clear();
        }
        return;
    }
    try {
        YMemoryStream stream;
        if (!FetchCatalogue(CatalogueAhead::kDefinitionPath,
                            "Could not download file InstallerDefinition.ybx.\nPlease check your internet connection.\n\n",
                            stream))
            return;
        // The kept file is made of the YBX form as served (once inflated) rather than written anew.
        std::unique_ptr<YMemoryStream> served;
        ReadInflatedOrPlain(stream, [&](YStream& document) {
            auto* memory = dynamic_cast<YMemoryStream*>(&document);
            const int64_t start = memory != nullptr ? memory->GetPosition() : 0;
            model.definition.LoadYbxRaw(document);
            if (memory == nullptr) return;
            served = std::make_unique<YMemoryStream>();
            served->Write(memory->Data() + start, memory->GetSize() - start);
        });
        catalogueCaches.SaveYbxForm(model.definition, std::move(served), KeptDefinitionPath(),
                                    YString(kKeepDefinitionFailure));
        model.definitionRead = true;
        return;
    } catch (const YException&) {
        model.definition.Clear();
    }
    WriteToLog(
        YString("Could not load file InstallerDefinition.ybx, re-downloading InstallerDefinition.install instead ..."));
    YMemoryStream stream;
    if (!FetchCatalogue("/download/YInstallerDefinition.install",
                        "Could not download file InstallerDefinition.install.\nPlease check your internet connection.\n\n",
                        stream))
        return;
    try {
        model.definition.ParseText(stream);
        KeepDefinition();
        model.definitionRead = true;
    } catch (const YException& failure) {
        model.definition.Clear();
        const YString text =
            Cat(YString("Could not load file InstallerDefinition.install.\nPlease re-install the app.\n\nError: "),
                failure.Message());
        if (!model.options.SilentMode) dialogs.ShowErrorMessage(text);
        WriteToLog(text);
        throw YException(YString("InstallerDefinition.ybx is probably corrupt, please reinstall the app."),
                         YException::kGeneral);
    }
}

// The definition of this online run stays in the data folder: an OFFLINE run (a silent
// uninstall with the server gone) reads the plug-ins and their packages from it.
void ManagerWindow::KeepDefinition() {
    catalogueCaches.Save(model.definition, KeptDefinitionPath(), YString(kKeepDefinitionFailure));
}

YString ManagerWindow::KeptDefinitionPath() const {
    return JoinPath(model.state.DataFolder, YString("YInstallerDefinition.ybx"));
}

void ManagerWindow::LoadProducts() {
    model.products.Clear();
    if (model.state.OfflineMode) {
        const YString path = JoinPath(model.state.DataFolder, YString("PRODUCTSX.xml"));
        if (!YFile::Exists(path)) {
            // A machine that was never online has no content-pack list yet: open without packs,
            // so that an offline folder can still be loaded.
            WriteToLog(
                YString("\nOFFLINE mode: no list of available addons (PRODUCTSX.xml) is kept yet; loading "
                        "offline installation data brings it."));
            return;
        }
        try {
            LoadManagerDocument(model.products, path);
            AdoptProductsServer(site, model.products.GetRequiredAttribute(YHashedName::FromLiteral("server")).ToString());
        } catch (const YException&) {
            model.products.Clear();
            throw YException(YString("List of available addons is corrupt, please reinstall YVeltrane."),
                             YException::kGeneral);
        }
        if (model.products.ChildCount() > 0 || !model.products.Value().ToString().IsEmpty())
            WriteToLog(YString("\nOFFLINE mode: PRODUCTSX.xml successfully loaded."));
        else WriteToLog(YString("\nOFFLINE mode: List of available addons is corrupt"));
        return;
    }
    YMemoryStream stream;
    if (!FetchCatalogue(CatalogueAhead::kProductsPath,
                        "Could not download the list of available addons.\nPlease check your internet connection.\n\n",
                        stream))
        return;
    try {
        model.products.ParseText(stream);
        AdoptProductsServer(site, model.products.GetRequiredAttribute(YHashedName::FromLiteral("server")).ToString());
    } catch (const YException&) {
        model.products.Clear();
        throw YException(YString("Downloaded list of available addons - PRODUCTSX.xml is corrupt."), YException::kGeneral);
    }
}

void ManagerWindow::ReportMode() {
    if (!model.state.OfflineMode) {
        WriteToLog(YString("Veltrane is in ONLINE mode"));
        return;
    }
    WriteToLog(YString("Veltrane is in OFFLINE mode!"));
    // What the connection test met (a server whose certificate could not be verified is no
    // missing connection): said in the log and in the box.
    const YString failure = connectionFailure.IsEmpty()
                                ? YString()
                                : Cat(YString("\n\nThe connection test failed: "), connectionFailure);
    if (!connectionFailure.IsEmpty()) WriteToLog(Cat(YString("The connection test failed: "), connectionFailure));
    if (model.options.SilentMode) {
        WriteToLog(YString(
            "Error: Could not fully connect to company servers. You either have no internet connection or are behind a "
            "firewall.\nPlease connect to the internet and allow HTTP protocol and port 80 (TCP), if you are using VPN."));
        if (!model.options.UninstallMode) model.exitCode = 2;
        return;
    }
    dialogs.ShowInformationOk(
        Cat(YFormat(YString("Could not fully connect to Corvanta servers. You may have no internet connection or be "
                            "behind a firewall. YVeltrane is running in OFFLINE mode!\n\nPlease visit {0}"
                            "/downloads/offline, where you can download the offline installation data."))
                .AddText(site.serverBase)
                .text,
            failure));
}

void ManagerWindow::LoadDatabase() {
    model.database.Clear();
    if (model.state.OfflineMode) {
        try {
            LoadManagerDocument(model.database, JoinPath(model.state.DataFolder, YString("YINSTALLERDATABASE.ybx")));
            if (YFile::Exists(JoinPath(model.state.DataFolder, YString("PKG")))) model.state.OfflinePackagesPresent = true;
        } catch (const YException& error) {
            model.database.Clear();
            WriteToLog(Cat(YString("Cannot load file INSTALLERDATABASE.ybx, offline data probably not loaded yet. "),
                           error.Message()));
        }
        return;
    }
    YMemoryStream stream;
    if (!FetchCatalogue(CatalogueAhead::kDatabasePath,
                        "Could not download the list of available packages - INSTALLERDATABASE.xml.\nPlease check your "
                        "internet connection.\n\n",
                        stream))
        return;
    try {
        model.database.ParseText(stream);
    } catch (const YException&) {
        model.database.Clear();
        throw YException(YString("Downloaded list of available packages - INSTALLERDATABASE.xml is corrupt."),
                         YException::kGeneral);
    }
    catalogueCaches.Save(model.database, JoinPath(model.state.DataFolder, YString("YINSTALLERDATABASE.ybx")),
                         YString("Could not save INSTALLERDATABASE.ybx, error: "));
}

// ---- The window's services for the worker and the package runs ----

WorkerJobs ManagerWindow::MakeWorkerJobs() {
    WorkerJobs jobs = StandardWorkerJobs(model, *this, downloads);
    jobs.createOfflineData = [this] { return CreateOfflineData(); };
    return jobs;
}

void ManagerWindow::BindDownloadHooks() {
    downloads.model = &model;
    downloads.site = &site;
    downloads.stopCounter = nullptr;
    downloads.reenableRequest = &model.runActive;
    downloads.installDownloadedPackages = [this] {
        if (model.packages.Count() > 0) InstallDownloadedPackages(model, *this, *model.packages[0]);
    };
    downloads.installAddon = [this](AddonItem* item, const YString& path) { InstallAddon(model, item, path); };
    downloads.startOfflineDataDownload = [this] { StartOfflineDataDownload(model, *this); };
    downloads.endPackageRun = [this](const YString& failure) { EndPackageRun(model, *this, failure); };
    downloads.saveSettings = [this] { SaveAddonSettings(); };
    downloads.saveAllSettings = [this] { SaveSettingsFiles(); };
}

bool ManagerWindow::WorkerRunning() const { return worker != nullptr && worker->State() == YThread::kRunning; }

void ManagerWindowModel::WakeWorker() {
    if (window_.worker != nullptr) window_.worker->Wake();
}

void ManagerWindow::WaitForWorker() {
    if (worker != nullptr) worker->Wait(YThread::kWaitForever);
}

}  // namespace veltrane::inline app
