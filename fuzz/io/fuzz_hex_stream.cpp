// Arbitrary characters through the hex-text reader and the stream's text decoders.
#include <cstddef>
#include <cstdint>

#include "core/base/exception.h"
#include "io/streams/hex_text_stream.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YMemoryStream text;
    text.Write(data, static_cast<int64_t>(size));
    text.Seek(0, 0);
    YHexTextStream hex(&text);
    uint8_t buffer[300];
    try {
        // A full buffer means there may be more; a short read ends the loop.
        while (hex.Read(buffer, sizeof buffer) == static_cast<int64_t>(sizeof buffer)) {
        }
    } catch (const YException&) {
    }
    YString latin1;
    // One character per byte, so values 128 to 255 reach the decoder as well.
    for (size_t i = 0; i < size; ++i) latin1.AppendChar(data[i]);
    // Each mode gets its own output stream and its own catch, so an exception in the first does
    // not skip the second.
    for (bool dollar : {false, true}) {
        YMemoryStream out;
        try {
            DecodeTextToStream(out, latin1, dollar);
        } catch (const YException&) {
        }
    }
    return 0;
}
