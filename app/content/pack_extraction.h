#pragma once
// Extracting sections of a content pack so that a failed installation leaves nothing behind:
// every file and folder the extractions created is removed again unless the installation
// commits. Files and folders that existed before stay (a merged or replaced file is not undone).

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/progress_port.h"
#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YArchive;
class YXmlNode;
}  // namespace veltrane::inline xml

namespace veltrane::inline app {

class PackExtraction {
public:
    PackExtraction() = default;
    PackExtraction(const PackExtraction&) = delete;
    PackExtraction& operator=(const PackExtraction&) = delete;
    /// Without Commit, removes what the extractions created: the recorded files that did not
    /// exist before, then the recorded folders and their parents up to the destination that did
    /// not exist before and are empty. Never throws.
    ~PackExtraction();

    /// Extracts the archive's section (the root when null) below `destination`, recording into
    /// `logSection`; throws what the extraction throws (what it made stays recorded for undo).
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
    std::vector<Run> runs_;
};

}  // namespace veltrane::inline app
