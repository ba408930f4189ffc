/*
 * Takes the picture from one origin, the first set of source, data and path, and puts it through
 * the same finishing steps.
 */
#include "graphics/image/image_reference.h"

#include "core/base/exception.h"
#include "core/base/format.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"

namespace veltrane::inline graphics {

YBitmap& ImageReference::GetBitmap() {
    if (loaded) return bitmap;
    // Set before the attempt, so it stays set when the load throws.
    loaded = true;
    try {
        if (source) {
            // May run the source's own first load; the pixels copied already carry its bleed and
            // colorize, and this reference's settings come on top.
            const YBitmap& original = source->GetBitmap();
            bitmap.Clear();
            bitmap.CopyFrom(original);
        } else if (data) {
            YMemoryStream stream;
            // Only read: the stream never writes into borrowed memory it is not asked to.
            stream.Attach(const_cast<uint8_t*>(data), dataSize);
            bitmap.LoadYimg(stream);
        } else {
            YFileStream file(path, YFileStream::kRead);
            bitmap.LoadYimg(file);
        }
        if (bleed) bitmap.BleedTransparentColors();
        bitmap.Colorize(colorize);
    } catch (const YException&) {
        // Tested in the same order as above, so the text names the origin tried.
        if (source) throw YException("Error loading image from a copy.", YException::kGeneral);
        if (data) throw YException("Error loading image from a data storage.", YException::kGeneral);
        throw YException::FromFormat(YString(), YFormat("Error loading image {0}.").AddText(path), YException::kGeneral);
    }
    return bitmap;
}

}  // namespace veltrane::inline graphics
