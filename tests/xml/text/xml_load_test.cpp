/*
 * Loads documents from memory streams into node trees and checks the tree that results, or the
 * exact message and code of the error. Most tests go through ParseText, which takes plain text;
 * LoadText is also given compressed input, and one test sends the same tree through the binary YBX
 * form. The target node may already hold content or sit inside a larger tree, and the tests fix
 * what happens to both.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/xml/xml_test_util.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using xmltest::Text;
using xmltest::Utf8;

// Loads the bytes into node through ParseText; returns the error message or "".
std::string Load(YXmlNode& node, const std::string& bytes) {
    YMemoryStream stream;
    xmltest::Fill(stream, bytes);
    return xmltest::MessageOf([&] { node.ParseText(stream); });
}

std::string Attribute(YXmlNode& node, const char* name) {
    YString out;
    // The fallback text tells a missing attribute apart from one that is present but empty.
    return Utf8(node.GetAttributeText(out, YHashedName::FromLiteral(name), YString("<none>")));
}

TEST(XmlLoad, FirstElementBecomesTheTarget) {
    // The node starts with a name and a child, so the later checks prove that loading replaces
    // both: two children are expected, not three.
    YXmlNode node(YString("previous"));
    node.AddChild(YString("old"));
    // The byte-order mark, declaration, doctype and comment leave no trace in the tree. Reading
    // ends at the closing tag of the first element, so neither the second top-level element nor
    // the trailing text causes an error.
    const std::string document =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE settings>\n<!-- about -->\n"
        "<Settings version=\"2\">\n"
        "  <Path id=\"a\">one<sub/>two  \n  three</Path>\n"
        "  <Path id=\"b\"><![CDATA[ <raw> ]]></Path>\n"
        "</SETTINGS>\n<never>read</never> trailing text";
    ASSERT_EQ(Load(node, document), "");
    EXPECT_EQ(Utf8(node.Name()), "Settings");
    EXPECT_EQ(Attribute(node, "version"), "2");
    ASSERT_EQ(node.ChildCount(), 2);
    YXmlNode* first = node.FirstChild();
    // The text on both sides of the sub element ends up in one value, with a blank between the
    // pieces, and the line break with its indentation shrinks to a single blank.
    EXPECT_EQ(Utf8(first->Value().ToString()), "one two three");
    EXPECT_EQ(first->ChildCount(), 1);
    // Markup inside CDATA is plain text, but the value is still trimmed like other text.
    EXPECT_EQ(Utf8(node.LastChild()->Value().ToString()), "<raw>");
    EXPECT_EQ(node.LastChild()->Parent(), &node);
}

TEST(XmlLoad, ClosingTagsMatchIgnoringCaseAndAccents) {
    YXmlNode node;
    // The opening name has an accented capital and an accented small e; the closing tag spells
    // both as a plain E and must still match.
    ASSERT_EQ(Load(node, "<\xC3\x89l\xC3\xA9ment><Sub></SUB></ELEMENT>"), "");
    EXPECT_EQ(node.ChildCount(), 1);
}

// A target inside a tree stops at its own closing tag too: nothing after it lands in the parent.
TEST(XmlLoad, TargetWithAParentStopsAtItsClosingTag) {
    YXmlNode root(YString("root"));
    YXmlNode* target = root.AddChild(YString("target"));
    ASSERT_EQ(Load(*target, "<a><b/></a>\n<c/>"), "");
    // Loading renames the target after the element it read.
    EXPECT_EQ(Utf8(target->Name()), "a");
    EXPECT_EQ(root.ChildCount(), 1);
    EXPECT_EQ(target->ChildCount(), 1);
}

TEST(XmlLoad, ValuesAreTrimmedButKeepInnerLineFeeds) {
    YXmlNode node;
    // Line feeds written as entities survive inside the value, where raw ones would fold into a
    // blank. The outer two are trimmed with the value, while the attribute keeps its blanks.
    ASSERT_EQ(Load(node, "<a v=\" x \">&#10;in&#10;side&#10;</a>"), "");
    EXPECT_EQ(Utf8(node.Value().ToString()), "in\nside");
    EXPECT_EQ(Attribute(node, "v"), " x ");
}

TEST(XmlLoad, MalformedDocumentsFailWithTheirMessages) {
    struct Case {
        const char* document;
        const char* message;
        int code;
    };
    // Syntax errors carry code 256; documents that merely lack a usable element carry 0. Stray
    // text is quoted trimmed and cut to 32 characters, which is why the long sentence ends at
    // "before the".
    const Case cases[] = {
        {"", "Error parsing a XML file.", 0},
        {" \n\t ", "Error parsing a XML file.", 0},
        {"just words", "Text outside of any element. 'just words'", 0},
        {"<?xml version=\"1.0\"?><!-- nothing -->", "The XML does not contain any elements.", 0},
        {"<a></b>", "Invalid file contents. Invalid closing element name.", 256},
        {"</a>", "Invalid file contents. Invalid closing element name.", 256},
        {"  some words that stand before the first element<a/>",
         "Text outside of any element. 'some words that stand before the'", 0},
        // Cut off inside an open element: an error, not a silently shortened tree.
        {"<a x=\"1\">", "Invalid file contents. Element not closed at end of input. 'a'", 256},
        {"<a><b><c>text", "Invalid file contents. Element not closed at end of input. 'c'", 256},
        {"<a><b x=\"1", "Invalid file contents. No ending delimiter found.", 256},
        {"<a><b", "Invalid file contents. Invalid character found where attribute was expected. ' '", 256},
    };
    for (const Case& c : cases) {
        YXmlNode node;
        YMemoryStream stream;
        xmltest::Fill(stream, c.document);
        try {
            node.ParseText(stream);
            ADD_FAILURE() << "no error: " << c.document;
        } catch (const YException& e) {
            EXPECT_EQ(Utf8(e.Message()), c.message) << c.document;
            EXPECT_EQ(e.Code(), c.code) << c.document;
        }
    }
}

TEST(XmlLoad, NestingHasAFixedLimit) {
    // All start tags come before the first end tag, so the depth equals the number of levels.
    auto nested = [](int levels) {
        std::string document;
        for (int i = 0; i < levels; ++i) document += "<n>";
        for (int i = 0; i < levels; ++i) document += "</n>";
        return document;
    };
    YXmlNode node;
    // The limit itself is still accepted and one level more is refused. The far deeper document
    // must end in the same message, so the refusal has to come before the nesting is followed to
    // its end.
    EXPECT_EQ(Load(node, nested(kMaxXmlDepth)), "");
    EXPECT_EQ(Load(node, nested(kMaxXmlDepth + 1)), "Invalid file contents. Elements are nested too deeply.");
    EXPECT_EQ(Load(node, nested(100000)), "Invalid file contents. Elements are nested too deeply.");
}

TEST(XmlLoad, LoadTextReadsCompressedOrPlain) {
    const std::string document = "<?xml version=\"1.0\"?>\n<root a=\"1\"><c>v</c></root>";
    YMemoryStream compressed;
    xmltest::Fill(compressed, xmltest::Deflate(document));
    YMemoryStream plain;
    // Four foreign bytes stand before the plain document, and the loop starts reading at offset 4:
    // loading must begin at the stream's current position, not at its start.
    plain.Write("junk", 4);
    plain.Write(document.data(), static_cast<int64_t>(document.size()));
    for (YMemoryStream* stream : {&compressed, &plain}) {
        stream->Seek(stream == &plain ? 4 : 0, 0);
        YXmlNode node;
        node.LoadText(*stream);
        EXPECT_EQ(Utf8(node.Name()), "root");
        EXPECT_EQ(Utf8(node.FirstChild()->Value().ToString()), "v");
    }
}

TEST(XmlLoad, NamesSpelledAsARegisteredLiteralAreReadInItsStorage) {
    static const YHashedName kState = YHashedName::FromLiteral("Downloaded");
    RegisterLiteralName(kState);
    // The byte 0xE4 lies outside ASCII, so this registration has no effect; the look-up at the end
    // of the test confirms it with the same name in UTF-16.
    RegisterLiteralName(YHashedName::FromLiteral("Gr\xe4n"));  // beyond ASCII: not taken
    const std::string document =
        "<r><i Downloaded=\"1\" downloaded=\"2\" Other=\"3\"/>"
        "<i Downloaded=\"4\"/></r>";
    YXmlNode text;
    ASSERT_EQ(Load(text, document), "");
    YMemoryStream ybx;
    text.SaveYbx(ybx, false);
    ybx.Seek(0, 0);
    YXmlNode binary;
    binary.Load(ybx);
    for (YXmlNode* root : {&text, &binary}) {
        // Exactly that spelling, in every element; another case or another name keeps its units.
        const YXmlAttribute* first = root->FirstChild()->Attributes().First();
        ASSERT_NE(first, nullptr);
        // Equal pointers prove that the name uses the registered literal's own storage; comparing
        // the text alone would also pass for a copy. A null pointer below means that the name
        // borrows nothing.
        EXPECT_EQ(first->name.Name().BorrowedBytes(), kState.Name().BorrowedBytes());
        EXPECT_EQ(first->next->name.Name().BorrowedBytes(), nullptr);
        EXPECT_EQ(Utf8(first->next->name.Name().ToString()), "downloaded");
        EXPECT_EQ(first->next->next->name.Name().BorrowedBytes(), nullptr);
        EXPECT_EQ(root->FirstChild()->NextSibling()->Attributes().First()->name.Name().BorrowedBytes(),
                  kState.Name().BorrowedBytes());
        // The element holds both spellings, with values 1 and 2. A look-up under either one
        // returns the first match, hence 1 twice.
        EXPECT_EQ(Attribute(*root->FirstChild(), "Downloaded"), "1");
        EXPECT_EQ(Attribute(*root->FirstChild(), "downloaded"), "1");  // look-ups ignore case
    }
    EXPECT_EQ(FindLiteralName(u"Gr\u00e4n", 4, HashName(u"Gr\u00e4n", 4)), nullptr);
}

}  // namespace
