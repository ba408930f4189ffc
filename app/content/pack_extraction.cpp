/*
 * Unpacks archive sections below a checked folder and takes back what was made if the installation
 * is not committed. Extract walks the entries once to check them and to note which paths exist
 * already, and only then lets the archive write. An undo reads what was made from the log section
 * and skips the noted paths; both steps build their path strings with PathAndParents, so the
 * strings match. The log sections and the ContentTargets must outlive the PackExtraction, which
 * keeps only pointers and a reference to them.
 */
#include "app/content/pack_extraction.h"

#include <algorithm>

#include "app/catalogue/manager_model.h"
#include "app/install/installation_engine.h"
#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "xml/archive/archive.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

bool IsNamed(const YXmlNode& node, const char* name) { return CompareTextNoCase(node.Name(), YString(name)) == 0; }

// How an entry is named in an error: its element name and, where it has one, its "name".
YString EntryDescription(const YXmlNode& entry, int32_t number) {
    YString name;
    entry.GetAttributeText(name, YHashedName::FromLiteral("name"), YString());
    YFormat text(name.IsEmpty() ? YString("entry {0} (\"{1}\")") : YString("entry {0} (\"{1}\" named \"{2}\")"));
    text.AddInt(number).AddText(entry.Name());
    if (!name.IsEmpty()) text.AddText(name);
    return text.text;
}

// The full native paths of a confined entry and of each of its parents below the destination.
std::vector<std::string> PathAndParents(const YString& destination, const YString& relative) {
    std::vector<std::string> paths;
    YString full;
    try {
        full = JoinPathConfined(destination, relative, true);
    } catch (const YException&) {
        return paths;  // the extraction refuses it before it makes anything
    }
    const std::string base = ToNative(destination);
    std::string path = ToNative(full);
    while (path.size() > base.size() && path.compare(0, base.size(), base) == 0) {
        paths.push_back(path);
        const size_t cut = path.find_last_of('/');
        if (cut == std::string::npos) break;
        path.resize(cut);
    }
    return paths;
}

}  // namespace

ContentTargets::ContentTargets(const ManagerModel& model) : roots_(model.InstallDestinationRoots()) {
    for (const YString& own : ManagerOwnPaths(model.state.DataFolder)) links_.Forbid(own);
}

void ContentTargets::CheckFolder(const YString& folder) {
    ManagerModel::CheckInstallDestination(folder, roots_);
    links_.CheckDestination(folder);
}

bool RecordsAFile(const YXmlNode& logSection) {
    for (YXmlNode* child = logSection.FirstChild(); child; child = child->NextSibling())
        if (IsNamed(*child, "file")) return true;
    return false;
}

// Last run first: a later run may have put files in a folder an earlier one made, and found that
// folder already there. Only once those files are gone can the folder be empty when the earlier
// run's turn comes.
PackExtraction::~PackExtraction() {
    for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) Undo(*run);
}

void PackExtraction::Extract(YArchive& archive, const YString& destination, ProgressReporter reporter, YXmlNode* section,
                             YXmlNode& logSection, bool mergePresets) {
    static const YHashedName kPath = YHashedName::FromLiteral("path");
    targets_.CheckFolder(destination);
    Run run;
    run.destination = destination;
    run.logSection = &logSection;
    const YXmlNode& list = section ? *section : archive;
    // Counts file and folder entries only, from 1, so other children do not shift the number in
    // the error.
    int32_t number = 0;
    for (YXmlNode* child = list.FirstChild(); child; child = child->NextSibling()) {
        if (!IsNamed(*child, "file") && !IsNamed(*child, "dir")) continue;
        ++number;
        // Every entry the extraction takes needs its path; the error names the entry before
        // anything is made.
        if (!child->HasAttribute(kPath))
            throw YException(
                YFormat("Could not find required attribute (path) of {0}.").AddText(EntryDescription(*child, number)).text,
                YException::kInvalidArgument);
        YString relative;
        child->GetAttributeText(relative, kPath, YString());
        const std::vector<std::string> paths = PathAndParents(destination, relative);
        // The front element is the entry itself; an empty list is left for the archive to refuse.
        if (!paths.empty()) targets_.CheckEntry(FromNative(paths.front()));
        for (const std::string& path : paths) {
            if (run.existedBefore.count(path) == 0 && YFile::Exists(FromNative(path))) run.existedBefore.insert(path);
        }
    }
    // Noted after the checks and before the writing: a refusal leaves no run to undo, while an
    // extraction that throws halfway is still undone.
    runs_.push_back(std::move(run));
    archive.Extract(destination, reporter, section, &logSection, mergePresets);
}

void PackExtraction::Undo(const Run& run) noexcept {
    ExceptionGuard("PackExtraction::Undo", [&] {
        std::vector<std::string> folders;
        for (YXmlNode* child = run.logSection->FirstChild(); child; child = child->NextSibling()) {
            const bool file = IsNamed(*child, "file");
            if (!file && !IsNamed(*child, "dir")) continue;
            const std::vector<std::string> paths = PathAndParents(run.destination, child->Value().ToString());
            for (size_t i = 0; i < paths.size(); ++i) {
                if (run.existedBefore.count(paths[i]) != 0) break;  // it and its parents were there
                if (file && i == 0) {
                    // Guarded one by one, so a file that cannot be deleted does not keep the
                    // others in place.
                    ExceptionGuard("PackExtraction::Undo", [&] { YFile::Delete(FromNative(paths[i])); });
                } else {
                    // Two files in one new folder add it twice; once the folder is removed, the
                    // directory test below skips the repeat.
                    folders.push_back(paths[i]);
                }
            }
        }
        // Deepest first: a longer path is never a parent of a shorter one.
        std::sort(folders.begin(), folders.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        for (const std::string& folder : folders) {
            QuietGuard("PackExtraction::Undo", [&] {
                if (YFile::IsDirectory(FromNative(folder))) YFile::RemoveDirectory(FromNative(folder));
            });
        }
    });
}

}  // namespace veltrane::inline app
