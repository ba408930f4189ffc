/*
 * Computes case-folded hashes of names, stores each name beside its hash, and keeps a process-wide
 * table of literals that names can be replaced with. Registration fills that table under a lock,
 * while look-ups walk it without one, relying on slots that are written once and published
 * atomically. Comparisons test the hashes first and read the characters only when those agree, so
 * a setter must leave hash and name describing the same text.
 */
#include "core/containers/hashed_name.h"

#include <atomic>
#include <mutex>

#include "core/text/text_compare.h"

namespace veltrane::inline core {

namespace {

// A borrowed byte enters sign-extended, as the 8-bit hash always read it.
char16_t WidenSigned(char c) { return static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))); }

uint32_t HashBytes(const char* bytes, int32_t count) {
    uint32_t h = 0;
    for (int32_t i = 0; i < count; ++i) h = HashNameStep(h, WidenSigned(bytes[i]));
    return HashNameFinish(h);
}

// Whole-text comparison ignoring case and accents, each side read in its own storage.
int32_t CompareNoCase(const char* a8, const char16_t* a16, const char* b8, const char16_t* b16) {
    if (a8) return b8 ? CompareTextNoCase_AA(a8, b8, kWholeText) : CompareTextNoCase_AW(a8, b16, kWholeText);
    return b8 ? CompareTextNoCase_WA(a16, b8, kWholeText) : CompareTextNoCase_WW(a16, b16, kWholeText);
}

// The registered literals, open addressing by hash; a slot once filled keeps its name.
constexpr uint32_t kLiteralSlots = 256;
// A null slot is empty. Readers take no lock and stop probing at the first null, so clearing a
// filled slot would hide names stored beyond it.
std::atomic<const YHashedName*> g_literals[kLiteralSlots];
std::mutex g_literalsLock;

}  // namespace

void RegisterLiteralName(const YHashedName& literal) {
    const char* bytes = literal.Name().BorrowedBytes();
    const int32_t count = literal.Name().Length();
    if (bytes == nullptr || count == 0) return;
    // A byte of 0x80 or more hashes sign-extended, 0xE9 as 0xFFE9, while a UTF-16 look-up hashes
    // U+00E9 as 0x00E9 and would not find such a literal.
    for (int32_t i = 0; i < count; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return;
    std::lock_guard hold(g_literalsLock);
    for (uint32_t probe = 0; probe < kLiteralSlots; ++probe) {
        // Linear probing from the low eight bits of the hash: 0x1FF tries slot 255, then 0, then
        // 1. When all 256 slots hold other names, the loop ends without adding the literal.
        std::atomic<const YHashedName*>& slot = g_literals[(literal.Hash() + probe) % kLiteralSlots];
        // Relaxed is enough because stores happen under this lock; the release store below pairs
        // with the acquire in FindLiteralName, so a reader that sees the pointer sees a finished
        // name.
        const YHashedName* held = slot.load(std::memory_order_relaxed);
        if (held == nullptr) {
            slot.store(new YHashedName(literal), std::memory_order_release);  // kept for the process
            return;
        }
        if (held->Hash() == literal.Hash() && SameUnits(held->Name(), literal.Name())) return;
    }
}

const YHashedName* FindLiteralName(const char16_t* units, int32_t count, uint32_t hash) {
    for (uint32_t probe = 0; probe < kLiteralSlots; ++probe) {
        const YHashedName* held = g_literals[(hash + probe) % kLiteralSlots].load(std::memory_order_acquire);
        if (held == nullptr) return nullptr;
        if (held->Hash() == hash && SameUnits(held->Name(), units, count)) return held;
    }
    return nullptr;
}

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

uint32_t YHashedName::SetPreferringLiteral(const char16_t* units, int32_t count) {
    if (count == 0) {  // an empty text may have no units to point at
        *this = YHashedName();
        return hash_;
    }
    // Hashing the incoming units first lets a registered literal be adopted without copying them;
    // they are assigned only on a miss.
    const uint32_t hash = HashName(units, count);
    if (const YHashedName* literal = FindLiteralName(units, count, hash)) {
        *this = *literal;
        return hash;
    }
    name_.Assign(units, count);
    hash_ = hash;
    return hash;
}

bool SameSpelling(const YHashedName& a, const YHashedName& b) {
    return a.Hash() == b.Hash() && SameUnits(a.Name(), b.Name());
}

int32_t CompareHashedName(const YHashedName& a, const YHashedName& b) {
    // Only zero against non-zero is meaningful. The sign does not follow hash order: 0xFFFFFFFF
    // against 0 gives -1.
    if (a.Hash() != b.Hash()) return static_cast<int32_t>(a.Hash() - b.Hash());
    // Equal hashes are nearly always the same spelling: equal units need no folding.
    if (SameUnits(a.Name(), b.Name())) return 0;
    return CompareNoCase(a.Name().BorrowedBytes(), a.Name().Units(), b.Name().BorrowedBytes(), b.Name().Units());
}

}  // namespace veltrane::inline core
