// Arbitrary bytes opened as a font face: sized, the codes 0 to 300 rendered, and one line laid
// out and drawn into a mask. The first byte picks the synthesised styles and the size, the rest
// is the font file. Every path gives a face or a YException, never a crash or a hang.
#include <cstddef>
#include <cstdint>

#include "core/base/exception.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "graphics/font/font_library.h"
#include "graphics/font/text_mask.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        AcquireFontLibrary();
        return true;
    }();
    (void)started;
    if (size < 1) return 0;
    const uint8_t control = data[0];
    YMemoryStream stream;
    stream.Write(data + 1, static_cast<int64_t>(size - 1));
    stream.Seek(0, 0);
    YFont font;
    try {
        const double height = (control & 4) ? -static_cast<double>(control >> 3) : 4.0 + (control >> 3);
        font.SetFromMemory(stream, (control & 1) != 0, (control & 2) != 0, height, 0);
    } catch (const YException&) {
        return 0;
    }
    YString text;
    for (char16_t code = 0; code <= 300; ++code) {
        font.Face()->GetGlyph(code);
        if (code >= 32 && code % 7 == 0) text.AppendChar(code);
    }
    YAlphaMask mask;
    mask.SetSize({200, 40});
    mask.Fill(0);
    DrawTextToMask(mask, YPixelRect{0, 0, 199, 39}, text, font, 0x03, 200);
    return 0;
}
