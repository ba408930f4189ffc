// Every codec's decoder and line reader on arbitrary bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "io/text/text_codec.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

namespace {

// Reads through a buffer of `capacity` bytes until the codec reports no further line; the lines
// themselves are dropped.
void ReadLines(const YCodec& codec, const uint8_t* data, size_t size, int32_t capacity) {
    YMemoryStream stream;
    stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0, 0);
    std::vector<uint8_t> buffer(static_cast<size_t>(capacity));
    YByteSource source(stream, buffer.data(), capacity);
    YString line;
    while (codec.ReadLine(source, line)) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the line buffer's size, so units and sequences span refills.
    const int32_t capacity = 1 + data[0] % 64;
    // The size byte is not part of the text. A one-byte input therefore runs the codecs on empty
    // data.
    ++data;
    --size;
    YByteBuffer bytes(static_cast<int64_t>(size));
    if (size) std::memcpy(bytes.data, data, size);

    std::vector<const YCodec*> codecs = {&YCodec::Ascii(), &YCodec::Utf8(), &YCodec::Utf16()};
    for (int32_t i = 0; i < YCodePageCodec::Count(); ++i) codecs.push_back(&YCodePageCodec::At(i));
    for (const YCodec* codec : codecs) {
        YString text = codec->Decode(bytes);
        // Encodes whatever the decoder produced, malformed input included. Nothing is caught here,
        // so a codec that throws ends the run.
        codec->Encode(text, true);
        // A UTF-16 unit takes two bytes and would not fit in a one-byte buffer, so that pairing is
        // skipped.
        if (codec != &YCodec::Utf16() || capacity >= 2) ReadLines(*codec, data, size, capacity);
    }
    return 0;
}
