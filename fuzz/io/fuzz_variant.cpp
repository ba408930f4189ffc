// YVariant's binary reader on arbitrary bytes, then the conversions and writers of what it read.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/base/exception.h"
#include "io/text/text_codec.h"
#include "io/streams/memory_stream.h"
#include "io/text/variant.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YByteBuffer source(static_cast<int64_t>(size));
    if (size) std::memcpy(source.data, data, size);
    YVariant previous;
    int64_t offset = 0;
    while (offset < source.size) {
        YVariant v;
        try {
            // The loop advances only by the offset returned here, so a successful read has to move
            // it forward for the loop to end.
            offset = v.Read(source, offset);
        } catch (const YException&) {
            break;
        }
        // These conversions and the write below stand outside any try: a value that was read
        // successfully has to pass through them without throwing.
        v.ToBool();
        v.ToInt16();
        v.ToInt64();
        v.ToDouble();
        v.ToString();
        v.Compare(previous);
        YMemoryStream out;
        uint8_t buffer[64];
        YByteSink sink(out, buffer, sizeof buffer);
        v.Write(sink);
        sink.Flush();
        try {
            YMemoryStream bytes;
            v.WriteBufferTo(bytes, true, true, 1 << 20);
        } catch (const YException&) {
        }
        // Kept so that the next value is compared with this one, often of another type; the first
        // is compared with a default variant.
        previous = v;
    }
    return 0;
}
