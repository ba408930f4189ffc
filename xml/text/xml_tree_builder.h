#pragma once
// Builds a YXmlNode tree from the reports of the XML text parser.

#include <cstdint>

#include "xml/text/xml_parser.h"

namespace veltrane::inline xml {

class YXmlNode;

/// The parse callbacks that load a document into a target node: the document's first element
/// becomes the target itself. Lives for one load; the target is borrowed.
class YXmlTreeBuilder final : public YXmlParseCallbacks {
public:
    /// With startTagOnly the parse stops once the first element's start tag is reported.
    explicit YXmlTreeBuilder(YXmlNode& target, bool startTagOnly = false) noexcept
        : target_(target), startTagOnly_(startTagOnly) {}

    /// Throws YException ("Invalid file contents. Invalid closing element name.", code 256) for
    /// a closing tag that does not match the open element, and ("Invalid file contents. Elements
    /// are nested too deeply.", code 256) past kMaxXmlDepth levels. Stops at the closing tag of
    /// the target.
    bool OnElement(const YString& name, YXmlAttributeList& attributes, bool closing) override;
    /// Adds non-blank text to the open element's value, one space between pieces. Throws
    /// YException ("Text outside of any element. '{0}'") before the first element.
    bool OnText(const YString& text) override;

    bool SawElement() const noexcept { return sawElement_; }
    /// The innermost element still open, or null.
    YXmlNode* OpenElement() const noexcept { return current_; }

private:
    YXmlNode& target_;
    YXmlNode* current_ = nullptr;
    int32_t depth_ = 0;
    bool sawElement_ = false;
    bool startTagOnly_ = false;
};

/// Reads plain XML text from the stream's position only as far as the end of the first
/// element's start tag: the node is cleared and gets that element's name and attributes, as
/// ParseText would give them. Throws what ParseText throws for the text up to there.
void ParseXmlStartTag(YXmlNode& node, YStream& stream);

}  // namespace veltrane::inline xml
