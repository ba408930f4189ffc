// Loading image files by extension, the YIMG container, and the row-delta decoders of style data.
#include <algorithm>
#include <cstring>

#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/image/image_checks.h"
#include "graphics/image/tga_header.h"
#include "io/compression/zlib_stream.h"
#include "io/streams/file_stream.h"
#include "io/streams/size_stream.h"

namespace veltrane::inline graphics {

namespace {

constexpr int32_t kYimgHeaderSize = 36;
constexpr int32_t kYimgMaxSide = 262144;

[[noreturn]] void ThrowYimgCorrupt() { throw YException("YIMG file is corrupt.", YException::kGeneral); }

int32_t LittleEndian32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

/// Reads `count` bytes of an inflating stream, one per pixel, into the alpha byte of each pixel.
void ReadAlphaBytes(YStream& stream, uint32_t* pixels, int64_t count) {
    uint8_t chunk[4096];
    for (int64_t done = 0; done < count;) {
        const int64_t n = std::min<int64_t>(sizeof(chunk), count - done);
        ReadExact(stream, chunk, n);
        for (int64_t i = 0; i < n; ++i)
            pixels[done + i] = (pixels[done + i] & 0x00FFFFFFu) | static_cast<uint32_t>(chunk[i]) << 24;
        done += n;
    }
}

/// Every alpha from pixel `block` on was stored as its difference to the alpha at the same
/// place in the first block of `block` pixels.
void UndoFirstBlockPredictor(uint32_t* pixels, int64_t count, int64_t block) {
    auto* bytes = reinterpret_cast<uint8_t*>(pixels);
    for (int64_t k = block; k < count; ++k)
        bytes[k * 4 + 3] = static_cast<uint8_t>(bytes[k * 4 + 3] + bytes[(k % block) * 4 + 3] + 128);
}

/// Whether the file starts with a TGA header the reader can use.
bool HasPlausibleTgaHeader(const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    uint8_t bytes[kTgaHeaderSize];
    if (file.Read(bytes, kTgaHeaderSize) != kTgaHeaderSize) return false;
    return TgaHeader::Parse(bytes).IsPlausible(file.GetSize());
}

bool IsExtension(const YString& extension, const char* name) { return CompareTextNoCase(extension, YString(name)) == 0; }

}  // namespace

void YBitmap::Load(const YString& path) {
    MarkChanged();
    const YString extension = GetFileExtension(path);
    // Each reader that matches the extension is tried; a failure falls through to TGA.
    const auto attempt = [](auto&& load) {
        try {
            load();
            return true;
        } catch (const YException&) {
            return false;
        }
    };
    const auto fromFile = [&](void (YBitmap::*reader)(YStream&)) {
        return attempt([&] {
            YFileStream file(path, YFileStream::kRead);
            (this->*reader)(file);
        });
    };
    if (IsExtension(extension, "png") && fromFile(&YBitmap::LoadPng)) return;
    if (IsExtension(extension, "yimg") && fromFile(&YBitmap::LoadYimg)) return;
    if ((IsExtension(extension, "jpg") || IsExtension(extension, "jpeg")) && fromFile(&YBitmap::LoadJpeg)) return;
    if (IsExtension(extension, "gif") && fromFile(&YBitmap::LoadGif)) return;
    if ((IsExtension(extension, "tif") || IsExtension(extension, "tiff")) && attempt([&] { LoadTiff(path); })) return;
    // TGA has no signature: only a file that starts like one is read as one.
    bool tga = false;
    attempt([&] { tga = HasPlausibleTgaHeader(path); });
    if (tga && attempt([&] { LoadTgaFile(path, false); })) return;
    throw YException::FromFormat(YString(), YFormat("Could not load image \"{0}\".").AddText(path), YException::kGeneral);
}

void YBitmap::LoadYimg(YStream& stream) {
    uint8_t header[kYimgHeaderSize];
    ReadExact(stream, header, kYimgHeaderSize);
    const int32_t width = LittleEndian32(header + 4);
    const int32_t height = LittleEndian32(header + 8);
    const int32_t predictorRows = LittleEndian32(header + 12);
    const int32_t kind = LittleEndian32(header + 16);
    const int32_t jpegSize = LittleEndian32(header + 20);
    const int32_t alphaSize = LittleEndian32(header + 24);
    if (std::memcmp(header, "YIMG", 4) != 0 || width < 0 || width > kYimgMaxSide || height < 0 || height > kYimgMaxSide)
        ThrowYimgCorrupt();
    const int64_t count = static_cast<int64_t>(width) * height;

    if (kind == 0) {
        CheckImagePixels(width, height, "YIMG");
        // Deflated pixels: at most 1032 bytes from one; a claim the rest cannot hold is cut short.
        if (!StreamCanHold(stream, count * 4, 1032)) YStream::ThrowIncompleteRead();
        SetSize({width, height});
        if (!Pixels()) return;
        YZlibStream inflater;
        inflater.outputLimit = count * 4;
        inflater.Init(&stream, false, 100);
        ReadExact(inflater, Pixels(), count * 4);
    } else if (kind == 1) {
        LoadJpeg(stream);
    } else if (kind == 2) {
        if (jpegSize < 0 || alphaSize < 0) ThrowYimgCorrupt();
        // The JPEG reader judges its claim by the part's size: no more than the stream still holds.
        const int64_t left = StreamBytesLeft(stream);
        YSizeStream jpegPart;
        jpegPart.Init(&stream, left >= 0 ? std::min<int64_t>(jpegSize, left) : jpegSize, false);
        LoadJpeg(jpegPart);
        // The predictor and the alpha count come from the header: the picture must match it.
        if (Width() != width || Height() != height) ThrowYimgCorrupt();
        // The JPEG reader may stop short of its part: skip to the alpha part.
        uint8_t rest[4096];
        while (jpegPart.Read(rest, sizeof(rest)) > 0) {
        }
        YSizeStream alphaPart;
        alphaPart.Init(&stream, alphaSize, false);
        YZlibStream inflater;
        inflater.outputLimit = count;
        inflater.Init(&alphaPart, false, 100);
        ExpandPalette();
        if (!Pixels()) return;
        ReadAlphaBytes(inflater, Pixels(), count);
        const int64_t block = static_cast<int64_t>(predictorRows) * width;
        if (predictorRows > 0 && block < count) UndoFirstBlockPredictor(Pixels(), count, block);
    } else {
        throw YException("Unknown YIMG file type. Please update the software.", YException::kGeneral);
    }
}

void YBitmap::DecodeRowDelta(int32_t rows) {
    ExpandPalette();
    const int64_t count = static_cast<int64_t>(Width()) * Height();
    const int64_t distance = static_cast<int64_t>(rows) * Width();
    if (rows < 1 || distance >= count || !Pixels()) return;
    auto* bytes = reinterpret_cast<uint8_t*>(Pixels());
    for (int64_t i = distance * 4; i < count * 4; ++i)
        bytes[i] = static_cast<uint8_t>(bytes[i] + bytes[i - distance * 4] + 128);
    MarkChanged();
}

void YBitmap::ReadAlphaWithDelta(YStream& stream, int32_t rows) {
    ExpandPalette();
    const int64_t count = static_cast<int64_t>(Width()) * Height();
    if (!Pixels()) return;
    ReadAlphaBytes(stream, Pixels(), count);
    const int64_t block = static_cast<int64_t>(rows) * Width();
    if (rows < Height() && block > 0) UndoFirstBlockPredictor(Pixels(), count, block);
    MarkChanged();
}

}  // namespace veltrane::inline graphics
