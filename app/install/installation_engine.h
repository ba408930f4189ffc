#pragma once
// The installation engine: carries out one package's installer components document, installing
// or uninstalling, staged so that a package is either wholly installed or left as it was.
//
// A run checks before it writes: every destination (ManagerModel::CheckInstallDestination),
// every item name (confined to its destination), the free space of each destination and, for a
// package from an offline folder that runs programs, its signature under the update key. The
// file installer then stages the files (StagedRun); only when every destination is staged are
// the part files renamed, the deletions done, presets merged and records saved. Programs run
// after that commit, each with its working folder set in the child; a program that fails fails
// the component, and a once-only record is written only after its component succeeded.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/base/array.h"
#include "core/base/ystring.h"
#include "app/install/staged_run.h"
#include "io/streams/memory_stream.h"

namespace veltrane::inline core {
class YProgressTextControl;
struct ProgressReporter;
}  // namespace veltrane::inline core
namespace veltrane::inline xml {
class YArchive;
class YXmlNode;
}  // namespace veltrane::inline xml

namespace veltrane::inline app {

class ManagerModel;

/// The options of the destination being processed, handed to every file-installer call of a run.
struct InstallOptions {
    uint8_t uninstall = 0;
    uint8_t ignoreSubDirs = 0;
    uint8_t detectItems = 0;
    uint8_t mergePresets = 1;
    YArray<YString> extensionSources;
    YArray<YString> extensionTargets;
    YString detectPostfix;
    uint8_t noMBPostfix = 0;
};

class InstallationEngine;

/// What a run leaves for its caller besides success or an exception.
struct InstallationResult {
    /// Files the run was to delete but could not; they are still in place, so a package whose
    /// uninstallation lists any is not gone.
    std::vector<YString> undeletedFiles;
    /// Set once the commit has begun: installed files may have changed, also when the run then
    /// threw (a refused rename, a failing program).
    bool committed = false;
    /// The program that could not be started or ended with a non-zero exit code. Programs run
    /// from the installed files, so these stay in place; the run throws, the component is not
    /// recorded as installed and the programs after it do not run.
    YString failedProgram;
    /// The user's Cancel at a file that could not be written or merged ("Installation has been
    /// cancelled"): the run threw, and the whole installation run ends with it.
    bool cancelled = false;
};

/// The file installer as the engine sees it: installs (or with options.uninstall removes) the
/// whole file tree below the component into (from) the destination, staging every change in
/// engine.staged, advancing the engine's counters and reporting progress. Throws YException.
class FileInstallerPort {
public:
    virtual ~FileInstallerPort() = default;
    virtual void InstallFiles(InstallationEngine& engine, const YString& destination, YXmlNode& component, bool rewritable,
                              const InstallOptions& options) = 0;
};

class InstallationEngine {
public:
    InstallationEngine();
    ~InstallationEngine();
    InstallationEngine(const InstallationEngine&) = delete;
    InstallationEngine& operator=(const InstallationEngine&) = delete;

    /// Installs (uninstall false) or removes the component's files. `names` are the plug-in
    /// names the package handles (the plan's names for it): items detected by name are enabled
    /// only for them (enabledItems for the run). Throws YException; then nothing of the package
    /// has changed, except when a rename of the commit was refused (the message names the files
    /// already replaced) or a program failed after the commit (lastRun tells which). Returns
    /// lastRun.
    InstallationResult Run(YXmlNode& component, YArchive& archive, YProgressTextControl* fileInfo,
                           ProgressReporter* progress, bool uninstall, const YArray<YString>& names);

    /// Whether the run is silent (the model's SilentMode): log lines instead of progress texts,
    /// no questions. An engine without a model runs as with the window.
    bool SilentRun() const;

    // ---- set by the owner ----
    const ManagerModel* model = nullptr;         // destination checks and the run's options; required
    FileInstallerPort* fileInstaller = nullptr;  // required
    /// The package file and whether it came from an offline folder (not fetched over TLS):
    /// such a package runs programs only when "<package>.sig" verifies under updateKey.
    YString packagePath;
    bool offlinePackage = false;
    /// 64 hex digits (ReadUpdateKey); empty: no key configured.
    YString updateKey;
    /// The journal an installing run's commit writes first (no path: none); the run fills in
    /// whether programs follow the commit.
    StagedRun::Journal commitJournal;
    /// The files the package's installed version put in place (native paths, as the state file
    /// of that version names them): among the user's own files (UsersOwnPaths) only these may be
    /// replaced or deleted by the run; empty for a package not installed.
    std::unordered_set<std::string> installedTargets;

    // ---- the run's records, shared with the file installer ----
    YArchive* archive = nullptr;
    /// The copy loop's buffer, sized by its first use: a window that installs nothing never
    /// holds it.
    YMemoryStream transferBuffer;
    int64_t totalBytes = 0;
    int64_t doneBytes = 0;
    int64_t fileBytes = 0;
    int64_t fileDoneBytes = 0;
    int32_t totalFiles = 0;
    int32_t filesDone = 0;
    YProgressTextControl* fileInfo = nullptr;
    ProgressReporter* progress = nullptr;
    float progressStart = 0;
    /// The names Run was given, for the file installer; valid during Run.
    YArray<YString> enabledItems;
    /// The outcome of the current (after it, the last) run; reset when a run starts.
    InstallationResult lastRun;
    /// The staged changes of the current run; valid during Run only.
    StagedRun* staged = nullptr;

    /// The record key of a component name: its ASCII letters and digits.
    static YString OnceOnlyKey(const YString& name);
    /// Whether the installed-components file records the key (missing or damaged: no).
    static bool IsRecorded(const YString& key);

private:
    /// Runs one "execute" element's program from the destination and waits for it; a start
    /// that fails or a non-zero exit code throws.
    void RunProgram(YXmlNode& execute, const YString& path);
};

/// The publisher's Ed25519 public key built into the program (the build option
/// VELTRANE_UPDATE_PUBLIC_KEY, 64 hex digits); empty when the program was built without one.
YString BuiltInUpdateKey();
/// The update key: $VELTRANE_UPDATE_KEY when it is set (tests set it; a value that is no key,
/// empty too, means none), else `builtIn`; only a program built without a key takes the
/// "UpdateKey" attribute of the settings document (SettingsPackage.xml's root, may be null).
/// A key is 64 hex digits. Empty when there is none; the first time it is empty the log says
/// that self-update is off.
YString ReadUpdateKey(const YXmlNode* settingsPackage, const YString& builtIn = BuiltInUpdateKey());
/// The manager's own folders and files, which no package may write or delete: `dataFolder` (the
/// run state's DataFolder: the settings, the state files, the kept catalogue, the package store,
/// the log) and everything the program reads or writes in the user data folder (the
/// installed-components file, GPU.xml, DefaultPaths.xml, "!DownloaderOverride.xml",
/// RhythmoraConfig.xml, "InstalledProducts", the style's settings and presets as
/// "<folder>/StyleSettings*" (see LinkGuard::Forbid), the font caches, the module's folder of
/// window states, FavouritePaths.xml, "!temp"). Empty entries left out.
YArray<YString> ManagerOwnPaths(const YString& dataFolder);
/// The user's own files and folders in the user data folder, which a package may add to but never
/// replace or delete (LinkGuard::ProtectUsersOwn patterns): the presets files whose names end in
/// "presets" ("<settings>.presets", "<product>presets"; a package's presets file is merged into
/// one, as ever), the device folders ("TonalithInstruments", "Corvanta YXXX/ActivePresets",
/// "*Devices") and "PRESETBACKUP". Empty when there is no user data folder.
YArray<YString> UsersOwnPaths();
/// The refusal of a package's entry that would replace or delete one of them.
YString UsersOwnRefusal(const YString& path);
/// The refusal of a run whose destinations lack room: "Not enough free space in {0}: {1} needed,
/// {2} available." with both sizes as FormatByteSize gives them, or in bytes when those two texts
/// would read alike.
YString NotEnoughSpaceText(const YString& folders, int64_t needed, int64_t available);
/// Throws unless "<package>.sig" (128 hex digits) is a valid Ed25519 signature of the package
/// file under the key: "No update key is configured; {0} was not started." without a key,
/// "Package {0} runs programs but has no valid signature; nothing was installed." otherwise.
void CheckPackageSignature(const YString& packagePath, const YString& updateKey);

}  // namespace veltrane::inline app
