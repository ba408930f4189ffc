#pragma once
// What one package's installation has prepared but not yet made final. The performing pass writes
// every new file to a part file beside its target and notes deletions, preset merges and
// once-only records here; only Commit renames the part files over their targets and carries out
// the rest. Rollback (also the destructor without a Commit) removes the part files and the
// folders the run made, so a failure or a Cancel before the commit leaves installed files as
// they were.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/install/link_guard.h"
#include "core/text/utf8_codec.h"
#include "core/base/ystring.h"
#include "core/time/date_time.h"

namespace veltrane::inline core {
struct ProgressReporter;
}
namespace veltrane::inline xml {
class YArchive;
class YXmlNode;
}  // namespace veltrane::inline xml

namespace veltrane::inline app {

class StagedRun {
public:
    /// A part file waiting to replace its target.
    struct Part {
        YString part;
        YString target;
        int64_t size = -1;  // the part file's bytes; -1: not known (an adopted part)
    };
    /// A preset file to merge into an existing one: the incoming presets wait in a part file.
    struct Merge {
        YString part;
        YString target;
        YDateTime time;  // the merged file's stamp
    };
    /// What a noted deletion removes.
    enum class Removal { kFile, kTree, kEmptyFolder };
    /// An existing file left as it is that takes a new time at the commit (an ignored file).
    struct Stamp {
        YString target;
        YDateTime time;
    };
    /// A change to the installed-components file: add (or, with remove, drop) the key.
    struct Record {
        YString key;
        bool remove = false;
    };

    /// The commit journal: written before the commit's first rename, so that a commit cut short
    /// (a kill, a crash) can be finished by the next start from the staged part files
    /// (FinishJournal). Its owner removes it once the version is recorded.
    struct Journal {
        YString path;  // empty: the commit writes none
        YString package;
        YString version;
        bool runsPrograms = false;  // the package's programs run after the commit
        bool kernel = false;        // the kernel package: its version is the plug-ins' version
    };
    /// What FinishJournal found and did.
    struct Recovery {
        Journal journal;
        bool finished = false;  // every file of the commit is in place
        int32_t inPlace = 0;    // files already in place when the run was cut short
        int32_t total = 0;
        YString missing;       // when not finished: the first file that could not be had
        bool outside = false;  // `missing` is a target the caller does not allow
        /// What the journal names but was not the caller's to touch (the part of a target
        /// `mayTouch` refuses, or of a name that is not its part file; a refused deletion): left
        /// as it is, in the journal's order.
        std::vector<YString> left;
    };

    StagedRun() = default;
    ~StagedRun();
    StagedRun(const StagedRun&) = delete;
    StagedRun& operator=(const StagedRun&) = delete;

    /// Creates the folder with every missing parent and remembers each one it made, so that a
    /// rollback removes them again. Throws "Could not create path \"{0}\"." with the system's text.
    void CreateFolders(const YString& folder);
    /// Writes the archive entry of the "file" element to a part file beside the target (the
    /// whole-file writer's naming), reporting the bytes to the reporter (which may throw Cancel),
    /// and checks that exactly "filesize" bytes arrived. Throws YException; a part file that
    /// could not be completed is removed at once. Returns the bytes written.
    int64_t WriteFilePart(YArchive& archive, YXmlNode& file, const YString& target, ProgressReporter* reporter);
    /// Writes the bytes to a part file beside the target (same naming and checks).
    void WriteBytesPart(const YString& target, const uint8_t* data, int64_t size);
    /// The last part file written by WriteFilePart/WriteBytesPart becomes a merge into its target
    /// instead of a replacement.
    /// The merged file is stamped with `time` (null: the time of the commit).
    void MarkLastPartAsMerge(const YDateTime* time = nullptr);
    /// Takes over a complete part file its caller wrote beside the target (the whole-file
    /// writer's naming), as WriteFilePart would have made it.
    void AdoptPart(const YString& part, const YString& target);
    void NoteDeletion(const YString& path);
    /// kTree removes a folder with everything in it (an AAX bundle); kEmptyFolder removes a
    /// folder only when the deletions before it emptied it (a failure is no undeleted file).
    void NoteDeletion(const YString& path, Removal kind);
    void NoteRecord(const YString& key, bool remove);
    /// The existing target keeps its bytes and gets `time` as its last-write time at the commit;
    /// a stamp that fails is logged and the commit goes on.
    void NoteStamp(const YString& target, const YDateTime& time) { stamps_.push_back({target, time}); }

    /// Asked when a merge fails at the commit, with the target and the error: true tries the
    /// merge again, false leaves the user's file as it is and goes on; a throw (the user's
    /// Cancel) ends the commit. Unset, the failure ends the commit.
    std::function<bool(const YString& target, const YString& error)> mergeFailed;

    /// The journal Commit writes (and removes again when it fails).
    void SetJournal(Journal journal) { journal_ = std::move(journal); }
    /// Finishes the commit the journal at `path` describes: when every part file that is not yet
    /// renamed is there (and every renamed target has its size), the rest are renamed, the merges
    /// made and the deletions carried out; otherwise the part files left are removed and the
    /// installed files stay as they are (finished false, `missing` names the file). Only targets
    /// `mayTouch` allows are renamed, merged or deleted, and only a part file named as the staged
    /// writer names parts of its target, beside it, is renamed or removed: every other entry is
    /// left as it is and named in `left` (a target refused among the parts also ends the
    /// finish). The journal itself stays (its owner records the version, then removes it).
    /// Throws YException for a journal that cannot be read.
    static Recovery FinishJournal(const YString& path, const std::function<bool(const YString&)>& mayTouch);

    /// Renames every part over its target in the order written, merges presets, stamps the
    /// ignored files, deletes the noted files. With a journal set, the journal is written first. A refused rename
    /// throws "Could not replace {0}; files already replaced: {1}." (the rest stay untouched and
    /// their part files are removed). Deletions that fail are left and reported by
    /// UndeletedFiles.
    void Commit();
    /// Applies the noted records to the installed-components file: adds each key with the value
    /// 1, or removes it. A missing or damaged file counts as empty; a failed write is ignored.
    void SaveRecords() noexcept;
    /// The installed-components file ("InstallerComponents.xml" in the user data folder).
    static YString InstalledComponentsPath();
    /// Removes every part file and, deepest first, every folder this run made that is empty.
    void Rollback() noexcept;

    const std::vector<Part>& Parts() const { return parts_; }
    const std::vector<Merge>& Merges() const { return merges_; }
    const std::vector<YString>& Deletions() const { return deletions_; }
    const std::vector<Record>& Records() const { return records_; }
    const std::vector<Stamp>& Stamps() const { return stamps_; }
    const std::vector<YString>& FoldersMade() const { return foldersMade_; }
    /// True for a folder this run made: nothing stood in it before the run.
    bool MadeFolder(const YString& folder) const { return madeFolders_.count(ToNative(folder)) != 0; }
    const std::vector<YString>& UndeletedFiles() const { return undeleted_; }
    bool Committed() const { return committed_; }
    /// The run's guard against links that lead out of a destination.
    LinkGuard& Links() { return links_; }

    /// Test seam: called with each target before its part file is opened; a non-zero errno
    /// fails that open as the system would (EACCES for a file another program holds).
    static std::function<int(const YString& target)>& OpenSeam();
    /// True for a name the staged writer (and the whole-file writer) gives a part file.
    static bool IsPartFileName(const YString& name);

private:
    YString NewPartFor(const YString& target);
    void WriteJournal() const;
    /// The renames, merges and deletions of Commit.
    void CommitNoted();
    /// One attempt at a merge: true when it is done or to be left, false to try it again.
    bool MergePart(const Merge& merge);

    std::vector<Part> parts_;
    std::vector<Merge> merges_;
    std::vector<YString> deletions_;
    std::vector<Removal> removals_;  // the kind of each deletion
    std::vector<Record> records_;
    std::vector<Stamp> stamps_;
    std::vector<YString> foldersMade_;
    std::unordered_set<std::string> knownFolders_;  // folders known to stand
    std::unordered_set<std::string> madeFolders_;   // the folders of foldersMade_
    std::vector<YString> undeleted_;
    Journal journal_;
    bool committed_ = false;
    LinkGuard links_;
};

}  // namespace veltrane::inline app
