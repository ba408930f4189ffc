#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "io/streams/stream.h"

namespace veltrane::inline io {

/// Deflates what is written into an inner stream (zlib format), or inflates what is read from
/// it; one direction per set-up. Writing: Init(inner, true, q), Write..., Finish. Reading:
/// Init(inner, false, q), Read until a short read or IsEnd. With `scrambled` the compressed bytes
/// pass through the byte scrambler (the archive container's hidden entries). One user at a time.
class YZlibStream : public YStream {
public:
    YZlibStream();
    /// Deletes an inner stream it was given to own. An unfinished compressor is released without
    /// throwing; what it would still have written is lost.
    ~YZlibStream() override;
    YZlibStream(const YZlibStream&) = delete;
    YZlibStream& operator=(const YZlibStream&) = delete;

    /// Quality 1..100 maps to zlib level (quality - 1) / 10 held within 0..9. Without an inner
    /// stream the stream stays inactive. Throws "ZLIB stream has not been terminated." (256) on an
    /// unfinished compressor, "Could not initialize deflating."/"...inflating." (257).
    void Init(YStream* inner, bool compress, int32_t quality);
    /// The same with an inner stream this stream owns from now on (also when Init throws); it is
    /// deleted with this stream or when another owned inner stream replaces it.
    void Init(std::unique_ptr<YStream> inner, bool compress, int32_t quality);
    /// Ends a decompressor, or a finished compressor; an unfinished compressor throws "ZLIB
    /// stream has not been terminated." (code 256) and keeps its state. The inner stream stays.
    void Terminate();
    /// Flushes the compressor's last bytes to the inner stream (not flushed itself) and ends it.
    void Finish();

    bool scrambled = false;
    /// Reading: the most bytes the stream may inflate to. Past it Read throws "Source compressed
    /// stream has invalid content." (code 256), as for damaged data, before it holds more.
    int64_t outputLimit = std::numeric_limits<int64_t>::max();

    YStream* GetSubstream() override { return inner_; }
    void Write(const void* data, int64_t length) override;
    /// Corrupt data throws "Source compressed stream has invalid content." (code 256); an inner
    /// stream that ends before the compressed data does throws it with code 0.
    int64_t Read(void* buffer, int64_t length) override;
    /// Seek(0, 0) on a decompressor starts over from the inner stream's start; other seeks read
    /// forward.
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position_; }
    void Flush() override { inner_->Flush(); }
    bool IsEnd() override { return atEnd_; }

    static int32_t LevelOfQuality(int32_t quality);

private:
    struct State;
    void WriteCompressed(uint8_t* bytes, int64_t count);
    void EndState() noexcept;

    bool compress_ = false;
    YStream* inner_ = nullptr;
    std::unique_ptr<YStream> ownedInner_;
    std::unique_ptr<State> state_;
    int64_t position_ = 0;
    bool atEnd_ = false;
    uint8_t key_ = 0;
    // Compressed bytes read ahead. 32 KiB rather than 4 KiB: inflate copies up to its 32 KiB
    // window after every call, which small reads would pay for on every block.
    uint8_t input_[32768];
    uint8_t output_[4096];
};

/// The most bytes a compressed document from outside (a settings, YBX or XML file, an archive's
/// definition) may expand to: 64 MiB, far above any real settings file or catalogue, so that a
/// few kilobytes of hostile data cannot make a reader hold gigabytes.
constexpr int64_t kMaxInflatedDocument = int64_t{64} << 20;

/// The most bytes a document the program keeps for the user (the user's presets and settings
/// files) may hold, stored whole or compressed: 1 GiB. The writers refuse a larger document, so
/// whatever they write reads back; what arrives from outside keeps kMaxInflatedDocument.
constexpr int64_t kMaxOwnDocument = int64_t{1} << 30;

/// Whether the two bytes open a zlib stream (method 8, a window of at most 32 KiB and the
/// header's check value). No form of our plain documents starts so.
bool IsZlibHeader(const uint8_t header[2]) noexcept;

/// Runs read on the document at the stream's position, which is stored zlib-compressed or as it
/// is: through an inflater limited to `limit` bytes (kMaxInflatedDocument unless the document is
/// the user's own) when it starts with a zlib header, else on the stream itself. Compressed data
/// that is damaged or too large ends in the inflater's error; it is never read again as
/// uncompressed. The stream must seek back to its start position; read's errors pass through.
void ReadInflatedOrPlain(YStream& stream, const std::function<void(YStream&)>& read, int64_t limit = kMaxInflatedDocument);

}  // namespace veltrane::inline io
