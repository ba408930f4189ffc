/*
 * Runs bytes through libbz2 between a caller and an inner stream, in the one direction chosen by
 * Init. Written data passes through output_ to the inner stream and must be closed with Finish,
 * since the library holds compressed data back until then. Reading refills input_ from the inner
 * stream and decompresses straight into the caller's buffer. state_ is set only while a library
 * session is open, so together with compress_ it decides whether Write, Finish and Read may run.
 */
#include "io/compression/bzip2_stream.h"

#include <bzlib.h>

#include <algorithm>

#include "core/base/exception.h"

namespace veltrane::inline io {

namespace {

[[noreturn]] void ThrowBzip2InvalidContent(int32_t code) {
    throw YException("Source compressed stream has invalid content.", code);
}

[[noreturn]] void ThrowNotSetUp() {
    throw YException("BZIP2 stream has not been initialized.", YException::kNotInitialized);
}

// bzip2 counts in unsigned int; larger calls go in pieces.
constexpr int64_t kMaxPiece = int64_t{1} << 30;

}  // namespace

// Kept on the heap because libbz2 stores a pointer back to its bz_stream and refuses one that has
// moved. Zeroed fields select the library's default allocator.
struct YBzip2Stream::State {
    bz_stream bz{};
};

YBzip2Stream::YBzip2Stream() = default;

YBzip2Stream::~YBzip2Stream() { EndState(); }

// Quality 1 gives 0 and is raised to 1, as bzip2 has no block size 0; 55 gives 5 and 100 gives 9.
int32_t YBzip2Stream::BlockSizeOfQuality(int32_t quality) { return std::clamp((quality - 1) / 10, 1, 9); }

void YBzip2Stream::EndState() noexcept {
    if (!state_) return;
    // The end call must match the init call, so compress_ may change only after the old session is
    // gone.
    if (compress_) BZ2_bzCompressEnd(&state_->bz);
    else BZ2_bzDecompressEnd(&state_->bz);
    state_.reset();
}

void YBzip2Stream::Terminate() {
    if (!inner_) return;
    // Finish clears state_, so a finished compressor passes. Throwing before any change leaves the
    // session intact, and Finish can still be called.
    if (state_ && compress_) throw YException("BZIP2 stream has not been terminated.", YException::kIo);
    EndState();
    inner_ = nullptr;
}

void YBzip2Stream::Init(YStream* inner, bool compress, int32_t quality) {
    Terminate();
    compress_ = compress;
    inner_ = inner;
    position_ = 0;
    atEnd_ = false;
    if (!inner) return;
    state_ = std::make_unique<State>();
    if (compress) {
        if (BZ2_bzCompressInit(&state_->bz, BlockSizeOfQuality(quality), 0, 30) != BZ_OK) {
            // A failed init leaves nothing to end, so the state is dropped directly and not
            // through EndState.
            state_.reset();
            throw YException("Could not initialize deflating.", YException::kOpen);
        }
    } else if (BZ2_bzDecompressInit(&state_->bz, 0, 0) != BZ_OK) {
        state_.reset();
        throw YException("Could not initialize inflating.", YException::kOpen);
    }
}

void YBzip2Stream::Write(const void* data, int64_t length) {
    if (length <= 0) return;
    if (!state_ || !compress_) ThrowNotSetUp();
    bz_stream& bz = state_->bz;
    const char* bytes = static_cast<const char*>(data);
    for (int64_t left = length; left > 0;) {
        const int64_t piece = std::min(left, kMaxPiece);
        bz.next_in = const_cast<char*>(bytes);
        bz.avail_in = static_cast<unsigned>(piece);
        // Repeats until the piece is consumed; output the library still holds then comes out in a
        // later call or in Finish.
        do {
            bz.next_out = reinterpret_cast<char*>(output_);
            bz.avail_out = sizeof output_;
            if (BZ2_bzCompress(&bz, BZ_RUN) < 0) throw YException("Data could not be compressed.", YException::kIo);
            const int64_t produced = static_cast<int64_t>(sizeof output_) - bz.avail_out;
            if (produced > 0) inner_->Write(output_, produced);
        } while (bz.avail_in > 0);
        bytes += piece;
        left -= piece;
    }
    position_ += length;
}

void YBzip2Stream::Finish() {
    if (!state_ || !compress_) return;
    bz_stream& bz = state_->bz;
    bz.next_in = nullptr;
    bz.avail_in = 0;
    int result;
    // BZ_FINISH_OK is positive and means more output is waiting, so only BZ_STREAM_END leaves the
    // loop normally.
    do {
        bz.next_out = reinterpret_cast<char*>(output_);
        bz.avail_out = sizeof output_;
        result = BZ2_bzCompress(&bz, BZ_FINISH);
        if (result < 0) throw YException("Data could not be compressed.", YException::kGeneral);
        const int64_t produced = static_cast<int64_t>(sizeof output_) - bz.avail_out;
        if (produced > 0) inner_->Write(output_, produced);
    } while (result != BZ_STREAM_END);
    EndState();
}

int64_t YBzip2Stream::Read(void* buffer, int64_t length) {
    if (length <= 0 || atEnd_) return 0;
    if (!state_ || compress_) ThrowNotSetUp();
    bz_stream& bz = state_->bz;
    char* out = static_cast<char*>(buffer);
    int64_t produced = 0;
    for (;;) {
        // Input left over from the previous call is used up before the inner stream is read again,
        // so that stream may stand beyond what has been decompressed.
        if (bz.avail_in == 0) {
            const int64_t got = inner_->Read(input_, sizeof input_);
            if (got <= 0) ThrowBzip2InvalidContent(YException::kGeneral);
            bz.next_in = reinterpret_cast<char*>(input_);
            bz.avail_in = static_cast<unsigned>(got);
        }
        const unsigned room = static_cast<unsigned>(std::min(length - produced, kMaxPiece));
        bz.next_out = out + produced;
        bz.avail_out = room;
        const int result = BZ2_bzDecompress(&bz);
        produced += room - bz.avail_out;
        if (result == BZ_STREAM_END) {
            position_ += produced;
            atEnd_ = true;
            return produced;
        }
        if (result < 0) ThrowBzip2InvalidContent(YException::kIo);
        // A buffer filled exactly is returned without looking for the end, so IsEnd can still be
        // false after the last byte; the next Read then returns 0.
        if (produced == length) {
            position_ += length;
            return length;
        }
    }
}

}  // namespace veltrane::inline io
