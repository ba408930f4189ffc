#include "app/install/file_items.h"

#include <cerrno>
#include <memory>
#include <utility>

#include "app/catalogue/manager_model.h"
#include "app/install/installation_engine.h"
#include "app/install/staged_run.h"
#include "core/progress_port.h"
#include "app/run/manager_log.h"
#include "core/containers/hashed_name.h"
#include "core/events/caption_ref.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/system_error.h"
#include "core/base/format.h"
#include "core/text/utf8_codec.h"
#include "core/time/date_time.h"
#include "gui/control/control.h"
#include "gui/dialogs/message_box.h"
#include "gui/markup/stml_document.h"
#include "io/files/file.h"
#include "io/files/whole_file_writer.h"
#include "io/text/variant.h"
#include "platform/file_system.h"
#include "xml/archive/archive.h"
#include "xml/archive/archive_entry_stream.h"
#include "xml/dom/xml_node.h"
#include "xml/text/xml_entity_table.h"

namespace veltrane::inline app {

namespace {

constexpr int64_t kPiece = 0x100000;    // one piece of the copy loop, the transfer buffer's size
constexpr int32_t kAttempts = 10;       // silent retries of a folder creation
constexpr int32_t kSilentTryAgain = 3;  // "Try again" answers a silent run gives itself

LockedFileQuestion& Question() {
    static LockedFileQuestion question;
    return question;
}

int32_t AskLockedFile(YControl* parent, const YString& target, const YString& error) {
    if (Question()) return Question()(parent, target, error);
    auto document = std::make_shared<StmlDocument>(false);
    try {  // the names are shown as text, not as mark-up
        document->Parse(YFormat(LockedFileMessage).AddText(EscapeXmlText(target)).AddText(EscapeXmlText(error)).text);
    } catch (const YException& e) {
        ReportSwallowed("AskLockedFile", e);
    }
    return AskThreeWayQuestion(parent, YCaptionRef::FromDocument(std::move(document)), YCaptionRef("Try again", 24),
                               YCaptionRef("Ignore", 24), YCaptionRef("Cancel", 24), 0, YString());
}

YDateTime DefaultItemTime() {
    YDateTime time;
    time.year = 1980;
    time.month = 1;
    time.day = 1;
    return time;
}

YString ItemAttributeText(YXmlNode& element, const char* name) {
    YString text;
    return element.GetAttributeText(text, YHashedName::FromLiteral(name), YString());
}

// The entry's size; a failure to read it counts as 0.
int64_t EntrySize(YArchiveEntryStream& entry) {
    int64_t size = 0;
    ExceptionGuard("InstallFileItem", [&] { size = entry.GetSize(); });
    return size;
}

// The user's Cancel: the whole run ends, not only this package.
void Cancelled(InstallationEngine& engine) {
    WriteToLog("    File could NOT been created. Terminating.");
    engine.lastRun.cancelled = true;
    throw YException(YString(), "Installation has been cancelled", 0);
}

// A part file beside its target, made new (never over anything, never through a link) and
// written, stamped and closed through its descriptor; removed again unless handed to the staged
// run.
struct PartFile {
    explicit PartFile(const YString& target) : target(target) {
        if (const auto& seam = StagedRun::OpenSeam()) {
            if (const int error = seam(target)) ThrowSystemFailure("Could not create file \"{0}\".", target, error);
        }
        for (int32_t attempt = 0;; ++attempt) {
            name = WholeFileTemporaryName(target);
            const int error = file.Create(ToNative(name));
            if (!error) break;
            // A name left by an earlier process is passed over, not removed.
            if (error != EEXIST || attempt == 3) ThrowSystemFailure("Could not create file \"{0}\".", target, error);
        }
    }
    ~PartFile() {
        if (kept) return;
        file.Close();
        veltrane::platform::RemoveFile(ToNative(name));
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    void Write(const uint8_t* data, int64_t size) {
        if (const int error = file.Write(data, static_cast<size_t>(size)))
            ThrowSystemFailure("Could not write file \"{0}\".", target, error);
    }
    // Stamps the file with the item's time, then closes it.
    void StampAndClose(const YDateTime& time) {
        int64_t seconds = 0;
        const bool direct = time.ToFileTime(seconds);  // else the file class lowers the day
        int error = direct ? file.SetLastWriteTime(seconds) : 0;
        if (!error) error = file.Close();
        if (error) ThrowSystemFailure("Could not write file \"{0}\".", target, error);
        if (!direct) YFile::SetFileTime(name, nullptr, &time, nullptr);
    }

    YString target;
    YString name;
    veltrane::platform::NewFile file;
    bool kept = false;
};

// What to do with a file that could not be written or merged: 1 Try again (also the question
// closed without a button: it is asked again) or 2 Ignore (logged); Cancel ends the run. Nobody
// answers a silent run: it tries a few more times, then cancels.
int32_t Answer(InstallationEngine& engine, const YString& target, const YString& error, int32_t& silentTries) {
    int32_t answer = 0;
    if (engine.SilentRun()) {
        answer = ++silentTries <= kSilentTryAgain ? 1 : 3;
        if (answer == 1) SleepMilliseconds(100);
    } else {
        answer = AskLockedFile(dynamic_cast<YControl*>(engine.fileInfo), target, error);
        // A question ended by the window's closing was answered by nobody: the run ends, and
        // no file is taken for current that was not written.
        const ManagerMessages* messages = engine.model ? engine.model->messages : nullptr;
        if (messages != nullptr && messages->Closing()) answer = 3;
    }
    if (answer == 2) WriteToLog("    File could NOT been created. Ignoring.");
    if (answer == 3) Cancelled(engine);
    return answer == 2 ? 2 : 1;
}

// Opens the part file of the target, asking what to do when it cannot. Null: ignored.
std::unique_ptr<PartFile> OpenPartFile(InstallationEngine& engine, const YString& target, bool overwritable) {
    int32_t silentTries = 0;
    YString logged;  // the reason last logged: a retry that meets the same one adds no line
    for (;;) {
        try {
            auto part = std::make_unique<PartFile>(target);
            WriteToLog("    File successfully created");
            return part;
        } catch (const YException& e) {
            // The system's reason comes first, before the answer's line.
            if (!(e.Message() == logged)) LogCat("ERROR: ", e.Message());
            logged = e.Message();
            if (overwritable && SameNoCase(GetFileExtension(target), "ttf")) {
                // An installed font the system keeps open: ignored without a question.
                WriteToLog("    File could NOT been created. Ignoring.");
                return nullptr;
            }
            if (Answer(engine, target, e.Message(), silentTries) == 2) return nullptr;
        }
    }
}

// Copies the item's entry into the part file through the transfer buffer, checks its size,
// stamps it (the rename keeps the time) and hands it to the staged run. Returns the bytes.
int64_t CopyToPart(InstallationEngine& engine, const FileItem& item, PartFile& part, const YDateTime& time, bool logged) {
    std::unique_ptr<YArchiveEntryStream> entry = engine.archive->OpenEntry(*item.element);
    try {
        engine.fileBytes = entry->GetSize();
        engine.fileDoneBytes = 0;
        if (logged) LogCat("    Writing file ", YString::FromInt(engine.fileBytes));
        if (engine.transferBuffer.GetSize() < kPiece) engine.transferBuffer.SetSize(kPiece);
        uint8_t* buffer = engine.transferBuffer.Data();
        for (;;) {
            if (logged) ShowItemProgress(engine, "Installing ", item.target);
            const int64_t got = entry->Read(buffer, kPiece);
            if (got <= 0) break;
            part.Write(buffer, got);
            if (logged) engine.doneBytes += got;
            engine.fileDoneBytes += got;
        }
        entry.reset();
        if (engine.fileDoneBytes != engine.fileBytes)
            throw YException(YFormat("File \"{0}\" received {1} bytes instead of {2}.")
                                 .AddText(item.target)
                                 .AddInt(engine.fileDoneBytes)
                                 .AddInt(engine.fileBytes)
                                 .text,
                             YException::kIo);
        part.StampAndClose(time);
    } catch (const YException& e) {
        LogCat("ERROR: ", e.Message());
        throw;  // the part file goes with it
    }
    engine.staged->AdoptPart(part.name, item.target);
    part.kept = true;
    return engine.fileDoneBytes;
}

void WriteItem(InstallationEngine& engine, const FileItem& item, const YDateTime& time, bool overwritable) {
    if (overwritable && !item.rewritable) return;
    LogCat("    Rewriting file ", item.target);
    std::unique_ptr<PartFile> part = OpenPartFile(engine, item.target, overwritable);
    if (!part) {
        WriteToLog("ERROR: File not open!");
        // The old file keeps its bytes and takes the item's time at the commit, so that a later
        // run of the same package finds it current when its size matches.
        if (item.exists) engine.staged->NoteStamp(item.target, time);
        return;
    }
    CopyToPart(engine, item, *part, time, true);
    engine.filesDone += 1;
    WriteToLog("    Success, closing the file");
}

// The incoming presets wait in a part file; the commit merges them into the user's file.
void MergeItem(InstallationEngine& engine, const FileItem& item, const YDateTime& time) {
    PartFile part(item.target);
    const int64_t size = CopyToPart(engine, item, part, time, false);
    engine.staged->MarkLastPartAsMerge(&time);
    if (!engine.staged->mergeFailed) {
        // A merge that fails at the commit is asked about as a file that cannot be written.
        engine.staged->mergeFailed = [&engine, tries = int32_t(0), last = YString()](const YString& target,
                                                                                     const YString& error) mutable {
            if (!(target == last)) tries = 0;
            last = target;
            LogCat("ERROR: ", error);
            return Answer(engine, target, error, tries) == 1;
        };
    }
    engine.filesDone += 1;
    engine.doneBytes += size;
    ShowItemProgress(engine, "Installing ", item.target);
}

// One of the user's own files that the package's installed version did not put in place: no
// package may replace or delete it.
bool UsersOwnFile(const InstallationEngine& engine, const FileItem& item) {
    return item.usersOwn && engine.installedTargets.count(ToNative(item.target)) == 0;
}

}  // namespace

void SetLockedFileQuestion(LockedFileQuestion question) { Question() = std::move(question); }

bool SameNoCase(const YString& a, const YString& b) {
    return a.Length() == b.Length() && a.CompareNoCase(0, b, 0, a.Length()) == 0;
}

bool IsPresetsFileName(const YString& name) {
    const auto endsWith = [&name](const char* tail) {
        const YString end(tail);
        const int32_t at = name.Length() - end.Length();
        return at >= 0 && name.CompareNoCase(at, end, 0, end.Length()) == 0;
    };
    return endsWith("presets.xml") || endsWith(".presets") || endsWith("presets.active");
}

bool IsAlwaysRewritten(const YString& extension) {
    for (const char* kind : {"yActivePreset", "yDevice", "yAmp", "yEnclosure"})
        if (SameNoCase(extension, YString(kind))) return true;
    return false;
}


void ShowItemProgress(InstallationEngine& engine, const char* verb, const YString& path) {
    if (engine.SilentRun() || !engine.progress) return;
    engine.progress->SetProgress(Cat(verb, path), 0.0, 1.0, engine.progressStart, false);
}

void CreateFolderWithRetries(InstallationEngine& engine, const YString& folder) {
    for (int32_t attempt = 0; attempt < kAttempts; ++attempt) {
        try {
            engine.staged->CreateFolders(folder);  // a rollback removes what it made
            return;
        } catch (const YException&) {
            SleepMilliseconds(100);
        }
    }
}

void InstallFileItem(InstallationEngine& engine, InstallOptions& options, FileItem item) {
    YXmlNode& element = *item.element;
    if (!item.enabled) {
        LogCat("    Omitting file ", item.target, " because disabled");
        std::unique_ptr<YArchiveEntryStream> entry = engine.archive->OpenEntry(element);
        engine.doneBytes += EntrySize(*entry);
        engine.filesDone += 1;
        return;
    }
    YDateTime time = DefaultItemTime();
    if (element.HasAttribute(YHashedName::FromLiteral("time"))) {
        time = YDateTime::Parse(element.GetAttribute().ToString());
    } else {
        LogCat("    File ", item.target, " does NOT include time!");
    }
    if (SameNoCase(GetFileExtension(item.target), "aaxplugin")) {
        const bool x86 = item.target.FindNoCase("(x86)", 0) >= 0;
        item.target = JoinPath(JoinPath(JoinPath(item.target, "Contents"), x86 ? "Win32" : "x64"),
                               GetFileName(item.target));
        item.exists = engine.staged->Links().Check(*item.destination, item.target);
    }
    const bool exists = item.exists;
    const bool presetsExtension = SameNoCase(GetFileExtension(item.target), "presets");
    if (exists && !presetsExtension) {
        YDateTime installed;
        YFile::GetFileTime(item.target, nullptr, &installed, nullptr);
        installed.microseconds = 0;
        if (installed.ToMicroseconds() == time.ToMicroseconds()) {
            const int64_t declared = ItemAttributeText(element, "filesize").ToInt64();
            const int64_t current = YFile::GetFileSize(item.target);
            LogCat("    File ", item.target, " has identical timestamp (", time.ToString(), "). Ignoring.");
            if (declared == current) {
                engine.filesDone += 1;
                engine.doneBytes += declared;
                ShowItemProgress(engine, "Installing ", item.target);
                return;
            }
            LogCat("        Note: file size is not matching, installed ", YString::FromInt(declared), ", current ",
                   YString::FromInt(current), ". Proceeding with installation.");
        }
    } else {
        const YString folder = GetDirectoryPart(item.target);
        LogCat("    Creating directory ", folder);
        CreateFolderWithRetries(engine, folder);
    }
    const YString extension = GetFileExtension(item.name);
    const bool overwritable = exists && !IsAlwaysRewritten(extension);
    const bool merge = overwritable && options.mergePresets &&
                       (item.name.FindNoCase("presets.xml", 0) >= 0 || SameNoCase(extension, "presets"));
    if (LogIsOpen())
        WriteToLog(YFormat("    File exists={0} rewritable={1} mergepresets={2}")
                       .AddInt(overwritable ? 1 : 0)
                       .AddInt(item.rewritable ? 1 : 0)
                       .AddInt(merge ? 1 : 0)
                       .text);
    if (merge) {
        MergeItem(engine, item, time);
    } else {
        // A new file may join the user's own, a merge keeps the user's presets: nothing else.
        if (exists && UsersOwnFile(engine, item))
            throw YException(UsersOwnRefusal(item.target), YException::kInvalidArgument);
        WriteItem(engine, item, time, overwritable);
    }
}

void DeleteFileItem(InstallationEngine& engine, InstallOptions& options, const FileItem& item) {
    LogCat("    Trying to delete ", item.target);
    if (!item.enabled) {
        WriteToLog("    Omitting because disabled");
    } else {
        if (!options.uninstall) {
            if (LogIsOpen())
                WriteToLog(YFormat("deleting file {0} ({1} of {2})")
                               .AddText(item.target)
                               .AddInt(engine.filesDone)
                               .AddInt(engine.totalFiles)
                               .text);
        } else {
            ShowItemProgress(engine, "Uninstalling ", item.target);
        }
        if (item.rewritable && item.exists) {
            LogCat("    Deleting file ", item.target);
            if (SameNoCase(GetFileExtension(item.target), "aaxplugin")) {
                engine.staged->NoteDeletion(item.target,
                                            StagedRun::Removal::kTree);  // the bundle folder, confined to the destination
            } else if (IsPresetsFileName(item.name)) {
                WriteToLog("    Not deleting the file, since it is a presets file");
            } else if (UsersOwnFile(engine, item)) {
                // Removing a package leaves the user's files as they are; a package that asks
                // for one to go is refused.
                if (!options.uninstall) throw YException(UsersOwnRefusal(item.target), YException::kInvalidArgument);
                WriteToLog("    Not deleting the file, since it is one of the user's own files");
            } else {
                engine.staged->NoteDeletion(item.target);
            }
        }
    }
    engine.filesDone += 1;
}

}  // namespace veltrane::inline app
