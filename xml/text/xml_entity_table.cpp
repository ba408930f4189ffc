/*
 * Replaces markup characters by entity references and turns such references back into characters.
 * Escaping has two routes with the same result: one replacement pass per entity, or, once the map
 * is built, a single pass that looks each character up. Decoding does not use the map; it compares
 * names against the entity list and rewrites the text in place. The shared table behind
 * EscapeXmlText builds its map on construction.
 */
#include "xml/text/xml_entity_table.h"

#include "core/text/base_letter.h"

namespace veltrane::inline xml {

namespace {

// Order matters: the ampersand first, so that the replacement passes never escape their own
// output, and the first match wins when decoding.
constexpr YXmlEntity kEntities[] = {
    {u'&', "amp"}, {u'<', "lt"}, {u'>', "gt"}, {u'\'', "apos"}, {u'"', "quot"}, {u'\n', "#10"},
};
constexpr int32_t kEntityCount = sizeof(kEntities) / sizeof(kEntities[0]);

char16_t FoldForCompare(char16_t c) {
    // Folding comes before lower-casing, so a base letter in upper case is still lowered.
    if (c >= 192) c = FoldToBaseLetter(c);
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return c;
}

// Length of "name;" when the entry's name and a ';' follow at `at`, else 0.
int32_t MatchEntity(const char16_t* text, int32_t length, int32_t at, const char* name) {
    // The result counts the ';' but not the '&': "amp;" gives 4. "AMP;" matches too, while "amp"
    // without the ';' gives 0.
    int32_t i = 0;
    for (; name[i]; ++i) {
        if (at + i >= length) return 0;
        if (FoldForCompare(text[at + i]) != FoldForCompare(static_cast<unsigned char>(name[i]))) return 0;
    }
    if (at + i >= length || text[at + i] != u';') return 0;
    return i + 1;
}

}  // namespace

// Both arrays are indexed by character code, so every entity character must lie below 256. The
// texts hold the finished replacement, such as "&lt;".
struct YXmlEntityTable::EscapeMap {
    uint8_t flags[256] = {};
    std::u16string texts[256];
};

YXmlEntityTable::YXmlEntityTable() noexcept : entries_(kEntities), count_(kEntityCount) {}

YXmlEntityTable::~YXmlEntityTable() = default;

void YXmlEntityTable::BuildEscapeMap() {
    auto map = std::make_unique<EscapeMap>();
    for (int32_t i = 0; i < count_; ++i) {
        const YXmlEntity& entity = entries_[i];
        // The first entry for a character wins; a second one would append its text to the same
        // replacement.
        if (map->flags[entity.character]) continue;
        map->flags[entity.character] = 1;
        std::u16string& replacement = map->texts[entity.character];
        replacement.push_back(u'&');
        for (const char* c = entity.name; *c; ++c) replacement.push_back(static_cast<unsigned char>(*c));
        replacement.push_back(u';');
    }
    map_ = std::move(map);
}

YString YXmlEntityTable::Escape(const YString& text) const {
    if (map_) return EscapeWithMap(text);
    YString result = text;
    // "a<b&c" becomes "a<b&amp;c" in the first pass and "a&lt;b&amp;c" in the second. With '<'
    // first, its "&lt;" would end up as "&amp;lt;".
    for (int32_t i = 0; i < count_; ++i) {
        YString replacement(u"&", 1);
        replacement.Append(YString(entries_[i].name));
        replacement.AppendChar(u';');
        result.ReplaceCharWithText(entries_[i].character, replacement);
    }
    return result;
}

YString YXmlEntityTable::EscapeWithMap(const YString& text) const {
    std::u16string out;
    EscapeAppend(text, out);
    // Each replacement is longer than the character it stands for, so an equal length proves that
    // nothing was replaced.
    if (static_cast<int32_t>(out.size()) == text.Length()) return text;  // nothing to escape
    return YString(out.data(), static_cast<int32_t>(out.size()));
}

void YXmlEntityTable::EscapeAppend(const YString& text, std::u16string& out) const {
    // Escape comes back to this method only when a map exists, so the two cannot call each other
    // endlessly.
    if (!map_) {
        const YString escaped = Escape(text);
        for (int32_t i = 0; i < escaped.Length(); ++i) out.push_back(escaped.CharAt(i));
        return;
    }
    const int32_t length = text.Length();
    out.reserve(out.size() + static_cast<size_t>(length));
    auto copy = [&out](auto* units, int32_t from, int32_t to) {
        if constexpr (sizeof(*units) == sizeof(char16_t)) {
            out.append(reinterpret_cast<const char16_t*>(units) + from, static_cast<size_t>(to - from));
        } else {
            // Single bytes are widened one at a time. They come in as unsigned char, so 0xE9
            // becomes U+00E9 and not a sign-extended value.
            for (int32_t k = from; k < to; ++k) out.push_back(static_cast<char16_t>(units[k]));
        }
    };
    auto escapeUnits = [&](auto* units) {
        int32_t run = 0;  // start of the characters not yet copied
        for (int32_t i = 0; i < length; ++i) {
            const char16_t c = static_cast<char16_t>(units[i]);
            // The range test must come first, as it keeps the index inside the 256 flags.
            if (c >= 256 || !map_->flags[c]) continue;
            // Plain characters are copied in runs. For "a<b" the run "a" is copied at i = 1,
            // "&lt;" follows, and run becomes 2.
            copy(units, run, i);
            const std::u16string& replacement = map_->texts[c];
            out.append(replacement);
            run = i + 1;
        }
        // Copies the tail after the last replacement, or the whole text when there was none.
        copy(units, run, length);
    };
    // A non-null pointer means the text is held as single bytes; otherwise its 16-bit units are
    // read.
    if (const char* bytes = text.BorrowedBytes()) {
        escapeUnits(reinterpret_cast<const unsigned char*>(bytes));
    } else {
        escapeUnits(text.Units());
    }
}

void YXmlEntityTable::DecodeInPlace(std::u16string& text) const {
    const size_t amp = text.find(u'&');
    if (amp == std::u16string::npos) return;
    // The decoded text is never longer, so it is written over the text as it is read.
    const int32_t length = static_cast<int32_t>(text.size());
    char16_t* units = text.data();
    int32_t read = static_cast<int32_t>(amp);
    // write never passes read, because a match consumes at least four characters and stores one.
    // The part still to be read is thus intact.
    int32_t write = read;
    while (read < length) {
        const char16_t c = units[read];
        if (c != u'&') {
            units[write++] = c;
            ++read;
            continue;
        }
        int32_t matched = 0;
        int32_t entry = 0;
        for (; entry < count_; ++entry) {
            matched = MatchEntity(units, length, read + 1, entries_[entry].name);
            if (matched) break;
        }
        if (matched) {
            units[write++] = entries_[entry].character;
            // Skips the '&' and the matched name with its ';': for "&lt;" that is 1 + 3. The
            // stored character is not looked at again, so "&amp;lt;" decodes to "&lt;" and not to
            // "<".
            read += 1 + matched;
        } else {
            // An '&' that starts no known entity stays as it is, and reading resumes right after
            // it, so "&&lt;" gives "&<".
            units[write++] = u'&';
            ++read;
        }
    }
    text.resize(static_cast<size_t>(write));
}

YString YXmlEntityTable::Decode(const YString& text) const {
    std::u16string units;
    units.reserve(static_cast<size_t>(text.Length()));
    for (int32_t i = 0; i < text.Length(); ++i) units.push_back(text.CharAt(i));
    if (units.find(u'&') == std::u16string::npos) return text;
    DecodeInPlace(units);
    return YString(units.data(), static_cast<int32_t>(units.size()));
}

namespace {

// The process-wide table, its escape map built with it: read only from then on.
struct MappedEntityTable : YXmlEntityTable {
    MappedEntityTable() { BuildEscapeMap(); }
};

}  // namespace

YString EscapeXmlText(const YString& text) {
    // Built on the first call, which the language makes safe across threads, and reused by later
    // calls.
    static const MappedEntityTable table;
    return table.Escape(text);
}

}  // namespace veltrane::inline xml
