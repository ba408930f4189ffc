// Arbitrary bytes as a word list: the first eight bytes choose the drawn position, the rest is
// the list.
#include <cstdint>
#include <cstring>

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "presets/preset_text.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t position = 0;
    const size_t head = size < sizeof position ? size : sizeof position;
    std::memcpy(&position, data, head);
    YMemoryStream stream;
    if (size > head) stream.Write(data + head, static_cast<int64_t>(size - head));
    stream.Seek(0, 0);
    try {
        YString word = DrawWordFromStream(stream, position);
        if (word.Length() > kMaxWordListLine) __builtin_trap();
        HtmlToPlainText(word);
    } catch (const YException&) {
    }
    return 0;
}
