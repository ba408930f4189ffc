// The XML text form of a node tree: the document level and the two element forms.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/base/number_text.h"
#include "io/text/text_codec.h"
#include "io/streams/stream.h"
#include "io/compression/zlib_stream.h"
#include "xml/text/text_writer.h"
#include "xml/text/xml_entity_table.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

namespace {

constexpr int32_t kMaxIndent = 32;
constexpr int32_t kWrapColumn = 60;

// A name the loader reads back as written: not empty, no blank or control character, none of
// the characters that end a name in the parser (! " / < = >), and for an element no leading '?'
// (that makes an instruction) and for an attribute not "?" alone (that ends one). Names from
// YBX or from code can hold any of these; writing them would give a file that no longer loads.
template <typename Unit>
bool PlainNameUnits(const Unit* units, int32_t length) {
    // Every refused unit is below '?' (63): eight bytes at a time while none is (a lane below 63
    // sets its top bit in the difference; a lane with its top bit set is masked by ~x).
    constexpr int32_t kLanes = 8 / static_cast<int32_t>(sizeof(Unit));
    constexpr uint64_t kLow = sizeof(Unit) == 1 ? 0x3F3F3F3F3F3F3F3Full : 0x003F003F003F003Full;
    constexpr uint64_t kHigh = sizeof(Unit) == 1 ? 0x8080808080808080ull : 0x8000800080008000ull;
    int32_t i = 0;
    for (; length - i >= kLanes; i += kLanes) {
        uint64_t x;
        std::memcpy(&x, units + i, sizeof x);
        if (((x - kLow) & ~x & kHigh) != 0) break;
    }
    for (; i < length; ++i) {
        const auto c = static_cast<std::make_unsigned_t<Unit>>(units[i]);
        if (c <= u'>' && (c <= 32 || c == u'!' || c == u'"' || c == u'/' || c == u'<' || c == u'=' || c == u'>'))
            return false;
    }
    return true;
}

template <typename Text>
void CheckName(const Text& name, bool element) {
    const int32_t length = name.Length();
    if (length == 0) throw YException(YString("XML entity cannot have empty name."), YException::kGeneral);
    const bool valid = !(element ? name.CharAt(0) == u'?' : length == 1 && name.CharAt(0) == u'?') &&
                       (name.Units() ? PlainNameUnits(name.Units(), length)
                                     : PlainNameUnits(name.BorrowedBytes(), length));
    if (!valid)
        throw YException(YFormat(YString("XML entity cannot have the name '{0}'.")).AddText(YString(name)).text,
                         YException::kGeneral);
}

// The literal attribute names found plain in this write: a literal never changes, so each
// (address and length) is checked once; a document's records repeat the same few names.
class CheckedLiterals {
public:
    bool Holds(const char* bytes, int32_t length) const noexcept {
        for (int32_t i = 0; i < kCount; ++i)
            if (literals_[i] == bytes && lengths_[i] == length) return true;
        return false;
    }
    void Add(const char* bytes, int32_t length) noexcept {
        literals_[next_] = bytes;
        lengths_[next_] = length;
        next_ = (next_ + 1) % kCount;
    }

private:
    static constexpr int32_t kCount = 8;
    const char* literals_[kCount] = {};
    int32_t lengths_[kCount] = {};
    int32_t next_ = 0;
};

void CheckNames(const YXmlNode& node, CheckedLiterals& checked) {
    CheckName(node.ShortName(), true);
    for (const YXmlAttribute* attribute = node.Attributes().First(); attribute; attribute = attribute->next) {
        const YShortString& name = attribute->name.Name();
        const char* literal = name.BorrowedBytes();
        if (literal != nullptr && checked.Holds(literal, name.Length())) continue;
        CheckName(name, false);
        if (literal != nullptr) checked.Add(literal, name.Length());
    }
}

[[noreturn]] void ThrowWriterTooDeep() {
    throw YException(YString("XML elements are nested too deeply."), YException::kGeneral);
}

// The replacements of the characters that the entity table escapes; every other character
// stays. Each replacement is the table's own escape of the single character, and no entity
// name holds an escaped character, so escaping character by character gives the table's text.
class Escapes {
public:
    explicit Escapes(const YXmlEntityTable& entities) {
        index_.fill(0);
        for (int32_t i = 0; i < entities.Count(); ++i) {
            const char16_t c = entities.Entries()[i].character;
            if (c >= 256 || index_[c]) continue;
            const YString escaped = entities.Escape(YString(&c, 1));
            std::u16string& text = texts_.emplace_back();
            for (int32_t k = 0; k < escaped.Length(); ++k) text.push_back(escaped.CharAt(k));
            index_[c] = static_cast<uint8_t>(texts_.size());
        }
    }
    bool Has(char16_t c) const noexcept { return c < 256 && index_[c]; }
    /// The replacement of a character that Has.
    const std::u16string& Of(char16_t c) const noexcept { return texts_[index_[c] - 1]; }

private:
    std::array<uint8_t, 256> index_;
    std::vector<std::u16string> texts_;
};

// Gathers text in one reused text and hands it to the writer in pieces of a few kilobytes.
class Line {
public:
    /// The literal names this write found plain.
    CheckedLiterals checked;

    Line(YTextWriter& writer, const YXmlEntityTable& entities) : writer_(writer), escapes_(entities) {
        text_.Reserve(kPieceUnits + 1024);
        units_ = text_.Data();
        capacity_ = text_.Capacity();
        text_.SetLength(0);
    }

    void Tabs(int32_t count) {
        char16_t* out = Room(count);
        for (int32_t i = 0; i < count; ++i) out[i] = u'\t';
        size_ += count;
    }
    template <typename Unit>
    void AppendUnits(const Unit* units, int32_t count) {
        char16_t* out = Room(count);
        if constexpr (sizeof(Unit) == sizeof(char16_t)) {
            // Names and numbers are a few units: copied here, not through a library call.
            if (count <= 16) {
                for (int32_t i = 0; i < count; ++i) out[i] = units[i];
            } else {
                std::memcpy(out, units, sizeof(char16_t) * static_cast<size_t>(count));
            }
        } else {
            for (int32_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(units[i]);
        }
        size_ += count;
    }
    template <typename Text>
    void Append(const Text& text) {
        if (const char16_t* units = text.Units()) {
            AppendUnits(units, text.Length());
        } else {
            AppendUnits(text.BorrowedBytes(), text.Length());
        }
    }
    /// A literal's units, its terminator left out.
    template <size_t N>
    void Append(const char16_t (&text)[N]) {
        constexpr int32_t kCount = static_cast<int32_t>(N) - 1;
        char16_t* out = Room(kCount);
        for (int32_t i = 0; i < kCount; ++i) out[i] = text[i];
        size_ += kCount;
    }
    /// Appends the text escaped by the entity table.
    template <typename Text>
    void AppendEscaped(const Text& text) {
        if (const char16_t* units = text.Units()) {
            AppendEscapedUnits(units, text.Length());
        } else {
            AppendEscapedUnits(text.BorrowedBytes(), text.Length());
        }
    }
    /// Appends the number as YVariant::ToString writes it (decimal, a '-' before a negative one),
    /// escaped, without making a text of it.
    void AppendEscapedInteger(int64_t value) {
        char16_t digits[kMaxNumberDigits + 2];
        char16_t* end = digits + sizeof(digits) / sizeof(digits[0]);
        const int32_t n = FormatSignedDigits(end, value, 10, 0, u' ');
        AppendEscapedUnits(end - n, n);
    }
    /// Ends a line with a line feed.
    void End() {
        *Room(1) = u'\n';
        ++size_;
        FlushIfLarge();
    }
    void FlushIfLarge() {
        if (size_ >= kPieceUnits) Flush();
    }
    /// Hands what was gathered to the writer.
    void Flush() {
        if (size_ == 0) return;
        text_.SetLength(size_);
        size_ = 0;
        writer_.WriteText(text_);
        units_ = text_.Data();  // private again should the writer have kept a copy
        capacity_ = text_.Capacity();
    }

private:
    static constexpr int32_t kPieceUnits = 8192;

    char16_t* Room(int32_t count) {
        if (capacity_ - size_ < count) Grow(count);
        return units_ + size_;
    }
    void Grow(int32_t count) {
        const int64_t wanted = std::max<int64_t>(int64_t{capacity_} * 2, int64_t{size_} + count);
        if (wanted > 0x3FFFFFF0) throw std::bad_alloc();
        text_.SetLength(size_);
        text_.Reserve(static_cast<int32_t>(wanted));
        units_ = text_.Data();
        capacity_ = text_.Capacity();
    }
    template <typename Unit>
    void AppendEscapedUnits(const Unit* units, int32_t length) {
        // Copies and tests in one pass, with room for the text as it is; a replacement makes
        // room for itself and the rest.
        char16_t* out = Room(length);
        int32_t written = 0;
        for (int32_t i = 0; i < length; ++i) {
            const char16_t c = static_cast<std::make_unsigned_t<Unit>>(units[i]);
            if (!escapes_.Has(c)) {
                out[written++] = c;
                continue;
            }
            size_ += written;
            const std::u16string& replacement = escapes_.Of(c);
            AppendUnits(replacement.data(), static_cast<int32_t>(replacement.size()));
            out = Room(length - i - 1);
            written = 0;
        }
        size_ += written;
    }

    YTextWriter& writer_;
    Escapes escapes_;
    YString text_;
    char16_t* units_ = nullptr;
    int32_t capacity_ = 0;
    int32_t size_ = 0;
};

// Runs one of the element writers and flushes the gathered text, also when it fails, so that
// what came before a failing element reaches the writer.
template <typename Write>
void WriteThroughLine(YTextWriter& writer, const YXmlEntityTable& entities, Write&& write) {
    Line line(writer, entities);
    try {
        write(line);
    } catch (...) {
        ExceptionGuard("YXmlNode::WriteElement", [&] { line.Flush(); });
        throw;
    }
    line.Flush();
}

// '<', the name and every attribute as ' name="escaped value"'.
void AppendStartTag(Line& line, const YXmlNode& node) {
    line.Append(u"<");
    line.Append(node.ShortName());
    for (const YXmlAttribute* attribute = node.Attributes().First(); attribute; attribute = attribute->next) {
        line.Append(u" ");
        line.Append(attribute->name.Name());
        line.Append(u"=\"");
        const YVariant& value = attribute->value;
        if (value.GetKind() == YVariant::kText) {
            line.AppendEscaped(value.Text());
        } else if (value.GetKind() <= YVariant::kInt8) {  // the integer kinds
            line.AppendEscapedInteger(value.ToInt64());
        } else {
            line.AppendEscaped(value.ToString());
        }
        line.Append(u"\"");
    }
}

bool HasContent(const YXmlNode& node) { return node.FirstChild() || !node.Value().IsEmpty(); }

// The escaped value on lines of their own, each split at the first space at or after 60
// characters from the line's start (the space is dropped).
void WriteValueLines(const YXmlNode& node, Line& line, const YXmlEntityTable& entities, int32_t tabs) {
    const YString value = node.Value().ToString();
    if (value.IsEmpty()) return;
    std::u16string escaped;
    entities.EscapeAppend(value, escaped);
    const size_t length = escaped.size();
    size_t from = 0;
    while (from < length) {
        line.Tabs(tabs);
        size_t to = length;
        if (length > from + kWrapColumn) {
            const size_t space = escaped.find(u' ', from + kWrapColumn);
            if (space != std::u16string::npos) to = space;
        }
        line.AppendUnits(escaped.data() + from, static_cast<int32_t>(to - from));
        line.End();
        if (to == length) break;
        from = to + 1;
    }
}

void WriteIndented(const YXmlNode& node, Line& line, const YXmlEntityTable& entities, int32_t level, int32_t depth) {
    CheckNames(node, line.checked);
    if (depth > kMaxXmlDepth) ThrowWriterTooDeep();
    line.Tabs(level);
    AppendStartTag(line, node);
    if (!HasContent(node)) {
        line.Append(u"/>");
        line.End();
        return;
    }
    line.Append(u">");
    line.End();
    WriteValueLines(node, line, entities, level + 1);
    const int32_t childLevel = level + 1 < kMaxIndent ? level + 1 : kMaxIndent;
    for (const YXmlNode* child = node.FirstChild(); child; child = child->NextSibling())
        WriteIndented(*child, line, entities, childLevel, depth + 1);
    line.Tabs(level);
    line.Append(u"</");
    line.Append(node.ShortName());
    line.Append(u">");
    line.End();
}

void WriteCompact(const YXmlNode& node, Line& line, const YXmlEntityTable& entities, int32_t level, int32_t depth) {
    CheckNames(node, line.checked);
    if (depth > kMaxXmlDepth) ThrowWriterTooDeep();
    AppendStartTag(line, node);
    if (!HasContent(node)) {
        line.Append(u"/>");
        if (level <= 1) line.End();
        line.FlushIfLarge();
        return;
    }
    line.Append(u">");
    const YString value = node.Value().ToString();
    if (!value.IsEmpty()) line.AppendEscaped(value);
    for (const YXmlNode* child = node.FirstChild(); child; child = child->NextSibling())
        WriteCompact(*child, line, entities, level + 1, depth + 1);
    line.Append(u"</");
    line.Append(node.ShortName());
    line.Append(u">");
    if (level <= 1) line.End();
    line.FlushIfLarge();
}

}  // namespace

void YXmlNode::WriteElementIndented(YTextWriter& writer, const YXmlEntityTable& entities, int32_t level) const {
    WriteThroughLine(writer, entities, [&](Line& line) { WriteIndented(*this, line, entities, level, 1); });
}

void YXmlNode::WriteElementCompact(YTextWriter& writer, const YXmlEntityTable& entities, int32_t level) const {
    WriteThroughLine(writer, entities, [&](Line& line) { WriteCompact(*this, line, entities, level, 1); });
}

void YXmlNode::Save(YStream& stream, bool compressed, bool compact) const {
    if (compressed) {
        YZlibStream deflater;
        deflater.Init(&stream, true, 100);
        Save(deflater, false, true);
        deflater.Finish();
        deflater.Terminate();
        return;
    }
    // A stored document: its texts keep their raw-byte escapes (a path that is not UTF-8).
    YTextWriter writer(stream, YCodec::Utf8Stored());
    writer.Codec().WriteHeader(stream);
    writer.WriteLine(YString("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    YXmlEntityTable entities;
    entities.BuildEscapeMap();
    if (compact) {
        WriteElementCompact(writer, entities, 0);
    } else {
        WriteElementIndented(writer, entities, 0);
    }
    writer.Flush();
}

}  // namespace veltrane::inline xml
