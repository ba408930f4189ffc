// Arbitrary bytes through the archive reader: as a whole container (trailer, size check, digest),
// and as the parts of one whose digest matches, so that the definition loader and the entry
// streams see the bytes too. The first byte is the flags word, the bytes up to the first zero
// are the entry data, the rest is the definition document. Every path returns data or throws
// YException, never crashes or hangs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/base/exception.h"
#include "io/compression/bzip2_stream.h"
#include "io/streams/hash_stream.h"
#include "io/streams/memory_stream.h"
#include "io/compression/zlib_stream.h"
#include "xml/archive/archive.h"
#include "xml/archive/archive_entry_stream.h"

using namespace veltrane;

namespace {

void ReadEntries(YArchive& archive, YXmlNode& node, int depth) {
    if (depth > 64) return;
    for (YXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) {
        try {
            std::unique_ptr<YArchiveEntryStream> entry = archive.OpenEntry(*child);
            uint8_t buffer[4096];
            int64_t total = 0;
            while (total < (int64_t{16} << 20)) {
                const int64_t got = entry->Read(buffer, sizeof buffer);
                total += got;
                if (got < static_cast<int64_t>(sizeof buffer)) break;
            }
        } catch (const YException&) {
        }
        ReadEntries(archive, *child, depth + 1);
    }
}

void Load(YMemoryStream& container) {
    YArchive archive;
    try {
        archive.LoadDefinition(container);
    } catch (const YException&) {
        return;
    }
    ReadEntries(archive, archive, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        YMemoryStream whole;
        whole.Write(data, static_cast<int64_t>(size));
        Load(whole);
    }
    if (size < 2) return 0;
    const uint32_t flags = data[0];
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(rest, 0, restSize));
    const size_t entries = zero ? static_cast<size_t>(zero - rest) : 0;
    const uint8_t* document = zero ? zero + 1 : rest;
    const size_t documentSize = restSize - (zero ? entries + 1 : 0);

    YMemoryStream container;
    container.Write(rest, static_cast<int64_t>(entries));
    const int64_t blockStart = container.GetPosition();
    try {
        if (!(flags & ArchiveFlags::CompressedDefinition)) {
            container.Write(document, static_cast<int64_t>(documentSize));
        } else if (flags & ArchiveFlags::Bzip2) {
            YBzip2Stream bzip2;
            bzip2.Init(&container, true, 100);
            bzip2.Write(document, static_cast<int64_t>(documentSize));
            bzip2.Finish();
        } else {
            YZlibStream zlib;
            zlib.Init(&container, true, 100);
            zlib.scrambled = (flags & ArchiveFlags::Scrambled) != 0;
            zlib.Write(document, static_cast<int64_t>(documentSize));
            zlib.Finish();
        }
    } catch (const YException&) {
        return 0;
    }
    const int64_t length = container.GetPosition() - blockStart;
    YMd5Stream md5;
    md5.Write(document, static_cast<int64_t>(documentSize));
    md5.Finish();
    uint8_t trailer[28];
    md5.GetDigest(trailer);
    for (int i = 0; i < 8; ++i) trailer[16 + i] = static_cast<uint8_t>(static_cast<uint64_t>(length) >> (8 * i));
    for (int i = 0; i < 4; ++i) trailer[24 + i] = static_cast<uint8_t>(flags >> (8 * i));
    container.Write(trailer, sizeof trailer);
    Load(container);
    return 0;
}
