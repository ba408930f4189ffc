#pragma once
// The film-strip codings of a knob image ("knobcompression"): square frames stacked vertically
// (the frame height is the bitmap width; a last, partial frame is decoded as far as the bitmap
// reaches). 1: every pixel from the second frame on holds its byte-wise difference to the pixel
// one frame above, offset by 128. 2: the alpha bytes come from the resource "<id>alpha", zlib
// compressed, each frame's alpha after the first stored as its difference to the first frame's,
// offset by 128. Other values change nothing. GUI thread.

#include <cstdint>

namespace veltrane::inline core {
class YString;
}
namespace veltrane::inline graphics {
class YBitmap;
}

namespace veltrane::inline gui {

class YBaseStyle;

/// Decodes `bitmap`, read from the style's resource `id`, by the coding `compression`. For 2
/// a missing alpha resource throws "Cannot find requested resource ({0})."; one that holds fewer
/// bytes than the bitmap has pixels throws "Could not read the required data from stream." and
/// leaves the bitmap unchanged. A bitmap without pixels decodes nothing.
void DecodeKnobStrip(YBitmap& bitmap, int32_t compression, YBaseStyle& style, const YString& id);

}  // namespace veltrane::inline gui
