// Opening a container and reading its entries.
#include <cstring>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/containers/hashed_name.h"
#include "io/compression/zlib_stream.h"
#include "io/streams/hash_stream.h"
#include "io/streams/memory_stream.h"
#include "xml/archive/archive.h"
#include "xml/archive/archive_definition.h"
#include "xml/archive/archive_entry_stream.h"

namespace veltrane::inline xml {

namespace {

// 16 bytes of MD5 digest, 8 bytes of stored definition length and 4 bytes of flags, in that order;
// WriteDefinition builds the same layout.
constexpr int64_t kTrailerSize = 28;
constexpr uint64_t kMaxDefinitionSize = 2097152;
constexpr int64_t kBlock = 65536;

[[noreturn]] void ThrowCorrupt() { throw YException("Resource library file is corrupt.", YException::kGeneral); }

void ReadExactly(YStream& stream, void* buffer, int64_t count) {
    if (stream.Read(buffer, count) != count) YStream::ThrowIncompleteRead();
}

}  // namespace

YArchive::YArchive() = default;

YArchive::~YArchive() { file_.Close(); }

void YArchive::Open(const YString& path) {
    file_.Open(path);
    LoadDefinition(file_);
}

// Works backwards from the end: trailer, then the stored block before it, then the digest check,
// and only then the parse, so a damaged definition never replaces this node's content. The stream
// is remembered, not owned, and OpenEntry reads from it later.
void YArchive::LoadDefinition(YStream& stream) {
    stream_ = &stream;
    uint8_t stored[16] = {};
    uint8_t number[8];
    stream.Seek(-kTrailerSize, 2);
    stream.Read(stored, 16);
    ReadExactly(stream, number, 8);
    int64_t length = 0;
    // Little-endian, so the highest byte is folded in first: bytes 2C 01 followed by six zeros
    // give 300.
    for (int i = 7; i >= 0; --i) length = static_cast<int64_t>((static_cast<uint64_t>(length) << 8) | number[i]);
    ReadExactly(stream, number, 4);
    flags_ = static_cast<uint32_t>(number[0]) | static_cast<uint32_t>(number[1]) << 8 |
             static_cast<uint32_t>(number[2]) << 16 | static_cast<uint32_t>(number[3]) << 24;
    // The unsigned comparison refuses negative lengths too, as -1 becomes the largest 64-bit
    // value. It also keeps the addition below from overflowing.
    if (static_cast<uint64_t>(length) > kMaxDefinitionSize)
        throw YException(
            YFormat("Invalid large resource library format (incorrect definition size {0}).").AddInt(length).text,
            YException::kGeneral);
    // A block that would begin before the file does cannot be whole.
    if (length + kTrailerSize > stream.GetSize()) ThrowCorrupt();

    YMemoryStream block;
    block.SetSize(length);
    // With a 1000-byte file and a 100-byte block, the block starts 128 bytes before the end, at
    // 872.
    stream.Seek(-(length + kTrailerSize), 2);
    if (stream.Read(block.Data(), length) != length) ThrowCorrupt();
    YMemoryStream decoded;
    YMemoryStream* document = &block;
    if (flags_ & ArchiveFlags::CompressedDefinition) {
        YZlibStream zlib;
        YBzip2Stream bzip2;
        YStream* decoder;
        if (flags_ & ArchiveFlags::Bzip2) {
            bzip2.Init(&block, false, 100);
            decoder = &bzip2;
        } else {
            zlib.Init(&block, false, 100);
            zlib.scrambled = (flags_ & ArchiveFlags::Scrambled) != 0;
            decoder = &zlib;
        }
        // The stored block is at most 2 MiB, but may expand to any size: a definition larger
        // than any document may be is damaged (or hostile), and is refused as such.
        uint8_t buffer[kBlock];
        for (;;) {
            int64_t got = decoder->Read(buffer, kBlock);
            if (got > 0) decoded.Write(buffer, got);
            // Tested after each block, so the buffer passes the limit by at most one block before
            // the load is given up.
            if (decoded.GetSize() > kMaxInflatedDocument) ThrowCorrupt();
            if (got < kBlock) break;
        }
        decoded.Seek(0, 0);
        document = &decoded;
    }
    // The digest covers the expanded document, not the stored block, so it also catches a block
    // decoded with the wrong flags.
    YMd5Stream md5;
    md5.Write(document->Data(), document->GetSize());
    md5.Finish();
    uint8_t digest[16];
    md5.GetDigest(digest);
    if (std::memcmp(digest, stored, 16) != 0) ThrowCorrupt();
    document->Seek(0, 0);
    LoadArchiveDefinition(*this, *document);
}

// Builds a chain in which view_ limits the output to "filesize" bytes and reads either the raw
// source or a decoder placed over it.
std::unique_ptr<YArchiveEntryStream> YArchive::OpenEntry(YXmlNode& element) {
    static const YHashedName kFileStart = YHashedName::FromLiteral("filestart");
    static const YHashedName kFileSize = YHashedName::FromLiteral("filesize");
    static const YHashedName kPath = YHashedName::FromLiteral("path");
    const int64_t start = element.GetRequiredAttribute(kFileStart).ToInt64();
    const int64_t size = element.GetRequiredAttribute(kFileSize).ToInt64();

    auto entry = std::make_unique<YArchiveEntryStream>();
    entry->Reset();
    element.GetAttributeText(entry->name_, kPath, YString());
    const bool mapped = stream_ == &file_ && file_.IsOpen();
    const int64_t fileSize = mapped ? file_.GetSize() : stream_->GetSize();
    // A start equal to the file size is allowed, for an empty entry at the very end. Data that is
    // too short is not noticed here but by YArchiveEntryStream::Read.
    if (start < 0 || size < 0 || start > fileSize)
        throw YException(YFormat("Archive entry \"{0}\" lies outside the file.").AddText(entry->name_).text,
                         YException::kIo);

    YStream* source;
    // Mapped entries each get their own window and can be open side by side. The other branch
    // moves the shared stream_, so there a second OpenEntry disturbs an entry still being read.
    if (mapped && start != fileSize) {
        // The mapping is read-only; the window only ever copies out of it.
        entry->window_.Attach(const_cast<uint8_t*>(file_.View()) + start, fileSize - start);
        source = &entry->window_;
    } else {
        stream_->Seek(start, 0);
        source = stream_;
    }
    if (!(flags_ & ArchiveFlags::CompressedEntries)) {
        entry->view_.Init(source, size, true);
    } else if (flags_ & ArchiveFlags::Bzip2) {
        entry->bzip2_.Init(source, false, 100);
        entry->view_.Init(&entry->bzip2_, size, false);
    } else {
        entry->zlib_.Init(source, false, 100);
        entry->zlib_.scrambled = (flags_ & ArchiveFlags::Scrambled) != 0;
        entry->view_.Init(&entry->zlib_, size, false);
    }
    return entry;
}

// The decoders may still point at window_, so they are ended before it is cleared.
void YArchiveEntryStream::Reset() {
    zlib_.Terminate();
    bzip2_.Terminate();
    view_.ReleaseInner();
    window_.Clear();
}

// Repeats until the request is filled, because view_ may deliver less at a time. Callers rely on
// this: they take a short count as the end of the entry.
int64_t YArchiveEntryStream::Read(void* buffer, int64_t length) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < length) {
        int64_t got = view_.Read(bytes + done, length - done);
        if (got <= 0) break;
        done += got;
    }
    // If 60 of 100 bytes were delivered and the source is exhausted, the position 60 is below the
    // size 100 and this throws; at 100 the short count is a normal end.
    if (done < length && view_.GetPosition() < view_.GetSize())
        throw YException(YFormat("Archive entry \"{0}\" ends after {1} of its {2} bytes.")
                             .AddText(name_)
                             .AddInt(view_.GetPosition())
                             .AddInt(view_.GetSize())
                             .text,
                         YException::kIo);
    return done;
}

}  // namespace veltrane::inline xml
