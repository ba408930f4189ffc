#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/containers/hashed_name.h"
#include "tests/xml/xml_test_util.h"
#include "xml/text/xml_parser.h"

using namespace veltrane;

namespace {

using xmltest::Text;
using xmltest::Utf8;

// Records every report as a line: "<name a=1" for a start, "/name ..." for an end, "T[text]".
class Recorder : public YXmlParseCallbacks {
public:
    explicit Recorder(int stopAt = -1) : stopAt_(stopAt) {}

    bool OnElement(const YString& name, YXmlAttributeList& attributes, bool closing) override {
        std::string line = (closing ? "/" : "<") + Utf8(name);
        for (const YXmlAttribute* a = attributes.First(); a; a = a->next)
            line += " " + Utf8(YString(a->name.Name())) + "=" + Utf8(a->value.ToString());
        events.push_back(line);
        return Stop();
    }
    bool OnText(const YString& text) override {
        events.push_back("T[" + Utf8(text) + "]");
        return Stop();
    }

    std::vector<std::string> events;

private:
    bool Stop() { return stopAt_ >= 0 && static_cast<int>(events.size()) > stopAt_; }
    int stopAt_;
};

struct Outcome {
    bool result = false;
    std::vector<std::string> events;
    std::string error;
    int code = -1;
};

Outcome ParseUnits(const YString& document, int stopAt = -1) {
    Outcome out;
    Recorder recorder(stopAt);
    try {
        YXmlParser parser(document);
        out.result = parser.Parse(recorder);
    } catch (const YException& e) {
        out.error = Utf8(e.Message());
        out.code = e.Code();
    }
    out.events = recorder.events;
    return out;
}

Outcome ParseText(const std::string& document, int stopAt = -1) { return ParseUnits(Text(document), stopAt); }

Outcome ParseStream(const std::string& bytes) {
    Outcome out;
    Recorder recorder;
    try {
        YMemoryStream stream;
        xmltest::Fill(stream, bytes);
        YXmlTextSource source(stream, YString("utf-8"));
        YXmlParser parser(source);
        out.result = parser.Parse(recorder);
    } catch (const YException& e) {
        out.error = Utf8(e.Message());
        out.code = e.Code();
    }
    out.events = recorder.events;
    return out;
}

using Events = std::vector<std::string>;

TEST(XmlParser, ReportsWhatTheDocumentHolds) {
    struct Case {
        const char* document;
        bool result;
        Events events;
    };
    const Case cases[] = {
        {"", false, {}},
        {"no markup at all", false, {"T[no markup at all]"}},
        {"<a b=\"1\" c=2 d='x'/>", true, {"<a b=1 c=2 d='x'", "/a b=1 c=2 d='x'"}},
        {"< a  b = \"1\" ></ a >", true, {"<a b=1", "/a"}},
        {"<a>a  \n\t b</a>", true, {"<a", "T[a b]", "/a"}},
        {"<a>\n\t</a>", true, {"<a", "T[ ]", "/a"}},
        {"<a>x<>y<=z</a>", true, {"<a", "T[x]", "T[y]", "T[z]", "/a"}},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", true, {"<a", "/a"}},
        {"<a ?>", true, {"/a"}},
        {"<!DOCTYPE settings SYSTEM \"s.dtd\"><!-- a -- b --><a/>", true, {"<a", "/a"}},
        {"<a><![CDATA[ x  <  y ]]></a>", true, {"<a", "T[x < y]", "/a"}},
        {"<a><![CDATA[]]></a>", true, {"<a", "/a"}},
        {"<a><![CDATA[p]] >q]]>r</a>", true, {"<a", "T[p]] >q]", "T[r]", "/a"}},
        {"<a><![other[x]]></a>", true, {"<a", "/a"}},
        {"<a/>tail", true, {"<a", "/a", "T[tail]"}},
    };
    for (const Case& c : cases) {
        const Outcome out = ParseText(c.document);
        EXPECT_EQ(out.error, "") << c.document;
        EXPECT_EQ(out.result, c.result) << c.document;
        EXPECT_EQ(out.events, c.events) << c.document;
    }
}

TEST(XmlParser, DecodesTheSixEntitiesOnly) {
    const Outcome out = ParseText("<a v=\"&AMP;&Lt;&gT;&apos;&quot;&#10;\">&amp;lt; &amp x &#100; &#x41; &bogus;</a>");
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.events, (Events{"<a v=&<>'\"\n", "T[&lt; &amp x &#100; &#x41; &bogus;]", "/a"}));
}

TEST(XmlParser, QuotedValuesEndAtTheirQuoteWhereverItFalls) {
    // The quote and an entity at every offset of a value, in both input modes.
    for (int n = 0; n < 10; ++n) {
        const std::string pad(static_cast<size_t>(n), 'x');
        const std::string document = "<a p=\"" + pad + "\" q=\"" + pad + "&amp;" + pad + "\" r=\"\"/>";
        const std::string attributes = " p=" + pad + " q=" + pad + "&" + pad + " r=";
        const Events expected{"<a" + attributes, "/a" + attributes};  // "/>" repeats the list
        EXPECT_EQ(ParseText(document).events, expected) << n;
        EXPECT_EQ(ParseStream(document).events, expected) << n;
    }
}

TEST(XmlParser, StopsWhenACallbackAsks) {
    // The empty-element tag's second report is not made after the first asked to stop.
    const Outcome first = ParseText("<a/><b/>", 0);
    EXPECT_TRUE(first.result);
    EXPECT_EQ(first.events, Events{"<a"});
    // Nothing after the stop is read, not even a syntax error.
    const Outcome second = ParseText("<a></a><<<\"", 1);
    EXPECT_EQ(second.error, "");
    EXPECT_EQ(second.events, (Events{"<a", "/a"}));
}

TEST(XmlParser, SyntaxErrorsNameWhatWasFound) {
    struct Case {
        const char* document;
        const char* message;
    };
    const Case cases[] = {
        {"<a b=\"1", "No ending delimiter found."},
        {"<a><![CDATA[x ]] >", "No ending delimiter found."},
        {"<!-- never closed", "No ending delimiter found."},
        {"<!DOCTYPE a", "No ending delimiter found."},
        {"<!", "No ending delimiter found."},
        {"<a></a b>", "Invalid closing element syntax. 'a'"},
        {"<", "No element name found. ' '"},
        {"<a ? b>", "Invalid special element sequence. ' '"},
        {"<a ?=>", "Invalid special element sequence. '='"},
        {"<a b>", "Invalid character found where attribute was expected. '>'"},
        {"<a b c=1>", "Invalid character found where attribute was expected. ' '"},
        {"<a b=1", "Invalid character found where attribute was expected. ' '"},
        {"<a b=1 =>", "Special character found where attribute was expected. '='"},
        {"<a b=1 !>", "Special character found where attribute was expected. '!'"},
        {"<a/x>", "Invalid element finishing sequence. ' '"},
        {"<a/=", "Invalid element finishing sequence. '='"},
    };
    for (const Case& c : cases) {
        const Outcome out = ParseText(c.document);
        EXPECT_EQ(out.error, std::string("Invalid file contents. ") + c.message) << c.document;
        EXPECT_EQ(out.code, 256) << c.document;
    }
}

// A million comments or CDATA sections on one line: each search for "-->" or "]]>" stops at its
// own delimiter instead of looking at the rest of the line, so the parse is linear (it took
// minutes when every search scanned to the end of the line).
TEST(XmlParser, CommentsAndCdataOnOneLongLineParseInOnePass) {
    struct Counter : YXmlParseCallbacks {
        bool OnElement(const YString&, YXmlAttributeList&, bool) override {
            ++elements;
            return false;
        }
        bool OnText(const YString& text) override {
            texts += text.Length() == 1 && text.CharAt(0) == u'x';
            return false;
        }
        int elements = 0;
        int texts = 0;
    };
    constexpr int kItems = 1000000;
    for (const std::string item : {"x<!---->", "<![CDATA[x]]>"}) {
        std::string document = "<a>";
        document.reserve(item.size() * kItems + 8);
        for (int i = 0; i < kItems; ++i) document += item;
        document += "</a>";
        YMemoryStream stream;
        xmltest::Fill(stream, document);
        YXmlTextSource source(stream, YString("utf-8"));
        YXmlParser parser(source);
        Counter counter;
        EXPECT_TRUE(parser.Parse(counter)) << item;
        EXPECT_EQ(counter.elements, 2) << item;
        EXPECT_EQ(counter.texts, kItems) << item;
    }
}

// A zero byte ends a name as a blank does (in stream mode it ends the line), so a name it touched
// was read without it: <a\0> loaded as <a>. A name with a zero inside or at either end is
// refused in both modes; a zero elsewhere stays a line end or a blank.
TEST(XmlParser, NamesTouchingANulCharacterAreRefused) {
    using namespace std::string_literals;
    const std::pair<std::string, std::string> refused[] = {
        {"<a\0/>"s, "a"},    {"<\0a/>"s, "a"},         {"<a\0b/>"s, "a"},
        {"<a></a\0>"s, "a"}, {"<a b\0=\"1\"/>"s, "b"}, {"<a \0b=\"1\"/>"s, "b"},
    };
    for (const auto& [document, name] : refused) {
        for (const Outcome& out : {ParseUnits(YString::FromLatin1(document)), ParseStream(document)}) {
            EXPECT_EQ(out.error, "Invalid file contents. Name contains a NUL character. '" + name + "'")
                << document.size();
            EXPECT_EQ(out.code, 256);
        }
    }
    const std::string accepted = "<a b=\"1\" \0\n>x\0y</a>\0"s;
    EXPECT_EQ(ParseStream(accepted).events, (Events{"<a b=1", "T[x y]", "/a"}));
    EXPECT_EQ(ParseUnits(YString::FromLatin1(accepted)).events, (Events{"<a b=1", "T[x y]", "/a"}));
}

TEST(XmlParser, StreamModeJoinsLinesInsideQuotedValues) {
    const std::string document = "<a v=\"one\ntwo\" w=\"x&#10;y\">p\r\nq</a>";
    const Outcome stream = ParseStream(document);
    ASSERT_EQ(stream.error, "");
    EXPECT_EQ(stream.events, (Events{"<a v=onetwo w=x\ny", "T[p q]", "/a"}));
    const Outcome text = ParseText(document);
    ASSERT_EQ(text.error, "");
    EXPECT_EQ(text.events, (Events{"<a v=one\ntwo w=x\ny", "T[p q]", "/a"}));
}

TEST(XmlParser, DeclaredEncodingAppliesFromTheNextLine) {
    // 0xB1 is a with ogonek in ISO-8859-2 and the plus-minus sign in Latin-1.
    const std::string document = "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<a v=\"\xB1\"/>";
    const Outcome stream = ParseStream(document);
    ASSERT_EQ(stream.error, "");
    EXPECT_EQ(stream.events, (Events{"T[ ]", "<a v=\xC4\x85", "/a v=\xC4\x85"}));

    // In text mode the declaration changes nothing.
    YString text = YString::FromLatin1(document);
    Recorder recorder;
    YXmlParser parser(text);
    parser.Parse(recorder);
    EXPECT_EQ(recorder.events.at(1), "<a v=\xC2\xB1");

    const Outcome unknown = ParseStream("<?xml encoding=\"no-such-code\"?>\n<a/>");
    EXPECT_EQ(unknown.error, "No codec found for encoding no-such-code.");
}

TEST(XmlParser, ByteOrderMarkIsNotSeen) {
    const Outcome out = ParseStream("\xEF\xBB\xBF<a x=\"1\"/>");
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.events, (Events{"<a x=1", "/a x=1"}));
}


// The parser copies a name it met lately instead of hashing it again: every name still keeps its
// own spelling (one that differs only in case is a name of its own) and the hash of that spelling,
// however many names come and go, however long, and whether the value is read in place or not.
TEST(XmlParser, RepeatedAttributeNamesKeepTheirSpellingAndHash) {
    struct Names : YXmlParseCallbacks {
        bool OnElement(const YString&, YXmlAttributeList& attributes, bool closing) override {
            if (closing) return false;
            std::string line;
            for (const YXmlAttribute* a = attributes.First(); a; a = a->next) {
                line += Utf8(YString(a->name.Name())) + "=" + Utf8(a->value.ToString()) + " ";
                if (a->name.Hash() != HashName(a->name.Name())) line += "(wrong hash) ";
            }
            lines.push_back(line);
            return false;
        }
        bool OnText(const YString&) override { return false; }
        Events lines;
    };
    const std::string longName(40, 'n');
    std::string document = "<r>";
    Events expected;
    for (int round = 0; round < 3; ++round) {
        document += "<e name=\"a\" Name=\"b\" NAME=\"c&amp;\" " + longName + "=\"d\" N" + longName + "=\"e\"/>";
        expected.push_back("name=a Name=b NAME=c& " + longName + "=d N" + longName + "=e ");
        // Twenty names more than the parser remembers, then the first ones again.
        std::string line, wanted;
        for (int i = 0; i < 20; ++i) {
            line += " k" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
            wanted += "k" + std::to_string(i) + "=" + std::to_string(i) + " ";
        }
        document += "<f" + line + " Name=x name=y/>";
        expected.push_back(wanted + "Name=x name=y ");
    }
    document += "</r>";
    expected.insert(expected.begin(), "");  // <r> holds none
    for (const bool stream : {false, true}) {
        Names names;
        YMemoryStream bytes;
        xmltest::Fill(bytes, document);
        YXmlTextSource source(bytes, YString("utf-8"));
        const YString text = Text(document);
        YXmlParser parser = stream ? YXmlParser(source) : YXmlParser(text);
        ASSERT_TRUE(parser.Parse(names));
        EXPECT_EQ(names.lines, expected) << stream;
    }
}

}  // namespace
