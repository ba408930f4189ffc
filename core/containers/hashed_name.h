#pragma once
// Names matched without regard to case: YHashedName, a name with its 32-bit hash, the key of XML
// attributes and the hash of text maps. Fixed name lists are core/keyword_table.h.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline core {

/// One step of the name hash over a 16-bit unit (A to Z lower-cased, nothing else folded).
constexpr uint32_t HashNameStep(uint32_t h, char16_t unit) {
    uint32_t u = unit;
    if (u >= 0x41 && u <= 0x5A) u += 0x20;
    h += u;
    h += h << 10;
    h ^= h >> 6;
    return h;
}

constexpr uint32_t HashNameFinish(uint32_t h) {
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

/// The hash of an 8-bit name; bytes 0x80 to 0xFF enter sign-extended (0xFF80 to 0xFFFF).
/// Usable at compile time: HashNameLiteral("collapsed") == 0x1e4fe920.
constexpr uint32_t HashNameLiteral(const char* name) {
    uint32_t h = 0;
    for (; *name; ++name)
        h = HashNameStep(h, static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(*name))));
    return HashNameFinish(h);
}

/// Jenkins' one-at-a-time hash of the name with A to Z lower-cased; an empty name gives 0.
/// Attribute names are passed with precomputed hashes, so this must never change.
uint32_t HashName(const YString& name);
uint32_t HashName(const YShortString& name);
uint32_t HashName(const char16_t* units, int32_t count);

/// A name stored with its hash, so that most comparisons are one integer comparison.
/// A value type used by one thread at a time.
class YHashedName {
public:
    YHashedName() = default;
    /// Borrows the literal, which must outlive the name.
    static YHashedName FromLiteral(const char* literal);
    /// Stores a short-text copy of the text and returns its hash.
    uint32_t Set(const YString& text);
    /// The same from UTF-16 units, without an intermediate text.
    uint32_t Set(const char16_t* units, int32_t count);
    /// Set, or the registered literal spelled exactly so (RegisterLiteralName): what the document
    /// readers store of a name they read.
    uint32_t SetPreferringLiteral(const char16_t* units, int32_t count);

    uint32_t Hash() const { return hash_; }
    const YShortString& Name() const { return name_; }

private:
    uint32_t hash_ = 0;
    YShortString name_;
};

/// Zero exactly when the names are equal: different hashes give their wrapped difference, equal
/// hashes the comparison of the names ignoring case and accents.
int32_t CompareHashedName(const YHashedName& a, const YHashedName& b);

/// Literal names that the document readers give in the literal's own storage: a name read that is
/// spelled exactly as a registered one (case and accents count) becomes that literal, so that
/// look-ups against it, the writers and the tree digest read no units of its own. Only ASCII
/// literals are taken, at most 256; a name registered once stays for the process. Any thread.
void RegisterLiteralName(const YHashedName& literal);
/// The registered literal spelled exactly as the units (their hash given), or null.
const YHashedName* FindLiteralName(const char16_t* units, int32_t count, uint32_t hash);

/// Whether both names are spelled alike, unit for unit (case and accents count), each read in
/// its own storage.
bool SameSpelling(const YHashedName& a, const YHashedName& b);

}  // namespace veltrane::inline core
