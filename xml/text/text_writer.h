#pragma once
// A codec's write state: text is encoded into a 1,024-byte buffer that goes to the stream
// whenever it is nearly full.

#include <cstdint>

#include "core/base/ystring.h"
#include "io/text/text_codec.h"

namespace veltrane::inline io {
class YStream;
}

namespace veltrane::inline xml {

/// Writes texts through one codec into a stream (borrowed). One thread.
class YTextWriter {
public:
    YTextWriter(YStream& stream, const YCodec& codec) noexcept : sink_(stream, buffer_, sizeof(buffer_)), codec_(&codec) {}
    /// Writes what is still buffered; a failure here is swallowed, so callers that must know
    /// call Flush first.
    ~YTextWriter();
    YTextWriter(const YTextWriter&) = delete;
    YTextWriter& operator=(const YTextWriter&) = delete;

    const YCodec& Codec() const noexcept { return *codec_; }
    /// Errors of the codec and the stream pass through.
    void WriteText(const YString& text) { codec_->WriteText(sink_, text); }
    /// The text and a line feed.
    void WriteLine(const YString& text) { codec_->WriteLine(sink_, text); }
    /// Writes the buffered bytes to the stream.
    void Flush() { sink_.Flush(); }

private:
    uint8_t buffer_[1024];
    YByteSink sink_;
    const YCodec* codec_;
};

}  // namespace veltrane::inline xml
