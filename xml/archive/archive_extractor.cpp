// Extracting a section of a container into a folder, with progress and an install log.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/progress_port.h"
#include "core/time/date_time.h"
#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/containers/hashed_name.h"
#include "core/path.h"
#include "core/text/text_compare.h"
#include "io/files/file.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "core/text/utf8_codec.h"
#include "io/files/whole_file_writer.h"
#include "platform/file_system.h"
#include "xml/archive/archive.h"
#include "xml/archive/archive_entry_stream.h"
#include "xml/archive/preset_merge.h"

namespace veltrane::inline xml {

namespace fs = veltrane::platform;

namespace {

constexpr int64_t kCopyBlock = 1048576;
constexpr int64_t kMergeBlock = 65536;

const YHashedName& PathName() {
    static const YHashedName name = YHashedName::FromLiteral("path");
    return name;
}

bool IsNamed(const YXmlNode& node, const char* name) { return CompareTextNoCase(node.Name(), YString(name)) == 0; }

// The "filesize" of a file element as the progress total reads it: a leading '-' and decimal
// digits, anything else ends the number, no digits give 0; past INT64_MAX it stays there. A
// negative size belongs to no entry (OpenEntry refuses it as well), so it is refused here,
// before it takes part in any sum.
int64_t ProgressSize(const YXmlNode& file) {
    static const YHashedName kFileSize = YHashedName::FromLiteral("filesize");
    YString text;
    file.GetAttributeText(text, kFileSize, YString());
    int32_t i = 0;
    const bool negative = text.Length() > 0 && text.CharAt(0) == u'-';
    if (negative) ++i;
    int64_t value = 0;
    for (; i < text.Length() && text.CharAt(i) >= u'0' && text.CharAt(i) <= u'9'; ++i) {
        const int digit = text.CharAt(i) - u'0';
        value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
    }
    if (negative && value != 0) {
        YString path;
        file.GetAttributeText(path, PathName(), YString());
        throw YException(YFormat("Archive entry \"{0}\" lies outside the file.").AddText(path).text, YException::kIo);
    }
    return value;
}

// Creates folders with their missing parents for one entry. Unless the entry is kept, the
// folders made for it are removed again when it ends (deepest first, only while empty), so an
// entry that fails, for a name too long for the file system, a write error or a cancel, leaves
// no folders behind.
class EntryFolders {
public:
    EntryFolders() = default;
    EntryFolders(const EntryFolders&) = delete;
    EntryFolders& operator=(const EntryFolders&) = delete;
    ~EntryFolders() {
        for (const YString& folder : made_)
            ExceptionGuard("YArchive::Extract", [&] { fs::RemoveDirectory(ToNative(folder)); });
    }

    void Create(const YString& folder) {
        for (YString missing = folder; !missing.IsEmpty() && !YFile::Exists(missing); missing = GetDirectoryPart(missing))
            made_.push_back(missing);
        YFile::CreatePathRecursive(folder);
    }
    void Keep() noexcept { made_.clear(); }

private:
    std::vector<YString> made_;  // deepest first
};

// An absolute native path without ".", empty and ".." components, each ".." taking the component
// before it away (at the root it stays at the root), as the system walks the path.
std::string WithoutSteps(const std::string& path) {
    std::vector<std::string> parts;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}

// The native path as the system will follow it once the missing folders on the way are made: the
// deepest part that exists, resolved with every link, the rest appended, and the steps of the rest
// taken away. A ".." in the rest can lead back into folders that exist and may hold links, so such
// a result is resolved once more. A part that exists but cannot be resolved (a
// dangling link) gives the empty text.
std::string ResolveExisting(const std::string& path) {
    std::string current = path;
    for (int round = 0; round < 2; ++round) {  // the second round has no steps left
        std::string existing = current;
        std::string rest;
        while (!existing.empty() && !fs::QueryPath(existing).exists) {
            const size_t cut = existing.find_last_of('/');
            rest = (cut == std::string::npos ? "/" + existing : existing.substr(cut)) + rest;
            existing = cut == std::string::npos ? std::string() : cut == 0 ? std::string("/") : existing.substr(0, cut);
        }
        std::string resolved;
        if (fs::ResolvePath(existing.empty() ? std::string(".") : existing, resolved) != 0) return {};
        current = WithoutSteps(resolved + rest);
        if ((rest + "/").find("/../") == std::string::npos) return current;
    }
    return {};  // still stepping back: refuse
}

// Joins an entry's path to the destination, refusing names that are not plain relative paths
// and names that an existing link would lead out of the destination. Both sides of the
// comparison are resolved native paths without steps, so "dest/../x" never passes as inside.
class EntryPaths {
public:
    explicit EntryPaths(const YString& destination)
        : destination_(destination), resolvedDestination_(ResolveExisting(ToNative(destination))) {}

    YString Join(const YString& name) const {
        YString full = JoinPathConfined(destination_, name, true);
        const std::string resolved = ResolveExisting(ToNative(full));
        const std::string& base = resolvedDestination_;
        const bool inside = !resolved.empty() && !base.empty() &&
                            (resolved == base || (resolved.compare(0, base.size(), base) == 0 &&
                                                  (base == "/" || resolved[base.size()] == '/')));
        if (!inside)
            throw YException(YFormat("Path \"{0}\" leads out of its destination folder \"{1}\" through a link.")
                                 .AddText(name)
                                 .AddText(destination_)
                                 .text,
                             YException::kInvalidArgument);
        return full;
    }

private:
    YString destination_;
    std::string resolvedDestination_;
};

}  // namespace

YString JoinArchiveEntryPath(const YString& destination, const YString& name) {
    return EntryPaths(destination).Join(name);
}

namespace {

struct AlignedFree {
    void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t(32)); }
};

// Writes the entry whole or not at all, so an old file survives any failure or cancel.
int64_t WriteEntryFile(YArchiveEntryStream& entry, const YString& path, uint8_t* buffer, ProgressReporter& reporter) {
    int64_t written = 0;
    YWholeFileWriter out(path);
    for (;;) {
        const int64_t got = entry.Read(buffer, kCopyBlock);
        if (got > 0) out.Stream().Write(buffer, got);
        written += got;
        if (reporter.window) reporter.window->AddProgress(0, static_cast<double>(got), false);
        if (reporter.bar) reporter.bar->Increment(static_cast<double>(got), false);
        if (got < kCopyBlock) break;
    }
    out.Commit();
    return written;
}

void MergeEntry(YArchiveEntryStream& entry, const YString& path, ProgressReporter& reporter) {
    YMemoryStream presets;
    auto block = std::make_unique<uint8_t[]>(kMergeBlock);
    for (;;) {
        const int64_t got = entry.Read(block.get(), kMergeBlock);
        if (got > 0) presets.Write(block.get(), got);
        if (got < kMergeBlock) break;
    }
    presets.Seek(0, 0);
    const YDateTime now = YDateTime::Now();
    YProgressControl& owner = reporter.GetProgressControl();
    YString report;
    MergePresetFile(owner, path, presets, now, report);
}

void AddLogEntry(YXmlNode& log, const char* kind, const YString& path) {
    log.AddChild(YString(kind))->Value().SetText(path);
}

void AddTotals(YXmlNode& log, int64_t bytes, int32_t files) {
    static const YHashedName kSize = YHashedName::FromLiteral("size");
    static const YHashedName kCount = YHashedName::FromLiteral("count");
    for (YXmlNode* node = &log; node; node = node->Parent()) {
        YVariant value;
        value.SetInt64((node->HasAttribute(kSize) ? node->GetAttribute().ToInt64() : 0) + bytes);
        node->SetAttribute(kSize, value);
        value.SetInt32((node->HasAttribute(kCount) ? node->GetAttribute().ToInt() : 0) + files);
        node->SetAttribute(kCount, value);
    }
}

}  // namespace

void YArchive::Extract(const YString& destination, ProgressReporter& reporter, YXmlNode* section, YXmlNode* log,
                       bool mergePresets) {
    const YXmlNode& list = section ? *section : *this;

    if (reporter.HasAnyTarget()) {
        double total = 0;
        for (YXmlNode* child = list.FirstChild(); child; child = child->NextSibling()) {
            if (IsNamed(*child, "file")) total += static_cast<double>(ProgressSize(*child));
        }
        reporter.SetText(YString(), true);
        const double maximum = total < 1.0 ? 1.0 : total;
        if (reporter.window) reporter.window->SetRange(0, 0, maximum, 0, YString(), true);
        if (reporter.bar) reporter.bar->SetRangeAndValue(0, maximum, 0, true);
    }

    const EntryPaths paths(destination);
    for (YXmlNode* child = list.FirstChild(); child; child = child->NextSibling()) {
        if (!IsNamed(*child, "dir")) continue;
        const YString relative = child->GetRequiredAttribute(PathName()).ToString();
        EntryFolders folders;
        folders.Create(paths.Join(relative));
        if (log) AddLogEntry(*log, "dir", relative);
        folders.Keep();
    }

    std::unique_ptr<uint8_t, AlignedFree> buffer(new (std::align_val_t(32)) uint8_t[kCopyBlock]);
    int64_t bytes = 0;
    int32_t files = 0;
    for (YXmlNode* child = list.FirstChild(); child; child = child->NextSibling()) {
        if (!IsNamed(*child, "file")) continue;
        const YString relative = child->GetRequiredAttribute(PathName()).ToString();
        const YString step = YFormat("Extracting {0}").AddText(relative).text;
        reporter.SetText(step, false);
        if (reporter.window) reporter.window->SetRowText(0, step, false);

        const YString full = paths.Join(relative);
        const YString folder = GetDirectoryPart(full);
        if (log) {
            AddLogEntry(*log, "file", relative);
            if (!YFile::IsDirectory(folder)) AddLogEntry(*log, "dir", GetDirectoryPart(relative));
        }
        EntryFolders folders;
        folders.Create(folder);
        std::unique_ptr<YArchiveEntryStream> entry = OpenEntry(*child);
        if (mergePresets && YFile::Exists(full) && CompareTextNoCase(GetFileExtension(full), YString("presets")) == 0) {
            MergeEntry(*entry, full, reporter);
        } else {
            bytes += WriteEntryFile(*entry, full, buffer.get(), reporter);
        }
        folders.Keep();
        ++files;
    }
    if (log) AddTotals(*log, bytes, files);
}

}  // namespace veltrane::inline xml
