#include "graphics/image/image_checks.h"

#include "core/base/exception.h"
#include "core/base/format.h"
#include "graphics/bitmap/image_memory.h"
#include "io/compression/zlib_stream.h"
#include "io/streams/stream.h"

namespace veltrane::inline graphics {

void CheckImagePixels(int64_t width, int64_t height, const char* format) {
    // Divided rather than multiplied: sides from a header may be as large as 2^32 each.
    if (width >= 0 && height >= 0 && (width == 0 || height <= ImagePixelLimit() / width)) return;
    ThrowImageTooLarge(format);
}

void ThrowImageTooLarge(const char* format) {
    throw YException::FromFormat(YString(), YFormat("The {0} image is too large.").AddText(format), YException::kIo);
}

void ReadExact(YStream& stream, void* buffer, int64_t length) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        const int64_t got = stream.Read(bytes, length);
        if (got <= 0) YStream::ThrowIncompleteRead();
        bytes += got;
        length -= got;
    }
}

int64_t StreamBytesLeft(YStream& stream) {
    // An inflating stream has no size: told without the exception GetSize would throw (a style's
    // bitmaps are read through one each).
    if (dynamic_cast<YZlibStream*>(&stream) != nullptr) return -1;
    try {
        const int64_t left = stream.GetSize() - stream.GetPosition();
        return left > 0 ? left : 0;
    } catch (const YException&) {
        return -1;  // a stream without a size
    }
}

bool StreamCanHold(YStream& stream, int64_t decodedBytes, int64_t mostPerByte) {
    const int64_t left = StreamBytesLeft(stream);
    if (left < 0) return true;
    // Divided rather than multiplied; the slack covers codings whose ratio holds only in the long run.
    return decodedBytes <= 4096 || (decodedBytes - 4096) / mostPerByte <= left;
}

}  // namespace veltrane::inline graphics
