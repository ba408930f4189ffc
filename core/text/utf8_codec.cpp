#include "core/text/utf8_codec.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace veltrane::inline core {

namespace {

// Writes at most 3 bytes a unit (a unit after a lone high surrogate may take 6, the surrogate 0).
template <typename Unit>
int64_t EncodeUnits(const Unit* units, int32_t count, uint8_t* out, bool storeEscapes) {
    uint8_t* o = out;
    YUtf8Encoder encoder(storeEscapes);
    for (int32_t i = 0; i < count; ++i) {
        const auto unit = static_cast<std::make_unsigned_t<Unit>>(units[i]);
        // ASCII, the units of most names, is its own byte (as Put writes it) unless a high
        // surrogate waits.
        if (unit < 0x80 && !encoder.Pending()) {
            *o++ = static_cast<uint8_t>(unit);
            continue;
        }
        o += encoder.Put(unit, o);
    }
    o += encoder.Finish(o);
    return o - out;
}

template <typename Out>
int64_t EncodeText(const YString& text, Out* out, bool storeEscapes = false) {
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    return text.StorageMode() == 0 ? EncodeUnits(text.BorrowedBytes(), text.Length(), bytes, storeEscapes)
                                   : EncodeUnits(text.Units(), text.Length(), bytes, storeEscapes);
}

YByteBuffer EncodeToBuffer(const YString& text, bool terminate, bool storeEscapes) {
    const int32_t count = text.Length();
    YByteBuffer out(static_cast<int64_t>(count) * 3 + 1);
    int64_t written = EncodeText(text, out.data, storeEscapes);
    if (terminate) out.data[written++] = 0;
    out.Resize(written);
    return out;
}

}  // namespace

YString YUtf8Codec::Decode(const YByteBuffer& bytes) { return Decode(bytes.data, bytes.size); }

YString YUtf8Codec::Decode(const void* bytes, int64_t size) {
    YString text;
    if (size <= 0) return text;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    // A zero byte ends the text, inside a sequence too (which is then cut short at the end).
    const void* zero = std::memchr(in, 0, static_cast<size_t>(size));
    const int64_t end = zero ? static_cast<const uint8_t*>(zero) - in : size;
    if (end > 0x3FFFFFF0) throw std::bad_alloc();
    // Never more units than bytes: a 4-byte sequence gives 2 units, as does a lead byte followed
    // by the byte that interrupts it.
    text.Reserve(static_cast<int32_t>(end));
    char16_t* out = text.Data();
    int32_t n = 0;
    YUtf8Decoder decoder;
    for (int64_t i = 0; i < end; ++i) n += decoder.Put(in[i], out + n);
    text.SetLength(n);
    return text;
}

YByteBuffer YUtf8Codec::Encode(const YString& text, bool terminate) { return EncodeToBuffer(text, terminate, false); }

YByteBuffer YUtf8Codec::EncodeStored(const YString& text, bool terminate) { return EncodeToBuffer(text, terminate, true); }

std::string ToNative(const YString& text) {
    // Straight into the string: every name handed to the system comes through here.
    std::string bytes(static_cast<size_t>(text.Length()) * 3, '\0');
    bytes.resize(static_cast<size_t>(EncodeText(text, bytes.data())));
    return bytes;
}

YString FromNative(const std::string& text) {
    const auto* in = reinterpret_cast<const uint8_t*>(text.data());
    const int64_t size = static_cast<int64_t>(text.size());
    YString result;
    if (size == 0) return result;
    if (size > 0x1FFFFFF0) throw std::bad_alloc();
    result.Reserve(static_cast<int32_t>(size * 2));  // an escape is 2 units for its byte
    char16_t* out = result.Data();
    int32_t n = 0;
    for (int64_t i = 0; i < size;) {
        const uint32_t b = in[i];
        if (b < 0x80) {
            out[n++] = static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // Only a sequence the encoder writes back byte for byte is read as a character.
        const int length = b >= 0xC2 && b <= 0xDF ? 2 : (b & 0xF0) == 0xE0 ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        uint32_t v = length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        bool whole = length > 0 && i + length <= size;
        for (int k = 1; whole && k < length; ++k) {
            const uint32_t c = in[i + k];
            whole = (c & 0xC0) == 0x80;
            v = (v << 6) | (c & 0x3F);
        }
        static constexpr uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (whole && v >= kShortest[length] && !(v >= 0xD800 && v <= 0xDFFF) && v <= 0x10FFFF &&
            !(v >= 0x10FE01 && v <= 0x10FEFF)) {
            if (v >= 0x10000) {
                out[n++] = static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
                out[n++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
            } else {
                out[n++] = static_cast<char16_t>(v);
            }
            i += length;
            continue;
        }
        // The raw-byte escape U+10FE00 + b as its surrogate pair; the next byte starts afresh.
        out[n++] = static_cast<char16_t>(0xDBFF);
        out[n++] = static_cast<char16_t>(0xDE00 + b);
        ++i;
    }
    result.SetLength(n);
    return result;
}

}  // namespace veltrane::inline core
