#pragma once
#include <cstdint>

#include "core/base/ystring.h"
#include "io/compression/bzip2_stream.h"
#include "io/streams/memory_stream.h"
#include "io/streams/size_stream.h"
#include "io/compression/zlib_stream.h"

namespace veltrane::inline xml {

class YArchive;

/// The bytes of one archive entry, "filesize" of them. Made by YArchive::OpenEntry; borrows the
/// archive's mapping, so it must be deleted before the archive. One thread at a time.
class YArchiveEntryStream : public YStream {
public:
    YArchiveEntryStream() = default;
    ~YArchiveEntryStream() override { Reset(); }
    YArchiveEntryStream(const YArchiveEntryStream&) = delete;
    YArchiveEntryStream& operator=(const YArchiveEntryStream&) = delete;

    /// Ends both decoders, drops the view's source and lets the window go.
    void Reset();

    /// Up to length bytes, 0 at the end of the entry. An entry whose data ends before "filesize"
    /// bytes throws "Archive entry \"{0}\" ends after {1} of its {2} bytes." (code 256); damaged
    /// compressed data throws the decoder's "Source compressed stream has invalid content.".
    int64_t Read(void* buffer, int64_t length) override;
    /// Only uncompressed entries seek (held within 0..filesize); a compressed one throws
    /// "Seeking operation is forbidden for the size-stream." (256) unless it stays where it is.
    void Seek(int64_t offset, int32_t origin) override { view_.Seek(offset, origin); }
    int64_t GetPosition() override { return view_.GetPosition(); }
    int64_t GetSize() override { return view_.GetSize(); }
    bool IsEnd() override { return view_.IsEnd(); }
    bool IsOpen() override { return view_.IsOpen(); }

private:
    friend class YArchive;

    YMemoryStream window_;
    YBzip2Stream bzip2_;
    YZlibStream zlib_;
    YSizeStream view_;
    YString name_;  // the entry's "path", for messages
};

}  // namespace veltrane::inline xml
