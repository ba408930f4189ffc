#include "app/offline/offline_load.h"

#include <memory>
#include <vector>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/run/manager_download.h"
#include "app/download/self_update.h"
#include "app/download/server_access.h"
#include "app/run/text_cat.h"
#include "app/install/installation_engine.h"
#include "app/run/manager_log.h"
#include "app/offline/offline_folder_job.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "io/files/file.h"
#include "io/streams/file_stream.h"
#include "xml/dom/save_xml_file.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

const char* const kLoadDatabaseName = "YINSTALLERDATABASE.ybx";
const char* const kStartupPath = "OfflineDataStartupPath";

void SetTextAttribute(YXmlNode& node, const char* name, const YString& text) {
    YVariant value;
    value.SetText(text);
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

void ShowLoadError(ManagerModel& model, const YString& text) {
    if (model.messages) model.messages->ShowErrorMessage(text);
}

/// The bytes of a small file (a side file); empty when it cannot be read.
std::vector<uint8_t> SmallFile(const YString& path) {
    std::vector<uint8_t> bytes;
    try {
        const int64_t size = YFile::GetFileSize(path);
        if (size < 0 || size > (1 << 20)) return bytes;
        YFileStream stream(path, YFileStream::kRead);
        bytes.resize(static_cast<size_t>(size));
        if (size > 0) stream.Read(bytes.data(), static_cast<int32_t>(size));
    } catch (const YException&) {
        bytes.clear();
    }
    return bytes;
}

bool IsContentFile(const YString& name) {
    for (const char* extension : {"md5", "rhythmorapack", "yproduct"}) {
        if (CompareTextNoCase(GetFileExtension(name), YString(extension)) == 0) return true;
    }
    return false;
}

/// The newest setup in the folder that is newer than this program and whose signature
/// verifies; false when there is none. A newer one without a valid signature is shown and passed.
bool FindNewerSetup(ManagerModel& model, const YString& folder, YString& setupName, YString& version) {
    YArray<YString> files;
    YFile::AddToFileList(false, true, folder, folder, false, files, nullptr);
    const YString updateKey = ReadUpdateKey(&model.packageSettings);
    for (const YString& name : files) {
        YString text;
        // The setups this system runs: as the versions database names them ("_setup.sh"), and
        // in the Windows form the folder layout names.
        const SetupKind kind = ParseSetupName(name, text);
        if (kind != SetupKind::kLinux && kind != SetupKind::kWindows) continue;
        const int32_t underscore = text.Find(YString("_"), 0);
        if (underscore >= 0) text.ReplaceRange(underscore, 1, YString("."));
        if (!CompareVersionsNewer(text, YString(kOwnVersion))) continue;
        // The setup is verified and started as a copy in DataFolder, never from the folder itself.
        const YString copy = JoinPathConfined(model.state.DataFolder, name, true);
        try {
            YFile::Copy(JoinPathConfined(folder, name, true), copy);
            YFile::Copy(JoinPathConfined(folder, Cat(name, ".sig"), true), Cat(copy, ".sig"));
            // The signature covers the setup's name and the version it names with its bytes.
            const std::vector<uint8_t> bytes = ReadFileBytes(copy, int64_t(1) << 40);
            const std::vector<uint8_t> signature = ReadFileBytes(Cat(copy, ".sig"), 1024);
            if (!SetupStatementValid(name, text, bytes.data(), bytes.size(), signature.data(), signature.size(),
                                     updateKey))
                throw YException(YString("its signature does not verify."), YException::kGeneral);
        } catch (const YException& e) {
            WriteToLog(Cat("Setup ", name, ": ", e.Message()));
            ExceptionGuard("FindNewerSetup", [&] { YFile::RemoveTree(copy); });
            ShowLoadError(model, YFormat("The setup {0} has no valid signature; it was not started.").AddText(name).text);
            continue;
        }
        setupName = name;
        version = text;
        return true;
    }
    return false;
}

/// Offers the newer setup; true when it was started (the window is closing).
bool OfferSelfUpdate(OfflineLoadContext& context, const YString& folder) {
    ManagerModel& model = *context.model;
    YString name;
    YString version;
    if (!FindNewerSetup(model, folder, name, version)) return false;
    if (context.autoSelfUpdate && context.autoSelfUpdate()) {
        if (model.messages)
            model.messages->ShowInformationOk(Cat("A new version ", version, " of Veltrane is available. Updating now."));
    } else {
        const YString question =
            YFormat("A new version {0} of Veltrane is available. Would you like to update now?").AddText(version).text;
        if (!model.messages || !model.messages->AskQuestion(question, true)) {
            const YString copy = JoinPathConfined(model.state.DataFolder, name, true);
            ExceptionGuard("OfferSelfUpdate", [&] {
                YFile::RemoveTree(copy);
                YFile::RemoveTree(Cat(copy, ".sig"));
            });
            return false;
        }
    }
    SetTextAttribute(model.packageSettings, kStartupPath, folder);
    // The setup's signature verified when the folder offered it; the launch takes it as prepared.
    SelfUpdateState prepared;
    prepared.newestVersion = version;
    prepared.setupPath = JoinPathConfined(model.state.DataFolder, name, true);
    prepared.upToDate = false;
    LaunchSelfUpdate(prepared, context.launcher);
    if (context.closeWindow) context.closeWindow();
    return true;
}

/// Copies the catalogue files of the folder into DataFolder (when present) and reads the
/// documents again, with the package records; false after the load-failure box.
bool ReloadCatalogue(ManagerModel& model, const YString& folder) {
    for (const char* name : {"YInstallerDefinition.ybx", "PRODUCTSX.xml"}) {
        const YString source = JoinPath(folder, name);
        if (!YFile::IsFile(source)) continue;
        try {
            YFile::Copy(source, JoinPath(model.state.DataFolder, name));
        } catch (const YException& e) {
            ShowLoadError(model, Cat("Cannot copy file ", name, " to:  ", model.state.DataFolder, " ", e.Message()));
        }
    }
    ScopedLock hold(model.itemListLock);
    try {
        model.database.Clear();
        LoadManagerDocument(model.database, JoinPath(model.state.DataFolder, kLoadDatabaseName));
    } catch (const YException& e) {
        ShowLoadError(model, Cat("Cannot load file ", kLoadDatabaseName,
                                 ", please contact our support, or try creating the offline installation data again.",
                                 e.Message()));
        return false;
    }
    try {
        const YString definition = JoinPath(model.state.DataFolder, "YInstallerDefinition.ybx");
        if (YFile::IsFile(definition)) LoadManagerDocument(model.definition, definition);
        const YString products = JoinPath(model.state.DataFolder, "PRODUCTSX.xml");
        if (YFile::IsFile(products)) LoadManagerDocument(model.products, products);
        model.ReadInstallerDefinition();
        // The folders the definition names ("{destination}") follow it too: a fresh machine's
        // window started without them.
        model.InitPathVariables();
    } catch (const YException& e) {
        ShowLoadError(model, Cat("Cannot load file YInstallerDefinition.ybx ", e.Message()));
        return false;
    }
    return true;
}

/// Copies the content files into the download folder (made when missing: a fresh machine has
/// none yet); false after a failure, whose box names the file (the rest are skipped).
bool CopyContentFiles(ManagerModel& model, const YString& folder, YProgressWindowControl* progress) {
    YArray<YString> all;
    YFile::AddToFileList(false, true, folder, folder, false, all, nullptr);
    YArray<YString> files;
    double total = 0;
    {
        ScopedLock hold(model.itemListLock);
        for (PackageItem* package : model.packages)
            total = static_cast<double>(static_cast<int64_t>(total + package->size));
    }
    for (const YString& name : all) {
        if (!IsContentFile(name)) continue;
        files.Append_String(name);
        total += static_cast<double>(std::max<int64_t>(0, YFile::GetFileSize(JoinPath(folder, name))));
    }
    double done = 0;
    for (const YString& name : files) {
        YString source;
        try {
            source = JoinPathConfined(folder, name, true);
            if (!YFile::IsDirectory(model.state.AddonDownloadFolder))
                YFile::CreatePathRecursive(model.state.AddonDownloadFolder);
            const YString target = JoinPathConfined(model.state.AddonDownloadFolder, name, true);
            WriteToLog(Cat("Copying file: ", source, " to ", model.state.AddonDownloadFolder));
            if (!ContentFileUnchanged(source, target)) YFile::Copy(source, target);
            done += static_cast<double>(std::max<int64_t>(0, YFile::GetFileSize(source)));
            if (progress && total > 0) progress->SetProgress(done / total, 0, 0);
            WriteToLog(YString("Success!"));
        } catch (const YException& e) {
            ShowLoadError(model,
                          Cat("Cannot copy file: ", source, "to :", model.state.AddonDownloadFolder, "\n ", e.Message()));
            return false;
        }
    }
    return true;
}

/// Copies "PKG" into DataFolder; false (after its box) when it is missing or fails.
bool CopyPackageFolder(ManagerModel& model, const YString& folder, YProgressWindowControl* progress) {
    WriteToLog(Cat("\nCopying folder '(UP)PKG' from : ", folder, "to user data folder: ", model.state.DataFolder));
    const YString source = JoinPath(folder, "PKG");
    if (!YFile::IsDirectory(source) || YFile::IsLink(source)) {
        ShowLoadError(
            model,
            "Folder with offline installation data is incomplete: missing folder with packages. \nPlease download "
            "the offline installation data again.");
        return false;
    }
    try {
        YFile::CopyRecursive(source, JoinPath(model.state.DataFolder, "PKG"));
        if (progress) progress->SetProgress(1.0, 0, 0);
    } catch (const YException& e) {
        ShowLoadError(model, Cat("Cannot copy folder with packages from offline installation folder to:  ",
                                 model.state.DataFolder, " Try to delete the target folder: ", model.state.DataFolder,
                                 " and then try again. ", e.Message()));
        return false;
    }
    return true;
}

}  // namespace

bool ContentFileUnchanged(const YString& source, const YString& target) {
    const int64_t size = YFile::GetFileSize(source);
    if (size < 0 || YFile::GetFileSize(target) != size) return false;
    if (CompareTextNoCase(GetFileExtension(source), YString("md5")) == 0) return SmallFile(source) == SmallFile(target);
    const std::vector<uint8_t> side = SmallFile(Cat(source, ".md5"));
    return !side.empty() && side == SmallFile(Cat(target, ".md5"));
}

void OnLoadOfflineDataButton(OfflineLoadContext& context) {
    ManagerModel& model = *context.model;
    const bool actionRuns = context.reenableRequest && (context.reenableRequest->load() & 1) != 0;
    const bool installing = context.addonInstallRunning && *context.addonInstallRunning != 0;
    if (actionRuns || installing) {
        if (model.messages)
            model.messages->ShowInformationOk(YString("Please wait until the current addon installation is finished."));
        return;
    }
    YString folder;
    if (model.messages && model.messages->ChooseFolder(YString("LoadOfflineFolder"),
                                                       YString("Select path with offline installation data"), folder))
        OnLoadOfflineInstallData(context, folder);
}

void OnLoadOfflineInstallData(OfflineLoadContext& context, const YString& folder) {
    ManagerModel& model = *context.model;
    WriteToLog(Cat("\nOnLoadOfflineInstallData(), path: ", folder));
    std::unique_ptr<YProgressWindowControl> progress;
    try {
        // Never the manager's own folders, in whatever spelling: the load copies into them.
        const YString conflict = OfflineFolderConflict(model.state, folder, true);
        if (!conflict.IsEmpty()) {
            WriteToLog(conflict);
            ShowLoadError(model, conflict);
            return;
        }
        YString resumed;
        model.packageSettings.GetAttributeText(resumed, YHashedName::FromLiteral(kStartupPath), YString());
        if (!resumed.IsEmpty()) {
            SetTextAttribute(model.packageSettings, kStartupPath, YString());
            ExceptionGuard("OnLoadOfflineInstallData", [&] {
                SaveXmlFile(model.packageSettings, model.packageSettingsPath, false, model.packageSettingsSaved);
            });
        } else if (OfferSelfUpdate(context, folder)) {
            return;
        }

        const YString database = JoinPath(folder, kLoadDatabaseName);
        if (!YFile::IsFile(database)) {
            ShowLoadError(model,
                          Cat("The folder with offline installation data is incomplete; the file ", kLoadDatabaseName,
                              " is missing.\nPlease double-check that you have selected the correct folder with the "
                              "offline installation data for loading.\nIf you are sure the folder path is correct, it "
                              "is incomplete and you need to download the offline installation data again."));
            return;
        }
        WriteToLog(Cat("\nCopying file : ", database, "to user data..."));
        try {
            YFile::Copy(database, JoinPath(model.state.DataFolder, kLoadDatabaseName));
            WriteToLog(YString("\nSuccess."));
        } catch (const YException& e) {
            // An older database left in DataFolder would not match the packages of this folder.
            ShowLoadError(model, Cat("Cannot copy file ", kLoadDatabaseName, " to:  ", model.state.DataFolder,
                                     " Try to delete the file in target folder.\n", e.Message()));
            return;
        }
        if (!ReloadCatalogue(model, folder)) return;
        // The pages follow the definition just read: a fresh machine's empty plug-in page gets
        // its plug-ins now, not at the next start.
        if (context.showLoadedCatalogue) context.showLoadedCatalogue();

        if (model.messages) progress = model.messages->OpenProgressWindow(YString("Loading offline installation data..."));
        // A content file that cannot be copied ends the content files only: the packages still
        // come, so that the plug-ins can be installed offline.
        CopyContentFiles(model, folder, progress.get());
        if (!CopyPackageFolder(model, folder, progress.get())) return;
        progress.reset();

        model.state.OfflinePackagesPresent = true;
        const YString loaded("Offline installation data has been successfully loaded.");
        if (model.messages) model.messages->ShowInformation(loaded);
        SetDownloadStatus(loaded, false, 0);
        WriteToLog(YString("\nAll mandatory offline installation data successfully loaded."));
        if (context.updateControlsForOfflineMode) context.updateControlsForOfflineMode();
        if (context.checkForUpdates) context.checkForUpdates(true);
    } catch (const YException& e) {
        ShowLoadError(model, e.Message());
    }
}

}  // namespace veltrane::inline app
