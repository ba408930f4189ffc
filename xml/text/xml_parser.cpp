#include "xml/text/xml_parser.h"

#include <cstring>
#include <string_view>

#include "core/text/base_letter.h"
#include "core/base/exception.h"
#include "core/base/format.h"

namespace veltrane::inline xml {

namespace {

YString FromUnits(const std::u16string& units) { return YString(units.data(), static_cast<int32_t>(units.size())); }

// Sets a text that the parser reuses for every attribute: short texts stay in its inline
// storage, so most attributes cost no allocation here.
void AssignUnits(YString& text, const char16_t* units, int32_t count) {
    if (count <= YString::kInlineCapacity && text.StorageMode() == YString::kInline) {
        std::memcpy(text.Data(), units, static_cast<size_t>(count) * sizeof(char16_t));
        text.SetLength(count);
    } else {
        text = YString(units, count);
    }
}

// Whether one of the four units at p is '"' or '&' (a zero lane test on both differences).
bool HasQuoteOrAmpersand(const char16_t* p) {
    constexpr uint64_t kLanes = 0x0001000100010001ull, kHigh = 0x8000800080008000ull;
    uint64_t w;
    std::memcpy(&w, p, 8);
    const uint64_t quote = w ^ (kLanes * u'"'), ampersand = w ^ (kLanes * u'&');
    return (((quote - kLanes) & ~quote) | ((ampersand - kLanes) & ~ampersand)) & kHigh;
}

[[noreturn]] void ThrowSyntax(const char* text) {
    YString message("Invalid file contents. ");
    message.Append(YString(text));
    throw YException(message, YException::kIo);
}

[[noreturn]] void ThrowSyntax(const char* text, const YString& argument) {
    YString message("Invalid file contents. ");
    message.Append(YFormat(YString(text)).AddText(argument).text);
    throw YException(message, YException::kIo);
}

// The argument of the errors that name the character found: the character, or a single space
// when there was none.
YString CharArgument(char16_t c) { return c ? YString(&c, 1) : YString(" "); }

bool EqualsNoCase(const YString& a, const char* b) {
    const int32_t length = a.Length();
    int32_t i = 0;
    for (; i < length && b[i]; ++i) {
        char16_t x = a.CharAt(i);
        char16_t y = static_cast<unsigned char>(b[i]);
        if (x >= 192) x = FoldToBaseLetter(x);
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return i == length && !b[i];
}

}  // namespace

YXmlTextSource::YXmlTextSource(YStream& stream, const YString& encoding)
    : bytes_(stream, buffer_, sizeof(buffer_)), codec_(&YCodec::FindByName(encoding)) {
    bytes_.limit = kMaxXmlText;
}

bool YXmlTextSource::ReadLine(YString& line) { return codec_->ReadLine(bytes_, line); }

YXmlParser::YXmlParser(YXmlTextSource& source) noexcept : source_(&source) {}

YXmlParser::YXmlParser(const YString& text) : source_(nullptr), text_(text) {}

// ---- reading primitives ------------------------------------------------------------------------

// Moves to the next line (stream mode); false, with the end flag set, when there is none.
// In text mode the whole input is the first and only "line".
bool YXmlParser::Refill() {
    if (end_) return false;
    if (source_) {
        if (!source_->ReadLine(text_)) {
            end_ = true;
            return false;
        }
        zeroBefore_ = zeroEnd_;
        zeroEnd_ = source_->LineEndedAtZero();
    } else if (hadLine_) {
        end_ = true;
        return false;
    }
    if (const char16_t* units = text_.Units()) {
        units_ = units;
    } else {
        wide_.resize(static_cast<size_t>(text_.Length()));
        for (int32_t i = 0; i < text_.Length(); ++i) wide_[static_cast<size_t>(i)] = text_.CharAt(i);
        units_ = wide_.data();
    }
    length_ = text_.Length();
    position_ = 0;
    lineChanged_ = hadLine_;
    hadLine_ = true;
    return true;
}

// True when a character is available at the position, refilling as needed.
bool YXmlParser::EnsureChar() {
    while (position_ >= length_) {
        if (!Refill()) return false;
    }
    return true;
}

void YXmlParser::SkipSkippableSlow() {
    while (EnsureChar()) {
        if (ClassOf(units_[position_]) != kSkippable) return;
        ++position_;
    }
}

char16_t YXmlParser::NextSpecial() {
    SkipSkippable();
    if (end_ && position_ >= length_) return 0;
    const char16_t c = units_[position_];
    if (ClassOf(c) == kSpecial) {
        ++position_;
        return c;
    }
    return 0;
}

YXmlParser::View YXmlParser::ReadToken() {
    SkipSkippable();
    if (position_ >= length_) return {units_, 0};
    const int32_t start = position_;
    if (ClassOf(units_[start]) == kSpecial) return {units_ + start, 1};
    int32_t i = start;
    for (;;) {
        // Every blank and special unit is '>' or below, so letters take one comparison each.
        while (i < length_ && units_[i] > u'>') ++i;
        if (i >= length_) break;
        const uint8_t cls = classes_[units_[i]];
        if (cls == kOrdinary) {
            ++i;
            continue;
        }
        RefuseZeroBeside(start, i);
        position_ = cls == kSkippable ? i + 1 : i;
        return {units_ + start, i - start};
    }
    RefuseZeroBeside(start, i);
    position_ = i;  // a token never continues on the next line
    return {units_ + start, i - start};
}

// A zero character ends a token as a blank does (in stream mode it ends the line), so a name
// with one inside or at either end would lose it unseen: such a token is refused.
void YXmlParser::RefuseZeroBeside(int32_t start, int32_t end) const {
    const bool before = start > 0 ? units_[start - 1] == 0 : zeroBefore_;
    const bool after = end < length_ ? units_[end] == 0 : zeroEnd_;
    if (before || after) ThrowSyntax("Name contains a NUL character. '{0}'", YString(units_ + start, end - start));
}

void YXmlParser::ReadTextUntil(char16_t delimiter, std::u16string& out) {
    out.clear();
    bool inRun = false;
    for (;;) {
        if (position_ >= length_) {
            if (!Refill()) return;  // the final run gives no trailing space
            if (lineChanged_) inRun = true;
            continue;
        }
        const char16_t c = units_[position_++];
        if (c == delimiter) {
            if (inRun) out.push_back(u' ');
            return;
        }
        if (c <= 32) {
            inRun = true;
            continue;
        }
        if (inRun) {
            out.push_back(u' ');
            inRun = false;
        }
        out.push_back(c);
    }
}

void YXmlParser::ReadUntil(char16_t delimiter, bool collapse, std::u16string& out) {
    if (collapse) {
        ReadTextUntil(delimiter, out);
        if (end_) ThrowSyntax("No ending delimiter found.");
        return;
    }
    out.clear();
    for (;;) {
        if (position_ >= length_) {
            if (!Refill()) ThrowSyntax("No ending delimiter found.");
            continue;
        }
        const int32_t start = position_;
        int32_t i = start;
        while (i < length_ && units_[i] != delimiter) ++i;
        out.append(units_ + start, static_cast<size_t>(i - start));
        if (i < length_) {
            position_ = i + 1;
            return;
        }
        position_ = i;
    }
}

void YXmlParser::ReadUntilSequence(const char16_t* delimiter, std::u16string& out) {
    out.clear();
    int32_t delimiterLength = 0;
    while (delimiter[delimiterLength]) ++delimiterLength;
    for (;;) {
        if (position_ >= length_) {
            if (!Refill()) ThrowSyntax("No ending delimiter found.");
            continue;
        }
        if (units_[position_] <= 32) {
            ++position_;
            continue;
        }
        // The word runs to the next blank or the end of the line; the search stops at the first
        // delimiter inside it, so every unit is looked at a bounded number of times however long
        // the line. The delimiters hold no letters and no blanks, so the case-insensitive search
        // is a plain one and a match never spans a blank.
        const int32_t start = position_;
        int32_t end = start;
        int32_t found = -1;
        for (; end < length_ && units_[end] > 32; ++end) {
            if (units_[end] != delimiter[0] || length_ - end < delimiterLength) continue;
            int32_t k = 1;
            while (k < delimiterLength && units_[end + k] == delimiter[k]) ++k;
            if (k == delimiterLength) {
                found = end;
                break;
            }
        }
        const int32_t wordEnd = found >= 0 ? found : end;
        if (wordEnd > start) {
            if (!out.empty()) out.push_back(u' ');
            out.append(units_ + start, static_cast<size_t>(wordEnd - start));
        }
        if (found >= 0) {
            position_ = found + delimiterLength;
            return;
        }
        position_ = end;
    }
}

// ---- attribute names ---------------------------------------------------------------------------

const YHashedName& YXmlParser::AttributeName(const char16_t* units, int32_t count) {
    // Elements of one kind list their names in one order: the name after the last one is
    // usually the one that followed it before.
    int32_t found = -1;
    if (nameCount_ > 0) {
        const int32_t guess = follows_[lastName_];
        if (SameUnits(names_[guess].Name(), units, count)) {
            found = guess;
        } else {
            for (int32_t i = 0; i < nameCount_ && found < 0; ++i)
                if (SameUnits(names_[i].Name(), units, count)) found = i;
        }
    }
    if (found < 0) {
        found = nextName_;
        nextName_ = nextName_ + 1 < kNameCacheSize ? nextName_ + 1 : 0;
        if (nameCount_ < kNameCacheSize) ++nameCount_;
        names_[found].SetPreferringLiteral(units, count);
    }
    follows_[lastName_] = static_cast<uint8_t>(found);
    lastName_ = found;
    return names_[found];
}

// ---- the main loop -----------------------------------------------------------------------------

bool YXmlParser::Parse(YXmlParseCallbacks& callbacks) {
    classes_.fill(kOrdinary);
    for (int c = 0; c <= 32; ++c) classes_[c] = kSkippable;
    for (char16_t c : std::u16string_view(u"!\"/<=>")) classes_[c] = kSpecial;

    YXmlAttributeList attributes;  // cleared on every way out
    int64_t markup = 0;
    for (;;) {
        // Text.
        ReadTextUntil(u'<', scratch_);
        entities_.DecodeInPlace(scratch_);
        if (!scratch_.empty()) {
            // Mostly the blank between two tags: the reused text holds it without an allocation.
            AssignUnits(textPiece_, scratch_.data(), static_cast<int32_t>(scratch_.size()));
            if (callbacks.OnText(textPiece_) || end_) return markup > 0;
        } else if (end_) {
            return markup > 0;
        }

        const char16_t kind = NextSpecial();
        if (kind == u'/') {
            const View token = ReadToken();
            AssignUnits(elementName_, token.units, token.length);
            const YString& name = elementName_;
            if (NextSpecial() != u'>') ThrowSyntax("Invalid closing element syntax. '{0}'", name);
            attributes.Clear();
            if (callbacks.OnElement(name, attributes, true)) return true;
            ++markup;
        } else if (kind == u'!') {
            SkipSkippable();
            char16_t c = 0;
            if (position_ < length_) c = units_[position_++];
            if (c == u'[') {
                ReadTextUntil(u'[', scratch_);
                const bool cdata = EqualsNoCase(FromUnits(scratch_), "CDATA");
                ReadUntilSequence(u"]]>", scratch2_);
                if (cdata) {
                    YString body = FromUnits(scratch2_);
                    body.TrimLeft();
                    body.TrimRight();
                    if (!body.IsEmpty()) callbacks.OnText(body);
                }
            } else if (c == u'-') {
                ReadUntilSequence(u"-->", scratch2_);
            } else {
                ReadUntil(u'>', true, scratch2_);
            }
            ++markup;
        } else if (kind == 0) {
            bool stop = false;
            ParseStartTag(callbacks, attributes, stop);
            if (stop) return true;
            ++markup;
        } else {
            ++markup;  // a stray '<', '=', '>' or '"' after '<' is skipped
        }
    }
}

void YXmlParser::ParseStartTag(YXmlParseCallbacks& callbacks, YXmlAttributeList& attributes, bool& stop) {
    const View token = ReadToken();
    if (token.length == 0) ThrowSyntax("No element name found. '{0}'", YString(" "));
    AssignUnits(elementName_, token.units, token.length);
    const YString& name = elementName_;
    const bool instruction = name.CharAt(0) == u'?';

    bool closing = false;
    for (;;) {
        SkipSkippable();
        const bool atEnd = position_ >= length_;
        if (!atEnd && ClassOf(units_[position_]) == kSpecial) {
            const char16_t c = units_[position_++];
            if (c == u'>') {
                closing = false;
            } else if (c == u'/') {
                const char16_t next = NextSpecial();
                if (next != u'>') ThrowSyntax("Invalid element finishing sequence. '{0}'", CharArgument(next));
                if (callbacks.OnElement(name, attributes, false)) {
                    stop = true;
                    attributes.Clear();
                    return;
                }
                closing = true;
            } else {
                ThrowSyntax("Special character found where attribute was expected. '{0}'", CharArgument(c));
            }
            break;
        }

        const View attributeToken = ReadToken();
        if (attributeToken.length == 1 && attributeToken.units[0] == u'?') {
            const char16_t next = NextSpecial();
            if (next != u'>') ThrowSyntax("Invalid special element sequence. '{0}'", CharArgument(next));
            closing = true;
            break;
        }
        // The token lives in the line, which the skips below may replace; the entry stays put
        // until the next name is looked up.
        const YHashedName& attributeName = AttributeName(attributeToken.units, attributeToken.length);

        SkipSkippable();
        char16_t found = 0;
        if (position_ < length_ && ClassOf(units_[position_]) == kSpecial) found = units_[position_];
        if (found != u'=') ThrowSyntax("Invalid character found where attribute was expected. '{0}'", CharArgument(found));
        ++position_;

        SkipSkippable();
        if (position_ < length_ && units_[position_] == u'"') {
            ++position_;
            // A value that ends on its line and holds no entity is taken from the line itself.
            int32_t end = position_;
            while (length_ - end >= 4 && !HasQuoteOrAmpersand(units_ + end)) end += 4;
            bool entity = false;
            while (end < length_ && units_[end] != u'"') entity |= units_[end++] == u'&';
            if (end < length_ && !entity) {
                attributes.Append(YXmlAttribute::CreateText(attributeName, units_ + position_, end - position_));
                position_ = end + 1;
                continue;
            }
            ReadUntil(u'"', false, scratch_);
        } else {
            if (position_ < length_ && ClassOf(units_[position_]) == kSpecial) ++position_;
            const View value = ReadToken();
            scratch_.assign(value.units, static_cast<size_t>(value.length));
        }
        entities_.DecodeInPlace(scratch_);
        attributes.Append(
            YXmlAttribute::CreateText(attributeName, scratch_.data(), static_cast<int32_t>(scratch_.size())));
    }

    if (instruction) {
        for (YXmlAttribute* attribute = attributes.First(); attribute; attribute = attribute->next) {
            if (!EqualsNoCase(YString(attribute->name.Name()), "encoding")) continue;
            if (source_) source_->SetCodec(YCodec::FindByName(attribute->value.ToString()));
            break;
        }
    } else if (callbacks.OnElement(name, attributes, closing)) {
        stop = true;
    }
    attributes.Clear();
}

}  // namespace veltrane::inline xml
