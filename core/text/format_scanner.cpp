/*
 * Walks an input text and a "{n}" format side by side, captures the input at each placeholder and
 * turns the pieces into numbers. The constructor runs the whole match, storing each piece under
 * its placeholder's index and counting the placeholders in matchedCount_. The Read methods then
 * step nextField_ upwards from field 0, so they follow the indices and not the order in which the
 * placeholders stand in the format. Numbers are parsed only at that point, in the width of the
 * output.
 */
#include "core/text/format_scanner.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <type_traits>

#include "core/base/exception.h"

namespace veltrane::inline core {

namespace {

// Control characters and NUL count as blanks too.
bool IsBlank(char16_t c) { return c <= 32; }
bool IsFormatDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int DigitValue(char16_t c, bool hex) {
    if (IsFormatDigit(c)) return c - u'0';
    if (!hex) return -1;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The C locale, so that the decimal point is '.' whatever the process's locale says.
locale_t CLocale() {
    // Created on first use and kept for the life of the process.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

// Both decimal marks are taken, so "1,5" gives 1.5. The parse ends at a second mark: "1,234.5"
// gives 1.234. A text that does not begin with a number gives 0.
double YString::ToDouble() const {
    std::string narrow;
    narrow.reserve(static_cast<size_t>(Length()));
    for (int32_t i = 0; i < Length(); ++i) {
        char16_t c = CharAt(i);
        if (c == u',') c = u'.';
        // Nothing outside ASCII belongs to a number; a NUL would end the text early, which also
        // ends the number there.
        narrow.push_back(c < 128 ? static_cast<char>(c) : '\x7f');
    }
    return strtod_l(narrow.c_str(), nullptr, CLocale());
}

FormatScanner::FormatScanner(YString format, const YString& input) : input_(input) { Match(format); }

void FormatScanner::Match(const YString& format) {
    const int32_t formatLength = format.Length();
    const int32_t inputLength = input_.Length();
    // Positions past the end read as 0, so the lookaheads below need no bounds check of their own.
    auto at = [&](int32_t a) -> char16_t { return a < formatLength ? format.CharAt(a) : 0; };
    int32_t a = 0;
    int32_t i = 0;
    for (;;) {
        if (a >= formatLength || i >= inputLength) return;
        char16_t f = at(a);
        if (f == u'{') {
            // A doubled '{' stands for one literal '{' in the input, hence two steps in the format
            // and one in the input.
            if (at(a + 1) == u'{') {
                if (input_.CharAt(i) != u'{') return;
                a += 2;
                i += 1;
                continue;
            }
            // The index: up to three characters, an optional '-' then decimal digits.
            int32_t p = a + 1;
            // The '-' counts among the three characters. In "{1234}" the index is 123, and the '4'
            // is passed over below as an unknown option.
            int32_t end = p + 3;
            bool negative = false;
            if (p < end && at(p) == u'-') {
                negative = true;
                ++p;
            }
            int32_t index = 0;
            while (p < end && IsFormatDigit(at(p))) index = index * 10 + (at(p++) - u'0');
            if (negative) index = -index;
            // Counts every placeholder reached, including repeated indices and those that keep
            // nothing; HasField uses this count as the bound for reading.
            ++matchedCount_;
            uint8_t flags = 0;
            for (;;) {
                char16_t o = at(p);
                if (p >= formatLength)
                    throw YException("Formatting string ends in an argument specification.", YException::kGeneral);
                ++p;
                if (o == u'}') break;
                if (o == u'x') {
                    flags |= 1;
                } else if (o == u'+') {
                    flags |= 2;
                } else if (o == u' ' || o == u'0' || o == u'.') {
                    // A width or precision: an optional '-' and digits, two characters at most.
                    int32_t stop = p + 2;
                    // The width is skipped, not applied: the length of a piece depends only on
                    // where its delimiter stands in the input.
                    if (p < stop && p < formatLength && at(p) == u'-') ++p;
                    while (p < stop && p < formatLength && IsFormatDigit(at(p))) ++p;
                }
            }
            a = p;
            const char16_t t = at(a);
            // The format character after the placeholder ends the piece. With "{0}x{1}" on
            // "12x34", field 0 stops at the 'x' and holds "12"; field 1 has nothing after it, so
            // it runs to a blank or the end and holds "34".
            const bool untilBlank = a >= formatLength || IsBlank(t);
            int32_t start = i;
            while (i < inputLength) {
                char16_t c = input_.CharAt(i);
                if (untilBlank ? IsBlank(c) : c == t) break;
                ++i;
            }
            // The index can be negative or up to 999, so it is checked before use. A repeated
            // index keeps its last text but gathers the flags of all its placeholders.
            if (index >= 0 && index < kFieldCount) {
                fields_[index].text = input_.Substring(start, i - start);
                fields_[index].flags |= flags;
            }
            continue;
        }
        int32_t step = 1;
        if (f == u'}') {
            // The character after a '}' stands in its place; the '}' goes with it.
            if (a + 1 >= formatLength) return;
            f = at(a + 1);
            step = 2;
        }
        if (IsBlank(f)) {
            // A run of blanks in the format matches a run of any length in the input, but at least
            // one blank must be there.
            if (!IsBlank(input_.CharAt(i))) return;
            a += step;
            while (a < formatLength && IsBlank(at(a))) ++a;
            while (i < inputLength && IsBlank(input_.CharAt(i))) ++i;
            if (i >= inputLength) return;
            continue;
        }
        if (input_.CharAt(i) != f) return;
        a += step;
        i += 1;
    }
}

// Parsing stops at the first character that is no digit, so "12ab" gives 12 in decimal; a lone '-'
// succeeds with 0, and a leading '+' fails. The value is built in the unsigned type of the
// output's width, so long numbers wrap: "300" read into an int8_t gives 44.
template <typename T>
bool FormatScanner::ReadInteger(T& out) {
    using U = std::make_unsigned_t<T>;
    const ScannedField& field = fields_[nextField_];
    const bool hex = (field.flags & 1) != 0;
    const YString& text = field.text;
    int32_t p = 0;
    bool negative = false;
    if (p < text.Length() && text.CharAt(p) == u'-') {
        negative = true;
        ++p;
    } else if (p >= text.Length() || DigitValue(text.CharAt(p), hex) < 0) {
        out = 0;
        return false;
    }
    U value = 0;
    for (; p < text.Length(); ++p) {
        int digit = DigitValue(text.CharAt(p), hex);
        if (digit < 0) break;
        value = static_cast<U>(value * static_cast<U>(hex ? 16 : 10) + static_cast<U>(digit));
    }
    if (negative) value = static_cast<U>(U(0) - value);
    out = static_cast<T>(value);
    return true;
}

template <typename T>
FormatScanner& FormatScanner::ReadStopping(T& out) {
    if (!HasField()) return *this;
    if (ReadInteger(out)) {
        ++nextField_;
    } else {
        // Makes HasField false for every later read of whatever type; MatchedCount() then gives
        // the number of fields read before the failing one.
        matchedCount_ = nextField_;
    }
    return *this;
}

FormatScanner& FormatScanner::ReadInt64(int64_t& out) {
    if (!HasField()) return *this;
    // The result is ignored and the position moves on, unlike in ReadStopping: fields "x" and "7"
    // read this way give 0 and 7.
    ReadInteger(out);
    ++nextField_;
    return *this;
}

FormatScanner& FormatScanner::ReadInt(int32_t& out) { return ReadStopping(out); }
FormatScanner& FormatScanner::ReadInt16(int16_t& out) { return ReadStopping(out); }
FormatScanner& FormatScanner::ReadInt8(int8_t& out) { return ReadStopping(out); }

FormatScanner& FormatScanner::ReadDouble(double& out) {
    if (!HasField()) return *this;
    // The placeholder's flags play no part in the floating-point reads.
    out = fields_[nextField_++].text.ToDouble();
    return *this;
}

FormatScanner& FormatScanner::ReadFloat(float& out) {
    if (!HasField()) return *this;
    out = static_cast<float>(fields_[nextField_++].text.ToDouble());
    return *this;
}

}  // namespace veltrane::inline core
