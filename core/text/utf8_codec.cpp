#include "core/text/utf8_codec.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace {

template <typename Unit>
int64_t EncodeUnits(const Unit* units, int32_t count, uint8_t* out) {
    uint8_t* o = out;
    uint32_t high = 0;  // pending high surrogate, 0 when none
    for (int32_t i = 0; i < count; ++i) {
        uint32_t u = static_cast<std::make_unsigned_t<Unit>>(units[i]);
        uint32_t c;
        if (!NextUtf16CodePoint(high, u, c)) continue;
        if (c < 0x80) {
            *o++ = static_cast<uint8_t>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<uint8_t>(0xC0 | (c >> 6));
            *o++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = static_cast<uint8_t>(0xE0 | (c >> 12));
            *o++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
        } else if (c >= 0x10FE01 && c <= 0x10FEFF) {
            *o++ = static_cast<uint8_t>(c & 0xFF);  // raw byte carried through a text
        } else {
            *o++ = static_cast<uint8_t>(0xF0 | (c >> 18));
            *o++ = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
        }
    }
    return o - out;
}

}  // namespace

YString YUtf8Codec::Decode(const YByteBuffer& bytes) { return Decode(bytes.data, bytes.size); }

YString YUtf8Codec::Decode(const void* bytes, int64_t size) {
    YString text;
    if (size <= 0) return text;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    // Never more units than bytes (a 4-byte sequence gives 2 units). Room up to the first zero
    // byte is usually enough: a zero ends the text unless it interrupts a sequence.
    if (size > 0x3FFFFFF0) throw std::bad_alloc();
    const void* zero = std::memchr(in, 0, static_cast<size_t>(size));
    int32_t room = static_cast<int32_t>(zero ? static_cast<const uint8_t*>(zero) - in + 2 : size);
    if (room > size) room = static_cast<int32_t>(size);
    text.Reserve(room);
    char16_t* out = text.Data();
    int32_t n = 0;
    YUtf8Decoder decoder;
    for (int64_t i = 0; i < size; ++i) {
        if (n + 2 > room) {  // decoding went on past a zero that interrupted a sequence
            text.SetLength(n);
            room = static_cast<int32_t>(size);
            text.Reserve(room);
            out = text.Data();
        }
        if (in[i] == 0 && !decoder.InSequence()) break;  // the end of the text
        n += decoder.Put(in[i], out + n);
    }
    text.SetLength(n);
    return text;
}

YByteBuffer YUtf8Codec::Encode(const YString& text, bool terminate) {
    const int32_t count = text.Length();
    YByteBuffer out(static_cast<int64_t>(count) * 3 + 1);
    int64_t written = text.StorageMode() == 0 ? EncodeUnits(text.BorrowedBytes(), count, out.data)
                                       : EncodeUnits(text.Units(), count, out.data);
    if (terminate) out.data[written++] = 0;
    out.Resize(written);
    return out;
}
