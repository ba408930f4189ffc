#pragma once
// KeywordTable: a fixed list of names in which a name's position is its value. The text of a
// look-up is hashed over a short leading part (A to Z folded) into collision chains that the
// first look-up builds; a hit is confirmed by a whole-text comparison ignoring case and accents.
// Every fixed list of names in the framework (placements, fonts, cursors, icons, languages,
// thread priorities, envelope shapes ...) is one of these.

#include <cstdint>
#include <mutex>
#include <type_traits>

#include "core/base/ystring.h"

namespace veltrane::inline core {

namespace keyword_detail {
/// The hash of the first min(length, prefixLength) characters: h = 1; h ^= s * (i + 5), where s
/// is the character with A to Z lower-cased, cut to its low 8 bits read as signed. Length 0
/// gives 1.
uint32_t PrefixHash(const YString& text, int32_t prefixLength);
uint32_t PrefixHash(const char* text, int32_t prefixLength);
/// Chooses the prefix length and places the names (null ones are skipped and their slots stay
/// empty, -1); returns the prefix length.
int32_t Build(const char* const* names, int32_t count, int32_t* slotEntry, int32_t* nextSlot);
int32_t Find(const char* const* names, int32_t count, const int32_t* slotEntry, const int32_t* nextSlot,
             int32_t prefixLength, const YString& text);
}  // namespace keyword_detail

/// One list of N static names. The names are borrowed (they must live as long as the table);
/// a null name is an entry without a name, which no text finds and which reads back as "".
/// The table is built once by the first Find, whatever thread gets there first; after that it
/// is only read, so any thread may use it.
template <int32_t N>
class KeywordTable {
public:
    static_assert(N >= 1, "a list has at least one name");

    explicit KeywordTable(const char* const (&names)[N]) {
        for (int32_t i = 0; i < N; ++i) names_[i] = names[i];
    }
    template <class... Names>
    requires(sizeof...(Names) == N &&
             (std::is_convertible_v<Names, const char*> && ...)) explicit KeywordTable(Names... names)
        : names_{names...} {}
    KeywordTable(const KeywordTable&) = delete;
    KeywordTable& operator=(const KeywordTable&) = delete;

    /// The index of the name equal to the text (ignoring ASCII case and accents), or -1.
    /// Allocates nothing once built.
    int32_t Find(const YString& text) const {
        EnsureBuilt();
        return keyword_detail::Find(names_, N, slotEntry_, nextSlot_, prefixLength_, text);
    }

    static constexpr int32_t Count() { return N; }
    /// The name at the index as stored; "" for an entry without a name or an index outside the
    /// list.
    const char* Name(int32_t index) const { return index >= 0 && index < N && names_[index] ? names_[index] : ""; }
    /// The same as a text that borrows the static name.
    YString Text(int32_t index) const { return YString(Name(index)); }

    /// How many leading characters the hash reads (builds the table when needed).
    int32_t PrefixLength() const {
        EnsureBuilt();
        return prefixLength_;
    }

private:
    void EnsureBuilt() const {
        std::call_once(built_, [this] { prefixLength_ = keyword_detail::Build(names_, N, slotEntry_, nextSlot_); });
    }

    const char* names_[N];
    mutable int32_t slotEntry_[N] = {};
    mutable int32_t nextSlot_[N] = {};
    mutable int32_t prefixLength_ = 1;
    mutable std::once_flag built_;
};

/// The core's name for the same tables.
template <int32_t N>
using NameTable = KeywordTable<N>;

using KeywordTable3 = KeywordTable<3>;
using KeywordTable4 = KeywordTable<4>;
using KeywordTable5 = KeywordTable<5>;
using KeywordTable7 = KeywordTable<7>;
using KeywordTable8 = KeywordTable<8>;
using KeywordTable11 = KeywordTable<11>;
using KeywordTable16 = KeywordTable<16>;
using KeywordTable25 = KeywordTable<25>;
using KeywordTable50 = KeywordTable<50>;
using KeywordTable138 = KeywordTable<138>;
using KeywordTable142 = KeywordTable<142>;
using KeywordTable241 = KeywordTable<241>;

}  // namespace veltrane::inline core
