/*
 * Supplies the fallback behaviour of a byte stream and the text, hexadecimal and base64
 * conversions built on top of it. Several base services throw until a derived stream overrides
 * them, while WriteZeros, ReadLine and Seek are composed from the virtual Read, Write, GetPosition
 * and GetSize, so a stream that provides those gets the rest. The whole-stream readers pull
 * fixed-size blocks until a read returns less than one byte and append each converted block to the
 * caller's text. Nothing is remembered between calls except the positions of the streams
 * themselves.
 */
#include "io/streams/stream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/text/base_letter.h"
#include "core/base/byte_buffer.h"
#include "core/base/exception.h"
#include "core/system_error.h"
#include "core/text/utf8_codec.h"
#include "platform/system_error.h"

namespace veltrane::inline io {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

// Decoding markers beside the 6-bit values.
constexpr uint8_t kSkip = 0xFD;
constexpr uint8_t kEnd = 0xFE;
constexpr uint8_t kInvalid = 0xFF;

// Filled at compile time. Every entry starts as invalid, then the alphabet gets its values 0 to
// 63, so the markers, which lie far above 63, cannot be mistaken for data. A line feed is skipped,
// but a carriage return stays invalid and ends the data.
struct Base64DecodeTable {
    uint8_t value[256];
    constexpr Base64DecodeTable() : value() {
        for (int i = 0; i < 256; ++i) value[i] = kInvalid;
        for (int i = 0; i < 64; ++i) value[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<uint8_t>(i);
        value[static_cast<uint8_t>('\n')] = kSkip;
        value[static_cast<uint8_t>('=')] = kEnd;
    }
};
constexpr Base64DecodeTable kBase64Decode;

// The range check comes first because a char16_t can reach 65535 while the table has 256 entries.
uint8_t Base64Value(char16_t c) { return c < 128 ? kBase64Decode.value[c] : kInvalid; }

void WriteTextBytes(YStream& stream, const YString& text) {
    if (const char* bytes = text.BorrowedBytes()) {
        stream.Write(bytes, text.Length());
        return;
    }
    YByteBuffer encoded = YUtf8Codec::Encode(text, false);
    stream.Write(encoded.data, encoded.size);
}

// Appends bytes as Latin-1 characters, dropping the control characters that whole-stream text
// never keeps (1 to 8 and 11 to 31; carriage returns go this way). Zero bytes are already line
// feeds.
void AppendTextBlock(YString& text, const uint8_t* bytes, int64_t count) {
    // Room for 256 characters, so `count` must not exceed 256; ReadAllText passes blocks of at
    // most that size.
    char16_t units[256];
    int32_t kept = 0;
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        if ((b >= 1 && b <= 8) || (b >= 11 && b <= 31)) continue;
        units[kept++] = b;
    }
    if (kept > 0) text.AppendUnits(units, kept);
}

int32_t WriteHexPairs(YStream& stream, const YString& text) {
    const int32_t pairs = text.Length() / 2;
    for (int32_t i = 0; i < pairs; ++i) {
        // "4F" gives 16 * 4 + 15 = 79.
        const uint8_t byte = static_cast<uint8_t>(16 * HexDigitValue(text[2 * i]) + HexDigitValue(text[2 * i + 1]));
        stream.Write(&byte, 1);
    }
    return pairs;
}

}  // namespace

// The bodies that should return a value have no return statement, so they rely on NotImplemented
// never coming back.
YStream* YStream::GetSubstream() { YException::NotImplemented("return substream"); }
void YStream::Write(const void*, int64_t) { YException::NotImplemented("write to stream"); }
int64_t YStream::Read(void*, int64_t) { YException::NotImplemented("read from stream"); }
int64_t YStream::GetPosition() { YException::NotImplemented("get stream position"); }
void YStream::Flush() { YException::NotImplemented("flush stream"); }
bool YStream::IsEnd() { YException::NotImplemented("end of stream test"); }
void YStream::Truncate() { YException::NotImplemented("truncate stream"); }
int64_t YStream::GetSize() { YException::NotImplemented("stream size detection"); }
bool YStream::IsOpen() { return true; }

void YStream::WriteZeros(int64_t count) {
    static const uint8_t zeros[1024] = {};
    while (count > 0) {
        const int64_t piece = std::min<int64_t>(count, sizeof zeros);
        Write(zeros, piece);
        count -= piece;
    }
}

int32_t YStream::ReadLine(char* buffer, int64_t capacity) {
    // Stays at end-of-data only while nothing has been stored. A last line without a line feed
    // therefore still reports kLineEnded, and the call after it reports the end.
    int32_t result = kLineEndOfData;
    int64_t stored = 0;
    // One place is held back for the terminating zero. A capacity of 4 stores at most 3 characters
    // and then reports a full buffer without looking at the next byte, even if that is the line
    // feed.
    while (capacity - stored > 1) {
        char byte;
        if (Read(&byte, 1) < 1) {
            buffer[stored] = 0;
            return result;
        }
        if (byte == 0 || byte == '\n') {
            buffer[stored] = 0;
            return kLineEnded;
        }
        if (byte == '\r') continue;
        buffer[stored++] = byte;
        result = kLineEnded;
    }
    if (capacity > 0) buffer[stored] = 0;
    return kLineBufferFull;
}

void YStream::WriteText(const YString& text) { WriteTextBytes(*this, text); }

void YStream::WriteLine(const YString& text, bool lineFeedOnly) {
    WriteText(text);
    if (lineFeedOnly) Write("\n", 1);
    else Write("\r\n", 2);
}

// Turns every origin into a distance from the current position, since skipping can only go
// forward. At position 10 of 100 bytes, origin 2 with offset -20 gives -20 + 100 - 10 = 70 bytes
// to discard.
void YStream::Seek(int64_t offset, int32_t origin) {
    int64_t distance;
    switch (origin) {
        case 0: distance = offset - GetPosition(); break;
        case 1: distance = offset; break;
        case 2: distance = offset + GetSize() - GetPosition(); break;
        default: throw YException("Invalid seek origin.", YException::kInvalidArgument);
    }
    if (distance < 0) YException::NotImplemented("backward seek in a stream");
    uint8_t scratch[1024];
    while (distance > 0) {
        const int64_t piece = std::min<int64_t>(distance, sizeof scratch);
        const int64_t got = Read(scratch, piece);
        // A short read means the end of the data, so a seek beyond it stops there without an
        // exception.
        if (got < piece) break;
        distance -= got;
    }
}

int64_t ClampedSeekTarget(int64_t offset, int32_t origin, int64_t position, int64_t size) {
    int64_t target;
    switch (origin) {
        case 0: target = offset; break;
        case 1: target = position + offset; break;
        case 2: target = size + offset; break;
        default: throw YException("Invalid seek origin.", YException::kInvalidArgument);
    }
    // At position 90 of 100, origin 1 with offset 20 gives 110, which is held to 100. The size
    // must not be negative, as std::clamp needs its bounds in order.
    return std::clamp<int64_t>(target, 0, size);
}

void YStream::ThrowIncompleteRead() { throw YException("Could not read the required data from stream.", YException::kIo); }

void YStream::ReadAllText(YStream& stream, YString& text, bool fromStart) {
    if (fromStart) stream.Seek(0, 0);
    text = YString();
    uint8_t block[256];
    for (;;) {
        const int64_t got = stream.Read(block, sizeof block);
        if (got < 1) break;
        // Must happen before AppendTextBlock, which would keep a zero byte as a zero character.
        for (int64_t i = 0; i < got; ++i)
            if (block[i] == 0) block[i] = '\n';
        AppendTextBlock(text, block, got);
    }
}

bool YStream::TryReadLineText(YStream& stream, YString& text, bool utf8) {
    text = YString();
    std::string bytes;
    char buffer[256];
    int32_t status;
    // A long line arrives in pieces of up to 255 bytes. They are joined before decoding because a
    // UTF-8 sequence may be split between two pieces.
    do {
        status = stream.ReadLine(buffer, sizeof buffer);
        bytes.append(buffer, std::strlen(buffer));
    } while (status == kLineBufferFull);
    if (utf8) text = YUtf8Codec::Decode(bytes.data(), static_cast<int64_t>(bytes.size()));
    else text = YString::FromLatin1(bytes);
    // The status alone does not decide: a last line of exactly 255 bytes fills the buffer, and the
    // next call then reports the end of the data although there is text to return.
    return !(status == kLineEndOfData && text.IsEmpty());
}

YString YStream::ReadLineText(YStream& stream, bool utf8) {
    YString text;
    if (!TryReadLineText(stream, text, utf8)) throw YException("Could not load a line from stream.", YException::kIo);
    return text;
}

void YStream::ReadAllHex(YStream& stream, YString& text, bool fromStart) {
    if (fromStart) stream.Seek(0, 0);
    uint8_t block[128];
    char16_t units[256];
    for (;;) {
        const int64_t got = stream.Read(block, sizeof block);
        if (got < 1) break;
        for (int64_t i = 0; i < got; ++i) {
            units[2 * i] = kHexDigits[block[i] >> 4];
            units[2 * i + 1] = kHexDigits[block[i] & 15];
        }
        text.AppendUnits(units, static_cast<int32_t>(2 * got));
    }
}

int32_t YStream::WriteHexText(YStream& stream, const YString& text) { return WriteHexPairs(stream, text); }

void YStream::ReadAllBase64(YStream& stream, YString& text, bool fromStart, bool dollar) {
    text = dollar ? YString("$") : YString();
    if (fromStart) stream.Seek(0, 0);
    // 192 bytes become exactly the 256 characters that `units` holds. As 192 is a multiple of 3, a
    // full block carries no padding; '=' can appear only after a short block, which by the stream
    // conventions is the last one.
    uint8_t block[192];
    char16_t units[256];
    for (;;) {
        const int64_t got = stream.Read(block, sizeof block);
        if (got < 1) break;
        text.AppendUnits(units, Base64Encode(block, static_cast<int32_t>(got), units));
    }
}

int32_t YStream::CompareContents(YStream& first, YStream& second) {
    uint8_t a[4096];
    uint8_t b[4096];
    int32_t result = 0;
    for (;;) {
        const int64_t gotA = first.Read(a, sizeof a);
        const int64_t gotB = second.Read(b, sizeof b);
        // Blocks of different length decide at once, before their bytes are compared and without
        // the rewind below: 100 bytes against 40 gives 60.
        if (gotA != gotB) return static_cast<int32_t>(gotA - gotB);
        for (int64_t i = 0; i < gotA && result == 0; ++i)
            if (a[i] != b[i]) result = a[i] < b[i] ? -1 : 1;
        // An equal but short block is the end of both streams. When the data is a multiple of 4096
        // bytes long, one more round reads 0 bytes from each and ends here.
        if (gotA != static_cast<int64_t>(sizeof a) || result != 0) break;
    }
    first.Seek(0, 0);
    second.Seek(0, 0);
    return result;
}

// Cuts each three bytes into four 6-bit values. The bytes 77, 97, 110 give 19, 22, 5, 46, which
// are the characters "TWFu".
int32_t Base64Encode(const uint8_t* bytes, int32_t count, char16_t* out) {
    int32_t n = 0;
    int32_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const uint8_t b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
        out[n++] = kBase64Alphabet[b0 >> 2];
        out[n++] = kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out[n++] = kBase64Alphabet[((b1 & 15) << 2) | (b2 >> 6)];
        out[n++] = kBase64Alphabet[b2 & 63];
    }
    // One byte left over needs two characters, its missing low bits being zero: 77 gives 19 and
    // 16, so "TQ==". Two bytes left over need three characters and one '='.
    if (count - i == 1) {
        const uint8_t b0 = bytes[i];
        out[n++] = kBase64Alphabet[b0 >> 2];
        out[n++] = kBase64Alphabet[(b0 & 3) << 4];
        out[n++] = '=';
        out[n++] = '=';
    } else if (count - i == 2) {
        const uint8_t b0 = bytes[i], b1 = bytes[i + 1];
        out[n++] = kBase64Alphabet[b0 >> 2];
        out[n++] = kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out[n++] = kBase64Alphabet[(b1 & 15) << 2];
        out[n++] = '=';
    }
    return n;
}

int32_t DecodeTextToStream(YStream& target, const YString& text, bool dollarForm) {
    const int32_t length = text.Length();
    if (length == 0) return 0;
    int32_t start = 0;
    if (dollarForm) {
        // In the dollar form the prefix tells the two encodings apart: text without it is read as
        // hexadecimal.
        if (text[0] != '$') return WriteHexPairs(target, text);
        start = 1;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(length + 3) / 4 * 3);
    uint32_t group = 0;
    int filled = 0;
    bool ended = false;  // by '=' or the end of the text, not by an invalid character
    int32_t i = start;
    for (; i < length; ++i) {
        const uint8_t v = Base64Value(text[i]);
        if (v == kSkip) continue;
        if (v == kInvalid) break;
        if (v == kEnd) {
            ended = true;
            break;
        }
        group = (group << 6) | v;
        // Four values make 24 bits, taken from the top as three bytes; the casts drop the bits
        // above each byte.
        if (++filled == 4) {
            bytes.push_back(static_cast<char>(group >> 16));
            bytes.push_back(static_cast<char>(group >> 8));
            bytes.push_back(static_cast<char>(group));
            group = 0;
            filled = 0;
        }
    }
    // Running out of text is a proper end, so the padding may be missing. After an invalid
    // character `ended` stays false and an unfinished group is dropped.
    if (i == length) ended = true;
    // Two values hold 12 bits, of which the upper 8 are a byte: "TQ" gives 19 * 64 + 16 = 1232,
    // and 1232 >> 4 is 77. Three values hold 18 bits and give two bytes. A single value has too
    // few bits for a byte and is ignored.
    if (ended && filled == 2) {
        bytes.push_back(static_cast<char>(group >> 4));
    } else if (ended && filled == 3) {
        bytes.push_back(static_cast<char>(group >> 10));
        bytes.push_back(static_cast<char>(group >> 2));
    }
    if (!bytes.empty()) target.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    return static_cast<int32_t>(bytes.size());
}

int64_t CopyStreamBytes(YStream& source, YStream& target, int64_t count) {
    static constexpr int64_t kBlock = 65536;
    uint8_t block[kBlock];
    int64_t total = 0;
    while (count > 0) {
        const int64_t got = source.Read(block, std::min(count, kBlock));
        if (got > 0) target.Write(block, got);
        total += got;
        count -= got;
        // Less than a full block is either the end of the source or the last piece of the request:
        // a count of 100000 copies 65536 bytes, then 34464, and stops.
        if (got != kBlock) break;
    }
    return total;
}

// Call this before any other C runtime call that might change errno.
void GetCrtErrorText(YString& text) { text = SystemErrorText(veltrane::platform::LastErrorNumber()); }

}  // namespace veltrane::inline io
