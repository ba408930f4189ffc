// TIFF reading through libtiff over a file stream. libtiff reports errors through the handler
// given to this handle alone and returns a failure; the stream callbacks never let an exception
// into libtiff: they keep it and report a failure, and it is thrown once libtiff has returned.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/text/utf8_codec.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/image/image_checks.h"
#include "graphics/image/tiff_reader.h"
#include "io/streams/file_stream.h"

namespace veltrane::inline graphics {

// State that the reader's methods share with the libtiff callbacks. Its address is handed to
// libtiff as client data and as the error handler's user data, so it must not move while the
// handle is open; the unique_ptr in TiffReader keeps it in place.
struct TiffReader::Impl {
    TIFF* handle = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t photometric = 0;
    uint16_t bitsPerSample = 0;
    uint16_t samplesPerPixel = 1;
    uint16_t alphaKind = 0;  // EXTRASAMPLE_* of the first extra sample, 0 when none
    // Bytes in one decoded row as libtiff counts them, which LoadTiff compares with width *
    // samples before it reads pixels.
    int64_t rowSize = 0;
    uint32_t nextRow = 0;
    std::vector<uint8_t> row;
    YFileStream file;
    std::string message;  // libtiff's last error
    std::exception_ptr streamError;

    // Picks the most specific cause: a kept stream exception first, then libtiff's message, then
    // the fallback. The exchange empties the slot before the rethrow, so a later failure cannot
    // throw the same exception again.
    [[noreturn]] void Fail(const char* fallback) {
        if (streamError) std::rethrow_exception(std::exchange(streamError, nullptr));
        const YString text = message.empty() ? YString(fallback) : YString::FromLatin1(message);
        throw YException(text, YException::kIo);
    }
};

namespace {

using Impl = TiffReader::Impl;

Impl& ImplOf(thandle_t client) { return *static_cast<Impl*>(client); }

// Each call replaces the message, so the last error wins. vsnprintf cuts the text at 511
// characters plus the terminator. The non-zero return tells libtiff that the error is dealt with,
// which keeps it from the process-wide handlers.
int TiffErrorHandler(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof(text), format, arguments);
    auto* impl = static_cast<Impl*>(user);
    impl->message = module && *module ? std::string(module) + ": " + text : std::string(text);
    return 1;
}

// Drops warnings; returning 1 also keeps them from libtiff's global handler.
int TiffWarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

/// Runs a stream operation for libtiff; an exception is kept and `failed` returned instead.
template <typename Result, typename Operation>
Result Guarded(Impl& impl, Result failed, Operation&& operation) {
    try {
        return operation();
    } catch (...) {
        // Must not unwind through libtiff's C frames, so the exception waits here until Fail
        // rethrows it.
        impl.streamError = std::current_exception();
        return failed;
    }
}

tmsize_t TiffReadProc(thandle_t client, void* buffer, tmsize_t size) {
    Impl& impl = ImplOf(client);
    return Guarded<tmsize_t>(impl, -1, [&] { return static_cast<tmsize_t>(impl.file.Read(buffer, size)); });
}

// Claims that all bytes were written but stores nothing; the handle is only opened for reading.
tmsize_t TiffWriteProc(thandle_t, void*, tmsize_t size) { return size; }

toff_t TiffSeekProc(thandle_t client, toff_t offset, int origin) {
    Impl& impl = ImplOf(client);
    return Guarded<toff_t>(impl, static_cast<toff_t>(-1), [&] {
        // The cast back to signed restores negative offsets, which arrive wrapped in the unsigned
        // toff_t. The position is then read from the stream, because for a relative origin the
        // offset alone is not the answer.
        impl.file.Seek(static_cast<int64_t>(offset), origin);
        return static_cast<toff_t>(impl.file.GetPosition());
    });
}

// Leaves the stream open: Impl owns it, and TiffReader::Close closes it after TIFFClose has
// returned.
int TiffCloseProc(thandle_t) { return 0; }

toff_t TiffSizeProc(thandle_t client) {
    Impl& impl = ImplOf(client);
    return Guarded<toff_t>(impl, 0, [&] { return static_cast<toff_t>(impl.file.GetSize()); });
}

int TiffMapProc(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmapProc(thandle_t, void*, toff_t) {}

// Divides the alpha back out of a colour sample, rounding to nearest: value 64 with alpha 128
// gives (16320 + 64) / 128 = 128. A colour larger than its alpha would pass 255 and is clamped, as
// with 200 and alpha 100, which gives 510. Alpha 0 returns early to avoid dividing by zero.
uint8_t Unpremultiply(uint8_t value, uint8_t alpha) {
    if (alpha == 0) return 0;
    const uint32_t v = (static_cast<uint32_t>(value) * 255 + alpha / 2) / alpha;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

}  // namespace

TiffReader::TiffReader() : impl_(std::make_unique<Impl>()) {}

TiffReader::~TiffReader() { Close(); }

void TiffReader::Open(const YString& path) {
    // Lets one reader open several files in turn, and clears the alpha kind and stream error of
    // the previous one.
    Close();
    impl_->message.clear();
    impl_->file.Open(path, YFileStream::kRead);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) throw std::bad_alloc();
    // Set before the open call, so that errors raised while the directory is being read also reach
    // this reader.
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffErrorHandler, impl_.get());
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarningHandler, nullptr);
    // libtiff's own buffers (strips, tag arrays) stay within what an image of the limit needs,
    // with room for the directory of a small one.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options,
                                        static_cast<tmsize_t>(std::max<int64_t>(ImagePixelLimit() * 8, 16 << 20)));
    const std::string name = ToNative(path);
    // "m": never map the file; the procedures above are the only way in.
    impl_->handle = TIFFClientOpenExt(name.c_str(), "rm", impl_.get(), TiffReadProc, TiffWriteProc, TiffSeekProc,
                                      TiffCloseProc, TiffSizeProc, TiffMapProc, TiffUnmapProc, options);
    // The handle keeps its own copy of the settings, so the options are freed here, ahead of the
    // check, for success and failure alike.
    TIFFOpenOptionsFree(options);
    if (!impl_->handle) {
        // A stream failure during the open is rethrown as it was; the fallback text is not
        // reached, since streamError is set.
        if (impl_->streamError) impl_->Fail("");
        throw YException::FromFormat(YString(), YFormat("Error opening file \"{0}\".").AddText(path), YException::kOpen);
    }
    TIFF* tiff = impl_->handle;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &impl_->width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &impl_->height);
    uint16_t orientation = ORIENTATION_TOPLEFT;
    // A file without the tag passes as top-left; only a tag that names another orientation is
    // refused.
    if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) && orientation != ORIENTATION_TOPLEFT)
        throw YException("Invalid image orientation.", YException::kIo);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &impl_->photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &impl_->bitsPerSample);
    // A file without the tag gets libtiff's default of 1 bit and is refused here too. The row
    // loops in LoadTiff count on one byte per sample.
    if (impl_->bitsPerSample != 8)
        throw YException("The image does not have 8 bit-per-sample resolution.", YException::kIo);
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    // Contiguous storage puts the samples of a pixel side by side, which is what LoadTiff's step
    // of `samples` bytes per pixel needs.
    if (planar != PLANARCONFIG_CONTIG) throw YException("Only planar TIFF files are supported.", YException::kIo);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &impl_->samplesPerPixel);
    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    if (TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount > 0)
        impl_->alphaKind = extraKinds[0];
    CheckImagePixels(impl_->width, impl_->height, "TIFF");
    const tmsize_t scanline = TIFFScanlineSize(tiff);
    if (scanline <= 0) impl_->Fail("Error reading the TIFF file.");
    // The rows claimed must fit what the file holds at the best ratio of its coding (stored 1,
    // PackBits 64, deflate 1032, LZW about 2730, JPEG within that); otherwise reading fails as on
    // a cut-short strip. Codings with no such bound (zstd and LZMA runs) keep the pixel limit only.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    // Stays 0 for codings without a bound, which switches the size check below off.
    int64_t ratio = 0;
    switch (compression) {
        case COMPRESSION_NONE: ratio = 1; break;
        case COMPRESSION_PACKBITS: ratio = 64; break;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE: ratio = 1032; break;
        case COMPRESSION_LZW:
        case COMPRESSION_JPEG: ratio = 2731; break;
        default: break;
    }
    const int64_t rows = static_cast<int64_t>(impl_->height) * scanline;
    // For 1000 x 1000 RGB, rows is 3,000,000 and 2,995,904 remain after the allowance. Stored data
    // then needs a file of at least that many bytes, PackBits at least 46,811. Images of up to
    // 4096 decoded bytes are not checked.
    if (ratio > 0 && rows > 4096 && (rows - 4096) / ratio > impl_->file.GetSize())
        impl_->Fail("Error reading the TIFF file.");
    impl_->rowSize = scanline;
    // Allocated only after the checks above, so a false size in the header is refused before it
    // costs memory.
    impl_->row.assign(static_cast<size_t>(scanline), 0);
    impl_->nextRow = 0;
}

void TiffReader::Close() noexcept {
    // Has to come before the file is closed, since libtiff may still call the stream procedures.
    // Clearing the handle afterwards makes a second Close harmless.
    if (impl_->handle) TIFFClose(impl_->handle);
    impl_->handle = nullptr;
    try {
        if (impl_->file.IsOpen()) impl_->file.Close();
    } catch (const YException&) {
        // Nothing was written; a read-only close has nothing to report.
    }
    // Open sets this only when a file has extra samples, so an old value would otherwise carry
    // over to the next file.
    impl_->alphaKind = 0;
    impl_->streamError = nullptr;
}

bool TiffReader::IsOpen() const { return impl_->handle != nullptr; }
int32_t TiffReader::GetBitsPerSample() const { return impl_->bitsPerSample; }
int32_t TiffReader::GetSamplesPerPixel() const { return impl_->samplesPerPixel; }
int32_t TiffReader::GetPhotometric() const { return impl_->photometric; }
YPixelSize TiffReader::GetSize() const {
    return {static_cast<int32_t>(impl_->width), static_cast<int32_t>(impl_->height)};
}
int64_t TiffReader::GetRowSize() const { return impl_->rowSize; }

// EXTRASAMPLE_UNSPECIFIED is 0, the same as having no extra sample, and both give false.
bool TiffReader::HasAlpha() const {
    return impl_->alphaKind == EXTRASAMPLE_ASSOCALPHA || impl_->alphaKind == EXTRASAMPLE_UNASSALPHA;
}
bool TiffReader::HasAssociatedAlpha() const { return impl_->alphaKind == EXTRASAMPLE_ASSOCALPHA; }

void TiffReader::ReadPalette(uint32_t* palette) {
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    // The three arrays stay the property of libtiff. Their entries are 16 bits wide and only the
    // high byte is kept: red 0x8000, green 0x4000 and blue 0 become 0xFF804000.
    if (!TIFFGetField(impl_->handle, TIFFTAG_COLORMAP, &red, &green, &blue))
        throw YException("Could not retrieve image palette.", YException::kIo);
    // An 8-bit colour map has 1 << 8 entries.
    for (int i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u | static_cast<uint32_t>(red[i] >> 8) << 16 | static_cast<uint32_t>(green[i] >> 8) << 8 |
                     (blue[i] >> 8);
}

const uint8_t* TiffReader::ReadNextRow() {
    // Without this, a failure that brings no message of its own would be reported with an older
    // one.
    impl_->message.clear();
    if (TIFFReadScanline(impl_->handle, impl_->row.data(), impl_->nextRow, 0) < 0)
        impl_->Fail("Error reading the TIFF file.");
    // Moves on only after a successful read, so rows are requested strictly in order, as
    // compressed strips need.
    ++impl_->nextRow;
    return impl_->row.data();
}

void YBitmap::LoadTiff(const YString& path) {
    TiffReader reader;
    reader.Open(path);
    const YPixelSize size = reader.GetSize();
    const int32_t samples = reader.GetSamplesPerPixel();
    // Both loops below read width * samples bytes from each row, so a shorter row would be
    // overrun. The product is taken in 64 bits to avoid overflow.
    if (samples < 1 || reader.GetRowSize() < static_cast<int64_t>(size.width) * samples)
        throw YException("Error reading the TIFF file.", YException::kIo);
    if (reader.IsPalette() && samples == 1) {
        uint32_t palette[256];
        std::memset(palette, 0xFF, sizeof(palette));
        reader.ReadPalette(palette);
        CreatePaletteSystemBitmap(size, palette);
        // Indices lie packed, with row y starting at y * width and no padding between rows.
        for (int32_t y = 0; y < size.height; ++y)
            std::memcpy(Indices() + static_cast<int64_t>(y) * size.width, reader.ReadNextRow(),
                        static_cast<size_t>(size.width));
    } else if ((reader.IsGrey() && samples >= 1) || (reader.IsRgb() && samples >= 3)) {
        const int32_t colours = reader.IsRgb() ? 3 : 1;
        // Extra samples of another kind are skipped and the pixel becomes opaque. With RGB and
        // four samples, the alpha is in[3].
        const bool alpha = samples > colours && reader.HasAlpha();
        const bool associated = alpha && reader.HasAssociatedAlpha();
        const bool whiteIsZero = reader.GetPhotometric() == 0;
        SetSize(size);
        for (int32_t y = 0; y < size.height; ++y) {
            const uint8_t* in = reader.ReadNextRow();
            auto* out = reinterpret_cast<uint8_t*>(Row(y));
            // The input advances by all samples of the pixel, including unused extra ones, while
            // the output advances by four bytes.
            for (int32_t x = 0; x < size.width; ++x, in += samples, out += 4) {
                uint8_t r = in[0], g = in[0], b = in[0];
                if (colours == 3) {
                    g = in[1];
                    b = in[2];
                } else if (whiteIsZero) {
                    r = g = b = static_cast<uint8_t>(255 - in[0]);
                }
                const uint8_t a = alpha ? in[colours] : 255;
                // The bitmap receives colours that are not multiplied by alpha, so associated
                // alpha is divided out first.
                if (associated) {
                    r = Unpremultiply(r, a);
                    g = Unpremultiply(g, a);
                    b = Unpremultiply(b, a);
                }
                out[0] = b;
                out[1] = g;
                out[2] = r;
                out[3] = a;
            }
        }
    } else {
        // Reached by other photometric kinds such as CMYK, by palette files with more than one
        // sample and by RGB files with fewer than three.
        throw YException("Only palette, grey and RGB TIFF files are supported.", YException::kIo);
    }
    reader.Close();
}

}  // namespace veltrane::inline graphics
