// GIF reading through giflib: the first image of the file, as a palette bitmap. giflib reports
// failures by return value; the read callback keeps a stream's exception and reports a short
// read instead, and the exception is thrown once giflib has returned.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/colour/colour.h"
#include "graphics/image/image_checks.h"
#include "io/streams/stream.h"

namespace veltrane::inline graphics {

namespace {

struct GifInput {
    YStream* stream = nullptr;
    std::exception_ptr streamError;
};

int GifReadFunc(GifFileType* gif, GifByteType* buffer, int length) {
    auto* input = static_cast<GifInput*>(gif->UserData);
    try {
        return static_cast<int>(input->stream->Read(buffer, length));
    } catch (...) {
        input->streamError = std::current_exception();
        return 0;
    }
}

void CopyColourMap(const ColorMapObject* map, uint32_t* palette) {
    const int count = std::min(map->ColorCount, 256);
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = map->Colors[i];
        palette[i] = 0xFF000000u | static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 | c.Blue;
    }
}

}  // namespace

void YBitmap::LoadGif(YStream& stream) {
    GifInput input;
    input.stream = &stream;
    int error = 0;
    GifFileType* gif = DGifOpen(&input, GifReadFunc, &error);
    if (!gif) {
        if (input.streamError) std::rethrow_exception(input.streamError);
        throw YException("Error initiating GIF input.", YException::kIo);
    }
    struct Release {
        GifFileType* gif;
        ~Release() {
            int ignored = 0;
            DGifCloseFile(gif, &ignored);
        }
    } release{gif};
    // Every failure of giflib below may stem from the stream: its own error comes first.
    const auto fail = [&input](const char* message) {
        if (input.streamError) std::rethrow_exception(input.streamError);
        throw YException(message, YException::kIo);
    };

    uint32_t palette[256];
    std::memset(palette, 0xFF, sizeof(palette));
    if (gif->SColorMap) CopyColourMap(gif->SColorMap, palette);
    else FillColorCubePalette(palette);

    int transparent = -1;  // from the graphic control extension before the image
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) fail("Error loading GIF image.");
        if (record == IMAGE_DESC_RECORD_TYPE) break;
        if (record == TERMINATE_RECORD_TYPE) fail("No images found in the GIF file.");
        if (record != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) fail("Error loading GIF image.");
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
        while (block) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) fail("Error loading GIF image.");
        }
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) fail("Error loading GIF image.");
    const GifImageDesc& image = gif->Image;
    CheckImagePixels(image.Width, image.Height, "GIF");
    // LZW gives at most about 2730 indices a byte (4096-byte strings in 12-bit codes).
    if (!StreamCanHold(stream, static_cast<int64_t>(image.Width) * image.Height, 2731))
        fail("Error loading GIF image data.");
    if (image.ColorMap) {
        std::memset(palette, 0xFF, sizeof(palette));
        CopyColourMap(image.ColorMap, palette);
    }
    if (transparent >= 0) palette[transparent] &= 0x00FFFFFFu;
    CreatePaletteSystemBitmap({image.Width, image.Height}, palette);
    if (IsEmpty()) return;

    const auto readRow = [&](int32_t y) {
        if (DGifGetLine(gif, Indices() + static_cast<int64_t>(y) * image.Width, image.Width) == GIF_ERROR)
            fail("Error loading GIF image data.");
    };
    if (image.Interlace) {
        static constexpr int32_t kStart[4] = {0, 4, 2, 1};
        static constexpr int32_t kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int32_t y = kStart[pass]; y < image.Height; y += kStep[pass]) readRow(y);
    } else {
        for (int32_t y = 0; y < image.Height; ++y) readRow(y);
    }
}

}  // namespace veltrane::inline graphics
