#include "app/install/staged_run.h"

#include <cerrno>
#include <memory>
#include <string>

#include "xml/module/module.h"
#include "xml/dom/save_xml_file.h"
#include "app/run/manager_log.h"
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

constexpr int64_t kCopyBlock = 1 << 20;

const YHashedName& FileSizeName() {
    static const YHashedName name = YHashedName::FromLiteral("filesize");
    return name;
}

// Opens the part file for writing; the seam may refuse it as the system would.
void OpenPart(YFileStream& stream, const YString& part, const YString& target) {
    if (const auto& seam = StagedRun::OpenSeam()) {
        if (const int error = seam(target)) ThrowSystemFailure("Could not create file \"{0}\".", target, error);
    }
    stream.Open(part, YFileStream::kWrite | YFileStream::kCreate);
}

void CheckSize(const YString& target, int64_t written, int64_t expected) {
    if (written == expected) return;
    throw YException(
        YFormat("File \"{0}\" received {1} bytes instead of {2}.").AddText(target).AddInt(written).AddInt(expected).text,
        YException::kIo);
}

}  // namespace

StagedRun::~StagedRun() {
    if (!committed_) Rollback();
}

std::function<int(const YString&)>& StagedRun::OpenSeam() {
    static std::function<int(const YString&)> seam;
    return seam;
}

bool StagedRun::IsPartFileName(const YString& name) {
    // "<target>.<digits>-<digits>.tmp"
    const std::string text = ToNative(name);
    const std::string suffix = ".tmp";
    if (text.size() < suffix.size() + 4 || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    size_t i = text.size() - suffix.size();
    size_t digits = 0;
    while (i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9') --i, ++digits;
    if (digits == 0 || i == 0 || text[i - 1] != '-') return false;
    --i;
    digits = 0;
    while (i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9') --i, ++digits;
    return digits > 0 && i > 0 && text[i - 1] == '.';
}

YString StagedRun::NewPartFor(const YString& target) { return WholeFileTemporaryName(target); }

void StagedRun::CreateFolders(const YString& folder) {
    // Many files go into one folder: it is looked at once.
    const std::string known = ToNative(folder);
    if (knownFolders_.count(known)) return;
    std::vector<YString> missing;
    for (YString current = folder; !current.IsEmpty() && !YFile::IsDirectory(current);) {
        missing.push_back(current);
        const YString parent = GetDirectoryPart(current);
        if (parent == current) break;
        current = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const int error = fs::MakeDirectory(ToNative(*it));
        if (error && error != EEXIST) ThrowSystemFailure("Could not create path \"{0}\".", *it, error);
        if (!error) {
            foldersMade_.push_back(*it);
            madeFolders_.insert(ToNative(*it));
        }
    }
    knownFolders_.insert(known);
}

int64_t StagedRun::WriteFilePart(YArchive& archive, YXmlNode& file, const YString& target, ProgressReporter* reporter) {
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
            if (got < kCopyBlock) break;
        }
        out.Close();
        CheckSize(target, written, expected);
    } catch (...) {
        fs::RemoveFile(ToNative(part));
        throw;
    }
    parts_.push_back({part, target});
    return written;
}

void StagedRun::WriteBytesPart(const YString& target, const uint8_t* data, int64_t size) {
    const YString part = NewPartFor(target);
    try {
        YFileStream out;
        OpenPart(out, part, target);
        for (int64_t done = 0; done < size;) {
            const int64_t n = size - done < kCopyBlock ? size - done : kCopyBlock;
            out.Write(data + done, n);
            done += n;
        }
        out.Close();
        CheckSize(target, YFile::GetFileSize(part), size);
    } catch (...) {
        fs::RemoveFile(ToNative(part));
        throw;
    }
    parts_.push_back({part, target});
}

void StagedRun::MarkLastPartAsMerge(const YDateTime* time) {
    if (parts_.empty()) return;
    merges_.push_back({parts_.back().part, parts_.back().target, time ? *time : YDateTime::Now()});
    parts_.pop_back();
}

void StagedRun::AdoptPart(const YString& part, const YString& target) { parts_.push_back({part, target}); }

void StagedRun::NoteDeletion(const YString& path) { NoteDeletion(path, Removal::kFile); }

void StagedRun::NoteDeletion(const YString& path, Removal kind) {
    deletions_.push_back(path);
    removals_.push_back(kind);
}

void StagedRun::NoteRecord(const YString& key, bool remove) { records_.push_back({key, remove}); }

void StagedRun::Commit() {
    committed_ = true;
    std::vector<YString> replaced;
    for (size_t i = 0; i < parts_.size(); ++i) {
        const int error = fs::ReplaceFile(ToNative(parts_[i].part), ToNative(parts_[i].target));
        if (!error) {
            replaced.push_back(parts_[i].target);
            continue;
        }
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
            while (!MergePart(merge)) {
            }
        } catch (...) {
            for (size_t j = i; j < merges_.size(); ++j) fs::RemoveFile(ToNative(merges_[j].part));
            throw;
        }
        fs::RemoveFile(ToNative(merge.part));
    }
    for (size_t i = 0; i < deletions_.size(); ++i) {
        const YString& path = deletions_[i];
        switch (removals_[i]) {
            case Removal::kFile:
                if (fs::RemoveFile(ToNative(path)) != 0 && YFile::Exists(path)) undeleted_.push_back(path);
                break;
            case Removal::kTree:
                ExceptionGuard("StagedRun::Commit", [&] { YFile::RemoveTree(path); });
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
        YFileStream incoming;
        incoming.Open(merge.part, YFileStream::kRead);
        YString log;
        MergePresetFile(nullptr, merge.target, incoming, merge.time, log);
        if (!log.IsEmpty()) {  // every report line indented by four blanks
            log.ReplaceCharWithText(u'\n', YString("\n    "));
            log.Insert(0, YString("    "));
            WriteToLog(log);
        }
        return true;
    } catch (const YException& error) {
        if (!mergeFailed) throw;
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
    records_.clear();
}

void StagedRun::Rollback() noexcept {
    for (const Part& part : parts_) fs::RemoveFile(ToNative(part.part));
    for (const Merge& merge : merges_) fs::RemoveFile(ToNative(merge.part));
    parts_.clear();
    merges_.clear();
    for (auto it = foldersMade_.rbegin(); it != foldersMade_.rend(); ++it) fs::RemoveDirectory(ToNative(*it));
    foldersMade_.clear();
    madeFolders_.clear();
    knownFolders_.clear();
}

}  // namespace veltrane::inline app
