/*
 * Deflates or inflates between a caller and an inner stream, and picks the way to read a document
 * that may or may not be compressed. Compressed bytes pass through input_ or output_ and, when
 * scrambled is set, through the byte scrambler on the side of the inner stream. key_ and the zlib
 * state both advance with the data, so bytes must be handled in order and a restart has to go
 * through Init. ReadInflatedOrPlain looks at the first two bytes, then hands its callback the
 * stream itself, a block inflated in one call, or a limited inflater.
 */
#include "io/compression/zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "kernels/kernels.h"
#include "core/base/exception.h"
#include "io/compression/inflate_whole.h"
#include "io/streams/memory_stream.h"

namespace veltrane::inline io {

namespace {

[[noreturn]] void ThrowInvalidZlibContent(int32_t code) {
    throw YException("Source compressed stream has invalid content.", code);
}

[[noreturn]] void ThrowZlibNotSetUp() {
    throw YException("ZLIB stream has not been initialized.", YException::kNotInitialized);
}

// zlib counts in unsigned int; larger calls go in pieces.
constexpr int64_t kMaxZlibPiece = int64_t{1} << 30;

}  // namespace

// zlib checks that its internal state still points back to the same z_stream, so the struct stays
// at one heap address. Null allocator fields select zlib's own.
struct YZlibStream::State {
    z_stream z{};
};

YZlibStream::YZlibStream() = default;

// Releases the zlib state without calling Finish, so nothing is written to the inner stream here.
YZlibStream::~YZlibStream() { EndState(); }

// Qualities 1 to 10 give level 0, which stores without compressing; 11 gives 1 and 100 gives 9.
int32_t YZlibStream::LevelOfQuality(int32_t quality) { return std::clamp((quality - 1) / 10, 0, 9); }

void YZlibStream::EndState() noexcept {
    if (!state_) return;
    if (compress_) deflateEnd(&state_->z);
    else inflateEnd(&state_->z);
    state_.reset();
}

void YZlibStream::Terminate() {
    if (!inner_) return;
    if (state_ && compress_) throw YException("ZLIB stream has not been terminated.", YException::kIo);
    EndState();
    inner_ = nullptr;
}

void YZlibStream::Init(YStream* inner, bool compress, int32_t quality) {
    // Has to run before compress_ changes, because EndState uses the old direction to choose
    // deflateEnd or inflateEnd.
    Terminate();
    compress_ = compress;
    inner_ = inner;
    position_ = 0;
    atEnd_ = false;
    // Restarts the scrambler for the new stream. scrambled and outputLimit are not reset and carry
    // over from one Init to the next.
    key_ = veltrane::kernels::kScrambleSeed;
    if (!inner) return;
    state_ = std::make_unique<State>();
    if (compress) {
        if (deflateInit(&state_->z, LevelOfQuality(quality)) != Z_OK) {
            state_.reset();
            throw YException("Could not initialize deflating.", YException::kOpen);
        }
    } else if (inflateInit(&state_->z) != Z_OK) {
        state_.reset();
        throw YException("Could not initialize inflating.", YException::kOpen);
    }
}

void YZlibStream::Init(std::unique_ptr<YStream> inner, bool compress, int32_t quality) {
    Terminate();  // forgets the old inner stream first, so an owned one may go
    // Assigning destroys the previously owned stream, which inner_ may have pointed to until
    // Terminate cleared it. If Terminate throws for an unfinished compressor, the old stream is
    // still in place.
    ownedInner_ = std::move(inner);
    Init(ownedInner_.get(), compress, quality);
}

// Scrambles in place, so the buffer no longer holds plain deflate output afterwards. Callers pass
// at most the 4096 bytes of output_, well within int32_t.
void YZlibStream::WriteCompressed(uint8_t* bytes, int64_t count) {
    if (scrambled) veltrane::kernels::ScrambleBytes(bytes, static_cast<int32_t>(count), &key_);
    inner_->Write(bytes, count);
}

void YZlibStream::Write(const void* data, int64_t length) {
    if (length <= 0) return;
    if (!state_ || !compress_) ThrowZlibNotSetUp();
    z_stream& z = state_->z;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (int64_t left = length; left > 0;) {
        const int64_t piece = std::min(left, kMaxZlibPiece);
        z.next_in = const_cast<Bytef*>(bytes);
        z.avail_in = static_cast<uInt>(piece);
        do {
            z.next_out = output_;
            z.avail_out = sizeof output_;
            deflate(&z, Z_NO_FLUSH);
            const int64_t produced = static_cast<int64_t>(sizeof output_) - z.avail_out;
            if (produced > 0) WriteCompressed(output_, produced);
        } while (z.avail_out == 0);
        bytes += piece;
        left -= piece;
    }
    position_ += length;
}

void YZlibStream::Finish() {
    if (!state_ || !compress_) return;
    z_stream& z = state_->z;
    z.next_in = nullptr;
    z.avail_in = 0;
    int result;
    do {
        z.next_out = output_;
        z.avail_out = sizeof output_;
        result = deflate(&z, Z_FINISH);
        const int64_t produced = static_cast<int64_t>(sizeof output_) - z.avail_out;
        if (produced > 0) WriteCompressed(output_, produced);
    } while (result == Z_OK || (result == Z_BUF_ERROR && z.avail_out == 0));
    EndState();
}

int64_t YZlibStream::Read(void* buffer, int64_t length) {
    if (length <= 0 || atEnd_) return 0;
    if (!state_ || compress_) ThrowZlibNotSetUp();
    // Near the limit ask for one byte more than it allows: getting it shows the data is too large.
    const int64_t room = outputLimit - position_;
    // With a limit of 100 and position 90, a request for 50 becomes 11: ten more bytes are
    // allowed, and an eleventh makes the position 101 and throws. The extra byte fits the caller's
    // buffer because length was larger than room.
    if (length > room) length = room + 1;
    z_stream& z = state_->z;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int64_t produced = 0;
    for (;;) {
        if (z.avail_in == 0) {
            const int64_t got = inner_->Read(input_, sizeof input_);
            if (got <= 0) ThrowInvalidZlibContent(YException::kGeneral);
            // Must happen once per byte and in stream order, before inflate sees the data, as key_
            // is passed on from block to block.
            if (scrambled) veltrane::kernels::ScrambleBytes(input_, static_cast<int32_t>(got), &key_);
            z.next_in = input_;
            z.avail_in = static_cast<uInt>(got);
        }
        const uInt room = static_cast<uInt>(std::min(length - produced, kMaxZlibPiece));
        z.next_out = out + produced;
        z.avail_out = room;
        const int result = inflate(&z, Z_SYNC_FLUSH);
        produced += room - z.avail_out;
        if (result == Z_STREAM_END) {
            position_ += produced;
            if (position_ > outputLimit) ThrowInvalidZlibContent(YException::kIo);
            atEnd_ = true;
            return produced;
        }
        // Z_BUF_ERROR only says that no progress was possible, and the loop goes on to fetch
        // input. Other codes, including a request for a preset dictionary, count as invalid
        // content.
        if (result != Z_OK && result != Z_BUF_ERROR) ThrowInvalidZlibContent(YException::kIo);
        if (produced == length) {
            position_ += length;
            if (position_ > outputLimit) ThrowInvalidZlibContent(YException::kIo);
            return length;
        }
    }
}

void YZlibStream::Seek(int64_t offset, int32_t origin) {
    if (offset == 0 && origin == 0 && !compress_ && inner_) {
        YStream* inner = inner_;
        // The inner stream is rewound before Init discards the inflater. Init with a raw pointer
        // leaves ownedInner_ alone, so an owned inner stream survives the restart, and the quality
        // has no effect when inflating.
        inner->Seek(0, 0);
        Init(inner, false, 100);
        return;
    }
    YStream::Seek(offset, origin);
}

bool IsZlibHeader(const uint8_t header[2]) noexcept {
    // For 0x78 0x9C the low nibble is 8, the high nibble is 7, and 0x789C is 30876, or 31 * 996,
    // so the pair is accepted.
    return (header[0] & 0x0F) == 8 && (header[0] >> 4) <= 7 && ((header[0] << 8) | header[1]) % 31 == 0;
}

void ReadInflatedOrPlain(YStream& stream, const std::function<void(YStream&)>& read, int64_t limit) {
    int64_t start = 0;
    try {
        start = stream.GetPosition();
    } catch (const YException&) {
        start = 0;
    }
    uint8_t header[2];
    // A document shorter than two bytes counts as plain, and the unfilled header is not examined.
    const bool compressed = stream.Read(header, 2) == 2 && IsZlibHeader(header);
    stream.Seek(start, 0);
    if (!compressed) {
        read(stream);
        return;
    }
    // A small document in memory is inflated in one call into a block of sixteen times its size
    // (at least 64 KiB) and read from there; one that inflates past that is streamed below.
    if (auto* memory = dynamic_cast<YMemoryStream*>(&stream)) {
        const int64_t size = memory->GetSize() - start;
        constexpr int64_t kLeast = int64_t{1} << 16, kMost = int64_t{1} << 20;
        if (size > 0 && size <= kMost / 16) {
            // 1000 bytes ask for 16000 and get 65536; the largest size accepted here, 65536, gets
            // 1 MiB. The caller's limit still caps both.
            const int64_t room = std::min(std::max(size * 16, kLeast), limit);
            auto block = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(room));
            const int64_t whole = InflateWhole(memory->Data() + start, size, block.get(), room);
            // On -1 the document's position is still start, because InflateWhole read from the
            // memory directly, so the streaming path below can begin there.
            if (whole >= 0) {
                memory->Seek(0, 2);
                YMemoryStream plain;
                plain.Attach(block.get(), whole);  // read only
                read(plain);
                return;
            }
        }
    }
    YZlibStream inflater;
    inflater.Init(&stream, false, 0);
    // Set after Init and before the first Read, which is where the limit is applied.
    inflater.outputLimit = limit;
    // If the callback throws, the inflater's destructor frees the zlib state; the caller's stream
    // is not owned and stays open.
    read(inflater);
    inflater.Terminate();
}

}  // namespace veltrane::inline io
