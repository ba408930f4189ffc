/*
 * Installs one downloaded or local pack file and later undoes such installs from their logs.
 * InstallAddon finds the record, hands the file to an installer chosen by extension, and notes a
 * failure on the window before rethrowing, which ReportAddonFailures afterwards turns into one
 * message. UninstallAddons walks the flagged logs, resolves a base folder per section and lets
 * RemoveRecordedFiles delete what the section lists. The error text passed through these calls
 * decides the outcome: only while it is empty is a pack's log file deleted and its record cleared.
 * Settings are saved at the end of both paths.
 */
#include "app/content/content_pack.h"

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/content/drum_pack.h"
#include "app/content/pack_extraction.h"
#include "app/content/sound_library.h"
#include "app/run/manager_download.h"
#include "xml/dom/save_xml_file.h"
#include "app/run/manager_log.h"
#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "gui/window/gpu_settings.h"
#include "io/files/file.h"
#include "io/text/variant.h"
#include "xml/archive/install_log.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

constexpr int32_t kMaxReportLength = 262144;
constexpr int32_t kCountWithoutTotal = 1000;

YHashedName Attr(const char* name) { return YHashedName::FromLiteral(name); }

// The length is tested first, so CharAt(0) is never asked of an empty text. A relative folder such
// as "Samples" fails as well.
bool IsAbsoluteFolder(const YString& folder) { return folder.Length() > 0 && folder.CharAt(0) == u'/'; }

bool SameText(const YString& a, const YString& b) { return CompareTextNoCase(a, b) == 0; }

YString Text(const YXmlNode& node, const char* name, const char* defaultText) {
    YString out;
    node.GetAttributeText(out, Attr(name), YString(defaultText));
    return out;
}

// The order matters: GetAttribute takes no name and reads the attribute that HasAttribute has just
// found. An attribute that is present but holds 0 gives 0, not the default.
int32_t IntAttribute(YXmlNode& node, const char* name, int32_t defaultValue) {
    return node.HasAttribute(Attr(name)) ? node.GetAttribute().ToInt() : defaultValue;
}

// A failed save is reported and swallowed, so it can neither turn a finished installation into a
// failed one nor interrupt the end of an uninstall.
void SaveSettings(ManagerModel& window) {
    try {
        SaveXmlFile(window.settings, window.settingsPath, false, window.settingsSaved);
    } catch (const YException& e) {
        ReportSwallowed("SaveSettings", e);
    }
}

// The path of an entry below its base, refusing names that are not plain or that pass through a
// link below the base, so that nothing outside the base can be reached.
YString ConfinedEntryPath(const YString& base, const YString& name) {
    const YString full = JoinPathConfined(base, name, true);
    // Walks upwards from the entry's parent and stops at the base, which may itself be a link.
    // With base "/lib" and name "kit/hits/a.wav" it tests "/lib/kit/hits" and then "/lib/kit".
    for (YString folder = GetDirectoryPart(full); folder.Length() > base.Length(); folder = GetDirectoryPart(folder)) {
        if (YFile::IsLink(folder))
            throw YException(YFormat("Path \"{0}\" leads out of its base folder \"{1}\" through a link.")
                                 .AddText(name)
                                 .AddText(base)
                                 .text,
                             YException::kInvalidArgument);
    }
    return full;
}

// The report's errors are the log's too.
void AppendError(YString& errorText, const YString& message) {
    // Appending here has a consequence beyond the report: UninstallAddons takes any text in its
    // error string as a removal that is not complete, and then keeps the install log.
    WriteToLog(YFormat("  Error {0}").AddText(message).text);
    errorText.Append(message);
    errorText.Append(YString("\n"));
}

// The text before the last '\', else before the last '/'; empty when that is the first
// character or there is none.
YString ParentOfRecorded(const YString& path) {
    // The second loop runs only when no backslash was found, so a backslash wins even if a slash
    // follows it: "a\b/c" gives "a". Repeated calls shorten "Kits\Rock\Snare" to "Kits\Rock", then
    // "Kits", then the empty text that ends the folder walk in RemoveRecordedFiles.
    int32_t cut = -1;
    for (int32_t i = path.Length() - 1; i >= 0 && cut < 0; --i)
        if (path.CharAt(i) == u'\\') cut = i;
    for (int32_t i = path.Length() - 1; i >= 0 && cut < 0; --i)
        if (path.CharAt(i) == u'/') cut = i;
    return cut <= 0 ? YString() : path.Substring(0, cut);
}

}  // namespace

AddonItem* FindAddonRecord(ManagerModel& window, const YString& path) {
    const YString name = GetFileName(path);
    AddonItem* found = nullptr;
    YXmlNode* foundUpdate = nullptr;
    for (AddonItem* record : window.addons) {
        if (SameText(GetFileName(record->GetServerPath()), name)) {
            found = record;
            // Drops an update remembered from an earlier record. If record A has an update url
            // ending in "kit.yproduct" and a later record B has that file as its server path, B is
            // returned and A's current update stays as it was.
            foundUpdate = nullptr;
            break;
        }
        for (YXmlNode* update : record->updateNodes) {
            if (SameText(GetFileName(Text(*update, "url", "")), name)) {
                found = record;
                foundUpdate = update;
                // Leaves only the loop over this record's updates. The outer loop goes on, because
                // a later record may still match by its server path, which takes precedence.
                break;
            }
        }
    }
    // Only the record finally chosen takes the update.
    if (found && foundUpdate) found->currentUpdate = foundUpdate;
    return found;
}

void InstallAddon(ManagerModel& window, AddonItem* record, const YString& path) {
    WriteToLog(YFormat("\nINSTALLING {0}").AddText(path).text);
    // The file's base name serves until a record supplies its own, so a pack without a record, or
    // an error during the lookup, still has a name for the log and the failure list.
    YString name = GetFileNameWithoutExtension(GetFileName(path));
    try {
        // The lookup may also return null. The pack is then installed all the same, but no state
        // is stored, no settings are saved and a drum pack is not held to its side file.
        if (record == nullptr) record = FindAddonRecord(window, path);
        SetCurrentItem(record);
        window.installingItem = record;
        window.installationRunning = 1;
        if (record) {
            record->installFailed = 0;
            record->StoreState();
            name = record->GetName();
        }
        SetDownloadStatus(YFormat("Installing {0}...").AddText(name).text, true, 0);
        WriteToLog(YFormat("  name {0}").AddText(name).text);
        const YString extension = GetFileExtension(GetFileName(path));
        if (SameText(extension, YString("rhythmorapack"))) {
            WriteToLog(YString("  installing Rhythmora pack"));
            // A pack the manager downloaded must match its side file.
            InstallRhythmoraPack(window, window.reporter, path, name, record != nullptr);
        } else if (SameText(extension, YString("yproduct"))) {
            WriteToLog(YString("  installing product"));
            InstallTonalithLibrary(window, nullptr, path, window.reporter, name);
        } else {
            throw YException(YFormat("Unknown addon type {0}").AddText(path).text, YException::kInvalidArgument);
        }
        WriteToLog(YString("  success"));
        // The running marks are taken back on both ways out, here and in the handler below. A new
        // exit from this function must do the same, or the window would go on showing an
        // installation in progress.
        window.installingItem = nullptr;
        window.installationRunning = 0;
        SetDownloadStatus(YFormat("Installation of {0} addon finished successfully.").AddText(name).text, true, 0);
        if (record) {
            record->MarkInstalled();
            record->StoreState();  // the saved file must hold the new state
            SaveSettings(window);
        }
        SetCurrentItem(nullptr);
        if (record) record->StoreState();
    } catch (const YException& error) {
        WriteToLog(YFormat("  Exception {0}").AddText(error.Message()).text);
        SetCurrentItem(nullptr);
        window.installingItem = nullptr;
        window.installationRunning = 0;
        // The run's end names every pack that failed; the tile says so meanwhile.
        window.NoteAddonFailure(record, name, error.Message());
        // The caller still receives the error, although it has already been logged and noted for
        // the final report.
        throw;
    }
}

bool ReportAddonFailures(ManagerModel& window) {
    if (window.addonFailures.empty()) return false;
    YString lines;
    YString names;
    for (const ManagerModel::AddonFailure& failure : window.addonFailures) {
        if (!lines.IsEmpty()) lines.Append(YString("\n"));
        lines.Append(YFormat("{0}: {1}").AddText(failure.name).AddText(failure.reason).text);
        if (!names.IsEmpty()) names.Append(YString(", "));
        names.Append(failure.name);
    }
    // The count is taken before the list is emptied, since the status text needs it. Two failures,
    // "Kit A" and "Kit B", give "Installation of 2 addons failed: Kit A, Kit B."
    const size_t count = window.addonFailures.size();
    // Emptied before the box is shown, so a failure noted after this point stays for the next
    // report.
    window.addonFailures.clear();
    // The status line names the packs, as the success text of one pack does.
    const YString status =
        count == 1
            ? YFormat("Installation of {0} addon failed.").AddText(names).text
            : YFormat("Installation of {0} addons failed: {1}.").AddInt(static_cast<int32_t>(count)).AddText(names).text;
    WriteToLog(YFormat("\n{0}\n{1}").AddText(status).AddText(lines).text);
    SetDownloadStatus(status, true, 0);
    if (window.messages)
        window.messages->ShowErrorMessage(YFormat("These addons could not be installed:\n\n{0}").AddText(lines).text);
    return true;
}

void RemoveRecordedFiles(ManagerModel& window, const YString& baseFolder, const YXmlNode& section, const YString& packName,
                         double& progressValue, double progressStep, YString& errorText) {
    // The base comes from a settings file or the user data folder: it passes the check of a
    // package's destination before anything is deleted there, and so does every entry.
    ContentTargets targets(window);
    try {
        targets.CheckFolder(baseFolder);
    } catch (const YException& error) {
        AppendError(errorText, error.Message());
        return;
    }
    // Folders are only collected in this pass and tried after it, because a folder can go only
    // once the files in it have been deleted.
    std::vector<YString> folders;
    for (YXmlNode* child = section.FirstChild(); child; child = child->NextSibling()) {
        if (SameText(child->Name(), YString("dir"))) {
            folders.push_back(child->Value().ToString());
            continue;
        }
        if (!SameText(child->Name(), YString("file"))) continue;
        // Counted before the deletion is tried, so a refused or missing file moves the bar as
        // well. The value is the caller's and runs on through all sections and packs.
        progressValue += progressStep;
        SetDownloadStatus(YFormat("Uninstalling {0}...").AddText(packName).text, true, progressValue);
        try {
            const YString path = ConfinedEntryPath(baseFolder, child->Value().ToString());
            targets.CheckEntry(path);
            // A file that is already gone is no error. This lets a pack whose removal stopped
            // part-way be uninstalled again from the same log, passing over what the first run
            // deleted.
            if (YFile::Exists(path)) {
                YFile::Delete(path);
                WriteToLog(YFormat("  Deleted {0}").AddText(path).text);
            }
        } catch (const YException& error) {
            AppendError(errorText, error.Message());
        }
    }
    // Last first, so that a subfolder recorded after its parent goes before it. For "Kits\Rock"
    // the walk removes that folder, then tries "Kits", and ends at the empty text, never touching
    // the base.
    for (auto entry = folders.rbegin(); entry != folders.rend(); ++entry) {
        for (YString folder = *entry; !folder.IsEmpty(); folder = ParentOfRecorded(folder)) {
            YString path;
            try {
                path = ConfinedEntryPath(baseFolder, folder);
                targets.CheckEntry(path);
            } catch (const YException& error) {
                AppendError(errorText, error.Message());
                // A refused path ends only this entry's walk; its parents are not tried, but the
                // remaining recorded folders are.
                break;
            }
            // A folder that still holds something ends its walk, silently.
            if (!QuietGuard("RemoveRecordedFiles", [&] { YFile::RemoveDirectory(path); })) break;
            WriteToLog(YFormat("  Deleted the folder {0}").AddText(path).text);
        }
    }
}

double UninstallProgressStep(ManagerModel& window) { return UninstallProgressStep(window.installLogs); }

double UninstallProgressStep(const std::vector<std::unique_ptr<YXmlNode>>& logs) {
    int64_t total = 0;
    for (auto& log : logs) {
        // Only flagged logs count. With one flagged log of 300 files and another without a
        // "count", the total is 1300 and each file advances the bar by 1/1300.
        if (IntAttribute(*log, "uninstallflag", 0) != 0) total += IntAttribute(*log, "count", kCountWithoutTotal);
    }
    // A total of zero would otherwise divide by zero; the bar then simply stands still.
    return total == 0 ? 0.0 : 1.0 / static_cast<double>(total);
}

void UninstallAddons(ManagerModel& window) { UninstallAddons(window, window.installLogs, window.installLogFiles); }

void UninstallAddons(ManagerModel& window, const std::vector<std::unique_ptr<YXmlNode>>& logs,
                     const YArray<YString>& logFiles) {
    bool allRemoved = true;
    try {
        const double step = UninstallProgressStep(logs);
        double progress = 0;
        const YString logFolder = GetInstalledProductsPath();

        // The index ties the two lists together: logFiles must hold the file names in the same
        // order as logs, or the wrong install record would be deleted.
        for (size_t index = 0; index < logs.size(); ++index) {
            YXmlNode& log = *logs[index];
            if (IntAttribute(log, "uninstallflag", 0) == 0) continue;
            const YString name = log.GetRequiredAttribute(Attr("name")).ToString();
            const YString productId = Text(log, "PluginID", "Tonalith");
            YString errors;
            WriteToLog(YFormat("\nUNINSTALLING {0}").AddText(name).text);

            // The base folder comes as a callable so that it is resolved only when the log has the
            // section, and inside the try. A failing lookup thus becomes an error of this pack,
            // while the other sections are still worked through.
            auto removeSection = [&](const char* sectionName, auto&& base) {
                const YXmlNode* section = log.FindSubItem(YString(sectionName));
                if (section == nullptr) return;
                YString folder;
                try {
                    folder = base();
                    if (!IsAbsoluteFolder(folder))
                        throw YException(
                            YFormat("The folder of section \"{0}\" is not set.").AddText(YString(sectionName)).text,
                            YException::kInvalidArgument);
                } catch (const YException& error) {
                    AppendError(errors, error.Message());
                    return;
                }
                RemoveRecordedFiles(window, folder, *section, name, progress, step, errors);
            };
            removeSection("Samples", [] { return GlobalGuiSettings().SampleRoot(); });
            removeSection("Rhythmora", [&] { return window.rhythmoraFactoryPath; });
            // "Devices" is used only when the log has no "Tonalith" section. Its folder follows
            // the log's "PluginID"; without that attribute it is the same folder the "Tonalith"
            // section would use.
            if (log.FindSubItem(YString("Tonalith")))
                removeSection("Tonalith", [] { return GetTonalithPresetPaths(YString("Tonalith"), true); });
            else removeSection("Devices", [&] { return GetTonalithPresetPaths(productId, true); });
            removeSection("YXXX", [] { return GetTonalithPresetPaths(YString("YXXX"), true); });

            // A removal refused or left part-way keeps the install record and the pack installed,
            // so that what stayed can still be removed once the cause is put right.
            const bool removed = errors.IsEmpty();
            if (removed) {
                try {
                    const YString file = index < static_cast<size_t>(logFiles.Count())
                                             ? logFiles[static_cast<int32_t>(index)]
                                             : YString();
                    YFile::Delete(JoinPathConfined(logFolder, file, true));
                } catch (const YException& error) {
                    AppendError(errors, error.Message());
                }
                // The content is gone by now, so the records are cleared even if deleting the log
                // file has just failed; that error is still shown. Every record of this name is
                // cleared, not just the first.
                for (AddonItem* record : window.addons) {
                    if (SameText(record->GetName(), name)) record->ClearState();
                }
            } else {
                const YString kept = YFormat(
                                         "The install record of {0} is kept: its files that stayed can be removed later.")
                                         .AddText(name)
                                         .text;
                WriteToLog(YFormat("  {0}").AddText(kept).text);
                errors.Append(kept);
                errors.Append(YString("\n"));
            }
            if (!errors.IsEmpty()) {
                allRemoved = false;
                // Only the box is shortened. Each error and the note about the kept record were
                // written to the log in full.
                if (errors.Length() > kMaxReportLength) errors = errors.Substring(0, kMaxReportLength);
                if (window.messages) window.messages->ShowReport(errors, YString("Some errors occured"));
                SetDownloadStatus(YFormat("Uninstallation of {0} completed.").AddText(name).text, true, 0);
            } else {
                SetDownloadStatus(YFormat("Uninstallation of {0} completed successfully.").AddText(name).text, true, 0);
            }
        }
    } catch (const YException& error) {
        // An exception that reaches this point ends the whole run: flagged logs after the current
        // one are left untouched, while the settings are still saved and the layout refreshed
        // below.
        allRemoved = false;
        if (window.messages) window.messages->ShowErrorMessage(error.Message());
    }
    if (logs.size() >= 2 && allRemoved)
        SetDownloadStatus(YString("Uninstallation of all items completed successfully."), true, 0);
    SaveSettings(window);
    window.UpdateWindowLayout();
}

}  // namespace veltrane::inline app
