#include "app/install/package_run.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/path_variables.h"
#include "app/run/manager_download.h"
#include "app/run/run_state.h"
#include "app/install/file_installer.h"
#include "app/install/installation_engine.h"
#include "app/install/link_guard.h"
#include "app/install/run_window.h"
#include "app/install/staged_run.h"
#include "xml/dom/save_xml_file.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "xml/archive/archive.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

YString Attribute(const YXmlNode& node, const char* name) {
    YString out;
    node.GetAttributeText(out, YHashedName::FromLiteral(name), YString());
    return out;
}

YString Required(YXmlNode& node, const char* name) {
    return node.GetRequiredAttribute(YHashedName::FromLiteral(name)).ToString();
}

bool ContainsNoCase(const YString& text, const char* part) { return text.FindNoCase(YString(part), 0) >= 0; }

void LogLine(const char* prefix, const YString& text) {
    YString line(prefix);
    line.Append(text);
    WriteToLog(line);
}

YString Formatted(const char* pattern, const YString& value) { return YFormat(pattern).AddText(value).text; }

/// A destination the package writes ("destination" of the component or a copy), with the path
/// variables expanded: its '\' separate, as in every path of stored data, so the folder the check
/// judges is the one the files go to.
YString ExpandedDestination(const ManagerModel& model, YXmlNode& node) {
    return model.ExpandPathVariables(StoredPathText(Required(node, "destination")));
}

/// The "Uninstall" folder below the data folder of the package's model (none without a model).
YString UninstallFolderOf(const PackageItem& package) {
    return JoinPath(package.window ? package.window->state.DataFolder : YString(), YString("Uninstall"));
}

/// The folders a package's state file names as its destinations: "currentpath" of the component
/// and of its copies, in that order; empty ones left out.
std::vector<YString> PackageDestinations(const YXmlNode& state) {
    std::vector<YString> folders;
    const YString own = Attribute(state, "currentpath");
    if (!own.IsEmpty()) folders.push_back(own);
    for (YXmlNode* copy = state.FirstChild(); copy; copy = copy->NextSibling()) {
        const YString path = Attribute(*copy, "currentpath");
        if (CompareTextNoCase(copy->Name(), YString("copy")) == 0 && !path.IsEmpty()) folders.push_back(path);
    }
    return folders;
}

// A removal that left files of a package finding its files by plug-in name: the names of the
// removal none of whose files stayed (a file outside every destination is counted as everyone's).
void NoteNamesRemoved(PackageItem& package, const YXmlNode& state, const std::vector<YString>& left) {
    if (Attribute(state, "detectitems").ToInt64() == 0) return;
    const YString postfix = Attribute(state, "detectitemspostfix");
    const bool noMBPostfix = Attribute(state, "detectitemsnoMBpostfix").ToInt64() != 0;
    const std::vector<YString> destinations = PackageDestinations(state);
    for (const YString& name : package.names) {
        const YString sought = SoughtName(name, postfix, noMBPostfix);
        const auto stays = [&](const YString& file) {
            bool placed = false;
            for (const YString& destination : destinations) {
                if (!LiesInFolder(file, destination)) continue;
                const int32_t below = destination.Length() + 1;
                if (file.Find(sought, below) >= below) return true;
                placed = true;
            }
            return !placed;
        };
        if (std::none_of(left.begin(), left.end(), stays)) package.runRemovedNames.Append_String(name);
    }
}

/// The files a state file's items name in each of its destinations, as the walk joins them (the
/// names of the folders above each file and its own); without the extension mapping and the
/// flattened folders, which make fewer of them match (never more).
void CollectStateTargets(const YXmlNode& element, const YString& folder, std::unordered_set<std::string>& targets) {
    for (YXmlNode* child = element.FirstChild(); child; child = child->NextSibling()) {
        const bool file = CompareTextNoCase(child->Name(), YString("file")) == 0;
        if (!file && CompareTextNoCase(child->Name(), YString("dir")) != 0) continue;
        YString name = Attribute(*child, "name");
        if (name.IsEmpty()) name = GetFileName(Attribute(element, "path"));
        if (name.IsEmpty()) continue;
        try {
            const YString target = JoinPathConfined(folder, name, true);
            if (file) targets.insert(ToNative(target));
            else CollectStateTargets(*child, target, targets);
        } catch (const YException&) {
            // A name that is not plain names nothing the walk writes.
        }
    }
}

std::unordered_set<std::string> StateTargets(const YXmlNode& state) {
    std::unordered_set<std::string> targets;
    for (const YString& folder : PackageDestinations(state)) CollectStateTargets(state, folder, targets);
    return targets;
}

void RemoveCommitJournal(PackageItem& package) {
    ExceptionGuard("InstallPackage", [&] {
        const YString journal = PackageCommitJournalPath(package);
        if (YFile::Exists(journal)) YFile::Delete(journal);
    });
}

}  // namespace

YString PackageShownName(PackageItem& package) {
    return package.localFilePath.IsEmpty() ? package.GetName() : package.localFilePath;
}

YString PackageStateFilePath(PackageItem& package) {
    YString file = package.GetName();
    file.Append(".state");
    return JoinPathConfined(UninstallFolderOf(package), file, true);
}

YString PackageCommitJournalPath(PackageItem& package) {
    YString file = package.GetName();
    file.Append(".commit");
    return JoinPathConfined(UninstallFolderOf(package), file, true);
}

void FinishInterruptedCommits(ManagerModel& model, const YString& uninstallFolder) {
    YArray<YString> found;
    ExceptionGuard("FinishInterruptedCommits", [&] {
        if (YFile::IsDirectory(uninstallFolder))
            YFile::AddToFileList(false, true, YString(), uninstallFolder, false, found, nullptr);
    });
    const YArray<YString> own = ManagerOwnPaths(model.state.DataFolder);
    const YArray<YString> usersOwn = UsersOwnPaths();
    const FolderSet roots = model.InstallDestinationRoots();
    for (const YString& path : found) {
        if (CompareTextNoCase(GetFileExtension(path), YString("commit")) != 0) continue;
        try {
            // Only the folders the package's own state file names as its destinations, each still
            // a folder the manager installs into, and never the manager's own paths, in whatever
            // spelling or through whatever link.
            LinkGuard links;
            for (const YString& ownPath : own) links.Forbid(ownPath);
            for (const YString& ownPath : usersOwn) links.ProtectUsersOwn(ownPath);
            std::vector<YString> destinations;
            ExceptionGuard("FinishInterruptedCommits", [&] {
                YString stateName = GetFileNameWithoutExtension(GetFileName(path));
                stateName.Append(".state");
                YXmlNode state;
                LoadManagerDocument(state, JoinPathConfined(uninstallFolder, stateName, true));
                for (const YString& destination : PackageDestinations(state)) {
                    QuietGuard("FinishInterruptedCommits", [&] {
                        ManagerModel::CheckInstallDestination(destination, roots);
                        links.CheckDestination(destination);
                        destinations.push_back(destination);
                    });
                }
            });
            const auto mayTouch = [&](const YString& target) {
                for (const YString& destination : destinations) {
                    if (LiesInFolder(target, destination) && links.IsInside(destination, target)) return true;
                }
                return false;
            };
            const StagedRun::Recovery recovery = StagedRun::FinishJournal(path, mayTouch);
            const StagedRun::Journal& journal = recovery.journal;
            WriteToLog(YFormat("\nFINISHING the interrupted installation of {0} {1}: {2} of {3} files were in place.")
                           .AddText(journal.package)
                           .AddText(journal.version)
                           .AddInt(recovery.inPlace)
                           .AddInt(recovery.total)
                           .text);
            for (const YString& left : recovery.left) {
                WriteToLog(YFormat("  {0} lies outside the install folders of {1}: left as it is.")
                               .AddText(left)
                               .AddText(journal.package)
                               .text);
            }
            if (!recovery.finished && recovery.outside) {
                WriteToLog(YFormat("  {0} lies outside the install folders of {1}: the installation is not finished; "
                                   "{2} stays recorded in its version before it.")
                               .AddText(recovery.missing)
                               .AddText(journal.package)
                               .AddText(journal.package)
                               .text);
            } else if (recovery.finished && destinations.empty()) {
                // No state file names its folders: no installation of it is known to finish.
                WriteToLog(YFormat("  {0} has no state file naming its install folders: nothing is recorded.")
                               .AddText(journal.package)
                               .text);
            } else if (!recovery.finished) {
                WriteToLog(YFormat("  {0} is missing: the installation cannot be finished; {1} stays recorded in its "
                                   "version before it.")
                               .AddText(recovery.missing)
                               .AddText(journal.package)
                               .text);
            } else if (journal.runsPrograms) {
                WriteToLog(YFormat("  Its files are in place, but its programs did not run: {0} stays recorded in "
                                   "its version before it, and the next update runs them.")
                               .AddText(journal.package)
                               .text);
            } else {
                YVariant name;
                name.SetText(journal.package);
                YXmlNode* item = model.packageSettings.GetOrAddSubItemWithAttribute(YString("item"), YString("name"),
                                                                                    name);
                widgetxml::SetInt8(*item, "Download", 0);
                widgetxml::SetInt8(*item, "Install", 0);
                widgetxml::SetInt8(*item, "Installed", 1);
                widgetxml::SetInt8(*item, "Uninstall", 0);
                widgetxml::SetText(*item, "Version", journal.version);
                if (journal.kernel) {
                    model.installedVersion = journal.version.Substring(0, 5);
                    widgetxml::SetText(model.packageSettings, "InstalledVersion", model.installedVersion);
                }
                SaveXmlFile(model.packageSettings, model.packageSettingsPath, false, model.packageSettingsSaved);
                WriteToLog(YFormat("  finished: {0} is recorded in version {1}.")
                               .AddText(journal.package)
                               .AddText(journal.version)
                               .text);
            }
        } catch (const YException& error) {
            LogLine("  Exception ", error.Message());
        }
        ExceptionGuard("FinishInterruptedCommits", [&] { YFile::Delete(path); });
    }
}

void UpdateSelectedComponentsAndPaths(ManagerModel& model, YXmlNode& root, bool) {
    WriteToLog(YString("  UpdateSelectedComponentsAndPaths"));
    static const char* const kFormatLines[3] = {"  VST Enabled: ", "  VST3 Enabled: ", "  AAX Enabled: "};
    for (int i = 0; i < 3; ++i) LogLine(kFormatLines[i], YString::FromInt(model.selectedFormats[i]));
    const bool vst = model.selectedFormats[0] != 0;
    const bool vst3 = model.selectedFormats[1] != 0;
    const bool aax = model.selectedFormats[2] != 0;

    const YString name = Attribute(root, "name");
    const bool pluginTree = ContainsNoCase(name, "Plugins");
    if (pluginTree) {
        widgetxml::SetInt(root, "enabled", vst ? 1 : 0);
        if (vst) {
            // A stored folder that cannot take plug-ins is named with its setting.
            const YString refusal = model.StoredFolderRefusal("VST64PluginsPath", model.vst64PluginsPath);
            if (!refusal.IsEmpty()) throw YException(refusal, YException::kInvalidArgument);
            widgetxml::SetText(root, "currentpath", model.vst64PluginsPath);
        }
    } else {
        widgetxml::SetText(root, "currentpath", ExpandedDestination(model, root));
        widgetxml::SetInt(root, "enabled", 1);
    }
    for (YXmlNode* copy = root.FirstChild(); copy; copy = copy->NextSibling()) {
        if (CompareTextNoCase(copy->Name(), YString("copy")) != 0) continue;
        if (!pluginTree) {
            widgetxml::SetInt(*copy, "enabled", 1);
            widgetxml::SetText(*copy, "currentpath", ExpandedDestination(model, *copy));
            continue;
        }
        const YString copyName = Required(*copy, "name");
        const YString destination = ExpandedDestination(model, *copy);
        if (ContainsNoCase(copyName, "(VST3)")) {
            widgetxml::SetInt(*copy, "enabled", vst3 ? 1 : 0);
            if (vst3) {
                if (!model.vst3CustomPath.IsEmpty()) {
                    const YString refusal = model.StoredFolderRefusal("VST3CustomPath", model.vst3CustomPath);
                    if (!refusal.IsEmpty()) throw YException(refusal, YException::kInvalidArgument);
                }
                widgetxml::SetText(*copy, "currentpath",
                                   model.vst3CustomPath.IsEmpty() ? destination : model.vst3CustomPath);
            }
        } else if (ContainsNoCase(copyName, "(AAX)")) {
            widgetxml::SetInt(*copy, "enabled", aax ? 1 : 0);
            if (aax) widgetxml::SetText(*copy, "currentpath", destination);
        }
    }
}

void RemoveStalePartFiles(const YString& dataFolder, const YString& uninstallFolder) {
    // The manager's own folders: every part file in them is a whole-file write a kill cut short.
    for (const YString& own : {dataFolder, uninstallFolder}) {
        YArray<YString> found;
        ExceptionGuard("RemoveStalePartFiles", [&] {
            if (YFile::IsDirectory(own)) YFile::AddToFileList(false, true, YString(), own, false, found, nullptr);
        });
        for (const YString& path : found) {
            if (!StagedRun::IsPartFileName(GetFileName(path))) continue;
            ExceptionGuard("RemoveStalePartFiles", [&] { YFile::RemoveTree(path); });
            LogLine("Removed the part file of an interrupted run: ", path);
        }
    }
    YArray<YString> states;
    ExceptionGuard("RemoveStalePartFiles", [&] {
        if (YFile::IsDirectory(uninstallFolder))
            YFile::AddToFileList(false, true, YString(), uninstallFolder, false, states, nullptr);
    });
    for (const YString& statePath : states) {
        if (CompareTextNoCase(GetFileExtension(statePath), YString("state")) != 0) continue;
        ExceptionGuard("RemoveStalePartFiles", [&] {
            YXmlNode state;
            LoadManagerDocument(state, statePath);
            std::set<std::string> names;
            std::vector<YXmlNode*> files;
            state.CollectSubItems(YString("file"), files);
            for (YXmlNode* file : files) names.insert(ToNative(GetFileName(Attribute(*file, "path"))));
            for (const YString& folder : PackageDestinations(state)) {
                if (!YFile::IsDirectory(folder)) continue;
                YArray<YString> found;
                YFile::AddToFileList(false, true, YString(), folder, true, found, nullptr);
                for (const YString& path : found) {
                    const YString name = GetFileName(path);
                    if (!StagedRun::IsPartFileName(name)) continue;
                    // "<target>.<digits>-<digits>.tmp": the target's name is what comes before.
                    std::string stem = ToNative(name);
                    stem = stem.substr(0, stem.rfind('-'));
                    stem = stem.substr(0, stem.rfind('.'));
                    if (names.count(stem) == 0) continue;
                    ExceptionGuard("RemoveStalePartFiles", [&] { YFile::RemoveTree(path); });
                    LogLine("Removed the part file of an interrupted run: ", path);
                }
            }
        });
    }
}

void InstallPackage(ManagerModel& model, RunWindow& window, PackageItem& package, bool uninstall, bool keepInstalled,
                    float progressStart) {
    // What the engine's last run did (committed, cancelled) is this package's from here on, also
    // when the installation fails before the engine runs.
    window.engine.lastRun = InstallationResult();
    const YString shown = PackageShownName(package);
    LogLine(uninstall ? "  UNINSTALLING package " : "  INSTALLING package ", shown);
    SetCurrentItem(&package);
    model.installingItem = &package;
    model.installationRunning = 1;
    package.StoreState();
    YXmlNode installedState;
    bool hasInstalledState = false;
    try {
        window.SetDownloadStatus(Formatted(uninstall ? "Uninstalling package {0}..." : "Installing package {0}...", shown),
                                 false, 0);
        InstallationEngine& engine = window.engine;
        engine.progressStart = progressStart;
        engine.packagePath = package.localFilePath;
        // In OFFLINE mode every package came from an offline folder, not over TLS: one that runs
        // programs must carry a signature under the update key.
        engine.offlinePackage = model.state.OfflineMode;
        engine.updateKey = ReadUpdateKey(&model.packageSettings);
        const bool kernel = package.productNode &&
                            CompareTextNoCase(Attribute(*package.productNode, "name"), YString("Kernel")) == 0;
        engine.commitJournal = StagedRun::Journal();
        if (!uninstall) {
            engine.commitJournal.path = PackageCommitJournalPath(package);
            engine.commitJournal.package = package.GetName();
            engine.commitJournal.version = package.selectedVersion;
            engine.commitJournal.kernel = kernel;
        }

        YArchive archive;
        YXmlNode state;
        const YString statePath = PackageStateFilePath(package);
        YXmlNode* component = &archive;
        // The state file of the version installed: what it put in place is the package's own,
        // and a run that changes nothing on disk leaves that file as the record of the files.
        engine.installedTargets.clear();
        if (!uninstall) {
            if (package.installed && YFile::Exists(statePath)) {
                hasInstalledState = ExceptionGuard("InstallPackage",
                                                   [&] { LoadManagerDocument(installedState, statePath); });
                if (hasInstalledState) engine.installedTargets = StateTargets(installedState);
            }
            archive.Open(package.localFilePath);
            UpdateSelectedComponentsAndPaths(model, archive, false);
            if (CompareTextNoCase(package.GetName(), YString("USER_PRESETS_BYPLUGIN")) == 0 && package.names.Count() > 0) {
                widgetxml::SetInt(archive, "detectitems", 1);
                widgetxml::SetInt(archive, "detectitemsnoMBpostfix", 1);
            }
            // Written before the engine runs, so a failed installation can still be removed.
            SaveXmlFile(archive, statePath, false);
        } else {
            LoadManagerDocument(state, statePath);
            // Removing, the state file is the installed version's: its files as it names them,
            // before its folders are set to the current ones.
            if (package.installed) engine.installedTargets = StateTargets(state);
            UpdateSelectedComponentsAndPaths(model, state, true);
            // A package that does not stay installed goes whole: every file its record names,
            // whichever plug-in names the catalogue still lists (no file may outlive its record).
            if (!keepInstalled) widgetxml::SetInt(state, "allowall", 1);
            component = &state;
        }
        const InstallationResult result = engine.Run(*component, archive, window.FileInfo(), &model.reporter, uninstall,
                                                     package.names);
        engine.commitJournal = StagedRun::Journal();
        engine.installedTargets.clear();
        // Files left in place mean the package is not gone: it stays installed, named as failed.
        if (!result.undeletedFiles.empty()) {
            if (uninstall) NoteNamesRemoved(package, state, result.undeletedFiles);
            YString message;
            for (const YString& file : result.undeletedFiles) {
                if (!message.IsEmpty()) message.AppendChar(u'\n');
                message.Append("Could not delete ");
                message.Append(file);
            }
            throw YException(message, YException::kIo);
        }

        const YString name = package.GetName();
        window.SetDownloadStatus(Formatted(uninstall ? "Package {0} uninstalled sucessfully."
                                                     : "Package {0} installed sucessfully.",
                                           name),
                                 false, 0);
        model.installingItem = nullptr;
        model.installationRunning = 0;
        WriteToLog(YString("  success"));

        if (uninstall) package.runRemoved = 1;
        else package.runInstalled = 1;
        if (uninstall && !keepInstalled) {
            package.ClearState();
        } else if (uninstall) {
            // Removing some plug-ins' files from a package that stays installed commits no new
            // version of it.
            const YString kept = package.installedVersion;
            package.MarkInstalled();
            if (!kept.IsEmpty()) package.installedVersion = kept;
            package.StoreState();
        } else {
            package.MarkInstalled();
        }
        if (!uninstall && kernel) {
            const YString version = package.settingsNode ? Attribute(*package.settingsNode, "Version") : YString();
            model.installedVersion = version.Substring(0, 5);
            YString caption("Plugin v");
            caption.Append(model.installedVersion);
            window.SetVersionCaption(caption);
        }
        ExceptionGuard("InstallPackage", [&] {
            SaveXmlFile(model.packageSettings, model.packageSettingsPath, false, model.packageSettingsSaved);
        });
        // The version is recorded: the commit is nothing to finish any more.
        if (!uninstall) RemoveCommitJournal(package);
        window.SetDownloadStatus(Formatted(uninstall ? "Unistallation of {0} package finished successfully."
                                                     : "Installation of {0} package finished successfully.",
                                           shown),
                                 false, 0);
    } catch (const YException& error) {
        LogLine("  Exception ", error.Message());
        window.engine.installedTargets.clear();
        // An installation refused before its commit changed no file: the installed version's
        // state file stays their record.
        if (!uninstall && hasInstalledState && !window.engine.lastRun.committed)
            ExceptionGuard("InstallPackage", [&] { SaveXmlFile(installedState, PackageStateFilePath(package), false); });
        // A run that failed after its commit (a program, a file left) records no new version.
        window.engine.commitJournal = StagedRun::Journal();
        if (!uninstall) RemoveCommitJournal(package);
        SetCurrentItem(nullptr);
        model.installingItem = nullptr;
        model.installationRunning = 0;
        throw;
    }
    SetCurrentItem(nullptr);
    package.StoreState();
}

void AppendRunError(ManagerModel& model, PackageItem& package, const YString& message) {
    if (!model.runError.IsEmpty()) model.runError.AppendChar(u'\n');
    model.runError.Append(package.GetName());
    model.runError.Append(": ");
    model.runError.Append(message);
}

}  // namespace veltrane::inline app
