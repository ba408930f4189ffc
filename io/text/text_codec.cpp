/*
 * Converts text between YString and ASCII, UTF-8, UTF-16 and table-driven code pages, both for
 * whole buffers and line by line over streams. When reading, a YByteSource refills its buffer from
 * the stream and a LineGatherer builds the line directly in the YString's storage. When writing,
 * bytes collect in a YByteSink and may stay there until Flush, so a writer has to flush at the
 * end. The codecs are shared constant objects that can be found by name. The name table and the
 * code pages' reverse maps are built on first use, each under its own once flag.
 */
#include "io/text/text_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "core/text/base_letter.h"
#include "core/text/code_page_tables.h"
#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/containers/hash_map.h"
#include "core/containers/string_map.h"
#include "core/text/text_compare.h"
#include "core/text/utf8_codec.h"
#include "io/streams/stream.h"

namespace veltrane::inline io {

namespace {

// ---- reading lines

bool NextByte(YByteSource& source, uint8_t& b) {
    // A refill sets position back to 0, so the byte is fetched through the updated fields and not
    // through an index saved earlier.
    if (source.position >= source.valid && !source.TryRefill()) return false;
    b = source.buffer[source.position++];
    return true;
}

// Bytes below 0x80 that need no care in a line: everything but 0, '\n' and '\r' (and, to keep
// the test short, the other codes below 14).
inline bool IsPlain(uint8_t b) { return static_cast<uint8_t>(b - 14) < 0x80 - 14; }

// Widens the eight bytes at p, whose value (loaded from p) is w, into out.
inline void WidenEight(uint64_t w, const uint8_t* p, char16_t* out) {
    // The shifts below rely on the first byte in memory being the lowest byte of w, which holds
    // only on little-endian machines; others take the plain loop.
    if constexpr (std::endian::native == std::endian::little) {
        // Spreads four bytes over four 16-bit lanes, twice.
        auto spread = [](uint64_t x) {
            // Moves the upper two bytes away first, then separates the pairs: 0x44434241 becomes
            // 0x0044004300420041.
            x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
            return (x | (x << 8)) & 0x00FF00FF00FF00FFull;
        };
        const uint64_t low = spread(w & 0xFFFFFFFFull), high = spread(w >> 32);
        std::memcpy(out, &low, 8);
        std::memcpy(out + 4, &high, 8);
    } else {
        for (int k = 0; k < 8; ++k) out[k] = p[k];
    }
}

// Collects the characters of a line straight into the line's own storage, which is kept from
// the previous line when no other text shares it.
class LineGatherer {
public:
    // Writing into borrowed or shared storage would change a text that others see, so in those
    // cases the line starts over as an empty YString. From here until Finish the line's length
    // lags behind count_, and the line must not be used by anyone else.
    LineGatherer(YString& line, YByteSource& source) : line_(line), source_(source) {
        source_.endedAtZero = false;
        if (line_.StorageMode() == YString::kBorrowed || line_.SharedCount() > 1) line_ = YString();
        line_.Reserve(line_.Capacity() > 0 ? line_.Capacity() : YString::kInlineCapacity);
        // These are cached copies that hold only until the next Reserve; Grow fetches them again.
        units_ = line_.Data();
        capacity_ = line_.Capacity();
        line_.SetLength(0);
    }
    // Feeds one character; true when it ended the line.
    bool Put(char16_t c) {
        if (c == 0 || c == u'\n') {
            // Both characters end a line, and this flag lets the user of the source tell which one
            // it was.
            source_.endedAtZero = c == 0;
            Finish();
            return true;
        }
        // Carriage returns are dropped wherever they stand, so "\r\n" and "\n" end a line alike
        // and a lone "\r" vanishes.
        if (c == u'\r') return false;
        if (count_ == capacity_) Grow(1);
        units_[count_++] = c;
        return false;
    }
    // Takes the run of plain ASCII at the start of [p, end) (see PlainAsciiRun); returns its
    // length.
    int32_t PutPlainRun(const uint8_t* p, const uint8_t* end) {
        const int32_t available = static_cast<int32_t>(end - p);
        // Makes room for all the remaining input, even if the run turns out shorter, so that the
        // loops below can write without checking the capacity.
        if (capacity_ - count_ < available) Grow(available);
        char16_t* out = units_ + count_;
        const uint8_t* q = p;
        // Eight bytes at a time while none of them needs care.
        constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
        while (end - q >= 8) {
            uint64_t w;
            std::memcpy(&w, q, 8);
            // Finds a byte with its high bit set or a value below 14: subtracting 14 from 10 wraps
            // to 0xFC, whose high bit shows. The borrow can also flag a harmless neighbour, such
            // as a 14 stored after a 10. That only ends the fast loop early, and the byte loop
            // after it decides exactly.
            if (((w | ((w - 14 * kOnes) & ~w)) & kHigh) != 0) break;
            WidenEight(w, q, out);
            q += 8;
            out += 8;
        }
        while (q < end && IsPlain(*q)) *out++ = *q++;
        const int32_t n = static_cast<int32_t>(q - p);
        count_ += n;
        return n;
    }
    void Finish() { line_.SetLength(count_); }
    // For data that ends without a line feed. What was gathered counts as a line only if it holds
    // a character: "a\nb" yields two lines, while "a\n" yields one and then false.
    bool LastLine() {
        Finish();
        return count_ > 0;
    }

private:
    void Grow(int32_t added) {
        // Brings the lagging length up to date before Reserve may move the storage.
        line_.SetLength(count_);
        // Doubling keeps repeated growth cheap, and a long run gets what it needs at once:
        // capacity 16 with 16 characters stored and 100 to add asks for 116, not 32. The sum is
        // made in 64 bits so that it cannot overflow before the limit is checked.
        const int64_t wanted = std::max<int64_t>(int64_t{capacity_} * 2, int64_t{count_} + added);
        if (wanted > 0x3FFFFFF0) throw std::bad_alloc();
        line_.Reserve(static_cast<int32_t>(wanted));
        units_ = line_.Data();
        capacity_ = line_.Capacity();
    }

    YString& line_;
    YByteSource& source_;
    char16_t* units_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
};


// Reads a line of a codec that turns each byte into one character.
template <class ByteToChar>
bool ReadByteLine(YByteSource& source, YString& line, ByteToChar toChar) {
    // Both callers map the bytes below 0x80 to themselves.
    LineGatherer gather(line, source);
    uint8_t b;
    for (;;) {
        if (source.position < source.valid) {
            const uint8_t* from = source.buffer + source.position;
            // The check guarantees that PutPlainRun takes at least one byte. Without it, a line
            // feed at this place would give a run of 0 and the loop would never advance.
            if (IsPlain(*from)) {
                source.position += gather.PutPlainRun(from, source.buffer + source.valid);
                continue;
            }
        }
        if (!NextByte(source, b)) break;
        if (gather.Put(toChar(b))) return true;
    }
    return gather.LastLine();
}

// ---- storing bytes

YByteBuffer Terminated(YByteBuffer buffer, int64_t used, bool terminate, int zeros) {
    // The buffer must have room for `zeros` bytes after `used`. The callers allocate that room
    // whether or not a terminator is wanted, and Resize then sets the true size.
    if (terminate)
        for (int i = 0; i < zeros; ++i) buffer.data[used++] = 0;
    buffer.Resize(used);
    return buffer;
}

// The text ends at the first zero byte, so a buffer gives the same text with or without its
// terminator.
int64_t ZeroTerminatedLength(const YByteBuffer& bytes) {
    if (bytes.size <= 0) return 0;
    const void* zero = std::memchr(bytes.data, 0, static_cast<size_t>(bytes.size));
    return zero ? static_cast<const uint8_t*>(zero) - bytes.data : bytes.size;
}

YString DecodeBytes(const YByteBuffer& bytes, const char16_t* upperHalf) {
    const int64_t n = ZeroTerminatedLength(bytes);
    if (n == 0) return YString();
    if (n > 0x3FFFFFF0) throw std::bad_alloc();
    YString text;
    text.Reserve(static_cast<int32_t>(n));
    char16_t* out = text.Data();
    for (int64_t i = 0; i < n; ++i) {
        uint8_t b = bytes.data[i];
        // Without an upper-half table a byte of 128 or more becomes the character of the same
        // number, as in Latin-1.
        out[i] = b < 128 || !upperHalf ? b : upperHalf[b - 128];
    }
    text.SetLength(static_cast<int32_t>(n));
    return text;
}

YException NoCodec(const YString& name) {
    YString message("No codec found for encoding ");
    message.Append(name);
    message.Append(YString("."));
    return YException(message, YException::kGeneral);
}

// Initialised at compile time, so static initialisers elsewhere can use these codecs in whatever
// order they run.
constinit const YAsciiCodec kAscii;
constinit const YUtf8TextCodec kUtf8;
constinit const YUtf8TextCodec kUtf8Stored(true);
constinit const YUtf16Codec kUtf16;

// Maps characters back to the bytes of one code page. The flag makes threads that arrive together
// wait until the map is complete; after that it is only read.
struct ReverseMap {
    std::once_flag built;
    YCodeUnitMap map;
};
constinit std::array<ReverseMap, kCodePageCount> g_reverse;

}  // namespace

// ---- YByteSource and YByteSink

bool YByteSource::TryRefill(int32_t kept) {
    // The first `kept` bytes are the caller's unfinished remainder, and new data goes behind them.
    // The caller must have moved them to the buffer's start beforehand.
    int64_t got = stream->Read(buffer + kept, capacity - kept);
    position = 0;
    if (got <= 0) {
        // At the end of the data the remainder is still valid, and reading resumes at its first
        // byte.
        valid = kept;
        return false;
    }
    valid = kept + static_cast<int32_t>(got);
    delivered += got;
    // The limit applies to the sum of all refills, not to a single block, and it is checked after
    // the bytes have left the stream.
    if (delivered > limit)
        throw YException(YFormat(YString("Text larger than {0} bytes is not read.")).AddInt(limit).text, YException::kIo);
    return true;
}

void YByteSource::Refill(int32_t kept) {
    if (!TryRefill(kept)) throw YException("No more data in source stream.", YException::kIo);
}

void YByteSink::PutBlock(const void* bytes, int64_t count) {
    if (count <= 0) return;
    // A block that would fill the buffer bypasses it. With capacity 100 and fill 40, 59 bytes are
    // copied but 60 go straight to the stream. The Flush before that write keeps the earlier bytes
    // ahead of the block.
    if (fill + count < capacity) {
        std::memcpy(buffer + fill, bytes, static_cast<size_t>(count));
        fill += static_cast<int32_t>(count);
        return;
    }
    Flush();
    stream->Write(bytes, count);
}

void YByteSink::Flush() {
    if (fill > 0) stream->Write(buffer, fill);
    fill = 0;
}

// ---- YCodec

void YCodec::WriteLine(YByteSink& sink, const YString& text) const {
    // Works on a copy, so the caller's text stays as it is. The line feed goes through WriteText
    // to be encoded like the rest; in UTF-16 it takes two bytes.
    YString line(text);
    line.AppendChar(u'\n');
    WriteText(sink, line);
}

const YCodec& YCodec::Ascii() { return kAscii; }
const YCodec& YCodec::Utf8() { return kUtf8; }
const YCodec& YCodec::Utf8Stored() { return kUtf8Stored; }
const YCodec& YCodec::Utf16() { return kUtf16; }

const YCodec& YCodec::FindByName(const YString& name) {
    // The empty name stands for ASCII. The UTF names are compared before the table is consulted,
    // so an equal name in a code page's list could not take their place.
    if (name.IsEmpty()) return kAscii;
    if (CompareTextNoCase(name, YString("utf8")) == 0 || CompareTextNoCase(name, YString("utf-8")) == 0) return kUtf8;
    if (CompareTextNoCase(name, YString("utf16")) == 0 || CompareTextNoCase(name, YString("utf-16")) == 0) return kUtf16;
    static YStringMap<const YCodec*> table;
    static std::once_flag filled;
    // Lookups wait here until every name of every code page is entered. The table keeps pointers
    // to the codecs, which is sound because At returns elements of a static array.
    std::call_once(filled, [] {
        for (int32_t i = 0; i < kCodePageCount; ++i)
            for (const char* const* n = kCodePageTables[i].names; *n; ++n)
                table.Insert(YString(*n), &YCodePageCodec::At(i));
    });
    if (const YCodec* codec = table.Find(name)) return *codec;
    throw NoCodec(name);
}

// ---- ASCII

YString YAsciiCodec::GetName() const { return YString("ascii"); }

YString YAsciiCodec::Decode(const YByteBuffer& bytes) const { return DecodeBytes(bytes, nullptr); }

YByteBuffer YAsciiCodec::Encode(const YString& text, bool terminate) const { return ToLatin1(text, terminate); }

bool YAsciiCodec::ReadLine(YByteSource& source, YString& line) const {
    return ReadByteLine(source, line, [](uint8_t b) { return static_cast<char16_t>(b); });
}

void YAsciiCodec::WriteText(YByteSink& sink, const YString& text) const {
    for (int32_t i = 0; i < text.Length(); ++i) sink.PutByte(static_cast<uint8_t>(text.CharAt(i)));
}

YByteBuffer ToLatin1(const YString& text, bool terminate) {
    const int32_t n = text.Length();
    YByteBuffer out(static_cast<int64_t>(n) + 1);
    if (const char* bytes = text.BorrowedBytes()) {
        std::memcpy(out.data, bytes, static_cast<size_t>(n));
    } else {
        const char16_t* units = text.Units();
        for (int32_t i = 0; i < n; ++i) {
            char16_t c = units[i];
            // Characters below 256 are their own Latin-1 byte. Higher ones go through
            // FoldToBaseLetter, and one byte of its result is stored.
            out.data[i] = static_cast<uint8_t>(c < 256 ? c : FoldToBaseLetter(c));
        }
    }
    return Terminated(std::move(out), n, terminate, 1);
}

// ---- UTF-8

YString YUtf8TextCodec::GetName() const { return YString("utf8"); }

YString YUtf8TextCodec::Decode(const YByteBuffer& bytes) const { return YUtf8Codec::Decode(bytes); }

YByteBuffer YUtf8TextCodec::Encode(const YString& text, bool terminate) const {
    return storeEscapes_ ? YUtf8Codec::EncodeStored(text, terminate) : YUtf8Codec::Encode(text, terminate);
}

bool YUtf8TextCodec::ReadLine(YByteSource& source, YString& line) const {
    // A zero byte outside a sequence ends the line, as a line feed does.
    LineGatherer gather(line, source);
    YUtf8Decoder decoder;
    char16_t units[2];
    uint8_t byte;
    for (;;) {
        // The shortcut is closed while a sequence is open: an ASCII byte arriving then must reach
        // the decoder, which otherwise would not learn that the sequence broke off.
        if (!decoder.InSequence() && source.position < source.valid) {
            // Runs of plain ASCII go over in one step; a sequence split by a refill continues
            // below byte by byte with its state kept.
            const uint8_t* from = source.buffer + source.position;
            if (IsPlain(*from)) {
                source.position += gather.PutPlainRun(from, source.buffer + source.valid);
                continue;
            }
        }
        if (!NextByte(source, byte)) break;
        // A byte inside an unfinished sequence may give no unit, while a character above U+FFFF
        // gives two, its surrogate pair.
        const int count = decoder.Put(byte, units);
        for (int i = 0; i < count; ++i)
            if (gather.Put(units[i])) return true;
    }
    return gather.LastLine();
}

namespace {

// Puts bytes into a sink with the flush points of PutByte: the buffer goes to the stream when it
// holds capacity - 1 bytes (at least one) and another byte comes.
class SinkWriter {
public:
    // With capacity 100 the limit is 99. The floor of 1 matters for a tiny sink: at a limit of 0
    // PutAsciiRun would find no room, return 0 and leave WriteUtf8Units looping forever.
    explicit SinkWriter(YByteSink& sink) : sink_(sink), limit_(sink.capacity - 1 < 1 ? 1 : sink.capacity - 1) {}
    void Put(uint8_t b) {
        if (sink_.fill >= limit_) sink_.Flush();
        sink_.buffer[sink_.fill++] = b;
    }
    // Puts the units from the start of units[0, count) that are below 0x80, as far as the
    // buffer has room after at most one flush; returns how many.
    template <typename Unit>
    int32_t PutAsciiRun(const Unit* units, int32_t count) {
        // Flushing before the room is measured leaves space for at least one byte, so a caller
        // whose first unit is ASCII always moves forward.
        if (sink_.fill >= limit_) sink_.Flush();
        const int64_t room = limit_ - sink_.fill;
        const int32_t most = room < count ? static_cast<int32_t>(room) : count;
        uint8_t* out = sink_.buffer + sink_.fill;
        int32_t n = 0;
        if constexpr (sizeof(Unit) == sizeof(char16_t) && std::endian::native == std::endian::little) {
            // Eight units at a time while all are ASCII: two words of four lanes, packed.
            auto pack = [](uint64_t x) {
                // Closes the gaps between the lanes, the reverse of widening: 0x0044004300420041
                // becomes 0x44434241.
                x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
                return static_cast<uint32_t>(x | (x >> 16));
            };
            while (most - n >= 8) {
                uint64_t a, b;
                std::memcpy(&a, units + n, 8);
                std::memcpy(&b, units + n + 4, 8);
                // The mask covers bits 7 to 15 of each unit, so one test on both words finds any
                // unit of 0x80 or more.
                if (((a | b) & 0xFF80FF80FF80FF80ull) != 0) break;
                const uint32_t low = pack(a), high = pack(b);
                std::memcpy(out + n, &low, 4);
                std::memcpy(out + n + 4, &high, 4);
                n += 8;
            }
        }
        // The unsigned cast is needed because char may be signed: the byte 0xE9 would then be
        // negative and pass as less than 0x80.
        while (n < most && static_cast<std::make_unsigned_t<Unit>>(units[n]) < 0x80) {
            out[n] = static_cast<uint8_t>(units[n]);
            ++n;
        }
        sink_.fill += n;
        return n;
    }

private:
    YByteSink& sink_;
    int64_t limit_;
};

// The encoding of YUtf8Codec::Encode, straight into the sink; runs of ASCII go over in bulk.
template <typename Unit>
void WriteUtf8Units(SinkWriter& out, const Unit* units, int32_t count, bool storeEscapes) {
    YUtf8Encoder encoder(storeEscapes);
    uint8_t bytes[YUtf8Encoder::kMostBytesPerUnit];
    int32_t i = 0;
    while (i < count) {
        const uint32_t u = static_cast<std::make_unsigned_t<Unit>>(units[i]);
        // While the encoder holds something back, even an ASCII unit has to go through it, or its
        // byte would overtake the pending ones.
        if (!encoder.Pending() && u < 0x80) {
            i += out.PutAsciiRun(units + i, count - i);
            continue;
        }
        ++i;
        const int n = encoder.Put(u, bytes);
        for (int k = 0; k < n; ++k) out.Put(bytes[k]);
    }
    // Lets out whatever the encoder still holds when the text stops, such as a high surrogate that
    // never got its partner.
    const int n = encoder.Finish(bytes);
    for (int k = 0; k < n; ++k) out.Put(bytes[k]);
}

}  // namespace

void YUtf8TextCodec::WriteText(YByteSink& sink, const YString& text) const {
    SinkWriter out(sink);
    if (const char* bytes = text.BorrowedBytes()) {
        WriteUtf8Units(out, bytes, text.Length(), storeEscapes_);
    } else {
        WriteUtf8Units(out, text.Units(), text.Length(), storeEscapes_);
    }
}

void WriteToBuffer(const YString& text, YByteSink& sink, bool terminate) {
    if (const char* bytes = text.BorrowedBytes()) {
        // The literal's own terminator is the zero byte asked for.
        sink.PutBlock(bytes, text.Length() + (terminate ? 1 : 0));
        return;
    }
    YByteBuffer bytes = YUtf8Codec::Encode(text, terminate);
    sink.PutBlock(bytes.data, bytes.size);
}

// ---- UTF-16

YString YUtf16Codec::GetName() const { return YString("utf16"); }

YString YUtf16Codec::Decode(const YByteBuffer& bytes) const {
    // An odd last byte is ignored, so 5 bytes give 2 units. A unit ends the text only when both
    // its bytes are zero, since 'A' is stored as 0x41 0x00.
    const int64_t pairs = bytes.size / 2;
    int64_t n = 0;
    while (n < pairs && (bytes.data[2 * n] | bytes.data[2 * n + 1]) != 0) ++n;
    if (n == 0) return YString();
    if (n > 0x3FFFFFF0) throw std::bad_alloc();
    YString text;
    text.Reserve(static_cast<int32_t>(n));
    char16_t* out = text.Data();
    // Built from single bytes, low byte first, so the machine's own byte order does not matter:
    // 0xAC 0x20 gives 0x20AC.
    for (int64_t i = 0; i < n; ++i) out[i] = static_cast<char16_t>(bytes.data[2 * i] | (bytes.data[2 * i + 1] << 8));
    text.SetLength(static_cast<int32_t>(n));
    return text;
}

YByteBuffer YUtf16Codec::Encode(const YString& text, bool terminate) const {
    const int32_t n = text.Length();
    YByteBuffer out(static_cast<int64_t>(n) * 2 + 2);
    for (int32_t i = 0; i < n; ++i) {
        char16_t c = text.CharAt(i);
        out.data[2 * i] = static_cast<uint8_t>(c & 0xFF);
        out.data[2 * i + 1] = static_cast<uint8_t>(c >> 8);
    }
    return Terminated(std::move(out), int64_t{n} * 2, terminate, 2);
}

// Reads the stream itself and not a YByteSource, so it must run before a source has buffered any
// of that stream. The two bytes are used up even when the mark is wrong.
void YUtf16Codec::ReadHeader(YStream& stream) const {
    uint8_t first = 0, second = 0;
    if (stream.Read(&first, 1) != 1) YStream::ThrowIncompleteRead();
    if (stream.Read(&second, 1) != 1) YStream::ThrowIncompleteRead();
    if (first != 0xFF || second != 0xFE)
        throw YException("The text does not begin with the UTF-16 byte-order mark.", YException::kGeneral);
}

// Goes past any YByteSink, so it must run before a sink on the same stream sends its first bytes.
void YUtf16Codec::WriteHeader(YStream& stream) const {
    const uint8_t ff = 0xFF, fe = 0xFE;
    stream.Write(&ff, 1);
    stream.Write(&fe, 1);
}

bool YUtf16Codec::ReadLine(YByteSource& source, YString& line) const {
    LineGatherer gather(line, source);
    for (;;) {
        int32_t left = source.valid - source.position;
        if (left < 2) {
            // A unit may span two refills: keep its first byte at the buffer's start.
            if (left == 1) source.buffer[0] = source.buffer[source.position];
            // TryRefill sets position to 0, which puts the kept byte in front of the new ones. If
            // no more data comes, a lone last byte is dropped and the characters gathered so far
            // form the last line.
            if (!source.TryRefill(left)) return gather.LastLine();
            continue;
        }
        const uint8_t* p = source.buffer + source.position;
        source.position += 2;
        if (gather.Put(static_cast<char16_t>(p[0] | (p[1] << 8)))) return true;
    }
}

void YUtf16Codec::WriteText(YByteSink& sink, const YString& text) const {
    for (int32_t i = 0; i < text.Length(); ++i) {
        char16_t c = text.CharAt(i);
        // Both bytes of a unit are stored together, so space for two is secured first: with
        // capacity 100 a flush happens from fill 98 on. The buffer must hold at least 2 bytes.
        if (sink.fill > 0 && sink.fill >= sink.capacity - 2) sink.Flush();
        sink.buffer[sink.fill++] = static_cast<uint8_t>(c & 0xFF);
        sink.buffer[sink.fill++] = static_cast<uint8_t>(c >> 8);
    }
}

// ---- code pages

const YCodePageCodec& YCodePageCodec::At(int32_t index) {
    // The index sequence expands into one codec per code page, each knowing its own table index.
    // The array is built on the first call and lives until the program ends, so returned
    // references stay good. The index is not checked and must lie in 0 to Count() - 1.
    static const std::array<YCodePageCodec, kCodePageCount> codecs = [] {
        return [&]<size_t... I>(std::index_sequence<I...>) {
            return std::array<YCodePageCodec, kCodePageCount>{YCodePageCodec(static_cast<int32_t>(I))...};
        }
        (std::make_index_sequence<kCodePageCount>());
    }();
    return codecs[static_cast<size_t>(index)];
}

int32_t YCodePageCodec::Count() { return kCodePageCount; }

const CodePageTable& YCodePageCodec::Table() const { return kCodePageTables[index_]; }

YString YCodePageCodec::GetName() const { return YString(Table().names[0]); }

YString YCodePageCodec::Decode(const YByteBuffer& bytes) const { return DecodeBytes(bytes, Table().table); }

bool YCodePageCodec::ReadLine(YByteSource& source, YString& line) const {
    const char16_t* upper = Table().table;
    return ReadByteLine(source, line, [upper](uint8_t b) { return b < 128 ? char16_t{b} : upper[b - 128]; });
}

// Gives the byte, 128 to 255, that this code page uses for c, or -1 when it has none. Callers
// handle characters below 128 themselves, as the map holds only the upper half.
int32_t YCodePageCodec::EncodeUnit(char16_t c) const {
    ReverseMap& reverse = g_reverse[static_cast<size_t>(index_)];
    std::call_once(reverse.built, [&] {
        const char16_t* upper = Table().table;
        for (int k = 0; k < 128; ++k)
            // Unassigned bytes all decode to U+FFFD; none of them stands for it when encoding.
            if (upper[k] != 0xFFFD) reverse.map.Insert(upper[k], static_cast<uint8_t>(128 + k));
    });
    const uint8_t* b = reverse.map.FindValue(c);
    return b ? *b : -1;
}

YByteBuffer YCodePageCodec::Encode(const YString& text, bool terminate) const {
    const int32_t n = text.Length();
    YByteBuffer out(static_cast<int64_t>(n) + 1);
    int64_t used = 0;
    for (int32_t i = 0; i < n; ++i) {
        char16_t c = text.CharAt(i);
        int32_t b = c < 128 ? c : EncodeUnit(c);
        // A character the page cannot express is left out and nothing takes its place, so `used`
        // may end up smaller than n.
        if (b >= 0) out.data[used++] = static_cast<uint8_t>(b);
    }
    return Terminated(std::move(out), used, terminate, 1);
}

void YCodePageCodec::WriteText(YByteSink& sink, const YString& text) const {
    for (int32_t i = 0; i < text.Length(); ++i) {
        char16_t c = text.CharAt(i);
        int32_t b = c < 128 ? c : EncodeUnit(c);
        // Skips inexpressible characters just as Encode does, so both give the same bytes.
        if (b >= 0) sink.PutByte(static_cast<uint8_t>(b));
    }
}

}  // namespace veltrane::inline io
