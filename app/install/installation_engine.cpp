/*
 * Installs or removes one component as a staged transaction. Run first counts the file items, adds
 * up their sizes and checks each destination and item name; the file installer then stages the
 * changes, and a single commit applies them. Programs start and the once-only record changes after
 * that commit, so an exception before it leaves both untouched. While Run is active, its local
 * StagedRun is reachable through the member staged, and lastRun collects the outcome. The free
 * functions supply the protected paths, the update key and the signature test that an offline
 * package has to pass before its programs may run.
 */
#include "app/install/installation_engine.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/path_variables.h"
#include "app/install/link_guard.h"
#include "app/install/staged_run.h"
#include "app/run/manager_log.h"
#include "app/run/run_state.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/system_error.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "core/text/utf8_codec.h"
#include "core/time/date_time.h"
#include "io/crypto/ed25519.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "io/streams/file_stream.h"
#include "platform/file_system.h"
#include "xml/dom/save_xml_file.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

bool IsEngineNodeNamed(const YXmlNode& node, const char* name) {
    return CompareTextNoCase(node.Name(), YString(name)) == 0;
}

YHashedName Hashed(const char* name) {
    YHashedName hashed;
    hashed.Set(YString(name));
    return hashed;
}

// A missing attribute comes back as empty text, so a caller cannot tell it from one that is
// present but empty.
YString EngineAttributeText(const YXmlNode& node, const char* name) {
    YString out;
    node.GetAttributeText(out, Hashed(name), YString());
    return out;
}

YString EngineRequiredText(YXmlNode& node, const char* name) { return node.GetRequiredAttribute(Hashed(name)).ToString(); }

// A flag is set when its integer value is not 0; a missing one takes the default.
bool EngineFlag(YXmlNode& node, const char* name, bool fallback) {
    // HasAttribute has to run first: GetAttribute takes no name and reads the attribute that the
    // lookup has just found.
    return node.HasAttribute(Hashed(name)) ? node.GetAttribute().ToInt() != 0 : fallback;
}

// A dot anywhere in the path counts, not just one in the last part: "Libs/v1.2/Pack" has one. Run
// uses this to switch "ignoresubdirs" off for such a destination.
bool HasDot(const YString& path) { return path.Find(YString("."), 0) >= 0; }

YString Decimal(int64_t value) { return YFormat("{0}").AddInt(value).text; }

void LogBanner(const YString& path) {
    if (!LogIsOpen()) return;
    const YString line("---------------------------------------------------------");  // 57
    WriteToLog(YString());
    WriteToLog(line);
    YString banner("INITIATING INSTALL TO ");
    banner.Append(path);
    WriteToLog(banner);
    WriteToLog(line);
}

void LogPrefixed(const char* prefix, const YString& text) {
    if (!LogIsOpen()) return;
    YString line(prefix);
    line.Append(text);
    WriteToLog(line);
}

// One destination of the run: the component's own or a copy's.
struct Destination {
    YXmlNode* node = nullptr;  // the component or the copy
    YString path;
    // False for a copy whose "windows" flag is 0. Such a copy still adds to the totals and, when
    // installing, has its path checked and its folder made, but it gets no files and needs no free
    // space.
    bool receivesFiles = false;
};

// The file items' names as the installer will join them, each confined to the destination.
void CheckItemNames(const std::vector<YXmlNode*>& items, const YString& destination) {
    for (YXmlNode* item : items) {
        // Either attribute may be absent; an empty one is skipped. Each is tested by itself
        // against the destination, so neither can lead outside it on its own.
        for (const char* attribute : {"path", "name"}) {
            const YString name = EngineAttributeText(*item, attribute);
            if (name.IsEmpty()) continue;
            // A name holding a control character (a line feed, an escape) is no plain name: no
            // file is made under it, and the refusal shows it escaped.
            for (int32_t i = 0; i < name.Length(); ++i) {
                const char16_t c = name.CharAt(i);
                if (c < 0x20 || c == 0x7F)
                    throw YException(YFormat("Path \"{0}\" is not a plain relative path inside \"{1}\".")
                                         .AddText(LogEscaped(name))
                                         .AddText(destination)
                                         .text,
                                     YException::kInvalidArgument);
            }
            // The joined path is dropped; the call is made for its confinement check alone.
            JoinPathConfined(destination, name, true);
        }
    }
}

// Every receiving destination needs the component's bytes at once (the part files wait beside
// their targets until the commit), so the needs of destinations on one volume add up.
void CheckFreeSpace(const std::vector<Destination>& destinations, int64_t needed) {
    // With no bytes to write, no volume is queried at all.
    if (needed <= 0) return;
    struct Volume {
        uint64_t id = 0;
        uint64_t available = 0;
        int64_t needed = 0;
        YString folders;
    };
    std::vector<Volume> volumes;
    for (const Destination& destination : destinations) {
        if (!destination.receivesFiles) continue;
        uint64_t available = 0, id = 0;
        // A destination whose free space cannot be read is left out of the sum, so it does not
        // block the installation.
        if (veltrane::platform::FreeSpace(ToNative(destination.path), available, &id) != 0) continue;
        auto volume = volumes.begin();
        while (volume != volumes.end() && volume->id != id) ++volume;
        // The first destination on a volume supplies the available figure, later ones just add
        // their need. With 200 MB needed and three destinations, two of them on one volume, that
        // volume must have 400 MB free and the other 200 MB.
        if (volume == volumes.end()) volume = volumes.insert(volumes.end(), Volume{id, available, 0, YString()});
        volume->needed += needed;
        if (!volume->folders.IsEmpty()) volume->folders.Append(", ");
        volume->folders.Append(destination.path);
    }
    for (const Volume& volume : volumes) {
        // The cast to unsigned keeps the value, because the sum is built from a need already known
        // to be above 0. Exactly enough space passes.
        if (volume.available >= static_cast<uint64_t>(volume.needed)) continue;
        throw YException(NotEnoughSpaceText(volume.folders, volume.needed, static_cast<int64_t>(volume.available)),
                         YException::kIo);
    }
}

int EngineHexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Exactly 2 * size hex digits (blanks and line ends around them allowed) into bytes.
bool ParseHex(const YString& text, uint8_t* out, int32_t size) {
    // Blanks and line ends are dropped wherever they stand, so "0a 1B" with a size of 2 gives the
    // bytes 0x0A and 0x1B.
    std::u16string digits;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') continue;
        digits.push_back(c);
    }
    // The count is tested before the loop, which therefore can neither read past the digits nor
    // write past size bytes of out.
    if (static_cast<int32_t>(digits.size()) != size * 2) return false;
    for (int32_t i = 0; i < size; ++i) {
        const int high = EngineHexValue(digits[2 * i]);
        const int low = EngineHexValue(digits[2 * i + 1]);
        // A bad digit stops halfway, with the earlier bytes already written: out may be used only
        // when the result is true.
        if (high < 0 || low < 0) return false;
        // For example "aF" gives 10 * 16 + 15 = 175.
        out[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

std::vector<uint8_t> ReadWholeFile(const YString& path, int64_t limit) {
    YFileStream in;
    in.Open(path, YFileStream::kRead);
    const int64_t size = in.GetSize();
    // The limit is tested before the buffer is allocated, so an oversized file costs no memory.
    if (size < 0 || size > limit) throw YException("File is too large.", YException::kIo);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read and gives an empty vector; a read that comes up short throws
    // rather than returning part of the file.
    if (size > 0 && in.Read(bytes.data(), size) != size) throw YException("Could not read the file.", YException::kIo);
    return bytes;
}

// Uses a StagedRun of its own, because Run calls this after its own stage has been committed. With
// remove set the key's record is taken out, otherwise it is noted.
void UpdateRecord(const YString& key, bool remove) {
    StagedRun records;
    records.NoteRecord(key, remove);
    records.SaveRecords();
}

}  // namespace

InstallationEngine::InstallationEngine() = default;

InstallationEngine::~InstallationEngine() = default;

// An engine without a model counts as not silent.
bool InstallationEngine::SilentRun() const { return model != nullptr && model->options.SilentMode; }

// The record key is the name reduced to its letters and digits, so names that differ just in
// punctuation share one record. A name with none of these gives an empty key, which stands for no
// record.
YString InstallationEngine::OnceOnlyKey(const YString& name) {
    YString key = name;
    key.KeepAlphanumeric();
    return key;
}

bool InstallationEngine::IsRecorded(const YString& key) {
    if (key.IsEmpty()) return false;
    // Stays false unless the file exists, loads and holds the key, so a component whose record
    // cannot be read is treated as not yet installed.
    bool recorded = false;
    ExceptionGuard("InstallationEngine::IsRecorded", [&] {
        const YString file = StagedRun::InstalledComponentsPath();
        if (!YFile::Exists(file)) return;
        YXmlNode document;
        document.LoadFile(file);
        YHashedName name;
        name.Set(key);
        // The record must be present and not 0; an attribute with the value 0 counts as not
        // recorded.
        recorded = document.HasAttribute(name) && document.GetAttribute().ToInt() != 0;
    });
    return recorded;
}

InstallationResult InstallationEngine::Run(YXmlNode& component, YArchive& packageArchive, YProgressTextControl* info,
                                           ProgressReporter* reporter, bool uninstalling, const YArray<YString>& names) {
    // Result, totals and progress counters start afresh, so one engine can run several components
    // in turn without carrying figures over.
    lastRun = InstallationResult();
    enabledItems.Assign_Strings(names);
    archive = &packageArchive;
    fileInfo = info;
    progress = reporter;
    totalBytes = doneBytes = fileBytes = fileDoneBytes = 0;
    totalFiles = filesDone = 0;
    // Has to come before the protected paths below, which already read the model's data folder.
    if (!model || !fileInstaller) throw YException("The installation engine is not set up.", YException::kGeneral);

    StagedRun stage;
    staged = &stage;
    // Both lists are registered before the first CheckDestination below, so the link checks know
    // the protected paths from the start.
    for (const YString& own : ManagerOwnPaths(model->state.DataFolder)) stage.Links().Forbid(own);
    for (const YString& own : UsersOwnPaths()) stage.Links().ProtectUsersOwn(own);
    // Clears the member on every way out, early returns and exceptions included, as it would
    // otherwise point at a dead local. Declared after stage, it is destroyed first, so the pointer
    // is gone before the object is.
    struct Unset {
        StagedRun*& staged;
        ~Unset() { staged = nullptr; }
    } unset{staged};

    // ---- checking: count, confine, measure; nothing is written yet ----
    const bool logged = LogIsOpen();  // the lines of a run without a log are not built
    std::vector<YXmlNode*> files;
    component.CollectSubItems(YString("file"), files);
    // Every item's name is judged before any is logged or used: the folders' too.
    std::vector<YXmlNode*> items = files;
    component.CollectSubItems(YString("dir"), items);
    int32_t fileCount = 0;
    int64_t byteSum = 0;
    for (YXmlNode* file : files) {
        // For an uninstall each file counts as one and neither "op" nor "filesize" is read, so the
        // byte total stays 0.
        if (uninstalling) {
            ++fileCount;
            continue;
        }
        const YString op = EngineRequiredText(*file, "op");
        if (logged)
            WriteToLog(
                YFormat("  file {0} op {1}").AddText(LogEscaped(EngineAttributeText(*file, "name"))).AddText(op).text);
        if (CompareTextNoCase(op, YString("leave")) == 0) continue;
        ++fileCount;
        // Any other operation except "leave" still counts as a file but adds no bytes. A create of
        // 100 bytes, an update of 50 and a leave make 2 files and 150 bytes.
        if (CompareTextNoCase(op, YString("create")) == 0 || CompareTextNoCase(op, YString("update")) == 0) {
            const int64_t size = file->GetRequiredAttribute(Hashed("filesize")).ToInt64();
            if (logged) LogPrefixed("  size ", Decimal(size));
            byteSum += size;
        }
    }
    const YString name = EngineAttributeText(component, "name");
    if (logged)
        WriteToLog(YFormat("Checking file item {0} done, size {1} ({2}), files {3}")
                       .AddText(name)
                       .AddText(Decimal(byteSum))
                       .AddText(FormatByteSize(byteSum))
                       .AddInt(fileCount)
                       .text);

    // A component without the flag is not installed at its own path, yet its enabled copies below
    // are still handled.
    const bool enabled = EngineFlag(component, "enabled", false);
    std::vector<Destination> destinations;
    // Text alone (the model's folders and the folder table): taken once for every destination.
    const FolderSet roots = model->InstallDestinationRoots();
    if (enabled) {
        Destination own{&component, EngineRequiredText(component, "currentpath"), true};
        // The path is judged as text against the allowed roots first, then for links, and the item
        // names last, since they are joined to this path.
        ManagerModel::CheckInstallDestination(own.path, roots);
        stage.Links().CheckDestination(own.path);
        CheckItemNames(items, own.path);
        destinations.push_back(own);
        totalFiles += fileCount;
        totalBytes += byteSum;
    }
    for (YXmlNode* copy = component.FirstChild(); copy; copy = copy->NextSibling()) {
        if (!IsEngineNodeNamed(*copy, "copy")) continue;
        if (logged)
            WriteToLog(YFormat("Checking copy {0}, path {1}")
                           .AddText(EngineAttributeText(*copy, "name"))
                           .AddText(EngineAttributeText(*copy, "path"))
                           .text);
        if (!EngineFlag(*copy, "enabled", false)) continue;
        Destination target{copy, YString(), EngineFlag(*copy, "windows", true)};
        // When uninstalling, a copy without files needs no path, so it is neither required nor
        // checked and stays empty. When installing it is needed, because the folder may still have
        // to be made.
        if (target.receivesFiles || !uninstalling) {
            target.path = EngineRequiredText(*copy, "currentpath");
            ManagerModel::CheckInstallDestination(target.path, roots);
            stage.Links().CheckDestination(target.path);
            CheckItemNames(items, target.path);
        }
        destinations.push_back(target);
        WriteToLog(YString("  copy enabled"));
        // The totals grow with each enabled destination: 3 files of 150 bytes in all, for the
        // component and two copies, make 9 files and 450 bytes.
        totalFiles += fileCount;
        totalBytes += byteSum;
    }

    if (!uninstalling) {
        // Stands before the folders are made, so a lack of space is reported while nothing has
        // been written.
        CheckFreeSpace(destinations, byteSum);
        bool runsPrograms = false;
        // Programs matter here only if the component itself is enabled, because the loop after the
        // commit starts them under the same condition.
        for (YXmlNode* child = component.FirstChild(); child && enabled; child = child->NextSibling())
            runsPrograms = runsPrograms || IsEngineNodeNamed(*child, "execute");
        // An offline package that is about to run programs has to pass the signature test now; a
        // refusal comes before any folder or file is made.
        if (runsPrograms && offlinePackage) CheckPackageSignature(packagePath, updateKey);
        // Destinations are made only now, and every folder made is undone by a rollback.
        for (const Destination& destination : destinations) {
            if (EngineFlag(*destination.node, "createpath", true)) stage.CreateFolders(destination.path);
        }
    }

    if (logged)
        WriteToLog(YFormat("Current total size {0} ({1}), files {2}")
                       .AddText(Decimal(totalBytes))
                       .AddText(FormatByteSize(totalBytes))
                       .AddInt(totalFiles)
                       .text);
    WriteToLog(YString("Performing installation"));

    // ---- performing: the file installer stages every change ----
    if (uninstalling && !EngineFlag(component, "uninstall", true)) return lastRun;
    InstallOptions options;
    // "allowall" overrides "detectitems", and the postfix settings are read only if detection
    // remains on.
    options.detectItems = EngineFlag(component, "detectitems", false) && !EngineFlag(component, "allowall", false);
    if (options.detectItems) {
        options.detectPostfix = EngineAttributeText(component, "detectitemspostfix");
        options.noMBPostfix = EngineFlag(component, "detectitemsnoMBpostfix", false);
    }

    // Stays empty unless the component itself is enabled and marked "onlyonce"; an empty key means
    // that no record is read, written or removed.
    YString onceOnlyKey;
    // The component's own flag, which decides after an uninstall whether its folder and those of
    // its copies are removed.
    const bool createPath = EngineFlag(component, "createpath", true);
    YString ownPath;
    if (enabled) {
        if (EngineFlag(component, "onlyonce", false)) {
            onceOnlyKey = OnceOnlyKey(name);
            // Installing, a recorded component is skipped whole; uninstalling removes its record.
            if (!uninstalling && IsRecorded(onceOnlyKey)) return lastRun;
        }
        ownPath = EngineRequiredText(component, "currentpath");
        LogBanner(ownPath);
        // Keeps the percentage from dividing by 0 when no bytes were counted, as in an uninstall.
        const int64_t divisor = totalBytes >= 2 ? totalBytes : 1;
        if (logged)
            WriteToLog(YFormat("  Currently done {0} of {1} ({2} of {3}), {4}%")
                           .AddText(Decimal(doneBytes))
                           .AddText(Decimal(totalBytes))
                           .AddText(FormatByteSize(doneBytes))
                           .AddText(FormatByteSize(totalBytes))
                           .AddInt(doneBytes * 100 / divisor)
                           .text);
        if (logged) WriteToLog(YFormat("  Files done {0} of {1}").AddInt(filesDone).AddInt(totalFiles).text);
        if (options.detectItems) {
            LogPrefixed("   Items enabled to : ", enabledItems.Join_Strings(YString(";")));
            LogPrefixed("   Detect items postfix : ", options.detectPostfix);
        }
        options.uninstall = uninstalling;
        options.ignoreSubDirs = EngineFlag(component, "ignoresubdirs", false) && !HasDot(ownPath);
        options.mergePresets = EngineFlag(component, "mergepresets", true);
        fileInstaller->InstallFiles(*this, ownPath, component, true, options);
    }
    std::vector<YString> copyPaths;
    for (const Destination& destination : destinations) {
        if (destination.node == &component || !destination.receivesFiles) continue;
        YXmlNode& copy = *destination.node;
        options.uninstall = uninstalling;
        options.ignoreSubDirs = EngineFlag(copy, "ignoresubdirs", false) && !HasDot(destination.path);
        options.mergePresets = EngineFlag(copy, "mergepresets", true);
        // The options object is shared by all copies, so the mappings of the previous copy must go
        // first or they would rename this one's files too.
        options.extensionSources.Clear_Strings();
        options.extensionTargets.Clear_Strings();
        for (YXmlNode* extension = copy.FirstChild(); extension; extension = extension->NextSibling()) {
            if (!IsEngineNodeNamed(*extension, "extension")) continue;
            // Source and target are paired by their position in the two lists, so both must be
            // appended together.
            options.extensionSources.Append_String(EngineRequiredText(*extension, "src"));
            options.extensionTargets.Append_String(EngineRequiredText(*extension, "dst"));
        }
        // The component is passed, not the copy: the copy supplies a path and options, while the
        // file items come from the component.
        fileInstaller->InstallFiles(*this, destination.path, component, true, options);
        copyPaths.push_back(destination.path);
    }

    // ---- commit: only now do installed files change ----
    if (!uninstalling && !commitJournal.path.IsEmpty()) {
        // Works on a copy, so the runsPrograms flag found for this component does not stick to the
        // engine's own journal settings.
        StagedRun::Journal journal = commitJournal;
        for (YXmlNode* child = component.FirstChild(); child && enabled; child = child->NextSibling())
            journal.runsPrograms = journal.runsPrograms || IsEngineNodeNamed(*child, "execute");
        // Must be set before Commit, which is the step the journal is for.
        stage.SetJournal(std::move(journal));
    }
    // Set before the call, so a Commit that throws still leaves the flag true and the caller can
    // tell that installed files may have changed.
    lastRun.committed = true;
    stage.Commit();
    // Files that could not be deleted are reported in the result and the log and do not make the
    // run fail.
    lastRun.undeletedFiles = stage.UndeletedFiles();
    for (const YString& path : lastRun.undeletedFiles) LogPrefixed("Could not delete ", path);

    if (uninstalling) {
        if (!onceOnlyKey.IsEmpty()) UpdateRecord(onceOnlyKey, true);
        if (!createPath) return lastRun;
        if (enabled) {
            LogPrefixed("Deleting directory ", ownPath);
            // Waits for the commit, as the files noted for deletion stand in the folder until
            // then. Each folder has its own guard, so trouble with one does not keep the next from
            // being tried.
            QuietGuard("InstallationEngine::Run", [&] { YFile::RemoveDirectory(ownPath); });
        }
        for (const YString& path : copyPaths) {
            QuietGuard("InstallationEngine::Run", [&] { YFile::RemoveDirectory(path); });
        }
        return lastRun;
    }

    if (enabled) {
        // Programs run in document order after the commit, because they are started from the
        // destination that it fills. One that fails throws, which skips the rest and the record
        // below.
        for (YXmlNode* child = component.FirstChild(); child; child = child->NextSibling()) {
            if (IsEngineNodeNamed(*child, "execute")) RunProgram(*child, ownPath);
        }
    }
    // Recorded only once the component has succeeded, so a failed one is tried again.
    if (!onceOnlyKey.IsEmpty()) UpdateRecord(onceOnlyKey, false);
    return lastRun;
}

void InstallationEngine::RunProgram(YXmlNode& execute, const YString& path) {
    // The program's path is the package's, confined to the component's destination.
    const YString full = JoinPathConfined(path, execute.Value().ToString(), true);
    LinkGuard().Check(path, full);  // neither started nor made executable outside the destination
    YArray<YString> arguments;
    // Splits at blanks: "/quiet /norestart" becomes two arguments, and a value that itself
    // contains a blank is split as well.
    EngineAttributeText(execute, "params").Split(u' ', arguments, YString());
    const bool redistributable = full.Find(YString("vcredist_x64.exe"), 0) >= 0;
    if (redistributable) arguments.Append_String(YString("/repair"));
    // Installed files carry no execute permission of their own; the program gets it here.
    veltrane::platform::MakeExecutable(ToNative(full));
    // A lambda because the redistributable may have to be started twice with the same arguments.
    auto start = [&] {
        LogPrefixed("Executing ", full);
        // If the start throws or the exit code is not 0, the path stays in lastRun and names the
        // program that failed.
        lastRun.failedProgram = full;  // until it has ended well
        const int32_t code = YFile::Execute(full, &arguments, GetDirectoryPart(full), true, false);
        if (code != 0)
            throw YException(YFormat("Program {0} ended with exit code {1}.").AddText(full).AddInt(code).text,
                             YException::kGeneral);
        lastRun.failedProgram = YString();
    };
    start();
    // For other programs an exit code of 0 is enough; the redistributable is also judged by the
    // files it should have left.
    if (!redistributable) return;

    const YString system = JoinPath(GetSystemFolder(13), YString("System32"));
    const YString first = JoinPath(system, YString("msvcp120.dll"));
    const YString second = JoinPath(system, YString("msvcr120.dll"));
    if (YFile::Exists(first) && YFile::Exists(second)) {
        WriteToLog(YString("Target C++ redists dlls are present in file system."));
        return;
    }
    WriteToLog(YString("Target C++ redists dlls are missing, running with /repair again."));
    start();
    // If a file is still missing after the second run, a message is shown but nothing is thrown,
    // so the component still counts as installed.
    if (YFile::Exists(first) && YFile::Exists(second)) {
        WriteToLog(YString("Target C++ redists dlls are present in file system after 2nd try."));
    } else if (model && model->messages) {
        model->messages->ShowErrorMessage(
            YString("Problem with C++ 2013 Redistributabes installation, please contact Corvanta support."));
    }
}

YString NotEnoughSpaceText(const YString& folders, int64_t needed, int64_t available) {
    YString neededText = FormatByteSize(needed);
    YString availableText = FormatByteSize(available);
    // Rounded to the same unit both can read alike ("187 MB"): the bytes tell them apart.
    if (neededText == availableText) {
        // Both texts are replaced together, so the two figures in the message stay in the same
        // unit.
        neededText = YFormat("{0} bytes").AddInt(needed).text;
        availableText = YFormat("{0} bytes").AddInt(available).text;
    }
    return YFormat("Not enough free space in {0}: {1} needed, {2} available.")
        .AddText(folders)
        .AddText(neededText)
        .AddText(availableText)
        .text;
}

YArray<YString> ManagerOwnPaths(const YString& dataFolder) {
    YArray<YString> paths;
    if (!dataFolder.IsEmpty()) paths.Append_String(dataFolder);
    const YString userData = GetSystemFolder(kSystemFolderUserData);
    // Without a user data folder the names below would be joined to an empty path, so the list
    // ends with the data folder, if there is one.
    if (userData.IsEmpty()) return paths;
    // Every file and folder the program itself reads or writes there: the installed-components
    // file, the GUI settings, the default paths, the override file, the drum instrument's
    // configuration, the content packs' install records, the style's settings and its presets
    // ("StyleSettings" followed by the style's name), the font caches, the window states (in the
    // module's folder), the favourite folders of the folder windows and the temporary folder.
    for (const char* name : {"InstallerComponents.xml", "GPU.xml", "DefaultPaths.xml", "!DownloaderOverride.xml",
                             "RhythmoraConfig.xml", "InstalledProducts", "StyleSettings*", "SystemFonts11.cache",
                             "SystemFonts11all.cache", "YVeltrane", "FavouritePaths.xml", "!temp"})
        paths.Append_String(JoinPath(userData, YString(name)));
    return paths;
}

// Kept apart from ManagerOwnPaths because Run registers the two lists differently, with
// ProtectUsersOwn and Forbid. Empty when there is no user data folder.
YArray<YString> UsersOwnPaths() {
    YArray<YString> paths;
    const YString userData = GetSystemFolder(kSystemFolderUserData);
    if (userData.IsEmpty()) return paths;
    // The user's presets files (an editor's "<settings>.presets", a library's "<product>presets";
    // the factory files end in "presets.xml"), the device folders of the libraries (the user's
    // devices beside the packs'), and the safety copies a restore of presets keeps.
    for (const char* name : {"*presets", "TonalithInstruments", "Corvanta YXXX/ActivePresets", "*Devices", "PRESETBACKUP"})
        paths.Append_String(JoinPath(userData, YString(name)));
    return paths;
}

YString UsersOwnRefusal(const YString& path) {
    return YFormat("Destination {0} is one of the user's own files, which no package may replace or delete.")
        .AddText(path)
        .text;
}

YString ReadUpdateKey(const YXmlNode* settingsPackage, const YString& builtIn) {
    // Filled just to test that a text is a valid key. The text itself is returned, and
    // CheckPackageSignature parses it again.
    uint8_t key[32];
    YString found;
    if (const char* variable = std::getenv("VELTRANE_UPDATE_KEY")) {
        // Set, the variable decides alone: a key, or (anything else, empty too) none.
        const YString text = FromNative(variable);
        if (ParseHex(text, key, 32)) found = text;
    } else if (ParseHex(builtIn, key, 32)) {
        // The publisher's key is not for a settings file to replace: anything that can write
        // one (a package, another program of the user's) would choose which setups run.
        found = builtIn;
    } else if (settingsPackage) {
        // Reached only if the variable is not set and the built-in text is not 64 hex digits.
        YString text;
        settingsPackage->GetAttributeText(text, Hashed("UpdateKey"), YString());
        if (ParseHex(text, key, 32)) found = text;
    }
    if (!found.IsEmpty()) return found;
    // Without a key nothing downloaded is ever started: said once per run.
    static std::atomic<bool> told{false};
    // exchange returns the old value, so even with several threads a single call writes the line.
    if (!told.exchange(true))
        WriteToLog(
            YString("No update key is configured: self-update is off, and no downloaded setup or program is "
                    "started."));
    return YString();
}

void CheckPackageSignature(const YString& packagePath, const YString& updateKey) {
    const YString package = GetFileName(packagePath);
    uint8_t key[32];
    // A missing or malformed key gets its own message, so it is not mistaken for a bad signature.
    if (!ParseHex(updateKey, key, 32))
        throw YException(YFormat("No update key is configured; {0} was not started.").AddText(package).text,
                         YException::kGeneral);
    // Starts as false and is set by the verifier alone. A signature file that is missing, too
    // large or malformed therefore ends in the same refusal below as a wrong signature.
    bool valid = false;
    ExceptionGuard("CheckPackageSignature", [&] {
        YString signaturePath = packagePath;
        signaturePath.Append(".sig");
        // The signature is 128 hex digits in a file named like the package plus ".sig"; 1024 bytes
        // leave room for blanks and line ends.
        const std::vector<uint8_t> text = ReadWholeFile(signaturePath, 1024);
        uint8_t signature[64];
        // Leaves the lambda, not the function, with valid still false, and spares loading the
        // package.
        if (!ParseHex(FromNative(std::string(text.begin(), text.end())), signature, 64)) return;
        // The whole package is held in memory for the check; the limit is 2 to the power of 40
        // bytes, or 1 TiB.
        const std::vector<uint8_t> bytes = ReadWholeFile(packagePath, int64_t(1) << 40);
        valid = Ed25519Verifier(signature, bytes.data(), bytes.size(), key) == 1;
    });
    if (!valid)
        throw YException(
            YFormat("Package {0} runs programs but has no valid signature; nothing was installed.").AddText(package).text,
            YException::kGeneral);
}

}  // namespace veltrane::inline app
