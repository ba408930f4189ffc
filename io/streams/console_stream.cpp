#include "io/streams/console_stream.h"

#include <cstring>

#include "core/base/byte_buffer.h"
#include "core/text/utf8_codec.h"

namespace veltrane::inline io {

YConsoleStream::YConsoleStream() {
    read_ = stdin;
    write_ = stdout;
    name_ = YString("console");
}

YConsoleStream::~YConsoleStream() { ForgetHandles(); }

void YConsoleStream::Write(const void* data, int64_t length) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (int64_t i = 0; i < length; ++i) std::fputc(bytes[i], write_);
}

int64_t YConsoleStream::Read(void* buffer, int64_t length) {
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    int64_t count = 0;
    while (count < length) {
        const int c = std::fgetc(read_);
        if (c == EOF) break;
        bytes[count++] = static_cast<unsigned char>(c);
    }
    return count;
}

int32_t YConsoleStream::ReadLine(char* buffer, int64_t capacity) {
    if (capacity <= 1 || !std::fgets(buffer, static_cast<int>(std::min<int64_t>(capacity, 1 << 30)), read_)) {
        if (capacity > 0) buffer[0] = 0;
        return kLineEndOfData;
    }
    if (char* cr = std::strrchr(buffer, '\r')) *cr = 0;
    if (char* lf = std::strrchr(buffer, '\n')) *lf = 0;
    return kLineEnded;
}

void YConsoleStream::WriteText(const YString& text) {
    YByteBuffer bytes = YUtf8Codec::Encode(text, false);
    std::fwrite(bytes.data, 1, static_cast<size_t>(bytes.size), write_);
}

void YConsoleStream::WriteLine(const YString& text, bool) {
    WriteText(text);
    std::fputc('\n', write_);
}

}  // namespace veltrane::inline io
