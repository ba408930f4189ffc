#pragma once
#include "io/streams/file_stream.h"

namespace veltrane::inline io {

/// The process's standard input and output as a file stream; the framework module makes one.
/// The handles are never closed by it. Writes from several threads interleave as the C runtime
/// decides.
class YConsoleStream : public YFileStream {
public:
    YConsoleStream();
    ~YConsoleStream() override;

    void Write(const void* data, int64_t length) override;
    int64_t Read(void* buffer, int64_t length) override;
    /// One line from standard input; a line longer than the buffer comes in pieces, each with
    /// status 0; 2 when nothing was read.
    int32_t ReadLine(char* buffer, int64_t capacity) override;
    /// The text as UTF-8 on standard output.
    void WriteText(const YString& text) override;
    /// The text and a single line feed, whatever lineFeedOnly says.
    void WriteLine(const YString& text, bool lineFeedOnly) override;
};

}  // namespace veltrane::inline io
