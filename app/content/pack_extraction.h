#pragma once
// Extracting sections of a content pack so that a failed installation leaves nothing behind:
// every file and folder the extractions created is removed again unless the installation
// commits. Files and folders that existed before stay (a merged or replaced file is not undone).
// Every folder a pack goes to, and every entry below it, passes its ContentTargets first.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/catalogue/path_variables.h"
#include "app/install/link_guard.h"
#include "core/progress_port.h"
#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YArchive;
class YXmlNode;
}  // namespace veltrane::inline xml

namespace veltrane::inline app {

class ManagerModel;

/// The check of the folders content packs are installed into and removed from, made before
/// anything is written or deleted there. A content folder comes from a settings file (the drum
/// factory path of RhythmoraConfig.xml, the sample root of GPU.xml) or is a folder of the user
/// data folder; it passes as a package's destination does: it lies in (or is) a folder the
/// manager installs into (ManagerModel::CheckInstallDestination: an absolute path without "..",
/// never the home folder or a folder holding it) and it is none of the manager's own paths
/// (ManagerOwnPaths) nor lies in one, also where a link leads there. An entry below it is none of
/// them either. Refusals throw YException (kInvalidArgument) "Destination {0} lies outside the
/// folders the manager installs into." naming the folder or the entry. One per installation or
/// removal; the thread that makes it.
class ContentTargets {
public:
    explicit ContentTargets(const ManagerModel& model);
    void CheckFolder(const YString& folder);
    /// The full path of an entry below a checked folder.
    void CheckEntry(const YString& path) { links_.CheckDestination(path); }

private:
    FolderSet roots_;
    LinkGuard links_;
};

/// Whether an extraction's log section records at least one "file" entry.
bool RecordsAFile(const YXmlNode& logSection);

class PackExtraction {
public:
    /// Every extraction checks its destination and its entries with `targets` first.
    explicit PackExtraction(ContentTargets& targets) : targets_(targets) {}
    PackExtraction(const PackExtraction&) = delete;
    PackExtraction& operator=(const PackExtraction&) = delete;
    /// Without Commit, removes what the extractions created: the recorded files that did not
    /// exist before, then the recorded folders and their parents up to the destination that did
    /// not exist before and are empty. Never throws.
    ~PackExtraction();

    /// Extracts the archive's section (the root when null) below `destination`, recording into
    /// `logSection`; throws what the extraction throws (what it made stays recorded for undo),
    /// and the refusal of ContentTargets before anything is made.
    void Extract(YArchive& archive, const YString& destination, ProgressReporter reporter, YXmlNode* section,
                 YXmlNode& logSection, bool mergePresets);
    /// Keeps everything extracted.
    void Commit() noexcept { runs_.clear(); }

private:
    struct Run {
        YString destination;
        YXmlNode* logSection = nullptr;
        std::set<std::string> existedBefore;  // native full paths
    };
    void Undo(const Run& run) noexcept;
    ContentTargets& targets_;
    std::vector<Run> runs_;
};

}  // namespace veltrane::inline app
