/*
 * Turns the parser's callbacks into nodes by moving one cursor, the open element: a start tag
 * moves it down to a new child, a closing tag back up to the parent, and text goes to the value of
 * the node it points at. The load functions share one routine that clears the node, runs the parse
 * and returns the cursor, so a non-null result means an element was left open.
 */
#include "xml/text/xml_tree_builder.h"

#include "core/base/exception.h"
#include "core/base/format.h"
#include "io/streams/stream.h"
#include "io/compression/zlib_stream.h"
#include "xml/dom/xml_names.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

namespace {

[[noreturn]] void ThrowContents(const char* text) {
    YString message("Invalid file contents. ");
    message.Append(YString(text));
    throw YException(message, YException::kIo);
}

bool IsBlank(const YString& text) {
    for (int32_t i = 0; i < text.Length(); ++i) {
        if (text.CharAt(i) > 32) return false;
    }
    return true;
}

}  // namespace

bool YXmlTreeBuilder::OnElement(const YString& name, YXmlAttributeList& attributes, bool closing) {
    if (closing) {
        if (!current_ || !XmlNamesEqual(current_->ShortName(), name)) ThrowContents("Invalid closing element name.");
        --depth_;
        // Tested before going to the parent: the target may itself sit in a larger tree, and the
        // cursor must not climb out of it.
        if (current_ == &target_) {
            // The document's first element is complete: nothing after it is read.
            current_ = nullptr;
            return true;
        }
        current_ = current_->Parent();
        return false;
    }

    // The target counts as level 1, so exactly kMaxXmlDepth levels pass; the next one throws
    // before its node is added.
    if (++depth_ > kMaxXmlDepth) ThrowContents("Elements are nested too deeply.");
    if (!current_) {
        current_ = &target_;
        target_.SetName(name);
        sawElement_ = true;
    } else {
        current_ = current_->AddChild(name);
    }
    // Moved, never copied: the same as unlinking them one by one and appending each.
    current_->Attributes().AppendAll(attributes);
    return startTagOnly_ && current_ == &target_;
}

bool YXmlTreeBuilder::OnText(const YString& text) {
    // Comes before the check for an open element, so line breaks ahead of the first tag are
    // accepted.
    if (IsBlank(text)) return false;
    YString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    if (!current_) {
        YFormat format(YString("Text outside of any element. '{0}'"));
        format.AddText(trimmed.Substring(0, 32));
        throw YException(format.text, YException::kGeneral);
    }
    YVariant& value = current_->Value();
    // For "a<b/>c" the value becomes "a c".
    if (!value.IsEmpty()) value.AppendText(YString(" "));
    value.AppendText(trimmed);
    return false;
}

namespace {

// The element still open when the parse ended (none after a whole document), or null.
const YXmlNode* ParseInto(YXmlNode& node, YStream& stream, bool startTagOnly) {
    node.Clear();
    YXmlTreeBuilder builder(node, startTagOnly);
    YXmlTextSource source(stream, YString("utf-8"));
    source.Codec().ReadHeader(stream);
    YXmlParser parser(source);
    if (!parser.Parse(builder)) throw YException(YString("Error parsing a XML file."), YException::kGeneral);
    // Input holding just a comment counts as markup, so Parse returns true and only this check
    // catches it.
    if (!builder.SawElement()) throw YException(YString("The XML does not contain any elements."), YException::kGeneral);
    return builder.OpenElement();
}

}  // namespace

void YXmlNode::ParseText(YStream& stream) {
    // Parse also returns true when input ends early: "<a><b></b>" leaves a open.
    if (const YXmlNode* open = ParseInto(*this, stream, false)) {
        YString message("Invalid file contents. ");
        message.Append(YFormat(YString("Element not closed at end of input. '{0}'")).AddText(open->Name()).text);
        throw YException(message, YException::kIo);
    }
}

void ParseXmlStartTag(YXmlNode& node, YStream& stream) { ParseInto(node, stream, true); }

void YXmlNode::LoadText(YStream& stream) {
    ReadInflatedOrPlain(stream, [this](YStream& document) { ParseText(document); });
}

}  // namespace veltrane::inline xml
