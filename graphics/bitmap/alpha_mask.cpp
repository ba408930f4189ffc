/*
 * Keeps a mask's coverage bytes, its optional span list and its derived caches in step while the
 * mask is loaded, resized, rotated or resampled. Allocate is the usual way to new bytes: it clears
 * the old state first and sets the size last. Read checks the header before it gives up the old
 * contents. StretchCopy does the sampling for CopyResized, and Resize works through a temporary
 * mask filled by CopyResized. Methods that read one mask while filling another handle the case
 * where both are the same object.
 */
#include "graphics/bitmap/alpha_mask.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/bitmap/stretch_mapping.h"
#include "io/streams/memory_stream.h"
#include "io/streams/stream.h"
#include "io/compression/zlib_stream.h"

namespace veltrane::inline graphics {

using stretch_detail::ClampCoordinate;
using stretch_detail::RoundEven;

namespace {

[[noreturn]] void ThrowInvalidMask() { throw YException("Alphamask stream content is invalid.", YException::kGeneral); }

// Loops because a stream may hand over fewer bytes than asked for. A result of zero or less before
// the end becomes the incomplete-read error.
void ReadExactly(YStream& stream, void* buffer, int64_t length) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < length) {
        const int64_t n = stream.Read(bytes + done, length - done);
        if (n <= 0) YStream::ThrowIncompleteRead();
        done += n;
    }
}

// Assembles the value byte by byte, so the host's byte order does not matter. Bytes FF FF FF FF
// give -1, which Read rejects as a side.
int32_t ReadInt32(YStream& stream) {
    uint8_t b[4];
    ReadExactly(stream, b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

/// What a stream still holds, or -1 when it cannot say.
int64_t RemainingBytes(YStream& stream) {
    if (dynamic_cast<YZlibStream*>(&stream) != nullptr) return -1;  // no size, and no exception to say so
    try {
        // A stream that throws here counts as unsized. Read then skips its early length check, and
        // ReadExactly still reports missing bytes.
        return stream.GetSize() - stream.GetPosition();
    } catch (const YException&) {
        return -1;
    }
}

}  // namespace

YAlphaMask::YAlphaMask() = default;
YAlphaMask::~YAlphaMask() = default;

void YAlphaMask::Clear() {
    bytes_.reset();
    spans_.reset();
    cache_.clear();
    // clear() keeps the vector's capacity; this asks for the memory back as well.
    cache_.shrink_to_fit();
    colouredBitmap_.reset();
    colourKey_ = -1;
    SetDimensions(0, 0);
}

// The span block holds its count in a 32-byte header, so that dropping the block drops the
// count with it.
namespace {
constexpr int64_t kSpanHeader = 32;
}

// Builds the new block before replacing the old one, so a failed allocation leaves the previous
// list in place. Three spans of 12 bytes take 32 + 36 = 68 bytes.
void YAlphaMask::SetSpans(const YMaskSpan* spans, int32_t count) {
    if (count <= 0) {
        spans_.reset();
        return;
    }
    ImageBytes block = AllocateImageBytes(kSpanHeader + static_cast<int64_t>(count) * sizeof(YMaskSpan));
    std::memcpy(block.get(), &count, sizeof count);
    std::memcpy(block.get() + kSpanHeader, spans, static_cast<size_t>(count) * sizeof(YMaskSpan));
    spans_ = std::move(block);
}

int32_t YAlphaMask::SpanCount() const {
    int32_t count = 0;
    if (spans_) std::memcpy(&count, spans_.get(), sizeof count);
    return count;
}

const YMaskSpan* YAlphaMask::Spans() const {
    return spans_ ? reinterpret_cast<const YMaskSpan*>(spans_.get() + kSpanHeader) : nullptr;
}

void YAlphaMask::Allocate(YPixelSize size) {
    // The old contents go first, so a size past the limit throws with the mask already empty.
    Clear();
    if (size.width < 1 || size.height < 1) return;
    // Widened before multiplying: 65536 x 65536 does not fit in 32 bits and would slip past the
    // limit.
    const int64_t count = static_cast<int64_t>(size.width) * size.height;
    if (count > ImagePixelLimit()) throw std::bad_alloc();
    bytes_ = AllocateImageBytes(count);
    SetDimensions(size.width, size.height);
}

void YAlphaMask::Read(YStream& stream) {
    char tag[4];
    ReadExactly(stream, tag, 4);
    if (std::memcmp(tag, "MASK", 4) != 0) ThrowInvalidMask();
    const int32_t width = ReadInt32(stream);
    const int32_t height = ReadInt32(stream);
    // These two words must still be consumed, or the coverage bytes would be read 8 bytes too
    // early.
    ReadInt32(stream);
    ReadInt32(stream);
    // The size comes from outside: bound it before anything is allocated.
    if (width < 0 || height < 0) ThrowInvalidMask();
    const int64_t count = static_cast<int64_t>(width) * height;
    if (count > ImagePixelLimit()) ThrowInvalidMask();
    const int64_t remaining = RemainingBytes(stream);
    // A header claiming 1000 x 1000 with 500 bytes left fails here, with the old mask intact.
    if (remaining >= 0 && count > remaining) YStream::ThrowIncompleteRead();

    // The old mask is given up from here on, so the checks of the header have to come before this
    // step.
    Clear();
    bytes_ = AllocateImageBytes(count);
    SetDimensions(width, height);
    MarkChanged();
    ReadExactly(stream, bytes_.get(), count);
}

void YAlphaMask::LoadFromMemory(const void* data, int64_t size, bool compressed) {
    if (compressed) {
        // Any YException counts as "not compressed", including a wrong tag in the inflated data.
        // If the plain form fails too, the caller sees the error of that second attempt.
        try {
            YMemoryStream block;
            block.Attach(const_cast<void*>(data), size);  // read only
            YZlibStream inflating;
            inflating.Init(&block, false, 0);
            Read(inflating);
            return;
        } catch (const YException&) {
            // Not compressed after all: read as the plain form below.
        }
    }
    YMemoryStream block;
    block.Attach(const_cast<void*>(data), size);
    Read(block);
}

void YAlphaMask::CopyResized(const YAlphaMask& source, YPixelSize size, int32_t filter) {
    // Allocate would free the source's bytes before they were read, so a mask copied onto itself
    // goes through Resize and its temporary.
    if (&source == this) {
        Resize(size, filter);
        return;
    }
    // The shortcut compares with the source's size: a reused target must still get the
    // source at the requested size.
    if (size == source.Size()) {
        Allocate(size);
        if (bytes_ && source.bytes_) std::memcpy(bytes_.get(), source.bytes_.get(), static_cast<size_t>(width_) * height_);
    } else {
        Allocate(size);
        if (bytes_) {
            // Growing in width replaces nearest sampling by bilinear: 10 to 20 columns with filter
            // 0 runs as filter 1.
            if (source.width_ < size.width && filter < 2) filter = 1;
            // Edges are inclusive, hence the - 1. StretchCopy writes the clipped rectangle back,
            // so it gets a local one.
            YPixelRect rect{0, 0, width_ - 1, height_ - 1};
            StretchCopy(*this, rect, source, 0.0f, 0.0f, static_cast<float>(source.width_ - 1),
                        static_cast<float>(source.height_ - 1), 255, filter);
        }
    }
    MarkChanged();
}

void YAlphaMask::Resize(YPixelSize size, int32_t filter) {
    if (size == Size()) return;
    // The result is built aside, so this mask stays whole if the allocation throws. Its bytes then
    // move over without a copy, while Clear drops the spans and caches that belonged to the old
    // size.
    YAlphaMask resized;
    resized.CopyResized(*this, size, filter);
    Clear();
    bytes_ = std::move(resized.bytes_);
    SetDimensions(resized.width_, resized.height_);
    MarkChanged();
}

void YAlphaMask::Rotate(YAlphaMask& target, bool clockwise) const {
    // Allocate clears the target, so rotating a mask into itself reads from a copy.
    if (&target == this) {
        YAlphaMask copy;
        copy.CopyResized(*this, Size(), 0);
        copy.Rotate(target, clockwise);
        return;
    }
    target.Allocate({height_, width_});
    if (target.bytes_)
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x) {
                // In a mask 3 wide and 2 high, pixel (0, 0) goes to row 0, column 1 clockwise, and
                // to row 2, column 0 counter-clockwise.
                if (clockwise) target.Row(x)[height_ - 1 - y] = Row(y)[x];
                else target.Row(width_ - 1 - x)[y] = Row(y)[x];
            }
    target.MarkChanged();
}

void YAlphaMask::RotateCounterClockwise(YAlphaMask& target) const { Rotate(target, false); }
void YAlphaMask::RotateClockwise(YAlphaMask& target) const { Rotate(target, true); }

void YAlphaMask::StretchCopy(YAlphaMask& destination, YPixelRect& rect, const YAlphaMask& source, float sourceLeft,
                             float sourceTop, float sourceRight, float sourceBottom, uint8_t factor, int32_t filter) {
    stretch_detail::StretchMapping m;
    if (!stretch_detail::MapStretch(rect, destination.ClipRect(), source.width_, source.height_, sourceLeft, sourceTop,
                                    sourceRight, sourceBottom, m))
        return;
    if (!destination.bytes_ || !source.bytes_) return;
    // Bilinear sampling reads a second row and column, so a source with a side below 2 falls back
    // to nearest.
    const bool nearest = filter == 0 || source.width_ < 2 || source.height_ < 2;
    if (!nearest && filter != 1 && filter != 2) return;
    const float lastX = static_cast<float>(source.width_ - 1), lastY = static_cast<float>(source.height_ - 1);
    for (int32_t y = m.rect.top; y <= m.rect.bottom; ++y) {
        const float fy = static_cast<float>(y - m.rect.top) * m.stepY + m.sourceTop;
        uint8_t* out = destination.Row(y);
        if (nearest) {
            const uint8_t* row = source.Row(std::clamp(RoundEven(fy), 0, source.height_ - 1));
            for (int32_t x = m.rect.left; x <= m.rect.right; ++x) {
                const float fx = static_cast<float>(x - m.rect.left) * m.stepX + m.sourceLeft;
                const uint32_t s = row[std::clamp(RoundEven(fx), 0, source.width_ - 1)];
                // Adding 1 to the sample makes factor 255 exact: 255 x (100 + 1) >> 8 is 100, and
                // 255 stays 255.
                out[x] = static_cast<uint8_t>((factor * (s + 1)) >> 8);
            }
            continue;
        }
        const float cy = ClampCoordinate(fy, lastY);
        // Held one row short of the end so that y0 + 1 exists. With 4 rows and cy = 3, y0 is 2 and
        // v is 1, which takes the last row in full.
        const int32_t y0 = std::min(static_cast<int32_t>(cy), source.height_ - 2);
        const float v = cy - static_cast<float>(y0);
        const uint8_t* upper = source.Row(y0);
        const uint8_t* lower = source.Row(y0 + 1);
        for (int32_t x = m.rect.left; x <= m.rect.right; ++x) {
            const float fx = ClampCoordinate(static_cast<float>(x - m.rect.left) * m.stepX + m.sourceLeft, lastX);
            const int32_t x0 = std::min(static_cast<int32_t>(fx), source.width_ - 2);
            const float u = fx - static_cast<float>(x0);
            const int32_t a = static_cast<int32_t>(upper[x0] * (1.0f - u) + upper[x0 + 1] * u) & 0xFF;
            const int32_t b = static_cast<int32_t>(lower[x0] * (1.0f - u) + lower[x0 + 1] * u) & 0xFF;
            // The + 1 belongs to the scaling by factor below, as in the nearest branch, and puts c
            // in 1..256.
            const int32_t c = (static_cast<int32_t>(b * v + a * (1.0f - v)) & 0xFF) + 1;
            out[x] = static_cast<uint8_t>((factor * c) >> 8);
        }
    }
    destination.MarkChanged();
}

}  // namespace veltrane::inline graphics
