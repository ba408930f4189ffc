// The XML text form of a node tree: the document level and the two element forms.

#include <string>

#include "core/exception.h"
#include "io/codec.h"
#include "io/stream.h"
#include "io/zlib_stream.h"
#include "xml/text_writer.h"
#include "xml/xml_entity_table.h"
#include "xml/xml_node.h"

namespace {

// Caps the level handed to children, not the one a caller starts with. Value lines sit one tab
// deeper than their element, so they can reach 33 tabs.
constexpr int32_t kMaxIndent = 32;
// Counted in escaped UTF-16 units from the start of a line's text; the leading tabs are not
// included.
constexpr int32_t kWrapColumn = 60;

[[noreturn]] void ThrowEmptyName() {
    throw YException(YString("XML entity cannot have empty name."), YException::kGeneral);
}

[[noreturn]] void ThrowTooDeep() {
    throw YException(YString("XML elements are nested too deeply."), YException::kGeneral);
}

// Gathers text and hands it to the writer in pieces of a few kilobytes.
class Line {
public:
    explicit Line(YTextWriter& writer) : writer_(writer) {}

    // Lets EscapeAppend write straight into the buffer. Nothing is flushed here, so a later End or
    // FlushIfLarge has to check the size.
    std::u16string& Units() { return units_; }
    void Tabs(int32_t count) { units_.append(static_cast<size_t>(count), u'\t'); }
    void Append(const YString& text) {
        if (const char16_t* units = text.Units()) {
            units_.append(units, static_cast<size_t>(text.Length()));
        } else {
            for (int32_t i = 0; i < text.Length(); ++i) units_.push_back(text.CharAt(i));
        }
    }
    void Append(const char16_t* text) { units_.append(text); }
    /// Ends a line with a line feed.
    void End() {
        units_.push_back(u'\n');
        FlushIfLarge();
    }
    void FlushIfLarge() {
        // A threshold, not a cap: a single long value is gathered whole and then goes out as one
        // larger piece.
        if (units_.size() >= kPieceUnits) Flush();
    }
    /// Hands what was gathered to the writer.
    void Flush() {
        if (units_.empty()) return;
        writer_.WriteText(YString(units_.data(), static_cast<int32_t>(units_.size())));
        units_.clear();
    }

private:
    static constexpr size_t kPieceUnits = 8192;
    YTextWriter& writer_;
    std::u16string units_;
};

// Runs one of the element writers and flushes the gathered text, also when it fails, so that
// what came before a failing element reaches the writer.
template <typename Write>
void WriteThroughLine(YTextWriter& writer, Write&& write) {
    Line line(writer);
    try {
        write(line);
    } catch (...) {
        ExceptionGuard("YXmlNode::WriteElement", [&] { line.Flush(); });
        throw;
    }
    // Line has no flushing destructor, so without this call the last piece would be lost. It
    // stands outside the try, so its own failure is not followed by a second flush.
    line.Flush();
}

// '<', the name and every attribute as ' name="escaped value"'.
void AppendStartTag(Line& line, const YXmlNode& node, const YXmlEntityTable& entities) {
    // The tag is left open, because the caller picks "/>" or ">" from HasContent.
    line.Append(u"<");
    line.Append(node.Name());
    for (const YXmlAttribute* attribute = node.Attributes().First(); attribute; attribute = attribute->next) {
        line.Append(u" ");
        line.Append(YString(attribute->name.Name()));
        line.Append(u"=\"");
        entities.EscapeAppend(attribute->value.ToString(), line.Units());
        line.Append(u"\"");
    }
}

// Attributes do not count as content: an element that has only attributes is closed with "/>".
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
        // With 100 escaped characters and a space at 70, the first line takes 0 to 69 and the next
        // starts at 71 with the remaining 29. If no space follows, the whole rest stays on one
        // line.
        if (length > from + kWrapColumn) {
            const size_t space = escaped.find(u' ', from + kWrapColumn);
            if (space != std::u16string::npos) to = space;
        }
        line.Units().append(escaped, from, to - from);
        line.End();
        if (to == length) break;
        from = to + 1;
    }
}

// level sets the tabs and stops growing at kMaxIndent, while depth counts every nesting step from
// 1 and bounds the recursion. They cannot be merged.
void WriteIndented(const YXmlNode& node, Line& line, const YXmlEntityTable& entities, int32_t level, int32_t depth) {
    // Both checks come before any output for this element, so a failure leaves no half-written tag
    // of its own, though its ancestors' start tags are already gathered.
    if (node.Name().IsEmpty()) ThrowEmptyName();
    if (depth > kMaxXmlDepth) ThrowTooDeep();
    line.Tabs(level);
    AppendStartTag(line, node, entities);
    if (!HasContent(node)) {
        line.Append(u"/>");
        line.End();
        return;
    }
    line.Append(u">");
    line.End();
    WriteValueLines(node, line, entities, level + 1);
    // Level 0 gives 1 and 31 gives 32, then 32 stays 32, so deeper elements share one indentation.
    const int32_t childLevel = level + 1 < kMaxIndent ? level + 1 : kMaxIndent;
    for (const YXmlNode* child = node.FirstChild(); child; child = child->NextSibling())
        WriteIndented(*child, line, entities, childLevel, depth + 1);
    line.Tabs(level);
    line.Append(u"</");
    line.Append(node.Name());
    line.Append(u">");
    line.End();
}

// Here level only decides line feeds. From level 0, a root a with empty children b and c gives
// <a><b/>, then <c/>, then </a>, each ending a line.
void WriteCompact(const YXmlNode& node, Line& line, const YXmlEntityTable& entities, int32_t level, int32_t depth) {
    if (node.Name().IsEmpty()) ThrowEmptyName();
    if (depth > kMaxXmlDepth) ThrowTooDeep();
    AppendStartTag(line, node, entities);
    if (!HasContent(node)) {
        line.Append(u"/>");
        if (level <= 1) line.End();
        // Below level 1 no line is ended, so this check is what keeps the buffer from growing with
        // the whole subtree.
        line.FlushIfLarge();
        return;
    }
    line.Append(u">");
    const YString value = node.Value().ToString();
    // The value is neither wrapped nor indented, so no whitespace is added to it, unlike in
    // WriteValueLines.
    if (!value.IsEmpty()) entities.EscapeAppend(value, line.Units());
    for (const YXmlNode* child = node.FirstChild(); child; child = child->NextSibling())
        WriteCompact(*child, line, entities, level + 1, depth + 1);
    line.Append(u"</");
    line.Append(node.Name());
    line.Append(u">");
    if (level <= 1) line.End();
    line.FlushIfLarge();
}

}  // namespace

// Depth starts at 1 whatever level is passed, so a starting indentation does not use up the
// nesting limit.
void YXmlNode::WriteElementIndented(YTextWriter& writer, const YXmlEntityTable& entities, int32_t level) const {
    WriteThroughLine(writer, [&](Line& line) { WriteIndented(*this, line, entities, level, 1); });
}

void YXmlNode::WriteElementCompact(YTextWriter& writer, const YXmlEntityTable& entities, int32_t level) const {
    WriteThroughLine(writer, [&](Line& line) { WriteCompact(*this, line, entities, level, 1); });
}

void YXmlNode::Save(YStream& stream, bool compressed, bool compact) const {
    if (compressed) {
        YZlibStream deflater;
        deflater.Init(&stream, true, 100);
        // The compact argument is ignored when compressing: the text inside is always compact. The
        // nested call flushes its writer before returning, so Finish comes after all the text.
        Save(deflater, false, true);
        deflater.Finish();
        deflater.Terminate();
        return;
    }
    YTextWriter writer(stream, YCodec::FindByName(YString("utf-8")));
    // Goes directly to the stream, so it must come before any text the writer passes on.
    writer.Codec().WriteHeader(stream);
    writer.WriteLine(YString("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    YXmlEntityTable entities;
    // Must precede the element writers, which escape values through this table.
    entities.BuildEscapeMap();
    if (compact) {
        WriteElementCompact(writer, entities, 0);
    } else {
        WriteElementIndented(writer, entities, 0);
    }
    // The element writers empty their Line only into the writer; this sends on what the writer
    // still holds.
    writer.Flush();
}
