/*
 * Builds and searches a chained hash table laid out in two arrays the caller owns, one giving the
 * name index in each slot and the other the slot that follows it. Build picks how many leading
 * characters to hash, then links the names. Find needs those arrays and that prefix length
 * unchanged, because it hashes the text the same way to reach the right chain.
 */
#include "core/containers/keyword_table.h"

#include <cstring>
#include <vector>

#include "core/text/text_compare.h"

namespace veltrane::inline core {

namespace keyword_detail {
namespace {

// Only the low byte counts, so byte 0xE9 and unit U+00E9 hash alike, and the factor makes position
// matter. From h = 1, 'A' at index 0 becomes 0x61: 97 * 5 = 485, and 1 ^ 485 = 484.
uint32_t Step(uint32_t h, char16_t unit, int32_t i) {
    if (unit >= 0x41 && unit <= 0x5A) unit = static_cast<char16_t>(unit + 0x20);
    const int32_t s = static_cast<signed char>(static_cast<uint8_t>(unit & 0xFF));
    return h ^ static_cast<uint32_t>(s * (i + 5));
}

// An 8-bit character enters widened with its sign.
char16_t Widen(char c) { return static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))); }

int32_t HomeSlot(uint32_t hash, int32_t count) { return static_cast<int32_t>(hash % static_cast<uint32_t>(count)); }

}  // namespace

uint32_t PrefixHash(const YString& text, int32_t prefixLength) {
    const int32_t n = text.Length() < prefixLength ? text.Length() : prefixLength;
    uint32_t h = 1;
    const char* bytes = text.BorrowedBytes();
    const char16_t* units = text.Units();
    for (int32_t i = 0; i < n; ++i) h = Step(h, bytes ? Widen(bytes[i]) : units[i], i);
    return h;
}

uint32_t PrefixHash(const char* text, int32_t prefixLength) {
    uint32_t h = 1;
    for (int32_t i = 0; i < prefixLength && text[i]; ++i) h = Step(h, Widen(text[i]), i);
    return h;
}

int32_t Build(const char* const* names, int32_t count, int32_t* slotEntry, int32_t* nextSlot) {
    std::vector<int32_t> lengths(static_cast<size_t>(count), 0);
    int32_t longest = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!names[i]) continue;
        lengths[i] = static_cast<int32_t>(std::strlen(names[i]));
        if (lengths[i] > longest) longest = lengths[i];
    }
    std::vector<int32_t> home(static_cast<size_t>(count), 0);
    std::vector<int32_t> perSlot(static_cast<size_t>(count));
    auto hashAll = [&](int32_t k) {
        for (int32_t i = 0; i < count; ++i)
            if (names[i]) home[i] = HomeSlot(PrefixHash(names[i], k), count);
    };

    int32_t prefixLength = 1;
    int32_t best = 1;
    int32_t bestCost = 0x7fffffff;
    bool settled = false;
    for (int32_t k = 1; k <= longest && !settled; ++k) {
        hashAll(k);
        std::fill(perSlot.begin(), perSlot.end(), 0);
        for (int32_t i = 0; i < count; ++i)
            if (names[i]) ++perSlot[home[i]];
        int32_t chain = 0;
        int32_t collisions = 0;
        for (int32_t c : perSlot) {
            if (c > chain) chain = c;
            if (c > 1) collisions += c - 1;
        }
        // Three names sharing one home and a fourth alone give chain 3, two collisions and cost 6.
        // At k = 4 bestCost becomes 6 + 1 = 7, so k = 5 then wins only with a cost of at most 1. A
        // winning length whose chain is below 3 ends the search at once.
        const int64_t cost = static_cast<int64_t>(collisions) * chain;
        if (cost + k < bestCost) {
            if (chain < 3) {
                prefixLength = k;
                settled = true;
            } else {
                best = k;
                bestCost = static_cast<int32_t>(cost + k / 4);
            }
        }
    }
    if (!settled) {
        prefixLength = longest > 0 ? best : 1;
        // The home slots still belong to the last length tried, so they are recomputed for the
        // chosen one before any name is placed.
        hashAll(prefixLength);
    }

    std::vector<bool> taken(static_cast<size_t>(count), false);
    std::vector<bool> placed(static_cast<size_t>(count), false);
    for (int32_t s = 0; s < count; ++s) {
        slotEntry[s] = -1;
        nextSlot[s] = count;
    }
    // Each home slot goes to its first name before overflow names are placed; otherwise an
    // overflow name could occupy another chain's home and mix the two.
    for (int32_t i = 0; i < count; ++i) {
        if (!names[i] || taken[home[i]]) continue;
        taken[home[i]] = true;
        slotEntry[home[i]] = i;
        placed[i] = true;
    }
    int32_t cursor = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!names[i] || placed[i]) continue;
        while (taken[cursor]) ++cursor;
        const int32_t s = cursor++;
        taken[s] = true;
        slotEntry[s] = i;
        // With names 0, 2 and 5 sharing a home, the chain reads 0, 5, 2. The old link must be
        // copied before the home slot is redirected.
        nextSlot[s] = nextSlot[home[i]];  // directly behind the home slot
        nextSlot[home[i]] = s;
    }
    return prefixLength;
}

int32_t Find(const char* const* names, int32_t count, const int32_t* slotEntry, const int32_t* nextSlot,
             int32_t prefixLength, const YString& text) {
    const char* bytes = text.BorrowedBytes();
    const char16_t* units = text.Units();
    // The walk ends at count, which is no valid slot and which Build stores as the end of every
    // chain.
    for (int32_t s = HomeSlot(PrefixHash(text, prefixLength), count); s != count; s = nextSlot[s]) {
        const int32_t i = slotEntry[s];
        if (i < 0) continue;  // a slot left free by an entry without a name: its chain is empty
        const int32_t order = bytes ? CompareTextNoCase_AA(names[i], bytes, kWholeText)
                                    : CompareTextNoCase_AW(names[i], units, kWholeText);
        if (order == 0) return i;
    }
    return -1;
}

}  // namespace keyword_detail

}  // namespace veltrane::inline core
