/*
 * Turns a knob's coded film strip back into plain pixels. Coding 1 is undone within the bitmap
 * itself; coding 2 first inflates a second resource in full and touches the bitmap only
 * afterwards, so a short resource leaves it unchanged.
 */
#include "gui/style/knob_strip.h"

#include <vector>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/style/base_style.h"
#include "io/compression/zlib_stream.h"
#include "io/streams/memory_stream.h"
#include "xml/resources/resource_library.h"

namespace veltrane::inline gui {

void DecodeKnobStrip(YBitmap& bitmap, int32_t compression, YBaseStyle& style, const YString& id) {
    if (compression != 1 && compression != 2) return;
    const int32_t frame = bitmap.Width();
    if (bitmap.IsEmpty() || frame < 1 || bitmap.Height() < 1) return;
    if (compression == 1) {
        bitmap.DecodeRowDelta(frame);
        return;
    }
    YString alphaId(id);
    alphaId.Append(YString("alpha"));
    YResource& resource = style.GetResources().GetResource(alphaId);
    // The package is outside input: inflate no more than the bitmap needs and check that it is
    // all there before a single alpha is written.
    const int64_t count = static_cast<int64_t>(bitmap.Width()) * bitmap.Height();
    // One byte per pixel: a strip of 64 by 640 needs 40960.
    std::vector<uint8_t> alpha(static_cast<size_t>(count));
    YZlibStream inflater;
    inflater.outputLimit = count;
    inflater.Init(&resource.GetStream(), false, 100);
    int64_t got = 0;
    while (got < count) {
        // A read may deliver fewer bytes than asked for, so the loop goes on until count is
        // reached or nothing more comes.
        const int64_t n = inflater.Read(alpha.data() + got, count - got);
        if (n <= 0) break;
        got += n;
    }
    inflater.Terminate();
    if (got < count) YStream::ThrowIncompleteRead();
    bitmap.ExpandPalette();
    YMemoryStream stream;
    stream.Attach(alpha.data(), count);
    bitmap.ReadAlphaWithDelta(stream, frame);
}

}  // namespace veltrane::inline gui
