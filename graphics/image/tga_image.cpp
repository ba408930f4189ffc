// The TGA reader: colour-mapped images (8-bit indices), grey, 16-, 24- and 32-bit images, raw or
// run-length encoded, stored from the bottom row up unless the descriptor says otherwise.
#include <algorithm>
#include <cstring>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/image/image_checks.h"
#include "graphics/image/tga_header.h"
#include "io/streams/file_stream.h"
#include "io/streams/stream.h"
#include "xml/resources/resource_library.h"

namespace veltrane::inline graphics {

namespace {

[[noreturn]] void ThrowInvalid(const char* detail) {
    YString message("Invalid file contents. ");
    message.Append(YString(detail));
    throw YException(message, YException::kIo);
}

[[noreturn]] void ThrowCorrupt() { throw YException("TGA image file is corrupt.", YException::kIo); }

/// Before the pixels are allocated: whether the rest of the stream can hold `count` pixels of
/// `bytesPerItem` bytes (run-length packets give at most 128 items for 2 bytes). A claim it
/// cannot hold fails as the reader's path fails on data cut short: the incomplete-read error
/// where it reads through the packet source, else the corrupt-file error.
void CheckHeld(YStream& stream, int64_t count, int32_t bytesPerItem, bool runLength, bool throughSource) {
    const bool held = runLength ? StreamCanHold(stream, count, 64) : StreamCanHold(stream, count * bytesPerItem, 1);
    if (held) return;
    if (throughSource) YStream::ThrowIncompleteRead();
    ThrowCorrupt();
}

/// Buffered reading of single pixels or indices for the run-length decoder.
class TgaSource {
public:
    explicit TgaSource(YStream& stream) : stream_(stream) {}

    /// `count` bytes; a short read is the stream's incomplete-read error.
    const uint8_t* Take(int32_t count) {
        if (end_ - next_ < count) Refill();
        if (end_ - next_ < count) YStream::ThrowIncompleteRead();
        const uint8_t* bytes = buffer_ + next_;
        next_ += count;
        return bytes;
    }

private:
    void Refill() {
        std::memmove(buffer_, buffer_ + next_, static_cast<size_t>(end_ - next_));
        end_ -= next_;
        next_ = 0;
        while (end_ < static_cast<int32_t>(sizeof(buffer_))) {
            const int64_t got = stream_.Read(buffer_ + end_, static_cast<int64_t>(sizeof(buffer_)) - end_);
            if (got <= 0) break;
            end_ += static_cast<int32_t>(got);
        }
    }

    YStream& stream_;
    uint8_t buffer_[4096];
    int32_t next_ = 0;
    int32_t end_ = 0;
};

/// The pixel of one 8-, 16-, 24- or 32-bit sample of an image without colour map.
uint32_t TgaPixel(const uint8_t* p, int32_t depth, bool attributeBits) {
    switch (depth) {
        case 8: return 0xFF000000u | p[0] * 0x010101u;
        case 16: {
            const uint32_t w = p[0] | static_cast<uint32_t>(p[1]) << 8;
            const uint32_t b = (w & 31) << 3, g = ((w >> 5) & 31) << 3, r = ((w >> 10) & 31) << 3;
            // Without attribute bits the top bit means nothing: the pixel is opaque.
            const uint32_t a = !attributeBits ? 255 : (w & 0x8000) ? 128 : 0;
            return a << 24 | r << 16 | g << 8 | b;
        }
        case 24: return 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        default:
            return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
                   static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
}

/// Decodes run-length packets of `bytesPerItem`-byte items until `count` items are written; a
/// packet that runs past the last item stops there and its surplus is dropped.
template <typename Store>
void DecodeRuns(TgaSource& source, int64_t count, int32_t bytesPerItem, Store&& store) {
    int64_t done = 0;
    while (done < count) {
        const uint8_t header = *source.Take(1);
        const int64_t length = std::min<int64_t>((header & 127) + 1, count - done);
        if (header & 128) {
            const uint8_t* item = source.Take(bytesPerItem);
            for (int64_t i = 0; i < length; ++i) store(done++, item);
        } else {
            // Raw items beyond the last pixel are never read.
            for (int64_t i = 0; i < length; ++i) store(done++, source.Take(bytesPerItem));
        }
    }
}

}  // namespace

void YBitmap::LoadTga(YStream& stream, bool expand) {
    Clear();
    uint8_t bytes[kTgaHeaderSize];
    int64_t got = 0;
    while (got < kTgaHeaderSize) {
        const int64_t n = stream.Read(bytes + got, kTgaHeaderSize - got);
        if (n <= 0) ThrowInvalid("No TGA header present.");
        got += n;
    }
    const TgaHeader header = TgaHeader::Parse(bytes);
    stream.Seek(header.idLength, 1);
    const int32_t width = header.width, height = header.height;
    const int64_t count = static_cast<int64_t>(width) * height;
    const bool runLength = (header.imageType & 8) != 0;

    if (header.colourMapType != 0) {
        // Entries are 24- or 32-bit colours, indices 8-bit.
        if (header.colourMapLength > 256 || (header.colourMapEntryBits != 24 && header.colourMapEntryBits != 32) ||
            header.depth != 8)
            ThrowInvalid("Invalid TGA header.");
        if (width == 0 || height == 0) return;
        CheckImagePixels(width, height, "TGA");
        CheckHeld(stream, count, 1, runLength, runLength);
        uint32_t palette[256];
        std::memset(palette, 0xFF, sizeof(palette));
        const int32_t entryBytes = header.colourMapEntryBits / 8;
        uint8_t map[256 * 4];
        ReadExact(stream, map, static_cast<int64_t>(header.colourMapLength) * entryBytes);
        for (int32_t i = 0; i < header.colourMapLength; ++i) {
            const uint8_t* e = map + i * entryBytes;
            palette[i] = (entryBytes == 4 ? static_cast<uint32_t>(e[3]) << 24 : 0xFF000000u) |
                         static_cast<uint32_t>(e[2]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[0];
        }
        if (expand) {
            SetSize({width, height});
            uint32_t* pixels = Pixels();
            if (runLength) {
                TgaSource source(stream);
                DecodeRuns(source, count, 1, [&](int64_t i, const uint8_t* p) { pixels[i] = palette[*p]; });
            } else {
                uint8_t chunk[4096];
                for (int64_t done = 0; done < count;) {
                    const int64_t n = std::min<int64_t>(sizeof(chunk), count - done);
                    if (stream.Read(chunk, n) != n) ThrowCorrupt();
                    for (int64_t i = 0; i < n; ++i) pixels[done + i] = palette[chunk[i]];
                    done += n;
                }
            }
        } else {
            CreatePaletteSystemBitmap({width, height}, palette);
            uint8_t* indices = Indices();
            if (runLength) {
                TgaSource source(stream);
                DecodeRuns(source, count, 1, [&](int64_t i, const uint8_t* p) { indices[i] = *p; });
            } else {
                int64_t done = 0;
                while (done < count) {
                    const int64_t n = stream.Read(indices + done, count - done);
                    if (n <= 0) ThrowCorrupt();
                    done += n;
                }
            }
        }
    } else {
        if (width == 0 || height == 0) return;
        CheckImagePixels(width, height, "TGA");
        const int32_t depth = header.depth;
        if (depth == 8 || depth == 16 || depth == 24 || depth == 32)
            CheckHeld(stream, count, depth / 8, runLength, runLength || depth != 32);
        SetSize({width, height});
        MarkChanged();
        if (depth == 8 || depth == 16 || depth == 24 || depth == 32) {
            const int32_t bytesPerPixel = depth / 8;
            const bool attributeBits = (header.descriptor & 0x0F) != 0;
            uint32_t* pixels = Pixels();
            if (runLength || depth != 32) {
                TgaSource source(stream);
                if (runLength)
                    DecodeRuns(source, count, bytesPerPixel,
                               [&](int64_t i, const uint8_t* p) { pixels[i] = TgaPixel(p, depth, attributeBits); });
                else
                    for (int64_t i = 0; i < count; ++i)
                        pixels[i] = TgaPixel(source.Take(bytesPerPixel), depth, attributeBits);
            } else {
                // B, G, R, A in the file is the pixel layout in memory.
                int64_t done = 0;
                while (done < count * 4) {
                    const int64_t n = stream.Read(reinterpret_cast<uint8_t*>(pixels) + done, count * 4 - done);
                    if (n <= 0) ThrowCorrupt();
                    done += n;
                }
            }
        }
    }
    if ((header.descriptor & 0x20) == 0) FlipVertical();
    ResetClipRect();
}

void YBitmap::LoadTgaFile(const YString& path, bool expand) {
    YFileStream file(path, YFileStream::kRead);
    LoadTga(file, expand);
}

void YBitmap::LoadTgaResource(YResource& resource, bool expand) { LoadTga(resource.GetStream(), expand); }

}  // namespace veltrane::inline graphics
