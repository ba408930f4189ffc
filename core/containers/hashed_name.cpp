#include "core/containers/hashed_name.h"

#include <cstring>

#include "core/text/text_compare.h"

namespace {

// A borrowed byte enters sign-extended, as the 8-bit hash always read it.
char16_t WidenSigned(char c) { return static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))); }

uint32_t HashBytes(const char* bytes, int32_t count) {
    uint32_t h = 0;
    for (int32_t i = 0; i < count; ++i) h = HashNameStep(h, WidenSigned(bytes[i]));
    return HashNameFinish(h);
}

uint32_t PrefixStep(uint32_t h, char16_t unit, int32_t i) {
    if (unit >= 0x41 && unit <= 0x5A) unit = static_cast<char16_t>(unit + 0x20);
    const int32_t v = static_cast<signed char>(static_cast<uint8_t>(unit & 0xFF));
    return h ^ static_cast<uint32_t>(v * (i + 5));
}

// Whole-text comparison ignoring case and accents, each side read in its own storage.
int32_t CompareNoCase(const char* a8, const char16_t* a16, const char* b8, const char16_t* b16) {
    if (a8) return b8 ? CompareTextNoCase_AA(a8, b8, kWholeText) : CompareTextNoCase_AW(a8, b16, kWholeText);
    return b8 ? CompareTextNoCase_WA(a16, b8, kWholeText) : CompareTextNoCase_WW(a16, b16, kWholeText);
}

}  // namespace

uint32_t HashName(const char16_t* units, int32_t count) {
    uint32_t h = 0;
    for (int32_t i = 0; i < count; ++i) h = HashNameStep(h, units[i]);
    return HashNameFinish(h);
}

uint32_t HashName(const YString& name) {
    if (const char* bytes = name.BorrowedBytes()) return HashBytes(bytes, name.Length());
    return HashName(name.Units(), name.Length());
}

uint32_t HashName(const YShortString& name) {
    if (const char* bytes = name.BorrowedBytes()) return HashBytes(bytes, name.Length());
    return HashName(name.Units(), name.Length());
}

YHashedName YHashedName::FromLiteral(const char* literal) {
    YHashedName n;
    n.name_ = YShortString(literal);
    n.hash_ = HashBytes(literal, n.name_.Length());
    return n;
}

uint32_t YHashedName::Set(const YString& text) {
    name_ = YShortString(text);
    hash_ = HashName(name_);
    return hash_;
}

uint32_t YHashedName::Set(const char16_t* units, int32_t count) {
    name_.Assign(units, count);
    hash_ = HashName(name_.Units(), count);
    return hash_;
}

int32_t CompareHashedName(const YHashedName& a, const YHashedName& b) {
    if (a.Hash() != b.Hash()) return static_cast<int32_t>(a.Hash() - b.Hash());
    return CompareNoCase(a.Name().BorrowedBytes(), a.Name().Units(), b.Name().BorrowedBytes(), b.Name().Units());
}

namespace detail {

uint32_t NamePrefixHash(const YString& text, int32_t n) {
    uint32_t h = 1;
    const char* bytes = text.BorrowedBytes();
    const char16_t* units = text.Units();
    for (int32_t i = 0; i < n; ++i) h = PrefixStep(h, bytes ? WidenSigned(bytes[i]) : units[i], i);
    return h;
}

uint32_t NamePrefixHash(const char* text, int32_t n) {
    uint32_t h = 1;
    for (int32_t i = 0; i < n; ++i) h = PrefixStep(h, WidenSigned(text[i]), i);
    return h;
}

int32_t BuildNameTable(const char* const* names, int32_t count, int32_t* slot, int32_t* next) {
    constexpr int32_t kMaxNames = 64;
    int32_t lengths[kMaxNames];
    int32_t maxLength = 0;
    for (int32_t i = 0; i < count; ++i) {
        lengths[i] = static_cast<int32_t>(std::strlen(names[i]));
        if (lengths[i] > maxLength) maxLength = lengths[i];
    }
    auto home = [&](int32_t i, int32_t p) {
        int32_t n = lengths[i] < p ? lengths[i] : p;
        uint32_t h = n < 1 ? 1 : NamePrefixHash(names[i], n);
        return static_cast<int32_t>(h % static_cast<uint32_t>(count));
    };

    int32_t prefixLength = 1, bestPrefix = 1, bestScore = 0x7fffffff;
    bool stopped = false;
    for (int32_t p = 1; p <= maxLength && !stopped; ++p) {
        int32_t perSlot[kMaxNames] = {};
        for (int32_t i = 0; i < count; ++i) ++perSlot[home(i, p)];
        int32_t maxCount = 0, extra = 0;
        for (int32_t s = 0; s < count; ++s) {
            if (perSlot[s] > maxCount) maxCount = perSlot[s];
            if (perSlot[s] > 1) extra += perSlot[s] - 1;
        }
        const int32_t cost = extra * maxCount;
        if (cost + p < bestScore) {
            if (maxCount < 3) {
                prefixLength = p;
                stopped = true;
            } else {
                bestScore = cost + p / 4;
                bestPrefix = p;
            }
        }
    }
    if (!stopped && maxLength >= 1) prefixLength = bestPrefix;

    bool taken[kMaxNames] = {};
    bool placed[kMaxNames] = {};
    for (int32_t s = 0; s < count; ++s) next[s] = count;
    for (int32_t i = 0; i < count; ++i) {
        int32_t h = home(i, prefixLength);
        if (!taken[h]) {
            taken[h] = true;
            slot[h] = i;
            placed[i] = true;
        }
    }
    int32_t free = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (placed[i]) continue;
        while (taken[free]) ++free;
        int32_t h = home(i, prefixLength);
        taken[free] = true;
        slot[free] = i;
        next[free] = next[h];  // chained directly behind the home slot
        next[h] = free;
    }
    return prefixLength;
}

int32_t FindInNameTable(const char* const* names, int32_t count, const int32_t* slot, const int32_t* next,
                        int32_t prefixLength, const YString& key) {
    int32_t n = key.Length() < prefixLength ? key.Length() : prefixLength;
    uint32_t h = n < 1 ? 1 : NamePrefixHash(key, n);
    int32_t s = static_cast<int32_t>(h % static_cast<uint32_t>(count));
    for (;;) {
        int32_t i = slot[s];
        if (CompareNoCase(names[i], nullptr, key.BorrowedBytes(), key.Units()) == 0) return i;
        s = next[s];
        if (s == count) return -1;
    }
}

}  // namespace detail
