/*
 * Builds image files in memory, or on disk for TIFF, from small specs, and decodes such bytes back
 * into bitmaps for the tests. PNG, JPEG, GIF and TIFF go through the libraries' writers, with
 * callbacks that append to a std::string where the library allows it; TGA and YIMG headers are put
 * together byte by byte. Variants the libraries refuse to write are made by patching a finished
 * file, so those patches depend on exact byte offsets. Failures inside the writers are mostly
 * reported as test failures through gtest macros.
 */
#include "tests/graphics/image/image_fixtures.h"

#include <cstdio>  // before jpeglib.h

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

#include "graphics/bitmap/bitmap.h"

using namespace veltrane;

namespace veltrane::test {

namespace {

// Grey and palette images both fall to the default of one sample per pixel. EncodePng uses the
// result to find the row length in spec.samples.
int PngChannels(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 1;
    }
}

void AppendToString(png_structp png, png_bytep data, size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// The callback does nothing but has to exist: given null, libpng falls back to its stdio flush and
// would treat the string as a FILE.
void NoFlush(png_structp) {}

bool WritePngRows(png_structp png, png_infop info, const PngSpec& spec, std::vector<std::vector<uint8_t>>& rows) {
    // libpng reports an error by jumping back here, which turns it into a false result. The setjmp
    // frame must still be active during the writing, so the calls that write stay in this
    // function, while the caller owns the rows and destroys the structs in either case.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colourType,
                 spec.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (uint32_t c : spec.palette)
        palette.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // One alpha per palette entry, counted from entry 0. The list may be shorter than the palette;
    // entries after its end are opaque.
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    // One value is a grey level; otherwise three are read, so the list needs 1 or 3 values.
    if (!spec.transparentColour.empty()) {
        png_color_16 colour{};
        if (spec.transparentColour.size() == 1) {
            colour.gray = spec.transparentColour[0];
        } else {
            colour.red = spec.transparentColour[0];
            colour.green = spec.transparentColour[1];
            colour.blue = spec.transparentColour[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    // The rows hold one byte per sample even at depths 1, 2 and 4; libpng packs them, so eight
    // samples of depth 1 become one byte.
    if (spec.depth < 8) png_set_packing(png);
    // Seven passes for Adam7, otherwise one. Every pass is given the full rows again, and libpng
    // picks the pixels that belong to it.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (auto& row : rows) png_write_row(png, row.data());
    png_write_end(png, info);
    return true;
}

// A PNG chunk's CRC covers the type and the data but not the length field, so callers pass those
// two joined.
uint32_t Crc(const std::string& typeAndData) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), static_cast<uInt>(typeAndData.size())));
}

std::string BigEndian32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Masking also gives negative values a fixed form: Le32(-1) is FF FF FF FF, and Le32(262144) is 00
// 00 04 00.
std::string Le16(int v) { return {static_cast<char>(v & 255), static_cast<char>((v >> 8) & 255)}; }
std::string Le32(int v) { return Le16(v & 0xFFFF) + Le16((v >> 16) & 0xFFFF); }

int AppendGif(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    // giflib takes a count other than length as a write error.
    return length;
}

// Returns null for an empty list, which giflib reads as "no map". Otherwise the list length must
// be a power of two from 2 to 256, or GifMakeMapObject itself returns null. The caller frees the
// map.
ColorMapObject* MakeGifMap(const std::vector<uint32_t>& colours) {
    if (colours.empty()) return nullptr;
    std::vector<GifColorType> entries;
    for (uint32_t c : colours)
        entries.push_back(
            {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8), static_cast<GifByteType>(c)});
    return GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
}

}  // namespace

std::string EncodePng(const PngSpec& spec) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendToString, NoFlush);
    const int channels = PngChannels(spec.colourType);
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(spec.height));
    for (int y = 0; y < spec.height; ++y)
        for (int i = 0; i < spec.width * channels; ++i) {
            // The samples are one flat row-major list; at() throws if it is shorter than width x
            // height x channels.
            const uint16_t v = spec.samples.at(static_cast<size_t>(y * spec.width * channels + i));
            // PNG stores 16-bit samples high byte first: 0x1234 goes out as 12 34.
            if (spec.depth == 16) rows[y].push_back(static_cast<uint8_t>(v >> 8));
            rows[y].push_back(static_cast<uint8_t>(v));
        }
    const bool ok = WritePngRows(png, info, spec, rows);
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(ok) << "libpng could not write the fixture";
    return out;
}

std::string PngWithPaletteEntries(int entries) {
    PngSpec spec;
    spec.width = spec.height = 2;
    spec.colourType = PNG_COLOR_TYPE_PALETTE;
    spec.palette = {0x102030, 0x405060};
    spec.samples = {0, 1, 1, 0};
    std::string png = EncodePng(spec);
    // The search finds the chunk type; the chunk begins four bytes earlier, with its length.
    const size_t at = png.find("PLTE") - 4;
    const uint32_t oldLength = 6;
    std::string chunk = "PLTE";
    for (int i = 0; i < entries * 3; ++i) chunk += static_cast<char>(i);
    // The old chunk takes 12 bytes of length, type and CRC plus 6 of data for its two entries, so
    // the tail resumes 18 bytes after its start. With entries = 3 the new length is 9 and the CRC
    // is taken over 4 + 9 bytes.
    return png.substr(0, at) + BigEndian32(static_cast<uint32_t>(entries * 3)) + chunk + BigEndian32(Crc(chunk)) +
           png.substr(at + 12 + oldLength);
}

std::string EncodeJpeg(int width, int height, int components, int colourSpace, const std::vector<uint8_t>& samples,
                       bool progressive) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, so this function has no
    // failure result.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = static_cast<J_COLOR_SPACE>(colourSpace);
    // The defaults are derived from in_color_space, so they come after it, and the quality and
    // progression settings come after the defaults they modify.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // next_scanline is advanced by jpeg_write_scanlines, so it serves as the loop counter.
        // Rows lie in samples without padding.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + info.next_scanline * static_cast<size_t>(width * components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    // jpeg_mem_dest allocated the buffer with malloc and leaves it to the caller, so it is freed
    // once the bytes are copied.
    std::free(buffer);
    return out;
}

void WriteTiff(const std::string& path, const TiffSpec& spec) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, spec.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, spec.height);
    // Samples per pixel and bits per sample are set before the extra samples and the colour map,
    // because libtiff checks or sizes those two by them.
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, spec.planar);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, spec.compression);
    // Two rows per strip, so an image of three rows already has more than one strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
    if (spec.orientation) TIFFSetField(tiff, TIFFTAG_ORIENTATION, spec.orientation);
    if (spec.extraSample >= 0) {
        const uint16_t kinds[1] = {static_cast<uint16_t>(spec.extraSample)};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, kinds);
    }
    // The 768 values are three runs of 256, first red, then green, then blue, which fits 8-bit
    // indices.
    if (!spec.colourMap.empty())
        TIFFSetField(tiff, TIFFTAG_COLORMAP, spec.colourMap.data(), spec.colourMap.data() + 256,
                     spec.colourMap.data() + 512);
    const int bytes = spec.bitsPerSample / 8;
    if (spec.planar == PLANARCONFIG_CONTIG) {
        const size_t rowBytes = static_cast<size_t>(spec.width * spec.samplesPerPixel * bytes);
        for (int y = 0; y < spec.height; ++y) {
            // Each row is copied because libtiff takes a writable buffer and may alter it while
            // encoding.
            std::vector<uint8_t> row(spec.samples.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                                     spec.samples.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
            ASSERT_GE(TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0), 0);
        }
    } else {
        // Separate planes are written one whole plane after another, though spec.samples stays
        // interleaved. With width 2 and 3 samples, plane 2 at x = 0, y = 1 reads index (1 * 2 + 0)
        // * 3 + 2 = 8. This branch takes one byte per sample.
        for (int s = 0; s < spec.samplesPerPixel; ++s)
            for (int y = 0; y < spec.height; ++y) {
                std::vector<uint8_t> row;
                for (int x = 0; x < spec.width; ++x)
                    row.push_back(spec.samples[static_cast<size_t>((y * spec.width + x) * spec.samplesPerPixel + s)]);
                ASSERT_GE(TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), static_cast<uint16_t>(s)), 0);
            }
    }
    TIFFClose(tiff);
}

std::string EncodeGif(const GifSpec& spec) {
    std::string out;
    // giflib writes no image without a colour map: one is written, then taken out again.
    const bool mapless = spec.globalMap.empty() && spec.localMap.empty();
    if (mapless) {
        GifSpec withMap = spec;
        withMap.globalMap = {0, 0};
        std::string bytes = EncodeGif(withMap);
        bytes[10] = static_cast<char>(bytes[10] & 0x70);  // no global map, its size bits cleared
        // The map follows the 6-byte signature and the 7-byte screen descriptor, and its two
        // entries take 3 bytes each.
        return bytes.erase(13, 6);
    }
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGif, &error);
    EXPECT_NE(gif, nullptr);
    // Extensions belong to GIF89a, and the version has to be chosen before the screen descriptor,
    // since that call writes the signature.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = MakeGifMap(spec.globalMap);
    ColorMapObject* local = MakeGifMap(spec.localMap);
    EXPECT_EQ(EGifPutScreenDesc(gif, spec.width, spec.height, 8, 0, global), GIF_OK);
    if (!spec.noImage) {
        if (spec.commentFirst) {
            EXPECT_EQ(EGifPutComment(gif, "made for a test"), GIF_OK);
        }
        if (spec.transparent >= 0) {
            // Flag bit 0 says that a transparent index is present, the next two bytes are the
            // delay, and the last is the index. The block applies to the image after it, so it
            // precedes the image descriptor.
            const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(spec.transparent)};
            EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), GIF_OK);
        }
        EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, spec.width, spec.height, spec.interlace, local), GIF_OK);
        std::vector<int> order;
        if (spec.interlace) {
            // giflib writes lines in the order given and does not interlace them itself. For
            // height 9 the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7.
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < spec.height; y += step[pass]) order.push_back(y);
        } else {
            for (int y = 0; y < spec.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            // EGifPutLine masks the pixels in place, so it gets a copy of the row.
            std::vector<GifPixelType> row(spec.indices.begin() + y * spec.width,
                                          spec.indices.begin() + (y + 1) * spec.width);
            EXPECT_EQ(EGifPutLine(gif, row.data(), spec.width), GIF_OK);
        }
    }
    // Closing writes the trailer into out, so it must come before the return. giflib made its own
    // copies of the maps, which leaves these two to be freed here.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return out;
}

std::string TgaFile(int colourMapType, int imageType, int mapLength, int mapBits, int width, int height, int depth,
                    int descriptor, const std::string& body) {
    std::string header;
    // No image ID, so the body starts directly after the header with the colour map, if there is
    // one, or the pixels.
    header += '\0';
    header += static_cast<char>(colourMapType);
    header += static_cast<char>(imageType);
    header += Le16(0) + Le16(mapLength);
    header += static_cast<char>(mapBits);
    header += Le16(0) + Le16(0) + Le16(width) + Le16(height);
    header += static_cast<char>(depth);
    header += static_cast<char>(descriptor);
    return header + body;
}

std::string YimgFile(int width, int height, int rows, int kind, int jpegSize, int alphaSize, const std::string& body) {
    // The magic and six 32-bit fields make 28 bytes; eight zero bytes fill the header to 36. Sizes
    // are written as given, even when they contradict the body, which lets tests describe damaged
    // files.
    return "YIMG" + Le32(width) + Le32(height) + Le32(rows) + Le32(kind) + Le32(jpegSize) + Le32(alphaSize) +
           std::string(8, '\0') + body;
}

std::string Deflate(const std::string& bytes) {
    // compressBound gives the worst case; compress2 then replaces size with the real length, to
    // which the string is cut.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              static_cast<uLong>(bytes.size()), 9);
    out.resize(size);
    return out;
}

YBitmap DecodeWith(void (YBitmap::*reader)(YStream&), std::string bytes) {
    YMemoryStream stream;
    // The stream reads from the parameter, which lives until this function returns. An exception
    // from the reader passes through to the caller.
    AttachBytes(stream, bytes);
    YBitmap bitmap;
    (bitmap.*reader)(stream);
    return bitmap;
}

uint32_t ColourAt(const YBitmap& bitmap, int x, int y) {
    if (bitmap.IsPalette()) return bitmap.Palette()[bitmap.Indices()[static_cast<int64_t>(y) * bitmap.Width() + x]];
    return bitmap.Pixel(x, y);
}

}  // namespace veltrane::test
