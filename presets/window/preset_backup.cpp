/*
 * Backs up the presets files below the user data folder into one archive and restores such an
 * archive over the same folder. A backup stores one "file" element per listed path and hands the
 * element tree to the archive writer. A restore walks those elements: targets that do not exist
 * yet are written by worker tasks, while existing ones are copied aside and merged on the calling
 * thread. The two window commands add file choice, wait cursor, error reporting and a result text.
 * After a restore the window's presets are reloaded and its folder tree is rebuilt, in that order.
 */
#include "presets/window/preset_backup.h"

#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/file_type_filter.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "core/text/utf8_codec.h"
#include "core/threads/task_scheduler.h"
#include "gui/dialogs/cursor_override_scope.h"
#include "gui/dialogs/edit_dialog.h"
#include "gui/dialogs/file_selector.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "gui/control/windows.h"
#include "io/compression/zlib_stream.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "io/files/whole_file_writer.h"
#include "io/streams/memory_stream.h"
#include "presets/preset_manager.h"
#include "presets/preset_merge.h"
#include "presets/preset_naming.h"
#include "presets/window/preset_commands.h"
#include "presets/window/preset_exchange_files.h"
#include "presets/window/preset_window.h"
#include "xml/archive/archive.h"
#include "xml/archive/archive_entry_stream.h"
#include "xml/dom/save_xml_file.h"
#include "xml/module/library_subsystems.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline presets {

namespace {

constexpr int32_t kSelectorOptions = 0x3E;
// 1 MiB, allocated on the heap by each read or write call, so tasks running side by side share no
// buffer.
constexpr int32_t kCopyBlock = 1 << 20;
// Stored as 3 (zlib entries and definition); written at zlib level 6, since the user waits.
constexpr uint32_t kBackupFlags = ArchiveFlags::CompressedEntries | ArchiveFlags::CompressedDefinition |
                                  ArchiveFlags::FastZlib;

const YHashedName& PathAttribute() {
    static const YHashedName name = YHashedName::FromLiteral("path");
    return name;
}

// Each call allocates a new list that is kept until the process ends. The two callers below
// therefore hold the result in a static and call this once each, and the selector can be given its
// address.
const FileTypeFilterList& FilterOf(const char* description, const char* extension) {
    auto* list = new FileTypeFilterList();
    list->Add(YString(description), YString(extension));
    return *list;
}

const FileTypeFilterList& PresetsFiles() {
    static const FileTypeFilterList& filters = FilterOf("Presets files", "presets");
    return filters;
}

const FileTypeFilterList& BackupFiles() {
    static const FileTypeFilterList& filters = FilterOf("Preset backup files", "presetbackup");
    return filters;
}

// The length test comes first so that the start index cannot go negative. For "Lead.presets" (12
// characters) and ".presets" (8) the part from index 4 is compared.
bool EndsWithNoCase(const YString& text, const YString& end) {
    return text.Length() >= end.Length() &&
           CompareTextNoCase(text.Substring(text.Length() - end.Length(), end.Length()), end) == 0;
}

// The entry's bytes in memory, refused beyond what a document may hold.
void ReadEntry(YArchiveEntryStream& entry, const YString& path, YMemoryStream& out) {
    // Tested before any byte is read or any block allocated; an entry of exactly the limit still
    // passes.
    if (entry.GetSize() > kMaxInflatedDocument)
        throw YException(YFormat("Archive entry \"{0}\" is too large.").AddText(path).text, YException::kInvalidArgument);
    auto block = std::make_unique<uint8_t[]>(kCopyBlock);
    for (int64_t got; (got = entry.Read(block.get(), kCopyBlock)) > 0;) out.Write(block.get(), got);
    // Writing left the position at the end; the document is loaded from this stream next and has
    // to start at the first byte.
    out.Seek(0, 0);
}

// Commit comes last, so it is reached only when the whole entry was read and written without an
// exception.
void WriteEntry(YArchiveEntryStream& entry, const YString& target) {
    YWholeFileWriter out(target);
    std::unique_ptr<uint8_t[]> block(new uint8_t[kCopyBlock]);
    for (int64_t got; (got = entry.Read(block.get(), kCopyBlock)) > 0;) out.Stream().Write(block.get(), got);
    out.Commit();
}

// Writes one new file on a worker: the entry stream reads the archive's mapping on its own.
class NewFileTask final : public YTask {
public:
    // Takes over the entry stream and keeps its own copy of the target path, as the loop that
    // queues the task has moved on by the time it runs.
    NewFileTask(std::unique_ptr<YArchiveEntryStream> entry, const YString& target)
        : entry_(std::move(entry)), target_(target) {}
    void Run(YTaskScheduler&, YTaskWorker&) override {
        WriteEntry(*entry_, target_);
        // Releases the entry as soon as its file is done; the task object itself stays until the
        // whole batch has been waited for. If the write throws, the entry goes with the task
        // instead.
        entry_.reset();
    }

private:
    std::unique_ptr<YArchiveEntryStream> entry_;
    YString target_;
};

// The new files of a restore, written in batches on the library's workers. Every batch is waited
// for before the archive goes (the entries read its mapping) and before a target it writes is
// looked at again; the first failure of a batch fails the restore.
class NewFileWriter {
public:
    // Limits how many entry streams are held at once. With 130 new files and no earlier flush, Add
    // flushes after the 64th and the 128th, and the last two wait for the closing Flush.
    static constexpr size_t kBatch = 64;

    NewFileWriter() : scheduler_(LibrarySubsystems::Instance().schedulers[0]) { scheduler_.SetWorkerCount(false, -1); }
    ~NewFileWriter() {
        try {
            Wait();
        } catch (const YException&) {  // only while another error ends the restore
        }
    }
    NewFileWriter(const NewFileWriter&) = delete;
    NewFileWriter& operator=(const NewFileWriter&) = delete;

    // Add stores the same native form of the path, so both sides must keep going through ToNative
    // for the lookup to match.
    bool Pending(const YString& target) const { return targets_.count(ToNative(target)) != 0; }
    void Add(std::unique_ptr<YArchiveEntryStream> entry, const YString& target) {
        targets_.insert(ToNative(target));
        tasks_.push_back(std::make_unique<NewFileTask>(std::move(entry), target));
        if (tasks_.size() >= kBatch) Flush();
    }
    /// Runs the queued tasks and waits for them; throws the first task's error.
    void Flush() {
        // Counts the tasks the scheduler has accepted, so that a failure halfway can tell them
        // from the rest.
        size_t queued = 0;
        try {
            for (; queued < tasks_.size(); ++queued) scheduler_.AddTask(tasks_[queued].get(), 2, true);
        } catch (...) {
            // Drops the tasks that were never queued, since Wait would otherwise wait for work
            // nobody runs. Wait then finishes the accepted ones; if one of those failed, its error
            // is thrown from here in place of the scheduler's.
            tasks_.resize(queued);
            Wait();
            throw;
        }
        Wait();
    }

private:
    // Waits for every queued task, then forgets them all; rethrows the first error.
    void Wait() noexcept(false) {
        // Only the first error in queue order is kept, but the loop still waits for every later
        // task, because a task must not be destroyed while a worker runs it.
        YString errors;
        for (auto& task : tasks_) {
            task->WaitDone(true);
            if (errors.IsEmpty()) errors = task->Errors();
        }
        // Both containers are emptied before the throw, so the writer holds no finished task or
        // stale target after a failed batch.
        tasks_.clear();
        targets_.clear();
        // While another exception is unwinding the stack, the task error is dropped so that the
        // first exception carries on.
        if (!errors.IsEmpty() && std::uncaught_exceptions() == 0) throw YException(errors, YException::kGeneral);
    }

    YTaskScheduler& scheduler_;
    std::vector<std::unique_ptr<NewFileTask>> tasks_;
    std::set<std::string> targets_;
};

// The error is known by its text alone, so this wording must stay in step with the one the merge
// throws; with any other text the caller records an error instead of replacing the file.
bool IsNamesError(const YException& e) {
    return CompareTextNoCase(e.Message(), YString("Cannot merge presets without names.")) == 0;
}

// Restores one entry over an existing presets file; true when the file was written.
bool MergeIntoExisting(YArchiveEntryStream& entry, const YString& entryPath, const YString& target,
                       const YString& safetyFolder, const YString& adjusted, YString& errors) {
    // Both documents are loaded before anything is written, so one that fails to load leaves the
    // target as it was. Errors up to the safety copy leave this function and end the restore;
    // YExceptions from merging or saving are added to `errors`, and the restore goes on with the
    // next entry.
    YMemoryStream bytes;
    ReadEntry(entry, entryPath, bytes);
    YXmlNode backup;
    backup.Load(bytes);
    YXmlNode existing;
    LoadPresetFolderFile(target, existing);
    // Repeats the entry's relative path below the safety folder: "Synth/My.presets" is kept as
    // "PRESETBACKUP/Synth/My.presets".
    const YString safety = JoinArchiveEntryPath(safetyFolder, adjusted);
    YFile::CreatePathRecursive(GetDirectoryPart(safety));
    YFile::Copy(target, safety);
    try {
        // A result of zero or less leaves the target unwritten and uncounted, although its safety
        // copy has been made.
        if (MergePresetTrees(existing, backup, 0, 1, false, false) <= 0) return false;
        SaveXmlFile(existing, target, false);
        return true;
    } catch (const YException& e) {
        if (!IsNamesError(e)) {
            errors.Append(e.Message());
            errors.Append(YString("\n"));
            return false;
        }
    }
    // Reached only after the names error: presets that cannot be matched by name are not merged,
    // and the entry's bytes replace the whole file unchanged.
    WriteWholeFile(target, bytes.Data(), bytes.GetSize());
    return true;
}

// The forced wait cursor while the files are worked on; reset also when an error ends the work.
class WaitCursor {
public:
    WaitCursor() {
        if (YWindows* gui = Gui()) gui->forcedCursor = 1;
        UpdateForegroundCursor();
    }
    ~WaitCursor() { ResetForcedCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Runs the "BackupPresets" file selection window; the chosen full path, or empty when cancelled.
YString ChooseBackupFile(PresetWindow& window, int32_t mode, const char* title) {
    FileSelectionWindow files(&window, YString("BackupPresets"), mode, YString(title), &BackupFiles(), YString(),
                              kSelectorOptions);
    // Any modal result but 1 counts as cancelled; both callers take the empty path as the sign to
    // stop.
    if (files.RunModal() != 1) return YString();
    const YString folder = files.fileSelector != nullptr ? files.fileSelector->CurrentDirectory() : YString();
    return JoinPath(folder, files.GetFileName());
}

}  // namespace

YArray<YString> ListPresetFiles(const YString& baseFolder) {
    YArray<YString> files;
    YFile::AddToFileList(false, true, baseFolder, baseFolder, true, files, &PresetsFiles());
    return files;
}

// The list that fills the archive is also the one returned for the result text. Without any
// presets file an archive with no "file" elements is still written.
PresetBackupResult WritePresetBackup(const YString& baseFolder, const YString& archivePath) {
    PresetBackupResult result;
    result.paths = ListPresetFiles(baseFolder);
    YXmlNode root(YString("PresetBackup"));
    for (const YString& path : result.paths) {
        YVariant value;
        value.SetText(path);
        root.AddChild(YString("file"))->SetAttribute(PathAttribute(), value);
    }
    YWholeFileWriter out(archivePath);
    YArchive::Write(baseFolder, root, out.Stream(), YArchive::SourceFiles(), kBackupFlags);
    out.Commit();
    return result;
}

// Turns a name containing "presets.xml" into one ending in ".presets" and drops whatever follows
// the match. For "Synth/MyPresets.xml" the match is at 2 in the name, the cut at 19 - 13 + 2 = 8,
// and the result is "Synth/My.presets". The search starts at 1, so a file called just
// "presets.xml" stays unchanged and the restore then skips it.
YString AdjustFactoryPresetName(const YString& path) {
    const YString name = GetFileName(path);
    const int32_t at = name.FindNoCase(YString("presets.xml"), 1);
    if (at < 1) return path;
    YString adjusted = path;
    const int32_t cut = path.Length() - name.Length() + at;
    adjusted.Delete(cut, adjusted.Length() - cut);
    adjusted.Append(YString(".presets"));
    return adjusted;
}

PresetRestoreResult RestorePresetBackup(const YString& baseFolder, const YString& archivePath) {
    PresetRestoreResult result;
    const YString safetyFolder = JoinPath(baseFolder, YString("PRESETBACKUP"));
    YArchive archive;
    archive.Open(archivePath);
    NewFileWriter newFiles;  // after the archive: its tasks end first
    for (YXmlNode* child = archive.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (CompareTextNoCase(child->Name(), YString("file")) != 0) continue;
        const YString entryPath = child->GetRequiredAttribute(PathAttribute()).ToString();
        std::unique_ptr<YArchiveEntryStream> entry = archive.OpenEntry(*child);
        const YString adjusted = AdjustFactoryPresetName(entryPath);
        // Outside names: a path that is not plain, leaves the base folder (also through a link)
        // or names anything but a presets file is skipped.
        if (!EndsWithNoCase(GetFileName(adjusted), YString(".presets"))) continue;
        YString target;
        try {
            target = JoinArchiveEntryPath(baseFolder, adjusted);
        } catch (const YException&) {
            continue;
        }
        // Done here for new and existing targets alike, before a task is queued, because
        // WriteEntry creates no folder itself.
        YFile::CreatePathRecursive(GetDirectoryPart(target));
        // Two entries can lead to one target, such as "Synth/My.presets" and
        // "Synth/MyPresets.xml". Writing the first one now makes the test below see it, and the
        // second is merged into it.
        if (newFiles.Pending(target)) newFiles.Flush();
        if (!YFile::Exists(target)) {
            newFiles.Add(std::move(entry), target);
            // Counted when queued, not when written; this holds because a failed write makes a
            // later Flush throw, and then no result is returned.
            ++result.count;
        } else {
            newFiles.Flush();  // the safety copy may share a folder with a file being written
            if (MergeIntoExisting(*entry, entryPath, target, safetyFolder, adjusted, result.errors)) ++result.count;
        }
        // Also lists entries whose merge changed nothing or failed, so with one new file, one
        // merged and one unchanged the count is 2 and the paths are 3.
        result.paths.Append_String(adjusted);
    }
    // Writes the last, partly filled batch. It has to happen before the return, since the writer's
    // destructor swallows task errors.
    newFiles.Flush();
    return result;
}

void RunPresetBackup(PresetWindow& window) {
    const YString path = ChooseBackupFile(window, FileSelectionWindow::kSaveMode,
                                          "Backup presets for all Corvanta software");
    if (path.IsEmpty()) return;
    RunReportingErrors(window, [&] {
        PresetBackupResult result;
        {
            // The inner block ends the wait cursor before the result dialog opens.
            WaitCursor wait;
            result = WritePresetBackup(GetSystemFolder(kSystemFolderUserData), path);
        }
        ShowTextDialog(&window, YString("Backup"),
                       YFormat("Backup has been successful, processed {0} preset files:\n\n{1}")
                           .AddInt(result.paths.Count())
                           .AddText(result.paths.Join_Strings(YString(", ")))
                           .text);
    });
}

void RunPresetRestore(PresetWindow& window) {
    const YString path = ChooseBackupFile(window, 0, "Restore presets from backup for all Corvanta software");
    if (path.IsEmpty()) return;
    if (!AskQuestion(&window,
                     YString("Are you sure you want to replace all preset files for every Corvanta software with the "
                             "contents of the backup?"),
                     true))
        return;
    RunReportingErrors(window, [&] {
        PresetRestoreResult result;
        {
            WaitCursor wait;
            result = RestorePresetBackup(GetSystemFolder(kSystemFolderUserData), path);
        }
        const YString paths = result.paths.Join_Strings(YString(", "));
        // Each collected message ends in a newline, so the one in the format leaves a blank line
        // before "Processed".
        const YString text = result.errors.IsEmpty()
                                 ? YFormat("Restore has been successful, processed {0} preset files:\n\n{1}")
                                       .AddInt(result.count)
                                       .AddText(paths)
                                       .text
                                 : YFormat("There have been errors:\n\n{0}\nProcessed {1} preset files:\n\n{2}")
                                       .AddText(result.errors)
                                       .AddInt(result.count)
                                       .AddText(paths)
                                       .text;
        ShowTextDialog(&window, YString("Restore from backup"), text);
    });
    // Kept apart from the restore so that the reload also follows one that ended early with a
    // reported error: files written until then have already changed on disk.
    RunReportingErrors(window, [&] { window.presetManager->ReloadPresets(); });
    // Comes after the reload because the folder items point at elements of the document, and those
    // of the old document are stale by now.
    window.RebuildFolderTree();
}

}  // namespace veltrane::inline presets
