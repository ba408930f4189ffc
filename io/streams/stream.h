#pragma once
// The one byte-stream abstraction: files, memory, compression, ciphers and digests are all
// streams, and every reader and writer talks to a YStream.
//
// Conventions: lengths and positions are signed 64-bit byte counts; seek origins are 0 start,
// 1 current, 2 end. The end of the data is a short or zero read, never an exception. A service a
// stream cannot provide throws YException code 1 naming the service. No stream takes a lock: one
// user at a time.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline io {

class YStream {
public:
    /// ReadLine results.
    enum LineStatus : int32_t { kLineEnded = 0, kLineBufferFull = 1, kLineEndOfData = 2 };

    virtual ~YStream() = default;

    /// The stream this one wraps; not owned by the caller.
    virtual YStream* GetSubstream();
    virtual void Write(const void* data, int64_t length);
    /// Writes `count` zero bytes through Write, 1024 at a time.
    virtual void WriteZeros(int64_t count);
    /// Up to `length` bytes; returns the count, 0 at the end of the data.
    virtual int64_t Read(void* buffer, int64_t length);
    /// One line into `buffer` (capacity counts the terminating zero): a line feed or zero byte
    /// ends it and is consumed, carriage returns are dropped. Returns a LineStatus.
    virtual int32_t ReadLine(char* buffer, int64_t capacity);
    /// The text as UTF-8, or a borrowed 8-bit literal byte for byte.
    virtual void WriteText(const YString& text);
    /// The text, then "\n" (lineFeedOnly) or "\r\n".
    virtual void WriteLine(const YString& text, bool lineFeedOnly);
    /// The default moves forward only, by reading and discarding.
    virtual void Seek(int64_t offset, int32_t origin);
    virtual int64_t GetPosition();
    virtual void Flush();
    virtual bool IsEnd();
    /// Cuts the data at the current position.
    virtual void Truncate();
    virtual int64_t GetSize();
    virtual bool IsOpen();

    /// Throws "Could not read the required data from stream." (code 256), for readers of
    /// fixed-size records that got a short read.
    [[noreturn]] static void ThrowIncompleteRead();

    /// The rest of the stream (all of it after Seek(0, 0) with fromStart) as Latin-1 text: zero
    /// bytes become line feeds, control characters other than tab and line feed are removed.
    static void ReadAllText(YStream& stream, YString& text, bool fromStart);
    /// One text line, UTF-8-decoded or Latin-1; false when no line is left.
    static bool TryReadLineText(YStream& stream, YString& text, bool utf8);
    /// As TryReadLineText; no line left throws "Could not load a line from stream." (code 256).
    static YString ReadLineText(YStream& stream, bool utf8);
    /// The rest (or all) of the bytes as upper-case hexadecimal text.
    static void ReadAllHex(YStream& stream, YString& text, bool fromStart);
    /// Writes the bytes a hexadecimal text spells (an odd last digit is ignored); returns their
    /// count. A bad digit throws "Invalid character to be converted to a number." (code 0) after
    /// the bytes before it are written.
    static int32_t WriteHexText(YStream& stream, const YString& text);
    /// The rest (or all) of the bytes as base64 in the framework's alphabet ('+', '-'), with a
    /// leading '$' when `dollar` is set.
    static void ReadAllBase64(YStream& stream, YString& text, bool fromStart, bool dollar);
    /// 0 when the remaining bytes of both streams are equal, else the sign of the first
    /// difference (or the difference of two short block counts). Both rewind when compared.
    static int32_t CompareContents(YStream& first, YStream& second);
};

/// The base64 characters (framework alphabet, '=' padding) of `count` bytes; returns how many
/// were written to `out`, which needs room for 4 * ((count + 2) / 3).
int32_t Base64Encode(const uint8_t* bytes, int32_t count, char16_t* out);

/// Writes the bytes that "$" + base64, bare base64 (dollarForm false) or hexadecimal text spells;
/// returns their count. Bad base64 characters end the data; a bad hexadecimal digit throws.
int32_t DecodeTextToStream(YStream& target, const YString& text, bool dollarForm);

/// Where a seek lands in data of `size` bytes read at `position`, clamped to 0..size; an origin
/// other than 0, 1 or 2 throws "Invalid seek origin." (code 2).
int64_t ClampedSeekTarget(int64_t offset, int32_t origin, int64_t position, int64_t size);

/// Copies up to `count` bytes from the source's position; returns the bytes read.
int64_t CopyStreamBytes(YStream& source, YStream& target, int64_t count);

/// The C runtime's text for the current errno, one character per byte.
void GetCrtErrorText(YString& text);

}  // namespace veltrane::inline io
