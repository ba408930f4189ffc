/*
 * Checks that escaping text for XML and decoding it again undo each other, whether the table
 * escapes through its prebuilt map, in repeated passes, or by way of the free function. Inputs are
 * UTF-8 literals turned into library strings, and results are turned back so that the comparisons
 * run on plain bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/text/utf8_codec.h"
#include "xml/text/xml_entity_table.h"

using namespace veltrane;

namespace {

YString TextOfUtf8(const std::string& utf8) { return YUtf8Codec::Decode(utf8.data(), static_cast<int64_t>(utf8.size())); }

std::string Utf8OfText(const YString& text) {
    YByteBuffer bytes = YUtf8Codec::Encode(text, false);
    return std::string(reinterpret_cast<const char*>(bytes.data), static_cast<size_t>(bytes.size));
}

TEST(XmlEntityTable, EscapeAndDecodeAgree) {
    // The tab and the accented letter must pass through unescaped, while the line feed becomes
    // &#10;.
    const YString raw = TextOfUtf8("a&b<c>d'e\"f\ng\th\xC3\xA9");
    YXmlEntityTable mapped;
    mapped.BuildEscapeMap();
    const YString escaped = mapped.Escape(raw);
    EXPECT_EQ(Utf8OfText(escaped), "a&amp;b&lt;c&gt;d&apos;e&quot;f&#10;g\th\xC3\xA9");
    const YXmlEntityTable passes;  // no map: one replacement pass per entry
    EXPECT_EQ(Utf8OfText(passes.Escape(raw)), Utf8OfText(escaped));
    EXPECT_EQ(Utf8OfText(EscapeXmlText(raw)), Utf8OfText(escaped));
    EXPECT_EQ(Utf8OfText(mapped.Decode(escaped)), Utf8OfText(raw));
    // An escaped ampersand followed by "lt;" is decoded once only.
    EXPECT_EQ(Utf8OfText(mapped.Decode(TextOfUtf8("&amp;lt;"))), "&lt;");
}

TEST(XmlEntityTable, DecodeMatchesNamesIgnoringCaseAndAccents) {
    const YXmlEntityTable table;
    struct Case {
        const char* in;
        const char* out;
    };
    // The closing semicolon is required, so &lt at the end stays as it is. In a&&lt;b the first
    // ampersand stands for itself and the second starts the entity.
    const Case cases[] = {
        {"&AMP;&Lt;&gT;&Apos;&QUOT;&#10;", "&<>'\"\n"},
        {"&\xC3\xA1mp;", "&"},  // a with acute folds to a
        {"&amp &#100; &#x41; &nbsp; &", "&amp &#100; &#x41; &nbsp; &"},
        {"a&&lt;b&lt", "a&<b&lt"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8OfText(table.Decode(TextOfUtf8(c.in))), c.out) << c.in;
}

}  // namespace
