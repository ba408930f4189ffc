#pragma once
// Text codecs: between YString's UTF-16 and the bytes of one character encoding (ASCII as
// Latin-1, UTF-8, UTF-16 little-endian with a byte-order header, and 28 single-byte code pages),
// whole texts at once or line by line through a buffered byte source and sink.
// The codecs are static objects that live for the whole run; any thread may use them at once.

#include <cstdint>

#include "core/base/byte_buffer.h"
#include "core/base/ystring.h"

namespace veltrane::inline core {
struct CodePageTable;
}

namespace veltrane::inline io {

class YStream;

/// The reading side of a line reader: a buffer its owner provides, refilled from a stream.
/// UTF-16 needs a capacity of at least 2 bytes. Used by one thread at a time.
struct YByteSource {
    YByteSource(YStream& stream, uint8_t* buffer, int32_t capacity)
        : stream(&stream), buffer(buffer), capacity(capacity) {}

    /// Fills the buffer from the stream (after any bytes kept at its start). Throws YException
    /// "No more data in source stream." (code 256) when the stream delivers nothing.
    void Refill(int32_t kept = 0);
    /// As Refill, but answers false instead of throwing. Both throw "Text larger than {0} bytes
    /// is not read." (code 256) once the stream has delivered more than limit bytes.
    bool TryRefill(int32_t kept = 0);

    YStream* stream;
    uint8_t* buffer;
    int32_t capacity;
    int32_t valid = 0;          // bytes in the buffer
    int32_t position = 0;       // next byte to read
    bool endedAtZero = false;   // the last line read ended at a zero character, not a line feed
    int64_t delivered = 0;      // bytes the stream has delivered so far
    int64_t limit = INT64_MAX;  // the most bytes read from the stream
};

/// The small output object through which texts and binary values are written: bytes gather in a
/// buffer its owner provides and go to the stream whenever it is nearly full. The owner writes
/// the last partial buffer with Flush(). Used by one thread at a time.
struct YByteSink {
    YByteSink(YStream& stream, uint8_t* buffer, int64_t capacity) : stream(&stream), buffer(buffer), capacity(capacity) {}

    /// Writes the buffer's bytes first when it holds capacity - 1 of them (at least one).
    void PutByte(uint8_t b) {
        if (fill > 0 && fill >= capacity - 1) Flush();
        buffer[fill++] = b;
    }
    /// Copies the block into the buffer when it fits below the capacity; otherwise writes the
    /// buffer's bytes and then the block to the stream directly.
    void PutBlock(const void* bytes, int64_t count);
    /// Writes the buffer's bytes to the stream and empties it.
    void Flush();

    YStream* stream;  // not owned
    uint8_t* buffer;
    int64_t capacity;
    int32_t fill = 0;
};

/// The codec interface. Codecs are never created or destroyed by users; FindByName hands out
/// references to the built-in ones.
class YCodec {
public:
    virtual YString GetName() const = 0;
    virtual YString Decode(const YByteBuffer& bytes) const = 0;
    /// A new owned buffer; with terminate one zero byte follows (two for UTF-16).
    virtual YByteBuffer Encode(const YString& text, bool terminate) const = 0;
    /// Reads and checks a byte-order header (UTF-16 only; the others read nothing).
    virtual void ReadHeader(YStream& stream) const = 0;
    virtual void WriteHeader(YStream& stream) const = 0;
    /// Reads one line: 0 or '\n' ends it (source.endedAtZero tells which), '\r' is dropped. False
    /// only when the source ran out of data without giving a character. Stream errors other than
    /// the end pass through.
    virtual bool ReadLine(YByteSource& source, YString& line) const = 0;
    virtual void WriteText(YByteSink& sink, const YString& text) const = 0;
    /// The text followed by '\n'.
    void WriteLine(YByteSink& sink, const YString& text) const;

    /// The codec for an encoding name: "" gives ASCII, "utf8"/"utf-8" UTF-8, "utf16"/"utf-16"
    /// UTF-16, otherwise a code page by any of its names (case and accents ignored). Throws
    /// YException "No codec found for encoding {0}." (code 0) for an unknown name.
    static const YCodec& FindByName(const YString& name);

    static const YCodec& Ascii();
    static const YCodec& Utf8();
    /// UTF-8 for the documents the program stores and reads back (the XML text form): a text's
    /// raw-byte escapes are written as their own code points, not as the bytes they stand for
    /// (a path whose name is not UTF-8 keeps its bytes through a save and a load). Not found by
    /// name; reads as Utf8 does.
    static const YCodec& Utf8Stored();
    static const YCodec& Utf16();

protected:
    ~YCodec() = default;
};

/// One byte per character (Latin-1). Encode folds characters from 256 up to their base letter;
/// WriteText writes the low 8 bits without folding.
class YAsciiCodec final : public YCodec {
public:
    YString GetName() const override;
    YString Decode(const YByteBuffer& bytes) const override;
    YByteBuffer Encode(const YString& text, bool terminate) const override;
    void ReadHeader(YStream&) const override {}
    void WriteHeader(YStream&) const override {}
    bool ReadLine(YByteSource& source, YString& line) const override;
    void WriteText(YByteSink& sink, const YString& text) const override;
};

/// UTF-8 without a header (a byte-order mark is decoded and dropped); the conversions are
/// YUtf8Codec's. The storing codec (YCodec::Utf8Stored) writes the raw-byte escapes in the form
/// of a stored text (YUtf8Codec::EncodeStored), so that its reading gives them back.
class YUtf8TextCodec final : public YCodec {
public:
    constexpr explicit YUtf8TextCodec(bool storeEscapes = false) noexcept : storeEscapes_(storeEscapes) {}
    YString GetName() const override;
    YString Decode(const YByteBuffer& bytes) const override;
    YByteBuffer Encode(const YString& text, bool terminate) const override;
    void ReadHeader(YStream&) const override {}
    void WriteHeader(YStream&) const override {}
    bool ReadLine(YByteSource& source, YString& line) const override;
    void WriteText(YByteSink& sink, const YString& text) const override;

private:
    bool storeEscapes_;
};

/// UTF-16 little-endian; the header is the bytes FF FE.
class YUtf16Codec final : public YCodec {
public:
    YString GetName() const override;
    YString Decode(const YByteBuffer& bytes) const override;
    YByteBuffer Encode(const YString& text, bool terminate) const override;
    /// Throws "Could not read the required data from stream." (code 256) when two bytes cannot
    /// be read, and YException code 0 when they are not FF FE.
    void ReadHeader(YStream& stream) const override;
    void WriteHeader(YStream& stream) const override;
    bool ReadLine(YByteSource& source, YString& line) const override;
    void WriteText(YByteSink& sink, const YString& text) const override;
};

/// A single-byte code page. Characters it cannot encode are skipped.
class YCodePageCodec final : public YCodec {
public:
    explicit YCodePageCodec(int32_t index) : index_(index) {}
    YString GetName() const override;
    YString Decode(const YByteBuffer& bytes) const override;
    YByteBuffer Encode(const YString& text, bool terminate) const override;
    void ReadHeader(YStream&) const override {}
    void WriteHeader(YStream&) const override {}
    bool ReadLine(YByteSource& source, YString& line) const override;
    void WriteText(YByteSink& sink, const YString& text) const override;

    /// The 28 code pages, in the order of their table.
    static const YCodePageCodec& At(int32_t index);
    static int32_t Count();

private:
    const CodePageTable& Table() const;
    /// The byte for a character from 128 up, or -1 when the code page has none.
    int32_t EncodeUnit(char16_t c) const;

    int32_t index_;
};

/// One byte per character: below 256 its own value, above the low 8 bits of its base letter
/// (or of itself); a borrowed text gives its bytes unchanged. A zero byte follows with terminate.
YByteBuffer ToLatin1(const YString& text, bool terminate);

/// Puts the text into the sink: a borrowed text's bytes, any other text as UTF-8; with terminate
/// one zero byte follows.
void WriteToBuffer(const YString& text, YByteSink& sink, bool terminate);

}  // namespace veltrane::inline io
