// Conversions on YShortString (number text, character replacement, reservation) and UTF-8
// assignment to YString.

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "core/text/utf8_codec.h"
#include "core/base/ystring.h"

namespace veltrane::inline core {

namespace {

// The heap block format that YString and YShortString share: {size in bytes, count}, units.
struct ShortBlockHeader {
    // The size covers the whole block, header included; Reserve compares it with the size a new
    // length needs.
    int32_t size;
    std::atomic<int32_t> count;
};
constexpr int32_t kShortBlockHeaderBytes = 8;
// Both conversions below step by this constant, so the header must be exactly that long.
static_assert(sizeof(ShortBlockHeader) == kShortBlockHeaderBytes);

// Strings keep the address of the units, not of the header, which lies 8 bytes in front of them.
char16_t* ShortBlockUnitsOf(ShortBlockHeader* header) {
    return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(header) + kShortBlockHeaderBytes);
}
ShortBlockHeader* ShortBlockHeaderOf(char16_t* units) {
    return reinterpret_cast<ShortBlockHeader*>(reinterpret_cast<char*>(units) - kShortBlockHeaderBytes);
}

// Returns the units of a new block whose count is 1, so the caller is its sole owner. The memory
// comes from malloc because Reserve grows blocks with realloc. A size of 0 from HeapBlockSizeFor
// is treated as a length that cannot be allocated.
char16_t* NewShortBlock(int32_t n) {
    const int32_t size = YString::HeapBlockSizeFor(n);
    if (size == 0) throw std::bad_alloc();
    void* raw = std::malloc(static_cast<size_t>(size));
    if (!raw) throw std::bad_alloc();
    return ShortBlockUnitsOf(new (raw) ShortBlockHeader{size, {1}});
}

// Formats into at most 8,200 bytes, as the callers' formats need.
int32_t Format(char* out, const char* format, double value) {
    int written = std::snprintf(out, 8200, format, value);
    // snprintf returns the length the full text would have had, so it is cut to the 8,199
    // characters that fit before the terminator.
    return written < 0 ? 0 : (written > 8199 ? 8199 : written);
}

}  // namespace

// Also writes the terminator, so the storage must already be private and have room for n + 1
// units.
void YShortString::SetLength(int32_t n) noexcept {
    length_ = n;
    WritableUnits()[n] = 0;
}

// Leaves the string with private, writable storage for at least n units. Inline text stays inline
// while it fits, a block with one owner grows in place, and borrowed or shared text is copied.
// Only that last path can shorten the text to n.
void YShortString::Reserve(int32_t n) {
    const int32_t keep = length_ < n ? length_ : n;
    if (mode_ == YString::kInline) {
        if (n <= kInlineCapacity) return;
        char16_t* block = NewShortBlock(n);
        std::memcpy(block, storage_.inline_units, sizeof(char16_t) * static_cast<size_t>(keep));
        storage_.heap = block;
        mode_ = YString::kHeap;
        SetLength(keep);
        return;
    }
    if (mode_ == YString::kHeap && SharedCount() == 1) {
        ShortBlockHeader* header = ShortBlockHeaderOf(storage_.heap);
        const int32_t size = YString::HeapBlockSizeFor(n);
        if (size == 0) throw std::bad_alloc();
        // Blocks grow here but never shrink.
        if (header->size < size) {
            void* raw = std::realloc(static_cast<void*>(header), static_cast<size_t>(size));
            // A failed realloc leaves the old block valid, so the string is unchanged when this
            // throws.
            if (!raw) throw std::bad_alloc();
            header = static_cast<ShortBlockHeader*>(raw);
            header->size = size;
            // realloc may have moved the block, so the stored address is renewed.
            storage_.heap = ShortBlockUnitsOf(header);
        }
        return;
    }
    // Borrowed or shared: take a private copy.
    char16_t copy[kInlineCapacity + 1];
    // Allocation comes before any change to the string, so a throw leaves it intact. A short
    // result is gathered in the local buffer until the old text has been read and let go.
    char16_t* to = n <= kInlineCapacity ? copy : NewShortBlock(n);
    if (mode_ == YString::kBorrowed) {
        for (int32_t i = 0; i < keep; ++i) to[i] = static_cast<unsigned char>(storage_.borrowed[i]);
    } else {
        std::memcpy(to, storage_.heap, sizeof(char16_t) * static_cast<size_t>(keep));
        // Released only after the copy: once this string's share is given up, another owner may
        // free the block.
        Release();
    }
    if (to == copy) {
        mode_ = YString::kInline;
        std::memcpy(storage_.inline_units, copy, sizeof(char16_t) * static_cast<size_t>(keep));
    } else {
        mode_ = YString::kHeap;
        storage_.heap = to;
    }
    SetLength(keep);
}

int32_t YShortString::ReplaceChar(char16_t from, char16_t to) {
    if (length_ == 0) return 0;
    // A borrowed or shared text is made private before the edit, so other holders of the same
    // units do not see the change.
    if (mode_ != YString::kInline && !(mode_ == YString::kHeap && SharedCount() == 1)) Reserve(length_);
    char16_t* units = WritableUnits();
    int32_t replaced = 0;
    for (int32_t i = 0; i < length_; ++i) {
        if (units[i] == from) {
            units[i] = to;
            ++replaced;
        }
    }
    return replaced;
}

// The width counts digits and fill but not the sign, which goes in front of the fill: -5 with
// width 4 and fill '0' gives "-0005". Digits are written from the end of the buffer backwards. A
// base outside 2 to 16 is taken as 10.
void YShortString::SetInt(int64_t value, int32_t base, int32_t width, char16_t fill) {
    if (base < 2 || base > 16) base = 10;
    if (width > 62) width = 62;
    static const char kDigits[] = "0123456789ABCDEF";
    char16_t buffer[64];
    int32_t pos = 64;
    // Negated as unsigned, since the magnitude of the smallest int64_t does not fit that type.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // The body runs at least once, so that 0 gives "0".
    do {
        buffer[--pos] = static_cast<char16_t>(kDigits[magnitude % static_cast<uint64_t>(base)]);
        magnitude /= static_cast<uint64_t>(base);
    } while (magnitude != 0);
    while (64 - pos < width) buffer[--pos] = fill;
    if (value < 0) buffer[--pos] = u'-';
    const int32_t n = 64 - pos;
    *this = YShortString(YString(buffer + pos, n));
}

// The precision selects the notation: 0 gives a whole number, 1 to 9 that many decimals, 10 to 99
// that many significant digits. So 2.5 becomes "3" with 0, "2.50" with 2 and "2.5" with 10.
void YShortString::SetDouble(double value, uint8_t precision) {
    if (precision == 0) {
        // Halves away from zero; values beyond the 64-bit range saturate, NaN gives 0.
        double r = std::round(value);
        int64_t n = 0;
        // As a double this constant is 2^63, the first value too large for int64_t, so >= keeps it
        // from reaching the cast.
        if (r >= 9223372036854775807.0) n = std::numeric_limits<int64_t>::max();
        else if (r <= -9223372036854775808.0) n = std::numeric_limits<int64_t>::min();
        else if (!std::isnan(r)) n = static_cast<int64_t>(r);
        SetInt(n, 10, 0, u' ');
        return;
    }
    if (precision > 99) precision = 99;
    // The longest format, "%.099g", takes 7 bytes with its terminator.
    char format[8];
    if (precision <= 9) {
        if (std::fabs(value) < 1e-6) value = 0.0;  // no "-0.000000"
        std::snprintf(format, sizeof format, "%%.0%uf", static_cast<unsigned>(precision));
    } else {
        std::snprintf(format, sizeof format, "%%.0%ug", static_cast<unsigned>(precision));
    }
    char text[8200];
    const int32_t n = Format(text, format, value);
    char16_t wide[8200];
    for (int32_t i = 0; i < n; ++i) wide[i] = static_cast<unsigned char>(text[i]);
    *this = YShortString(YString(wide, n));
}

// The text must not be null, and it ends at its first zero byte.
void YString::AssignUtf8(const char* utf8) { *this = YUtf8Codec::Decode(utf8, static_cast<int64_t>(std::strlen(utf8))); }

}  // namespace veltrane::inline core
