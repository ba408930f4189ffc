#include <string>
#include <unordered_set>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/download/server_access.h"
#include "app/run/manager_log.h"
#include "app/manager/plugin_actions.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/text/text_compare.h"
#include "core/base/lock.h"
#include "io/files/file.h"

namespace veltrane::inline app {

namespace {

void SelectForAll(ManagerModel& model, const YString& manualVersion) {
    for (PackageItem* package : model.packages) package->CheckInstalledVersion(false, manualVersion);
}

// The folder a package's files lie in: strictly below DataFolder/"PKG", else empty (a path
// outside "PKG", "PKG" itself, or one that would leave it).
YString PackageFolder(PackageItem& package) {
    const YString local = package.GetLocalFolder(false);
    if (local.Length() <= 4 || CompareTextNoCase(local.Substring(0, 3), YString("PKG")) != 0 ||
        (local[3] != u'/' && local[3] != u'\\'))
        return YString();
    try {
        const YString dataFolder = package.window ? package.window->state.DataFolder : YString();
        return JoinPathConfined(JoinPath(dataFolder, "PKG"), local.Substring(4, local.Length()), true);
    } catch (const YException&) {
        return YString();
    }
}

YString Joined(const char* before, const YString& text, const char* after = "") {
    YString line(before);
    line.Append(text);
    line.Append(after);
    return line;
}

}  // namespace

bool PluginActions::CheckForUpdates(bool newDataLoaded) {
    WriteToLog("\nCheck for updates");
    const bool beta = allowBeta;
    WriteToLog(beta ? "Check for updates, beta: 1" : "Check for updates, beta: 0");

    bool anyInstalled = false;
    bool updateAvailable = false;
    for (PackageItem* package : model_.packages) {
        package->ReadVersionInfo(beta);
        if (!package->installed) continue;
        anyInstalled = true;
        if (package->IsUpdateAvailable(beta)) {
            WriteToLog(Joined("Package ", package->name, " has update available."));
            updateAvailable = true;
        }
    }
    WriteToLog(updateAvailable ? "\nSome packages can be updated.\n" : "\nNo update for any package is available.\n");

    const int32_t count = model_.versionNames.Count();
    YString manualVersion;
    if (count > 0 && manualPluginVersion >= 0 && manualPluginVersion < count - 1) {
        manualVersion = model_.versionNames[manualPluginVersion];
        WriteToLog(Joined("User set manual version: ", manualVersion));
    } else {
        WriteToLog("No manual version is used");
    }
    const bool manual = !manualVersion.IsEmpty();

    if ((manual && !newDataLoaded && updateAvailable && model_.state.OfflineMode) ||
        !(updateAvailable || (newDataLoaded && anyInstalled))) {
        SelectForAll(model_, manualVersion);
        return false;
    }
    if (!model_.options.SilentMode) {
        const bool automatic = !manual && AutoPackageUpdates();
        ManagerMessages* messages = model_.messages;
        if (model_.state.OfflineMode || automatic) {
            if (messages)
                messages->ShowInformationOk(updateAvailable
                                                ? "A new version of the installed plugins is available. Updating now."
                                                : "Updating the installed plugins with the new installation data now.");
        } else {
            YString question("A new version ");
            if (count > 0) question.Append(model_.versionNames[count - 1]);
            question.Append(" of the installed plugins is available. Would you like to update now?");
            if (!(messages && messages->AskQuestion(question, true))) {
                SelectForAll(model_, manualVersion);
                return false;
            }
        }
        if (manual) {
            manualPluginVersion = confirmedPluginVersion = count - 1;
            ShowVersionIndex();
        }
        WriteToLog("Performing package update");
    }

    const bool vstAllowed = CheckVstForSwitch();
    ScopedLock lock(model_.itemListLock);
    if (model_.options.SilentMode) {
        // The boxes are not read: VST3 always, VST unless its folder is missing or the cloud host
        // runs us; no host here takes AAX.
        model_.selectedFormats[0] = vstAllowed && !model_.options.CloudMode ? 1 : 0;
        model_.selectedFormats[1] = 1;
        model_.selectedFormats[2] = 0;
    } else {
        SetRunFormats(vstAllowed);
    }
    AddPluginNamesToInstalledPackages();
    for (PackageItem* package : model_.packages) {
        package->CheckInstalledVersion(true, YString());
        // The silent installation after the update leaves what the update installs.
        package->updatedThisRun = model_.options.SilentMode && package->install && !package->downloadOnly ? 1 : 0;
    }
    return StartPackageRun(model_.options.SilentMode ? 4 : 3);
}

void ClearOldPackageFiles(ManagerModel& model) {
    // One walk over what the package store holds, rather than a look into every package's
    // folder: a store of 10,000 packages that are not on disk costs one look, not 20,000.
    const YString store = JoinPath(model.state.DataFolder, "PKG");
    YArray<YString> files;
    YFile::AddToFileList(false, true, store, store, true, files, nullptr);
    if (files.Count() == 0) return;
    // Every package's selected file and its side file are kept by full path, so packages that
    // share a folder (or lie in each other's) keep each other's files. Hashed by their case-folded
    // keys: sets of 10,000 long paths sorted by folding compares cost more than the rest of the
    // start.
    std::unordered_set<std::u16string> kept;
    std::unordered_set<std::u16string> folders;
    const int32_t count = model.packages.Count();
    for (int32_t i = 0; i < count; ++i) {
        PackageItem& package = *model.packages[i];
        const YString folder = PackageFolder(package);
        if (folder.IsEmpty()) continue;
        const YString file = JoinPath(folder, GetFileName(package.GetServerPath()));
        kept.insert(TextNoCaseKey(file));
        kept.insert(TextNoCaseKey(Joined("", file, ".md5")));
        // An offline package that runs programs installs again only with its signature.
        kept.insert(TextNoCaseKey(Joined("", file, ".sig")));
        folders.insert(TextNoCaseKey(folder));
    }
    for (const YString& relative : files) {
        const YString path = JoinPath(store, relative);
        if (kept.count(TextNoCaseKey(path)) != 0) continue;
        // Only what lies in a package's folder, at any depth, goes.
        bool inPackageFolder = false;
        for (YString folder = path; !inPackageFolder && folder.Length() > store.Length();
             folder = GetDirectoryPart(folder))
            inPackageFolder = folders.count(TextNoCaseKey(folder)) != 0;
        if (!inPackageFolder) continue;
        try {
            YFile::RemoveTree(path);
        } catch (const YException&) {
            // A file that cannot be deleted stays.
        }
    }
}

}  // namespace veltrane::inline app
