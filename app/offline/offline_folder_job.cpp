#include "app/offline/offline_folder_job.h"

#include <algorithm>
#include <optional>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/path_variables.h"
#include "app/download/item_download.h"
#include "app/download/server_access.h"
#include "app/run/manager_download.h"
#include "app/run/text_cat.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "platform/file_system.h"
#include "xml/dom/xml_node.h"
#include "xml/text/xml_entity_table.h"

namespace veltrane::inline app {

namespace {

const char* const kDatabaseName = "YINSTALLERDATABASE.ybx";

YString SeparatorLine() {
    YString line;
    for (int i = 0; i < 289; ++i) line.AppendChar(u'=');
    return line;
}

bool FolderJobCancelled(const ManagerModel& model) { return (model.offlineDataCancel.load() & 1) != 0; }

double CurrentProgress() {
    ScopedLock hold(g_managerDownload.lock);
    return g_managerDownload.progress;
}

void ShowFolderJobError(ManagerModel& model, const YString& text) {
    if (model.messages) model.messages->ShowErrorMessage(text);
}

YString UrlOf(YXmlNode* node) { return node->GetRequiredAttribute(YHashedName::FromLiteral("url")).ToString(); }

/// Whether the file is whole as its side file ("<file>.md5") describes it: both are there and
/// the file has the size the side file gives. The download verified each block as it came; a
/// download given up leaves a shorter file (or none).
bool WholeDownload(const YString& path) {
    if (!YFile::IsFile(path)) return false;
    const YString side = Cat(path, ".md5");
    if (!YFile::IsFile(side)) return false;
    SecurityInfo info;
    const std::vector<uint8_t> bytes = ReadFileBytes(side, int64_t{1} << 20);
    if (ParseSecurityInfo(bytes.data(), bytes.size(), info) != SecurityInfoRead::kOk) return false;
    return YFile::GetFileSize(path) == info.size;
}

/// The package's downloaded file.
YString PackageFile(PackageItem& package) {
    return package.localFilePath.IsEmpty() ? package.LocalFilePath() : package.localFilePath;
}

/// A package whose download this job did not complete and verify (given up, say): it is left out
/// of the folder.
bool PackageMissing(PackageItem& package) { return !package.downloaded || !WholeDownload(PackageFile(package)); }

/// The names of what the folder lacks: the chosen packs with a file that is not whole, then the
/// packages whose download did not complete.
YArray<YString> MissingItems(ManagerModel& model, const YString& downloads) {
    YArray<YString> missing;
    for (AddonItem* pack : model.addons) {
        bool chosen = false;
        for (const YString& name : model.offlinePacks) chosen = chosen || CompareTextNoCase(pack->GetName(), name) == 0;
        if (!chosen) continue;
        bool whole = WholeDownload(JoinPathConfined(downloads, GetFileName(UrlOf(pack->productNode)), true));
        for (YXmlNode* update : pack->updateNodes)
            whole = whole && WholeDownload(JoinPathConfined(downloads, GetFileName(UrlOf(update)), true));
        if (!whole) missing.Append_String(pack->GetName());
    }
    for (PackageItem* package : model.packages)
        if (PackageMissing(*package)) missing.Append_String(package->GetName());
    return missing;
}

/// The error box of a folder that lacks some of its content, naming it and the log.
void ShowMissing(ManagerModel& model, const YString& folder, const YArray<YString>& missing) {
    YString names;
    for (const YString& name : missing) {
        if (!names.IsEmpty()) names.Append(", ");
        names.Append(name);
    }
    const YString text = YFormat(
                             "Offline installation data in {0} is not complete: the download of {1} did not "
                             "complete. The log has the details: {2}")
                             .AddText(folder)
                             .AddText(names)
                             .AddText(JoinPath(model.state.DataFolder, YString("log.txt")))
                             .text;
    WriteToLog(Cat("\nOffline folder not complete, missing: ", names));
    ShowFolderJobError(model, text);
    SetDownloadStatus(text, true, 0);
}

/// The content-pack files of the chosen packs, own file first, then each update's, with the
/// total size of those on disk. Missing own files are shown, missing update files are not.
YArray<YString> ListPackFiles(ManagerModel& model, const YString& downloads, const YArray<YString>& missing,
                              int64_t& total) {
    YArray<YString> files;
    total = 0;
    for (AddonItem* pack : model.addons) {
        for (const YString& chosen : model.offlinePacks) {
            if (CompareTextNoCase(pack->GetName(), chosen) != 0) continue;
            bool left = false;
            for (const YString& name : missing) left = left || CompareTextNoCase(name, pack->GetName()) == 0;
            if (left) continue;
            const YString own = GetFileName(UrlOf(pack->productNode));
            files.Append_String(own);
            const YString ownPath = JoinPathConfined(downloads, own, true);
            if (YFile::Exists(ownPath)) {
                total += std::max<int64_t>(0, YFile::GetFileSize(ownPath));
            } else {
                ShowFolderJobError(model, Cat("Cannot obtain size of file: ", ownPath));
            }
            for (YXmlNode* update : pack->updateNodes) {
                const YString name = GetFileName(UrlOf(update));
                total += std::max<int64_t>(0, YFile::GetFileSize(JoinPathConfined(downloads, name, true)));
                files.Append_String(name);
            }
        }
    }
    return files;
}

bool SameFile(const YString& a, const YString& b) { return veltrane::platform::SameFile(ToNative(a), ToNative(b)); }

/// Whether the two folders are one: the same folder on disk, or (one of them not made yet) the
/// same normalised path.
bool SameFolder(const YString& a, const YString& b) {
    if (a.IsEmpty() || b.IsEmpty()) return false;
    return SameFile(a, b) || YFile::NormalizePath(a) == YFile::NormalizePath(b);
}

/// The folder as the file system will take it once its missing part is made: the deepest part
/// that stands resolved through its links (and its "." and ".."), the rest appended with "."
/// dropped and ".." stepping back, as making the folders one by one would go. Empty when it
/// cannot be told (a dangling link on the way).
YString FolderAsMade(const YString& folder) {
    const std::string path = ToNative(YFile::NormalizePath(folder));
    if (path.empty() || path[0] != '/') return YString();
    size_t end = path.size();  // path[0, end) stands
    while (end > 1 && !veltrane::platform::QueryPath(path.substr(0, end)).exists) {
        const size_t cut = path.rfind('/', end - 1);
        end = cut == 0 ? 1 : cut;
    }
    std::string resolved;
    if (veltrane::platform::ResolvePath(path.substr(0, end), resolved) != 0) return YString();
    for (size_t at = end; at < path.size();) {
        size_t next = path.find('/', at + 1);
        if (next == std::string::npos) next = path.size();
        const std::string part = path.substr(at + 1, next - at - 1);
        if (part == "..") {
            const size_t cut = resolved.rfind('/');
            resolved.resize(cut == 0 || cut == std::string::npos ? 1 : cut);
        } else if (!part.empty() && part != ".") {
            if (resolved.back() != '/') resolved += '/';
            resolved += part;
        }
        at = next;
    }
    return FromNative(resolved);
}

/// Whether the normalised text `inner` is `outer` or lies inside it, ignoring case.
bool TextWithin(const YString& in, const YString& out) {
    if (in.Length() < out.Length() || CompareTextNoCase(out, in.Substring(0, out.Length())) != 0) return false;
    return in.Length() == out.Length() || out == YString("/") || in[out.Length()] == u'/';
}

/// A folder as FolderWithin compares it: its normalised text and how the file system takes it
/// (FolderAsMade), each worked out once when first asked for, so that a folder compared with
/// several is walked on disk once.
class ComparedFolder {
public:
    explicit ComparedFolder(const YString& folder) : given_(folder) {}
    const YString& Given() const { return given_; }
    const YString& Written() {
        if (!written_) written_ = YFile::NormalizePath(given_);
        return *written_;
    }
    const YString& Made() {
        if (!made_) made_ = FolderAsMade(given_);
        return *made_;
    }

private:
    YString given_;
    std::optional<YString> written_, made_;
};

/// Whether `inner` is `outer` or lies inside it, ignoring case: as written (normalised), or as
/// the file system takes both (FolderAsMade: "." and "..", links followed).
bool FolderWithin(ComparedFolder& inner, ComparedFolder& outer) {
    if (inner.Given().IsEmpty() || outer.Given().IsEmpty()) return false;
    if (TextWithin(inner.Written(), outer.Written())) return true;
    const YString& in = inner.Made();
    const YString& out = outer.Made();
    return !in.IsEmpty() && !out.IsEmpty() && TextWithin(in, out);
}

/// Whether the offline folder is refused (OfflineFolderConflict): the reason is logged and shown.
bool FolderRefused(ManagerModel& model, const YString& folder) {
    const YString conflict = OfflineFolderConflict(model.state, folder);
    if (conflict.IsEmpty()) return false;
    WriteToLog(conflict);
    ShowFolderJobError(model, conflict);
    return true;
}

/// Copies the chosen packs' files and side files; false when the job is to end.
bool CopyPackFiles(ManagerModel& model, const YString& folder, const YString& downloads, const YArray<YString>& missing) {
    int64_t total = 0;
    const YArray<YString> files = ListPackFiles(model, downloads, missing, total);
    if (files.Count() == 0) return true;  // every chosen pack is missing: named at the end
    if (total == 0) {
        ShowFolderJobError(model,
                           "No downloded addon available, user deleted? Please download offline installation data again.");
        return false;
    }
    const double start = CurrentProgress();
    int64_t sum = 0;
    for (const YString& name : files) {
        if (FolderJobCancelled(model)) return false;
        YString source;
        try {
            source = JoinPathConfined(downloads, name, true);
            const YString target = JoinPathConfined(folder, name, true);
            const int64_t size = std::max<int64_t>(0, YFile::GetFileSize(source));
            // The same file by another spelling (a link to the download folder, say) stays as it is.
            if (SameFile(source, target) && SameFile(Cat(source, ".md5"), Cat(target, ".md5"))) {
                sum += size;
                WriteToLog(Cat("File: ", source, " is already in ", folder));
                continue;
            }
            WriteToLog(Cat("Copying file: ", source, " to ", folder));
            YFile::Copy(source, target);
            sum += size;
            const double progress = std::min(0.8, start + 0.8 * (1.0 - start) * double(sum) / double(total));
            SetDownloadStatus(Cat("Copying file : ", source, " to ", folder), true, progress);
            WriteToLog(YString("Success!"));
            source.Append(".md5");
            WriteToLog(Cat("Copying file: ", source, " to ", folder));
            YFile::Copy(source, Cat(target, ".md5"));
            WriteToLog(YString("Success!"));
        } catch (const YException& e) {
            ShowFolderJobError(model, Cat("Error copying file: ", source, " to folder ", folder, " ", e.Message()));
            return false;
        }
    }
    return true;
}

/// The package's folder below the offline folder's "PKG"; empty (logged) when its local
/// sub-folder would lead anywhere else.
YString OfflinePackageFolder(PackageItem& package, const YString& folder) {
    YString relative = package.GetLocalFolder(false);
    relative.ReplaceChar(u'\\', u'/');
    const YString pkg("PKG");
    if (relative.Length() >= 3 && CompareTextNoCase(relative.Substring(0, 3), pkg) == 0 &&
        (relative.Length() == 3 || relative[3] == u'/')) {
        const YString rest = relative.Substring(std::min<int32_t>(4, relative.Length()), relative.Length());
        const YString base = JoinPath(folder, pkg);
        return rest.IsEmpty() ? base : JoinPathConfined(base, rest, true);
    }
    WriteToLog(Cat("Package folder ", relative, " does not lie below PKG; the package is left out."));
    return YString();
}

/// Copies one file when it exists (the optional ".sig" of a package).
void CopyIfPresent(const YString& source, const YString& target) {
    if (YFile::IsFile(source)) {
        YFile::Copy(source, target);
        WriteToLog(Cat("File: ", source, " successfully copied to: ", target));
    }
}

void CopyPackages(ManagerModel& model, const YString& folder, bool& cancelled) {
    for (PackageItem* package : model.packages) {
        if (FolderJobCancelled(model)) {
            cancelled = true;
            return;
        }
        // Only a download that completed and verified goes into the folder.
        if (PackageMissing(*package)) continue;
        const YString target = OfflinePackageFolder(*package, folder);
        if (target.IsEmpty()) continue;
        if (!YFile::Exists(target)) YFile::CreatePathRecursive(target);
        const YString local = PackageFile(*package);
        const YString name = package->fileName.IsEmpty() ? GetFileName(local) : package->fileName;
        const YString file = JoinPathConfined(target, name, true);
        YFile::Copy(local, file);
        WriteToLog(Cat("File: ", local, " successfully copied to: ", file));
        const YString side = Cat(local, ".md5");
        YFile::Copy(side, Cat(file, ".md5"));
        WriteToLog(Cat("File: ", side, " successfully copied to: ", Cat(file, ".md5")));
        CopyIfPresent(Cat(local, ".sig"), Cat(file, ".sig"));
    }
}

/// The version a setup name carries, its first '_' read as '.' ("02_10" and "02.10" are 02.10).
YString SetupVersion(YString text) {
    const int32_t underscore = text.Find(YString("_"), 0);
    if (underscore >= 0) text.ReplaceRange(underscore, 1, YString("."));
    return text;
}

/// Deletes the setups of other versions directly in the folder; failures are passed over.
void DeleteOldSetups(const YString& folder, const YString& versionText) {
    YArray<YString> files;
    YFile::AddToFileList(false, true, folder, folder, false, files, nullptr);
    for (const YString& name : files) {
        YString version;
        if (ParseSetupName(name, version) == SetupKind::kNone || SetupVersion(version) == SetupVersion(versionText))
            continue;
        try {
            YFile::RemoveTree(JoinPathConfined(folder, name, true));
            const YString signature = JoinPathConfined(folder, Cat(name, ".sig"), true);
            if (YFile::Exists(signature)) YFile::RemoveTree(signature);
        } catch (const YException& e) {
            ReportSwallowed("DeleteOldSetups", e);
        }
    }
}

/// Fetches one setup and its signature; the status tells whether it arrived, and one that did
/// not is kept for the report.
void FetchSetup(OfflineJobContext& context, const YString& folder, const YString& name, double step) {
    if (context.fetchSetup) {
        context.fetchSetup(folder, name);
        context.fetchSetup(folder, Cat(name, ".sig"));
    }
    const bool arrived = YFile::IsFile(JoinPathConfined(folder, name, true));
    const double progress = CurrentProgress() + step;
    if (arrived) {
        SetDownloadStatus(Cat("Setup: ", name, " downloaded succesfully."), true, progress);
    } else {
        SetDownloadStatus(Cat("Setup: ", name, " could not be downloaded."), true, progress);
        context.model->offlineSetupsMissing.Append_String(name);
    }
}

bool CreateOfflineDataSteps(OfflineJobContext& context) {
    ManagerModel& model = *context.model;
    model.offlineSetupsMissing.Clear_Strings();
    const YString folder = model.offlineFolderPath;
    const YString downloads = model.state.AddonDownloadFolder;

    // The folder must never be one the job copies from or the manager keeps its own files in.
    if (FolderRefused(model, folder)) return false;

    // ---- content packs ----
    const bool made = !YFile::Exists(folder);
    YFile::CreatePathRecursive(folder);
    // Made, it is judged again as it now stands: a link made meanwhile leads where the job would
    // write. A folder that stood is the one just judged.
    if (made && FolderRefused(model, folder)) return false;
    const YArray<YString> missing = MissingItems(model, downloads);
    // The download folder itself (the folder the page offers first) holds the packs already:
    // they stay as they are and the packages are put beside them.
    if (SameFolder(folder, downloads)) {
        if (model.offlinePacks.Count() > 0) WriteToLog(Cat("The content packs are already in ", folder));
    } else if (model.offlinePacks.Count() > 0 && !CopyPackFiles(model, folder, downloads, missing)) {
        return false;
    }

    // ---- packages ----
    const YString pkg = JoinPath(folder, "PKG");
    if (YFile::Exists(pkg)) {
        WriteToLog(Cat("Target folder: ", pkg, " exists, deleting it."));
        try {
            YFile::RemoveTree(pkg);
            WriteToLog(Cat("Target folder: ", pkg, " successfully deleted.\n"));
        } catch (const YException& e) {
            ShowFolderJobError(model, Cat("Error deleting target folder: ", pkg, " ", e.Message()));
        }
    }
    SetDownloadStatus(Cat("Copying packages to ", folder), true, 0.8);
    bool cancelled = false;
    CopyPackages(model, folder, cancelled);
    if (cancelled) return false;
    if (missing.Count() == 0) {
        WriteToLog(YString("\nAll packages successfully copied to target offline folder."));
        SetDownloadStatus(YString("All packages successfully copied to target offline folder"), true, 0.9);
    }

    // ---- catalogue ----
    model.database.SaveFile(JoinPath(folder, kDatabaseName), true);
    WriteToLog(YString("\nFile INSTALLERDATABASE.ybx successfully copied."));
    if (model.definition.FirstChild() || !model.definition.Name().IsEmpty())
        model.definition.SaveFile(JoinPath(folder, "YInstallerDefinition.ybx"), true);
    if (model.products.FirstChild() || !model.products.Name().IsEmpty())
        model.products.SaveFile(JoinPath(folder, "PRODUCTSX.xml"), false);

    // A folder that lacks a pack or a package is no installation data: the job ends with the
    // error that names them, never with the success box.
    if (missing.Count() > 0) {
        ShowMissing(model, folder, missing);
        return false;
    }

    YString versionText = context.newestVersion;
    const int32_t dot = versionText.FindNoCase(YString("."), 0);
    if (dot >= 0) versionText.ReplaceRange(dot, 1, YString("_"));
    if (FolderJobCancelled(model)) return false;

    // ---- setups ----
    if (versionText.IsEmpty()) {
        WriteToLog(YString("The newest version of the program is not known; no setup was fetched or deleted."));
        return !FolderJobCancelled(model);
    }
    DeleteOldSetups(folder, versionText);
    const bool pc = context.pcInstaller && context.pcInstaller();
    const bool mac = context.macInstaller && context.macInstaller();
    const double step = pc && mac ? 0.025 : 0.05;
    if (pc) {
        // The setup this system runs, by the name the versions database gives it.
        const YString name = !context.pcSetupName.IsEmpty() ? context.pcSetupName
                                                            : YFormat("YVeltrane_{0}_setup.exe").AddText(versionText).text;
        SetDownloadStatus(Cat("Downloading setup: ", name, " ..."), true, 0.9);
        FetchSetup(context, folder, name, step);
    }
    if (FolderJobCancelled(model)) return false;
    if (mac) {
        const YString name = YFormat("YVeltrane_{0}_setupmac.zip").AddText(versionText).text;
        SetDownloadStatus(Cat("Downloading setup: ", name, " ..."), true, CurrentProgress());
        FetchSetup(context, folder, name, step);
    }
    return !FolderJobCancelled(model);
}

}  // namespace

SetupKind ParseSetupName(const YString& name, YString& version) {
    static const char* const kPrefix = "YVeltrane_";
    const YString prefix(kPrefix);
    if (name.Length() <= prefix.Length() || !(name.Substring(0, prefix.Length()) == prefix)) return SetupKind::kNone;
    struct Ending {
        const char* text;
        SetupKind kind;
    };
    for (const Ending& ending : {Ending{"_setup.exe", SetupKind::kWindows}, Ending{"_setupmac.zip", SetupKind::kMacZip},
                                 Ending{"_setupmac.pkg", SetupKind::kMacPkg}, Ending{"_setup.sh", SetupKind::kLinux}}) {
        const YString tail(ending.text);
        const int32_t middle = name.Length() - prefix.Length() - tail.Length();
        if (middle <= 0 || !(name.Substring(name.Length() - tail.Length(), tail.Length()) == tail)) continue;
        const YString text = name.Substring(prefix.Length(), middle);
        bool plain = true;
        for (int32_t i = 0; i < text.Length(); ++i) {
            const char16_t c = text[i];
            plain = plain && ((c >= u'0' && c <= u'9') || c == u'.' || c == u'_');
        }
        if (!plain) return SetupKind::kNone;
        version = text;
        return ending.kind;
    }
    return SetupKind::kNone;
}

YString OfflineFolderConflict(const RunState& state, const YString& folder, bool load) {
    const char* const kChooseAgain = load ? "Please choose the folder the offline installation data was made in."
                                          : "Please set the folder for offline installation data to a different "
                                            "location.";
    if (HoldsLostBytes(folder))
        return YFormat(
                   "The folder {0} holds the character U+0001, which stands for bytes a stored setting lost: it "
                   "names another folder than the one chosen. {1}")
            .AddText(LogEscaped(folder))
            .AddText(YString(kChooseAgain))
            .text;
    ComparedFolder given(folder), data(state.DataFolder), downloads(state.AddonDownloadFolder);
    if (FolderWithin(given, data))
        return YFormat("The folder {0} is or lies inside the folder {1}, which the manager keeps its own files in. {2}")
            .AddText(folder)
            .AddText(state.DataFolder)
            .AddText(YString(kChooseAgain))
            .text;
    // Every job deletes and rebuilds the folder's "PKG", and a load copies it into DataFolder: it
    // must not be, hold or lie in a folder the manager keeps files in.
    ComparedFolder pkg(JoinPath(folder, YString("PKG")));
    for (ComparedFolder* own : {&data, &downloads}) {
        if (FolderWithin(*own, pkg) || (own == &data && FolderWithin(pkg, data)))
            return YFormat(
                       "The folder {0} cannot {1} offline installation data: its sub-folder PKG, which {2}, is, holds "
                       "or lies in the folder {3}, which the manager keeps its own files in. {4}")
                .AddText(folder)
                .AddText(YString(load ? "give" : "take"))
                .AddText(YString(load ? "the load copies into that folder"
                                      : "every download of offline installation data replaces"))
                .AddText(own->Given())
                .AddText(YString(kChooseAgain))
                .text;
    }
    return YString();
}

bool CreateOfflineData(OfflineJobContext& context) {
    ManagerModel& model = *context.model;
    WriteToLog(SeparatorLine());
    WriteToLog(YString("\nCopying packages to destination offline folder..."));
    try {
        return CreateOfflineDataSteps(context);
    } catch (const YException& e) {
        ShowFolderJobError(model, YFormat("  Exception when copying to offline folder {0} ").AddText(e.Message()).text);
        SetDownloadStatus(e.Message(), false, 0);
        return false;
    }
}

bool PrepareOfflineFolder(ManagerModel& model) {
    if (model.offlineFolderPath.IsEmpty()) {
        ShowFolderJobError(model,
                           "No target folder for offline installation data is set. Please set correct folder first!");
        return false;
    }
    if (FolderRefused(model, model.offlineFolderPath)) return false;
    try {
        if (!YFile::Exists(model.offlineFolderPath)) {
            model.offlineFolderPath = YFile::NormalizePath(model.offlineFolderPath);
            YFile::CreatePathRecursive(model.offlineFolderPath);
            // Made, it is judged again as it stands.
            if (FolderRefused(model, model.offlineFolderPath)) return false;
        }
    } catch (const YException& e) {
        ShowFolderJobError(model, Cat("Cannot create target folder: ", model.offlineFolderPath,
                                      " Please set folder with offline installation data in different location.\n ",
                                      e.Message()));
        return false;
    }
    return true;
}

void OnOfflineDataCreated(ManagerModel& model) {
    model.offlineDataFinished.exchange(0);
    const YString& folder = model.offlineFolderPath;
    SetDownloadStatus(
        YFormat("Folder '{0}' containing offline installation data is successfully created!").AddText(folder).text, true,
        0);
    if (model.messages) {
        // Mark-up: the folder and the setup names are shown as text.
        YString text = YFormat(
                           "Offline installation data successfully created at: <p><p singleline=1><b>{0}</b><p><p>Copy "
                           "this folder i.e. to an external drive, and on the target computer, click the <cgreen>Load "
                           "offline installatin data</cgreen> button ")
                           .AddText(EscapeXmlText(folder))
                           .text;
        for (const YString& setup : model.offlineSetupsMissing)
            text.Append(YFormat("<p><cred>The setup {0} could not be downloaded: the folder does not hold it. The "
                                "log has the reason.</cred>")
                            .AddText(EscapeXmlText(setup))
                            .text);
        model.messages->ShowMarkupInformationOk(text);
    }
    WriteToLog(YString("Offline folder successfully created!"));
    WriteToLog(SeparatorLine());
}

}  // namespace veltrane::inline app
