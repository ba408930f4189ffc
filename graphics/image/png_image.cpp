// PNG reading and writing through libpng. libpng reports errors by longjmp: the functions that
// call setjmp hold no object with a destructor, and every C++ exception of a stream is caught in
// the callback, kept, and thrown again once libpng has returned.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <exception>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/image/image_checks.h"
#include "io/files/whole_file_writer.h"
#include "io/streams/file_stream.h"
#include "io/streams/stream.h"

namespace veltrane::inline graphics {

namespace {

/// What the callbacks share with the caller; lives outside the frames libpng jumps across.
struct PngIo {
    YStream* stream = nullptr;
    std::exception_ptr streamError;  // the stream's own failure, thrown again by the caller
    bool paletteError = false;       // libpng refused the PLTE chunk
    bool tooLarge = false;
};

PngIo& IoOf(png_structp png) { return *static_cast<PngIo*>(png_get_error_ptr(png)); }

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
    if (message && std::strncmp(message, "PLTE", 4) == 0) IoOf(png).paletteError = true;
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngReadData(png_structp png, png_bytep data, size_t length) {
    PngIo& io = IoOf(png);
    int64_t got = 0;
    bool failed = false;
    try {
        got = io.stream->Read(data, static_cast<int64_t>(length));
    } catch (...) {
        io.streamError = std::current_exception();
        failed = true;
    }
    // Outside the handler: png_error leaves by longjmp.
    if (failed || got != static_cast<int64_t>(length)) png_error(png, "read error");
}

void PngWriteData(png_structp png, png_bytep data, size_t length) {
    PngIo& io = IoOf(png);
    bool failed = false;
    try {
        io.stream->Write(data, static_cast<int64_t>(length));
    } catch (...) {
        io.streamError = std::current_exception();
        failed = true;
    }
    if (failed) png_error(png, "write error");
}

void PngFlushData(png_structp png) {
    PngIo& io = IoOf(png);
    bool failed = false;
    try {
        io.stream->Flush();
    } catch (...) {
        io.streamError = std::current_exception();
        failed = true;
    }
    if (failed) png_error(png, "flush error");
}

/// Decodes into the bitmap; false when libpng failed. Palette images and plain grey images keep
/// the palette form (one index byte per pixel); every other kind is expanded by libpng to
/// B, G, R, A bytes straight into the pixel rows. Interlaced images are read pass by pass into
/// the same rows, which libpng fills in place.
bool ReadPngImage(png_structp png, png_infop info, PngIo& io, YBitmap& bitmap) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &io, PngReadData);
    const png_uint_32 side = static_cast<png_uint_32>(std::min<int64_t>(ImagePixelLimit(), PNG_USER_WIDTH_MAX));
    png_set_user_limits(png, side, side);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (static_cast<int64_t>(width) * height > ImagePixelLimit()) {
        io.tooLarge = true;
        return false;
    }
    // The filtered rows the header claims, before any is allocated: deflate gives at most 1032
    // bytes for one, so data too short for them fails as data cut short does.
    const int64_t rowBits = static_cast<int64_t>(width) * png_get_channels(png, info) * depth;
    const int64_t filtered = interlace == PNG_INTERLACE_NONE ? static_cast<int64_t>(height) * (1 + (rowBits + 7) / 8)
                                                             : rowBits / 8 * height;
    if (!StreamCanHold(*io.stream, filtered, 1032)) png_error(png, "image data cut short");
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool paletteForm = colourType == PNG_COLOR_TYPE_PALETTE || (colourType == PNG_COLOR_TYPE_GRAY && !hasTrns);

    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) {
        if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_packing(png);
        else png_set_expand_gray_1_2_4_to_8(png);
    }
    if (!paletteForm) {
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        if (hasTrns) png_set_tRNS_to_alpha(png);
        else if (colourType == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);

    uint8_t* first = nullptr;
    size_t stride = 0;
    if (paletteForm) {
        if (rowBytes != width) png_error(png, "unexpected row size");
        uint32_t palette[256];
        std::memset(palette, 0xFF, sizeof(palette));
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
            png_colorp entries = nullptr;
            int count = 0;
            if (png_get_PLTE(png, info, &entries, &count) != 0) {
                if (count > 256) {
                    io.paletteError = true;
                    return false;
                }
                for (int i = 0; i < count; ++i)
                    palette[i] = 0xFF000000u | static_cast<uint32_t>(entries[i].red) << 16 |
                                 static_cast<uint32_t>(entries[i].green) << 8 | entries[i].blue;
            }
            png_bytep alphas = nullptr;
            int alphaCount = 0;
            if (hasTrns && png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) != 0)
                for (int i = 0; i < std::min(alphaCount, 256); ++i)
                    palette[i] = (palette[i] & 0x00FFFFFFu) | static_cast<uint32_t>(alphas[i]) << 24;
        } else {
            for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i * 0x010101u;
        }
        bitmap.CreatePaletteSystemBitmap({w, h}, palette);
        first = bitmap.Indices();
        stride = width;
    } else {
        if (rowBytes != static_cast<size_t>(width) * 4) png_error(png, "unexpected row size");
        bitmap.SetSize({w, h});
        first = reinterpret_cast<uint8_t*>(bitmap.Pixels());
        stride = rowBytes;
    }
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, first + y * stride, nullptr);
    return true;
}

bool WritePngImage(png_structp png, png_infop info, PngIo& io, const YBitmap& bitmap) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &io, PngWriteData, PngFlushData);
    png_set_compression_level(png, 9);
    const png_uint_32 width = static_cast<png_uint_32>(bitmap.Width());
    const png_uint_32 height = static_cast<png_uint_32>(bitmap.Height());
    const bool palette = bitmap.IsPalette();
    png_set_IHDR(png, info, width, height, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        png_color entries[256];
        png_byte alphas[256];
        bool translucent = false;
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = bitmap.Palette()[i];
            entries[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
            alphas[i] = static_cast<png_byte>(c >> 24);
            translucent |= alphas[i] != 255;
        }
        png_set_PLTE(png, info, entries, 256);
        if (translucent) png_set_tRNS(png, info, alphas, 256, nullptr);
    }
    png_write_info(png, info);
    if (!palette) png_set_bgr(png);
    const uint8_t* first = palette ? bitmap.Indices() : reinterpret_cast<const uint8_t*>(bitmap.Pixels());
    const size_t stride = palette ? width : static_cast<size_t>(width) * 4;
    for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, first + y * stride);
    png_write_end(png, info);
    return true;
}

/// After libpng has returned: the stream's own failure first, else what libpng ran into.
[[noreturn]] void ThrowPngFailure(const PngIo& io) {
    if (io.streamError) std::rethrow_exception(io.streamError);
    if (io.tooLarge) ThrowImageTooLarge("PNG");
    if (io.paletteError) throw YException("Error loading PNG palette.", YException::kIo);
    throw YException("Error loading a PNG file.", YException::kIo);
}

}  // namespace

void YBitmap::LoadPng(YStream& stream) {
    Clear();
    PngIo io;
    io.stream = &stream;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, PngError, PngWarning);
    if (!png) throw YException("Could not initialize libpng.", YException::kOpen);
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw YException("Could not initialize libpng info structure.", YException::kOpen);
    }
    struct Release {
        png_structp& png;
        png_infop& info;
        ~Release() { png_destroy_read_struct(&png, &info, nullptr); }
    } release{png, info};
    if (!ReadPngImage(png, info, io, *this)) ThrowPngFailure(io);
}

void YBitmap::SavePng(YStream& stream) const {
    if (Width() < 1 || Height() < 1 || IsEmpty())
        throw YException("Empty image cannot be saved to PNG.", YException::kInvalidArgument);
    PngIo io;
    io.stream = &stream;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, PngError, PngWarning);
    if (!png) throw YException("Could not initialize libpng.", YException::kOpen);
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw YException("Could not initialize libpng info structure.", YException::kOpen);
    }
    struct Release {
        png_structp& png;
        png_infop& info;
        ~Release() { png_destroy_write_struct(&png, &info); }
    } release{png, info};
    if (!WritePngImage(png, info, io, *this)) ThrowPngFailure(io);
}

bool YBitmap::ReadPngSize(YStream& stream, YPixelSize& size) {
    // The signature, then the first chunk, which must be IHDR: its length (13), its type, and
    // the width and height as big-endian 32-bit numbers (at most 2^31 - 1).
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t head[24];
    int64_t got = 0;
    while (got < 24) {
        const int64_t n = stream.Read(head + got, 24 - got);
        if (n <= 0) return false;
        got += n;
    }
    if (std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    const auto number = [&head](int at) {
        return static_cast<uint32_t>(head[at]) << 24 | static_cast<uint32_t>(head[at + 1]) << 16 |
               static_cast<uint32_t>(head[at + 2]) << 8 | head[at + 3];
    };
    const uint32_t width = number(16), height = number(20);
    if (number(8) != 13 || width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return false;
    size = {static_cast<int32_t>(width), static_cast<int32_t>(height)};
    return true;
}

void YBitmap::LoadPngFile(const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    LoadPng(file);
}

void YBitmap::SavePngFile(const YString& path) const {
    YWholeFileWriter writer(path);
    SavePng(writer.Stream());
    writer.Commit();
}

}  // namespace veltrane::inline graphics
