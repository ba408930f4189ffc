#pragma once
// Image files made at test time with the libraries' own writers (and small writers for TGA and
// YIMG), so that no binary fixture lives in the tree.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "io/streams/memory_stream.h"


using namespace veltrane;

namespace veltrane::test {

/// A PNG image. Samples are row-major, `channels` per pixel for the colour type, in the range of
/// the depth. Palette entries are 0xRRGGBB; paletteAlpha becomes the tRNS chunk of a palette
/// image; transparentColour (grey, or red/green/blue) the tRNS chunk of the other kinds.
struct PngSpec {
    int width = 1;
    int height = 1;
    int colourType = 0;
    int depth = 8;
    bool interlace = false;
    std::vector<uint16_t> samples;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> paletteAlpha;
    std::vector<uint16_t> transparentColour;
};
std::string EncodePng(const PngSpec& spec);
/// A valid PNG, then its PLTE chunk replaced by one of `entries` entries (CRC recomputed).
std::string PngWithPaletteEntries(int entries);

/// A JPEG of `components` samples per pixel in the colour space (2 RGB, 1 grey, 4 CMYK).
std::string EncodeJpeg(int width, int height, int components, int colourSpace, const std::vector<uint8_t>& samples,
                       bool progressive);

struct TiffSpec {
    int width = 1;
    int height = 1;
    int samplesPerPixel = 3;
    int bitsPerSample = 8;
    int photometric = 2;
    int planar = 1;
    int orientation = 0;   // 0: no tag
    int extraSample = -1;  // EXTRASAMPLE_* of a last sample, -1 none
    int compression = 1;
    std::vector<uint8_t> samples;     // as stored, row-major (16-bit: native order)
    std::vector<uint16_t> colourMap;  // 768 values for palette images
};
void WriteTiff(const std::string& path, const TiffSpec& spec);

struct GifSpec {
    int width = 1;
    int height = 1;
    std::vector<uint32_t> globalMap;  // 0xRRGGBB; empty: none
    std::vector<uint32_t> localMap;
    bool interlace = false;
    bool commentFirst = false;
    int transparent = -1;
    bool noImage = false;          // screen descriptor and trailer only
    std::vector<uint8_t> indices;  // row-major, top row first
};
std::string EncodeGif(const GifSpec& spec);

/// The 18-byte TGA header, then the rest of the file.
std::string TgaFile(int colourMapType, int imageType, int mapLength, int mapBits, int width, int height, int depth,
                    int descriptor, const std::string& body);

/// A YIMG file: the 36-byte header and the body as given.
std::string YimgFile(int width, int height, int rows, int kind, int jpegSize, int alphaSize, const std::string& body);
std::string Deflate(const std::string& bytes);

/// A memory stream reading the bytes (the text must outlive it).
inline void AttachBytes(YMemoryStream& stream, std::string& bytes) {
    stream.Attach(bytes.data(), static_cast<int64_t>(bytes.size()));
}

/// The bitmap a stream reader of YBitmap makes of the bytes.
YBitmap DecodeWith(void (YBitmap::*reader)(YStream&), std::string bytes);

/// The colour a pixel shows: the palette entry of its index, or the 32-bit pixel.
uint32_t ColourAt(const YBitmap& bitmap, int x, int y);

/// The message of the YException the action throws; "(no exception)" when none.
template <typename F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const YException& e) {
        std::string text;
        for (int32_t i = 0; i < e.Message().Length(); ++i) text += static_cast<char>(e.Message()[i]);
        return text;
    }
    return "(no exception)";
}

}  // namespace veltrane::test
