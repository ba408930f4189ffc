// Writing containers: entries (compressed on the task scheduler or on the calling thread), then
// the definition and the trailer.
#include <memory>
#include <vector>

#include "core/base/array.h"
#include "core/base/exception.h"
#include "core/containers/hashed_name.h"
#include "core/base/lock.h"
#include "core/path.h"
#include "core/threads/task_scheduler.h"
#include "core/text/text_compare.h"
#include "io/compression/bzip2_stream.h"
#include "io/files/file.h"
#include "io/streams/file_stream.h"
#include "io/streams/hash_stream.h"
#include "io/streams/memory_stream.h"
#include "io/compression/zlib_stream.h"
#include "xml/archive/archive.h"
#include "xml/archive/archive_definition.h"
#include "xml/module/library_subsystems.h"
#include "xml/dom/xml_tree_iterator.h"

namespace veltrane::inline xml {

namespace {

constexpr int64_t kCopyChunk = 65536;
// Bounds how many sources are open at once, since each task holds its source until it has run.
constexpr size_t kBatch = 65;

const YHashedName& FileStartName() {
    static const YHashedName name = YHashedName::FromLiteral("filestart");
    return name;
}
const YHashedName& FileSizeName() {
    static const YHashedName name = YHashedName::FromLiteral("filesize");
    return name;
}

YTaskScheduler& WriterScheduler() { return LibrarySubsystems::Instance().schedulers[0]; }

// Copies from the source's current position. A short read ends the loop, so a source of exactly
// 65536 bytes takes a second read that returns 0.
void CopyAll(YStream& source, YStream& target) {
    auto buffer = std::make_unique<uint8_t[]>(kCopyChunk);
    for (;;) {
        int64_t got = source.Read(buffer.get(), kCopyChunk);
        if (got > 0) target.Write(buffer.get(), got);
        if (got < kCopyChunk) break;
    }
}

// Copies the source into the target as the flags store an entry (or a definition block).
void StoreBytes(YStream& source, YStream& target, uint32_t flags, bool compress) {
    if (!compress) {
        CopyAll(source, target);
    } else if (flags & ArchiveFlags::Bzip2) {
        YBzip2Stream bzip2;
        bzip2.Init(&target, true, 100);
        CopyAll(source, bzip2);
        // Writes out what the encoder still holds; without it the entry's tail would be missing.
        bzip2.Finish();
    } else {
        YZlibStream zlib;
        // FastZlib changes only this argument. The reader has no use for it, which is why
        // WriteDefinition can drop the flag.
        zlib.Init(&target, true, (flags & ArchiveFlags::FastZlib) ? 61 : 100);
        zlib.scrambled = (flags & ArchiveFlags::Scrambled) != 0;
        CopyAll(source, zlib);
        zlib.Finish();
    }
}

// Records what OpenEntry needs: the offset of the stored bytes and the uncompressed size.
void SetPlacement(YXmlNode& element, int64_t start, int64_t size) {
    YVariant value;
    value.SetInt64(start);
    element.SetAttribute(FileStartName(), value);
    value.SetInt64(size);
    element.SetAttribute(FileSizeName(), value);
}

// Compresses one entry on a worker, then appends it to the output under the writer lock.
class YArchiveEntryTask final : public YTask {
public:
    // Everything but the source is borrowed by reference, so the element, output and lock must
    // outlive the task.
    YArchiveEntryTask(YXmlNode& element, std::unique_ptr<YStream> source, uint32_t flags, YStream& output,
                      YCriticalSection& lock, int64_t start)
        : element_(element), source_(std::move(source)), flags_(flags), output_(output), lock_(lock), start_(start) {}

    // The compression goes into memory without the lock, so workers run side by side and wait only
    // to append. Entries therefore land in the order they finish, not in document order.
    void Run(YTaskScheduler&, YTaskWorker&) override {
        YMemoryStream stored;
        StoreBytes(*source_, stored, flags_, true);
        {
            ScopedLock hold(lock_);
            // Must be read under the lock and before the copy, or another worker could move the
            // output in between. With start_ 1000 and the output at 1500, "filestart" becomes 500.
            const int64_t position = output_.GetPosition() - start_;
            // Storing left the position at the end, so without this nothing would be copied.
            stored.Seek(0, 0);
            CopyAll(stored, output_);
            SetPlacement(element_, position, source_->GetSize());
        }
        // Lets the source go now instead of when the whole batch is cleared.
        source_.reset();
    }

private:
    YXmlNode& element_;
    std::unique_ptr<YStream> source_;
    uint32_t flags_;
    YStream& output_;
    YCriticalSection& lock_;
    int64_t start_;
};

class YFileSourceOpener final : public YArchiveSourceOpener {
public:
    std::unique_ptr<YStream> OpenSource(const YString& baseFolder, YXmlNode& element) override {
        return YArchive::OpenSourceFile(baseFolder, element);
    }
};

// Sources are opened on the calling thread, in document order; workers only read and compress
// them. Tasks start only inside runBatch, which waits for them, so no worker sets attributes while
// the iterator moves through the tree.
void WriteParallel(const YString& baseFolder, YXmlNode& root, YStream& output, YArchiveSourceOpener& opener,
                   uint32_t flags, int64_t start) {
    YTaskScheduler& scheduler = WriterScheduler();
    scheduler.SetWorkerCount(false, -1);
    YCriticalSection lock;
    std::vector<std::unique_ptr<YArchiveEntryTask>> tasks;
    tasks.reserve(kBatch);
    // Runs the tasks made so far and waits for every one of them, also when queuing fails, so
    // that no task is destroyed while a worker holds it. A failed task fails the whole write.
    auto runBatch = [&] {
        size_t queued = 0;
        try {
            for (; queued < tasks.size(); ++queued) scheduler.AddTask(tasks[queued].get(), 2, true);
        } catch (...) {
            // Only the tasks counted in queued reached the scheduler; waiting for one that was
            // never queued might not end.
            for (size_t i = 0; i < queued; ++i) tasks[i]->WaitDone(true);
            throw;
        }
        for (auto& task : tasks) task->WaitDone(true);
        // A separate loop, because throwing while a later task still runs would destroy that task
        // under its worker.
        for (auto& task : tasks)
            if (!task->Errors().IsEmpty()) throw YException(task->Errors(), YException::kGeneral);
        tasks.clear();
    };
    YXmlTreeIterator walk;
    walk.Start(root);
    while (walk.Next()) {
        YXmlNode& element = *walk.Current();
        std::unique_ptr<YStream> source = opener.OpenSource(baseFolder, element);
        if (!source) continue;
        tasks.push_back(std::make_unique<YArchiveEntryTask>(element, std::move(source), flags, output, lock, start));
        if (tasks.size() >= kBatch) runBatch();
    }
    // Runs the remainder: 150 entries go as 65, 65 and these 20.
    runBatch();
}

// Compresses straight into the output without an intermediate copy, and entries keep document
// order.
void WriteSequential(const YString& baseFolder, YXmlNode& root, YStream& output, YArchiveSourceOpener& opener,
                     uint32_t flags, int64_t start) {
    const bool compress = (flags & ArchiveFlags::CompressedEntries) != 0;
    YXmlTreeIterator walk;
    walk.Start(root);
    while (walk.Next()) {
        YXmlNode& element = *walk.Current();
        std::unique_ptr<YStream> source = opener.OpenSource(baseFolder, element);
        if (!source) continue;
        // Taken before storing, because the output then moves on by the stored length, which may
        // differ from the source's size.
        const int64_t position = output.GetPosition() - start;
        StoreBytes(*source, output, flags, compress);
        SetPlacement(element, position, source->GetSize());
    }
}

}  // namespace

// Workers are used only when there is something to compress and Sequential is not set. The
// definition has to come last, since storing the entries fills in the placements it contains.
void YArchive::Write(const YString& baseFolder, YXmlNode& root, YStream& output, YArchiveSourceOpener& opener,
                     uint32_t flags) {
    const int64_t start = output.GetPosition();
    if ((flags & ArchiveFlags::CompressedEntries) && !(flags & ArchiveFlags::Sequential)) {
        WriteParallel(baseFolder, root, output, opener, flags, start);
    } else {
        WriteSequential(baseFolder, root, output, opener, flags, start);
    }
    WriteDefinition(root, output, flags);
}

void YArchive::WriteDefinition(const YXmlNode& root, YStream& output, uint32_t flags) {
    YMemoryStream document;
    SaveArchiveDefinition(root, document);
    document.Seek(0, 0);
    const int64_t before = output.GetPosition();
    StoreBytes(document, output, flags, (flags & ArchiveFlags::CompressedDefinition) != 0);
    // The length as stored, after any compression, which is what LoadDefinition needs to step back
    // from the trailer to the block.
    const int64_t length = output.GetPosition() - before;

    YMd5Stream md5;
    md5.Write(document.Data(), document.GetSize());
    md5.Finish();
    uint8_t trailer[28];
    md5.GetDigest(trailer);
    // Lowest byte first: a length of 300 is written as 2C 01 and six zeros.
    for (int i = 0; i < 8; ++i) trailer[16 + i] = static_cast<uint8_t>(static_cast<uint64_t>(length) >> (8 * i));
    const uint32_t stored = flags & ~ArchiveFlags::FastZlib;
    for (int i = 0; i < 4; ++i) trailer[24 + i] = static_cast<uint8_t>(stored >> (8 * i));
    output.Write(trailer, sizeof trailer);
}

// Returns null for the root and for elements not named "file", which the writers then skip.
// "srcpath" wins over "path", so an entry can be read from one place and extracted to another.
std::unique_ptr<YStream> YArchive::OpenSourceFile(const YString& baseFolder, YXmlNode& element) {
    static const YHashedName kSourcePath = YHashedName::FromLiteral("srcpath");
    static const YHashedName kPath = YHashedName::FromLiteral("path");
    if (!element.Parent() || CompareTextNoCase(element.Name(), YString("file")) != 0) return nullptr;
    // GetAttribute takes no name and relies on the HasAttribute call just before it, so no other
    // lookup may come between them.
    YString name = element.HasAttribute(kSourcePath) ? element.GetAttribute().ToString()
                                                     : element.GetRequiredAttribute(kPath).ToString();
    // A definition may come from another container: its names must not reach outside the base.
    YString path = baseFolder.IsEmpty() ? name : JoinPathConfined(baseFolder, name);
    return std::make_unique<YFileStream>(path, YFileStream::kRead);
}

// The opener holds no state, so one shared instance serves all callers; they must not delete it.
YArchiveSourceOpener& YArchive::SourceFiles() {
    static YFileSourceOpener opener;
    return opener;
}

// The disk is consulted at the time of the call, with the path as given and no base folder;
// whatever is not a folder becomes "file". Placement attributes are added only by Write.
YXmlNode* YArchive::AddEntry(const YString& path, YXmlNode& parent) {
    static const YHashedName kPath = YHashedName::FromLiteral("path");
    YXmlNode* child = parent.AddChild(YFile::IsDirectory(path) ? YString("dir") : YString("file"));
    YVariant value;
    value.SetText(path);
    child->SetAttribute(kPath, value);
    return child;
}

// Every path becomes a direct child of the parent, in array order; a folder's contents are not
// added with it.
void YArchive::AddEntries(const YArray<YString>& paths, YXmlNode& parent) {
    for (const YString& path : paths) AddEntry(path, parent);
}

}  // namespace veltrane::inline xml
