#include "core/containers/string_map.h"

#include <algorithm>
#include <cstring>

#include "core/text/text_compare.h"

namespace veltrane::inline core {

namespace {

const unsigned char* UnsignedBytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

// How many leading units two texts share, not counting a terminator they share. Equal units fold
// equal, so the folded comparison may resume at that place with the same result; it is where
// keys of one family (a long common prefix, then a number) spend most of their comparison.
template <class A, class B>
int32_t SharedPrefix(const A* a, const B* b, int32_t n) {
    int32_t k = 0;
    while (k < n && static_cast<uint32_t>(a[k]) == static_cast<uint32_t>(b[k]) && a[k] != 0) ++k;
    return k;
}

// The same over UTF-16 units, four at a time while no unit of the four is a terminator.
int32_t SharedPrefix(const char16_t* a, const char16_t* b, int32_t n) {
    constexpr uint64_t kLow = 0x0001000100010001u, kHigh = 0x8000800080008000u;
    int32_t k = 0;
    for (; k + 4 <= n; k += 4) {
        uint64_t x, y;
        std::memcpy(&x, a + k, sizeof x);
        std::memcpy(&y, b + k, sizeof y);
        // A zero unit sets its lane's top bit here (and a unit of 0x8000 or more never does).
        if (x != y || ((x - kLow) & ~x & kHigh) != 0) break;
    }
    return k + SharedPrefix<char16_t, char16_t>(a + k, b + k, n - k);
}

}  // namespace

int32_t TextKeyTraits::Compare(const YString& a, const YString& b) {
    const int32_t n = std::min(a.Length(), b.Length());
    const char* a8 = a.BorrowedBytes();
    const char* b8 = b.BorrowedBytes();
    if (a8) {
        if (b8) {
            const int32_t k = SharedPrefix(UnsignedBytes(a8), UnsignedBytes(b8), n);
            return CompareTextNoCase_AA(a8 + k, b8 + k, kWholeText);
        }
        const int32_t k = SharedPrefix(UnsignedBytes(a8), b.Units(), n);
        return CompareTextNoCase_AW(a8 + k, b.Units() + k, kWholeText);
    }
    if (b8) {
        const int32_t k = SharedPrefix(a.Units(), UnsignedBytes(b8), n);
        return CompareTextNoCase_WA(a.Units() + k, b8 + k, kWholeText);
    }
    const int32_t k = SharedPrefix(a.Units(), b.Units(), n);
    return CompareTextNoCase_WW(a.Units() + k, b.Units() + k, kWholeText);
}

}  // namespace veltrane::inline core
