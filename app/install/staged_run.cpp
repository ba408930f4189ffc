/*
 * Stages a package's files beside their targets and puts them in place in one late step. New bytes
 * go to part files, while merges, deletions and record changes are merely noted, so the installed
 * files stay untouched until Commit. Commit writes a journal when a path is set, then renames the
 * parts, merges presets, stamps times and deletes, in that order. A run that ends without Commit
 * is undone by the destructor through Rollback. After an interrupted commit, FinishJournal reads
 * the journal back and either completes the work or clears the leftover parts.
 */
#include "app/install/staged_run.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "xml/dom/widget_xml.h"
#include "xml/module/module.h"
#include "xml/dom/save_xml_file.h"
#include "app/catalogue/manager_model.h"
#include "app/run/manager_log.h"
#include "app/run/text_cat.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/progress_port.h"
#include "core/system_error.h"
#include "core/base/format.h"
#include "core/text/utf8_codec.h"
#include "core/time/date_time.h"
#include "io/files/file.h"
#include "io/files/whole_file_writer.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "platform/file_system.h"
#include "presets/preset_merge.h"
#include "xml/archive/archive.h"
#include "xml/archive/archive_entry_stream.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace fs = veltrane::platform;

namespace {

// 1,048,576 bytes per read or write. WriteFilePart also takes a read shorter than this as the end
// of the entry.
constexpr int64_t kCopyBlock = 1 << 20;

const YHashedName& FileSizeName() {
    static const YHashedName name = YHashedName::FromLiteral("filesize");
    return name;
}

// Opens the part file for writing; the seam may refuse it as the system would.
void OpenPart(YFileStream& stream, const YString& part, const YString& target) {
    // An empty seam, or one that returns 0, lets the real open go ahead; another value is reported
    // as the system error for the target, not for the part file.
    if (const auto& seam = StagedRun::OpenSeam()) {
        if (const int error = seam(target)) ThrowSystemFailure("Could not create file \"{0}\".", target, error);
    }
    stream.Open(part, YFileStream::kWrite | YFileStream::kCreate);
}

// Callers run this inside their try block, so a wrong length also removes the part file before the
// error travels on.
void CheckSize(const YString& target, int64_t written, int64_t expected) {
    if (written == expected) return;
    throw YException(
        YFormat("File \"{0}\" received {1} bytes instead of {2}.").AddText(target).AddInt(written).AddInt(expected).text,
        YException::kIo);
}

// These words are stored in the journal and compared again in FinishJournal, which treats a kind
// other than "tree" or "folder" as a plain file. Changing a word here would break journals already
// on disk.
const char* RemovalCode(StagedRun::Removal kind) {
    switch (kind) {
        case StagedRun::Removal::kTree: return "tree";
        case StagedRun::Removal::kEmptyFolder: return "folder";
        case StagedRun::Removal::kFile: break;
    }
    return "file";
}

// Test hook: $VELTRANE_TEST_KILL_IN_COMMIT=<n> ends the process with SIGKILL once n files of a
// commit of more are renamed, as a kill inside the commit would. Unset (always, outside the
// tests of interrupted commits): 0, nothing.
long KillInCommitAfter() {
    const char* text = std::getenv("VELTRANE_TEST_KILL_IN_COMMIT");
    // Text that is not a number gives 0 as well, which leaves the hook off.
    return text != nullptr ? std::strtol(text, nullptr, 10) : 0;
}

YString JournalText(const YXmlNode& node, const char* name) {
    YString out;
    node.GetAttributeText(out, YHashedName::FromLiteral(name), YString());
    return out;
}

bool IsJournalEntry(const YXmlNode& node, const char* name) { return ToNative(node.Name()) == name; }

// A part file the staged writer made for the target: beside it, "<target name>.<n>-<n>.tmp".
bool IsPartOf(const YString& part, const YString& target) {
    // For the target "a/x.ini", a part must lie in "a" and its name must start with "x.ini." and
    // have the staged writer's form. This keeps a journal from pairing a part with an unrelated
    // target.
    if (GetDirectoryPart(part) != GetDirectoryPart(target)) return false;
    const std::string name = ToNative(GetFileName(part));
    const std::string stem = ToNative(GetFileName(target)) + ".";
    return name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 &&
           StagedRun::IsPartFileName(GetFileName(part));
}

// The size of the regular file at the path; -1 when none stands there.
int64_t RegularFileSize(const YString& path) {
    const fs::PathStatus status = fs::QueryPath(ToNative(path));
    // A link counts as no file, so neither a part nor a target is measured through one.
    if (!status.exists || status.directory || status.link) return -1;
    int64_t size = -1;
    // When the size cannot be read, the value stays -1 and the file is treated as absent.
    ExceptionGuard("StagedRun::FinishJournal", [&] { size = YFile::GetFileSize(path); });
    return size;
}

}  // namespace

// Lists the noted work in the order CommitNoted carries it out. The order of the parts matters:
// FinishJournal works out from it how far the renames came. Time stamps and record changes are not
// written here.
void StagedRun::WriteJournal() const {
    YXmlNode journal(YString("Commit"));
    widgetxml::SetText(journal, "package", journal_.package);
    widgetxml::SetText(journal, "version", journal_.version);
    widgetxml::SetInt(journal, "programs", journal_.runsPrograms ? 1 : 0);
    widgetxml::SetInt(journal, "kernel", journal_.kernel ? 1 : 0);
    for (const Part& part : parts_) {
        YXmlNode* entry = journal.AddChild(YString("part"));
        widgetxml::SetText(*entry, "part", part.part);
        widgetxml::SetText(*entry, "target", part.target);
        // A negative size means none was known at staging, so the part file is measured now, while
        // it still stands under its temporary name.
        const int64_t size = part.size >= 0 ? part.size : RegularFileSize(part.part);
        widgetxml::SetText(*entry, "size", YString::FromInt(size));
    }
    for (const Merge& merge : merges_) {
        YXmlNode* entry = journal.AddChild(YString("merge"));
        widgetxml::SetText(*entry, "part", merge.part);
        widgetxml::SetText(*entry, "target", merge.target);
    }
    // deletions_ and removals_ run in parallel: the same index gives the path and its kind.
    for (size_t i = 0; i < deletions_.size(); ++i) {
        YXmlNode* entry = journal.AddChild(YString("delete"));
        widgetxml::SetText(*entry, "path", deletions_[i]);
        widgetxml::SetText(*entry, "kind", YString(RemovalCode(removals_[i])));
    }
    SaveXmlFile(journal, journal_.path, false);
}

// Works in two stages: first it checks the parts, merges and deletions without changing anything,
// then it renames, merges and deletes. The first problem is kept in recovery.missing, and that
// being non-empty stops the later loops. The journal file itself is not removed here.
StagedRun::Recovery StagedRun::FinishJournal(const YString& path, const std::function<bool(const YString&)>& mayTouch) {
    YXmlNode document;
    LoadManagerDocument(document, path);
    Recovery recovery;
    recovery.journal.path = path;
    recovery.journal.package = JournalText(document, "package");
    recovery.journal.version = JournalText(document, "version");
    recovery.journal.runsPrograms = JournalText(document, "programs") == YString("1");
    recovery.journal.kernel = JournalText(document, "kernel") == YString("1");
    std::vector<Part> parts;
    std::vector<Part> merges;
    std::vector<std::pair<YString, YString>> deletions;
    for (YXmlNode* entry = document.FirstChild(); entry; entry = entry->NextSibling()) {
        const YString target = JournalText(*entry, "target");
        if (IsJournalEntry(*entry, "part") || IsJournalEntry(*entry, "merge")) {
            const YString size = JournalText(*entry, "size");
            // Merge entries carry no size, so theirs becomes -1, which means there is no length to
            // compare.
            Part part{JournalText(*entry, "part"), target, size.IsEmpty() ? -1 : size.ToInt64()};
            (IsJournalEntry(*entry, "part") ? parts : merges).push_back(part);
        } else if (IsJournalEntry(*entry, "delete")) {
            deletions.emplace_back(JournalText(*entry, "path"), JournalText(*entry, "kind"));
        }
    }
    // Both tests are needed: the part must belong to its target by folder and name, and the caller
    // must allow the target.
    const auto usable = [&](const Part& part) { return IsPartOf(part.part, part.target) && mayTouch(part.target); };
    const auto leave = [&](const YString& path) {
        for (const YString& named : recovery.left)
            if (named == path) return;
        recovery.left.push_back(path);
    };
    // The commit renames in order: the parts before the first one still standing are in place.
    size_t first = 0;
    while (first < parts.size() && RegularFileSize(parts[first].part) < 0) ++first;
    // With three parts whose first two part files are gone, first is 2: two files count as in
    // place and the finish resumes at index 2.
    recovery.total = static_cast<int32_t>(parts.size());
    recovery.inPlace = static_cast<int32_t>(first);
    for (size_t i = 0; i < parts.size() && recovery.missing.IsEmpty(); ++i) {
        const Part& part = parts[i];
        // A part already renamed is checked at its target, a later one at its part file. A later
        // part file that is gone gives -1 and ends the finish, since a commit that renames in
        // order cannot leave such a gap.
        const int64_t size = RegularFileSize(i < first ? part.target : part.part);
        recovery.outside = !usable(part);
        if (recovery.outside || size < 0 || (part.size >= 0 && size != part.size)) recovery.missing = part.target;
    }
    // A merge or deletion the caller does not allow ends the finish as a refused part does,
    // before anything is renamed: a journal is not carried out in part.
    for (size_t i = 0; i < merges.size() && recovery.missing.IsEmpty(); ++i) {
        if (usable(merges[i])) continue;
        recovery.outside = true;
        recovery.missing = merges[i].target;
    }
    for (size_t i = 0; i < deletions.size() && recovery.missing.IsEmpty(); ++i) {
        if (mayTouch(deletions[i].first)) continue;
        recovery.outside = true;
        recovery.missing = deletions[i].first;
        leave(deletions[i].first);
    }
    for (size_t i = first; i < parts.size() && recovery.missing.IsEmpty(); ++i) {
        // A rename that fails here stops the loop; targets renamed before it keep their new bytes.
        if (fs::ReplaceFile(ToNative(parts[i].part), ToNative(parts[i].target)) != 0) recovery.missing = parts[i].target;
    }
    if (!recovery.missing.IsEmpty()) {
        // Cannot be finished: the part files left go, the installed files stay as they are. A
        // part the journal names outside what the caller allows is not this run's to remove.
        for (const std::vector<Part>* list : {&parts, &merges}) {
            for (const Part& part : *list) {
                // The result is ignored, because parts already renamed no longer stand under this
                // name.
                if (usable(part)) fs::RemoveFile(ToNative(part.part));
                else leave(part.part);
            }
        }
        return recovery;
    }
    for (const Part& merge : merges) {
        // CommitNoted removes a merge's part once it is merged, so a part that is gone means that
        // merge needs no second run.
        if (RegularFileSize(merge.part) < 0) continue;
        // A merge that fails does not stop the recovery, and its part file is removed all the
        // same.
        ExceptionGuard("StagedRun::FinishJournal", [&] {
            YFileStream incoming;
            incoming.Open(merge.part, YFileStream::kRead);
            YString log;
            MergePresetFile(nullptr, merge.target, incoming, YDateTime::Now(), log);
        });
        fs::RemoveFile(ToNative(merge.part));
    }
    // Deletions can be repeated: a path the interrupted commit already removed is simply not
    // there, and failures are not reported.
    for (const std::pair<YString, YString>& deletion : deletions) {
        const YString& target = deletion.first;
        const YString& kind = deletion.second;
        if (kind == YString("tree")) ExceptionGuard("StagedRun::FinishJournal", [&] { YFile::RemoveTree(target); });
        else if (kind == YString("folder")) fs::RemoveDirectory(ToNative(target));
        else fs::RemoveFile(ToNative(target));
    }
    recovery.finished = true;
    return recovery;
}

StagedRun::~StagedRun() {
    // Commit sets committed_ before its first rename, so a commit that fails halfway is not rolled
    // back here; CommitNoted clears the remaining parts itself.
    if (!committed_) Rollback();
}

// Returns a reference to one shared function object, so an assignment through it affects all later
// OpenPart calls in the process.
std::function<int(const YString&)>& StagedRun::OpenSeam() {
    static std::function<int(const YString&)> seam;
    return seam;
}

bool StagedRun::IsPartFileName(const YString& name) {
    size_t targetLength = 0;
    std::string_view processId;
    return SplitWholeFileTemporaryName(ToNative(name), targetLength, processId);
}

YString StagedRun::NewPartFor(const YString& target) { return WholeFileTemporaryName(target); }

void StagedRun::CreateFolders(const YString& folder) {
    // Many files go into one folder: it is looked at once.
    const std::string known = ToNative(folder);
    if (knownFolders_.count(known)) return;
    std::vector<YString> missing;
    // Climbs until a folder exists and collects the missing ones deepest first. For "/a/b/c" with
    // just "/a" present it collects "/a/b/c" and "/a/b", and the reverse loop then makes "/a/b"
    // before "/a/b/c".
    for (YString current = folder; !current.IsEmpty() && !YFile::IsDirectory(current);) {
        missing.push_back(current);
        const YString parent = GetDirectoryPart(current);
        // A path that is its own parent would otherwise keep the loop going forever.
        if (parent == current) break;
        current = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const int error = fs::MakeDirectory(ToNative(*it));
        // EEXIST means the folder appeared after the check above. That is no failure, but the
        // folder is not noted as made here, so Rollback leaves it alone.
        if (error && error != EEXIST) ThrowSystemFailure("Could not create path \"{0}\".", *it, error);
        if (!error) {
            foldersMade_.push_back(*it);
            madeFolders_.insert(ToNative(*it));
        }
    }
    knownFolders_.insert(known);
}

int64_t StagedRun::WriteFilePart(YArchive& archive, YXmlNode& file, const YString& target, ProgressReporter* reporter) {
    // Read before the part file is created, so a failure here leaves nothing to clean up.
    const int64_t expected = file.GetRequiredAttribute(FileSizeName()).ToInt64();
    const YString part = NewPartFor(target);
    int64_t written = 0;
    try {
        YFileStream out;
        OpenPart(out, part, target);
        std::unique_ptr<YArchiveEntryStream> entry = archive.OpenEntry(file);
        auto buffer = std::make_unique<uint8_t[]>(kCopyBlock);
        for (;;) {
            const int64_t got = entry->Read(buffer.get(), kCopyBlock);
            if (got > 0) out.Write(buffer.get(), got);
            written += got;
            if (reporter && reporter->window) reporter->window->AddProgress(0, static_cast<double>(got), false);
            if (reporter && reporter->bar) reporter->bar->Increment(static_cast<double>(got), false);
            // An entry of 2.5 blocks ends at its third, half-filled read; one of exactly one block
            // needs a second read that returns 0.
            if (got < kCopyBlock) break;
        }
        // Closed inside the try block, so an error on closing also removes the part.
        out.Close();
        CheckSize(target, written, expected);
    } catch (...) {
        // The streams are already destroyed when this handler runs, so the part file is no longer
        // held open by them.
        fs::RemoveFile(ToNative(part));
        throw;
    }
    // Noted after the size check alone, so parts_ holds complete files; a failed part was removed
    // by the handler above and is unknown to Rollback.
    parts_.push_back({part, target, written});
    return written;
}

void StagedRun::WriteBytesPart(const YString& target, const uint8_t* data, int64_t size) {
    const YString part = NewPartFor(target);
    try {
        YFileStream out;
        OpenPart(out, part, target);
        for (int64_t done = 0; done < size;) {
            // For 2,500,000 bytes the blocks are 1,048,576, 1,048,576 and 402,848. A size of 0
            // skips the loop and leaves an empty part file.
            const int64_t n = size - done < kCopyBlock ? size - done : kCopyBlock;
            out.Write(data + done, n);
            done += n;
        }
        out.Close();
        // Compares the length found on disk, not a running count, so it must come after Close.
        CheckSize(target, YFile::GetFileSize(part), size);
    } catch (...) {
        fs::RemoveFile(ToNative(part));
        throw;
    }
    parts_.push_back({part, target, size});
}

// Must directly follow the staging of the file it concerns, since it takes whichever part was
// added last. Moving the part out of parts_ keeps Commit from renaming it over the user's preset
// file.
void StagedRun::MarkLastPartAsMerge(const YDateTime* time) {
    if (parts_.empty()) return;
    merges_.push_back({parts_.back().part, parts_.back().target, time ? *time : YDateTime::Now()});
    parts_.pop_back();
}

// From here the part file belongs to this run: Commit renames it and Rollback removes it.
void StagedRun::AdoptPart(const YString& part, const YString& target) { parts_.push_back({part, target}); }

void StagedRun::NoteDeletion(const YString& path) { NoteDeletion(path, Removal::kFile); }

void StagedRun::NoteDeletion(const YString& path, Removal kind) {
    // Both lists must grow together, because they are read by a shared index.
    deletions_.push_back(path);
    removals_.push_back(kind);
}

// Kept until SaveRecords is called; neither Commit nor Rollback applies or drops these entries.
void StagedRun::NoteRecord(const YString& key, bool remove) { records_.push_back({key, remove}); }

void StagedRun::Commit() {
    // Before the first rename; when it cannot be written the run fails with nothing replaced.
    if (!journal_.path.IsEmpty()) WriteJournal();
    // Set after the journal is written: if writing it throws, the destructor still rolls the
    // staged parts back. On success the journal file stays on disk when this method returns.
    committed_ = true;
    try {
        CommitNoted();
    } catch (...) {
        // A commit that failed is no commit to finish: the run reports it, the old version stays.
        if (!journal_.path.IsEmpty()) fs::RemoveFile(ToNative(journal_.path));
        throw;
    }
}

void StagedRun::CommitNoted() {
    const long killAfter = KillInCommitAfter();
    std::vector<YString> replaced;
    for (size_t i = 0; i < parts_.size(); ++i) {
        // With a value of 2 the process ends before the third rename, so a commit of two parts or
        // fewer runs through.
        if (killAfter > 0 && i == static_cast<size_t>(killAfter)) raise(SIGKILL);
        const int error = fs::ReplaceFile(ToNative(parts_[i].part), ToNative(parts_[i].target));
        if (!error) {
            replaced.push_back(parts_[i].target);
            continue;
        }
        // Starts at the part that failed; those before it have been renamed and are named in the
        // error text.
        for (size_t j = i; j < parts_.size(); ++j) fs::RemoveFile(ToNative(parts_[j].part));
        for (const Merge& merge : merges_) fs::RemoveFile(ToNative(merge.part));
        YString done;
        for (const YString& path : replaced) {
            if (!done.IsEmpty()) done.Append(", ");
            done.Append(path);
        }
        if (done.IsEmpty()) done = "none";
        ThrowSystemFailure("Could not replace {0}; files already replaced: {1}.", parts_[i].target, done, error);
    }
    for (size_t i = 0; i < merges_.size(); ++i) {
        const Merge& merge = merges_[i];
        try {
            // MergePart returns false to ask for another attempt, so this repeats until the merge
            // succeeds, is given up or throws.
            while (!MergePart(merge)) {
            }
        } catch (...) {
            // Drops the failed merge's part and those still waiting; files renamed or merged
            // before stay as they are.
            for (size_t j = i; j < merges_.size(); ++j) fs::RemoveFile(ToNative(merges_[j].part));
            throw;
        }
        fs::RemoveFile(ToNative(merge.part));
    }
    for (const Stamp& stamp : stamps_) {
        try {
            int64_t seconds = 0;
            if (!stamp.time.ToFileTime(seconds)) {
                YFile::SetFileTime(stamp.target, nullptr, &stamp.time, nullptr);  // lowers the day
            } else if (const int error = fs::SetFileTimes(ToNative(stamp.target), &seconds, nullptr)) {
                ThrowSystemFailure("Cannot change file time for \"{0}\".", stamp.target, error);
            }
        } catch (const YException& error) {
            LogCat("ERROR: ", error.Message());  // the file keeps its bytes and its old time
        }
    }
    for (size_t i = 0; i < deletions_.size(); ++i) {
        const YString& path = deletions_[i];
        switch (removals_[i]) {
            case Removal::kFile:
                // A removal that fails because the file is already gone is not a problem, so just
                // paths that still exist are listed as undeleted.
                if (fs::RemoveFile(ToNative(path)) != 0 && YFile::Exists(path)) undeleted_.push_back(path);
                break;
            case Removal::kTree:
                ExceptionGuard("StagedRun::Commit", [&] { YFile::RemoveTree(path); });
                // The outcome is judged by what remains, as an error from RemoveTree does not get
                // past the guard.
                if (YFile::Exists(path)) undeleted_.push_back(path);
                break;
            case Removal::kEmptyFolder:
                fs::RemoveDirectory(ToNative(path));  // a folder that still holds files stays
                break;
        }
    }
}

bool StagedRun::MergePart(const Merge& merge) {
    try {
        // Opened anew for each attempt, so a retry reads the incoming preset from its start.
        YFileStream incoming;
        incoming.Open(merge.part, YFileStream::kRead);
        YString log;
        MergePresetFile(nullptr, merge.target, incoming, merge.time, log);
        if (!log.IsEmpty()) {  // every report line indented by four blanks
            // A report of two lines "a" and "b" gets its second indent here and its first from the
            // Insert below.
            log.ReplaceCharWithText(u'\n', YString("\n    "));
            log.Insert(0, YString("    "));
            WriteToLog(log);
        }
        return true;
    } catch (const YException& error) {
        if (!mergeFailed) throw;
        // The callback's true means try again, which this method reports as false; its false gives
        // the merge up, and the commit goes on as if it were done.
        return !mergeFailed(merge.target, error.Message());
    }
}

YString StagedRun::InstalledComponentsPath() {
    return YModule::GetDataPath_File_User(YString("InstallerComponents.xml"), false);
}

void StagedRun::SaveRecords() noexcept {
    if (records_.empty()) return;
    ExceptionGuard("StagedRun::SaveRecords", [this] {
        // A missing or damaged file holds no record; a failure to write it is ignored.
        const YString file = InstalledComponentsPath();
        YXmlNode document;
        ExceptionGuard("StagedRun::SaveRecords", [&] {
            if (YFile::Exists(file)) document.LoadFile(file);
        });
        document.SetName(YString("InstalledComponents"));
        // Applied in the order noted, so the last entry for a key decides whether it stays.
        for (const Record& record : records_) {
            YHashedName key;
            key.Set(record.key);
            if (record.remove) {
                document.RemoveAttribute(key);
            } else {
                YVariant one;
                one.SetInt8(1);
                document.SetAttribute(key, one);
            }
        }
        SaveXmlFile(document, file, false);
    });
    // Cleared even when saving failed, so a second call does not write the same records again.
    records_.clear();
}

void StagedRun::Rollback() noexcept {
    for (const Part& part : parts_) fs::RemoveFile(ToNative(part.part));
    for (const Merge& merge : merges_) fs::RemoveFile(ToNative(merge.part));
    parts_.clear();
    merges_.clear();
    stamps_.clear();
    // Newest first, so a subfolder goes before its parent. The part files had to go earlier, as a
    // folder that still holds something is not removed.
    for (auto it = foldersMade_.rbegin(); it != foldersMade_.rend(); ++it) fs::RemoveDirectory(ToNative(*it));
    foldersMade_.clear();
    madeFolders_.clear();
    // Forgotten too, because a folder remembered as present may just have been removed, and later
    // staging must look again.
    knownFolders_.clear();
}

}  // namespace veltrane::inline app
