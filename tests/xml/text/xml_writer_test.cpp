/*
 * Saves node trees as XML text, compares the exact bytes, and in many tests loads them again to
 * compare the trees. Saved and Reload are the two halves of that round trip, and Dump flattens a
 * tree into one string so that two trees can be compared in a single check. The writer has an
 * indented and a compact form, and most rules are checked in both. Other tests fix the limits:
 * what the text form loses, which names are refused, and how deep a tree may be.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/compression/zlib_stream.h"
#include "tests/xml/xml_test_util.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using xmltest::Text;
using xmltest::Utf8;
using xmltest::V;

// The writer puts this line first in both forms, so the expected documents are built onto it.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

std::string Saved(const YXmlNode& node, bool compact) {
    YMemoryStream stream;
    // The first flag asks for compression; it stays off here so that the result can be compared as
    // text.
    node.Save(stream, false, compact);
    return xmltest::Contents(stream);
}

void Reload(YXmlNode& node, const std::string& bytes) {
    YMemoryStream stream;
    xmltest::Fill(stream, bytes);
    node.ParseText(stream);
}

void Set(YXmlNode& node, const char* name, const YVariant& value) {
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

// A canonical text of a tree: names, attribute texts, value texts, children in order.
std::string Dump(const YXmlNode& node) {
    // Values enter as their text, so the number 17 and the text "17" dump alike. A tree built with
    // numbers can therefore equal the one read back from XML, whatever kinds the reader stores.
    std::string out = "(" + Utf8(node.Name());
    for (const YXmlAttribute* a = node.Attributes().First(); a; a = a->next)
        out += " " + Utf8(YString(a->name.Name())) + "=[" + Utf8(a->value.ToString()) + "]";
    if (!node.Value().IsEmpty()) out += " value=[" + Utf8(node.Value().ToString()) + "]";
    for (const YXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) out += Dump(*child);
    return out + ")";
}

TEST(XmlWriter, SmallestDocuments) {
    YXmlNode root(YString("root"));
    // An element with neither children nor a value closes itself, and the two forms do not differ.
    EXPECT_EQ(Saved(root, false), kDeclaration + "<root/>\n");
    EXPECT_EQ(Saved(root, true), kDeclaration + "<root/>\n");
    root.Value() = V(int32_t{0});  // a number is content, even 0
    EXPECT_EQ(Saved(root, false), kDeclaration + "<root>\n\t0\n</root>\n");
    root.Value() = V(YString(""));
    // Bytes are saved as a dollar sign followed by their Base64 text, so abc comes out as $YWJj.
    root.SetValueBuffer("abc", 3, false);
    EXPECT_EQ(Saved(root, true), kDeclaration + "<root>$YWJj</root>\n");
}

// A number attribute is written as its text, in both forms: every integer kind, its sign and its
// extremes, beside the other kinds.
TEST(XmlWriter, NumberAttributesAreTheirText) {
    YXmlNode root(YString("root"));
    // Each position in this list gives the attribute its name: values[1] is saved as a1, which the
    // checks at the end rely on.
    std::vector<YVariant> values(9);
    values[0].SetInt8(0);
    values[1].SetInt8(-128);
    values[2].SetInt16(32767);
    values[3].SetInt32(-7);
    values[4].SetInt32(1234567);
    values[5].SetInt64(INT64_MIN);
    values[6].SetInt64(INT64_MAX);
    values[7].SetDouble(2.5);
    values[8].SetText(YString("<x>"));
    std::string attributes;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string name = "a" + std::to_string(i);
        YHashedName key;
        key.Set(YString::FromLatin1(name));
        root.SetAttribute(key, values[i]);
        // Numbers are expected exactly as ToString gives them. The one text value contains markup,
        // so its escaped form is spelled out.
        const std::string text = values[i].GetKind() == YVariant::kText ? "&lt;x&gt;" : Utf8(values[i].ToString());
        attributes += " " + name + "=\"" + text + "\"";
    }
    EXPECT_EQ(Saved(root, false), kDeclaration + "<root" + attributes + "/>\n");
    EXPECT_EQ(Saved(root, true), kDeclaration + "<root" + attributes + "/>\n");
    // The expected string was built with the variants' own ToString, so a wrong conversion could
    // agree with itself. These two checks compare against literal digits instead.
    EXPECT_NE(attributes.find("a1=\"-128\" a2=\"32767\""), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("a5=\"-9223372036854775808\" a6=\"9223372036854775807\""), std::string::npos);
}

TEST(XmlWriter, CompactFormBreaksLinesOnlyAtTheTwoOuterLevels) {
    YXmlNode root(YString("root"));
    Set(root, "a", V(YString("1")));
    root.AddChild(YString("first"));
    root.AddChild(YString("second"))->AddChild(YString("grand"))->AddChild(YString("deeper"));
    // The first child follows the root's start tag on the same line. Each child of the root then
    // ends its line, while everything inside second runs on without a break.
    EXPECT_EQ(Saved(root, true), kDeclaration +
                                     "<root a=\"1\"><first/>\n"
                                     "<second><grand><deeper/></grand></second>\n"
                                     "</root>\n");
    EXPECT_EQ(Saved(root, false), kDeclaration +
                                      "<root a=\"1\">\n"
                                      "\t<first/>\n"
                                      "\t<second>\n"
                                      "\t\t<grand>\n"
                                      "\t\t\t<deeper/>\n"
                                      "\t\t</grand>\n"
                                      "\t</second>\n"
                                      "</root>\n");

    // Compressed output is always the compact form.
    YMemoryStream packed;
    // The compact flag is false here, yet the result must equal the compact document.
    root.Save(packed, true, false);
    packed.Seek(0, 0);
    YZlibStream inflater;
    inflater.Init(&packed, false, 0);
    // The buffer only has to be larger than this small document; the count returned by Read then
    // cuts it to the real length.
    std::string inflated(4096, '\0');
    inflated.resize(static_cast<size_t>(inflater.Read(inflated.data(), 4096)));
    EXPECT_EQ(inflated, Saved(root, true));
}

TEST(XmlWriter, LongValuesWrapAfterSixtyCharacters) {
    std::string words;
    // Nine letters and a blank make ten characters per word, so blanks fall at 59, 69, 79 and so
    // on. The one at 59 comes before sixty characters are reached, so the line breaks at 69, and
    // the next lines start at 70 and 140.
    for (int i = 0; i < 20; ++i) words += (i ? " " : "") + std::string(9, static_cast<char>('a' + i));
    YXmlNode root(YString("root"));
    root.Value() = V(Text(words));
    // Without a blank there is nowhere to break, so all 150 characters stay on one line.
    root.AddChild(YString("unbroken"))->Value() = V(Text(std::string(150, 'x')));
    const std::string saved = Saved(root, false);
    const std::string expected = kDeclaration + "<root>\n\t" + words.substr(0, 69) + "\n\t" + words.substr(70, 69) +
                                 "\n\t" + words.substr(140) + "\n\t<unbroken>\n\t\t" + std::string(150, 'x') +
                                 "\n\t</unbroken>\n</root>\n";
    EXPECT_EQ(saved, expected);
    YXmlNode back;
    Reload(back, saved);
    // The reader folds each added line break and its tabs into one blank, which restores the blank
    // that the wrap replaced.
    EXPECT_EQ(Dump(back), Dump(root));
}

TEST(XmlWriter, IndentationStopsAtThirtyTwoTabs) {
    YXmlNode root(YString("n"));
    YXmlNode* node = &root;
    for (int i = 0; i < 40; ++i) node = node->AddChild(YString("n"));
    node->Value() = V(YString("v"));
    const std::string saved = Saved(root, false);
    // The tree is 41 elements deep, but tags stop moving right at 32 tabs. A value sits one tab
    // deeper than its element, which makes 33 the largest indentation and 34 tabs a failure.
    EXPECT_NE(saved.find("\n" + std::string(32, '\t') + "<n>\n" + std::string(33, '\t') + "v\n"), std::string::npos);
    EXPECT_EQ(saved.find(std::string(34, '\t')), std::string::npos);
    YXmlNode back;
    Reload(back, saved);
    EXPECT_EQ(Dump(back), Dump(root));
}

TEST(XmlWriter, WhatTheTextFormKeepsAndLoses) {
    YXmlNode root(YString("root"));
    Set(root, "lf", V(YString("a\nb")));
    Set(root, "tab", V(YString("a\tb")));
    Set(root, "cr", V(YString("a\rb")));
    Set(root, "spaces", V(YString("  padded  ")));
    Set(root, "markup", V(YString("<&>\"'")));
    root.AddChild(YString("lf"))->Value() = V(YString("a\nb"));
    root.AddChild(YString("tab"))->Value() = V(YString("a\tb"));
    root.AddChild(YString("cr"))->Value() = V(YString("a\rb"));
    root.AddChild(YString("spaces"))->Value() = V(YString("  padded \n"));
    root.AddChild(Text("n\xC3\xA4me"))->Value() = V(Text("\xE2\x82\xAC 5"));

    for (bool compact : {false, true}) {
        const std::string saved = Saved(root, compact);
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix.
        EXPECT_EQ(saved.rfind(kDeclaration, 0), 0u);  // no byte-order mark
        EXPECT_NE(saved.find("lf=\"a&#10;b\""), std::string::npos);
        EXPECT_NE(saved.find("<n\xC3\xA4me>"), std::string::npos);
        EXPECT_NE(saved.find("\xE2\x82\xAC 5"), std::string::npos);

        YXmlNode back;
        Reload(back, saved);
        std::string attributes[5];
        YString out;
        int i = 0;
        for (const char* name : {"lf", "tab", "cr", "spaces", "markup"})
            attributes[i++] = Utf8(back.GetAttributeText(out, YHashedName::FromLiteral(name), YString()));
        // Attributes keep line feeds, tabs and outer blanks, and lose only the carriage return.
        // Element values lose more: a tab turns into a blank and the ends are trimmed, though an
        // inner line feed survives and is not confused with breaks added by the writer.
        EXPECT_EQ(attributes[0], "a\nb");
        EXPECT_EQ(attributes[1], "a\tb");
        EXPECT_EQ(attributes[2], "ab");
        EXPECT_EQ(attributes[3], "  padded  ");
        EXPECT_EQ(attributes[4], "<&>\"'");
        auto value = [&](const char* name) { return Utf8(back.FindSubItem(YString(name))->Value().ToString()); };
        EXPECT_EQ(value("lf"), "a\nb");
        EXPECT_EQ(value("tab"), "a b");
        EXPECT_EQ(value("cr"), "ab");
        EXPECT_EQ(value("spaces"), "padded");
        // The child was added with a small accented letter and is looked up in capitals, so the
        // search must fold case beyond ASCII.
        EXPECT_EQ(Utf8(back.FindSubItem(Text("N\xC3\x84ME"))->Value().ToString()), "\xE2\x82\xAC 5");
    }
}

TEST(XmlWriter, DocumentsLargerThanTheWritersPiecesComeOutWhole) {
    // One attribute value longer than a piece, with markup spread through it (also at its ends),
    // then enough elements to pass several pieces.
    std::string value, escaped;
    // i % 7 is zero at 0, 7, 14 and so on, so one chunk in seven carries markup. The expected text
    // grows in step with the value; the accented letter is the same in both because it is not
    // escaped.
    for (int i = 0; i < 3000; ++i) {
        value += i % 7 ? "abcdef" : "<&\xC3\xA9\">";
        escaped += i % 7 ? "abcdef" : "&lt;&amp;\xC3\xA9&quot;&gt;";
    }
    YXmlNode root(YString("root"));
    Set(root, "long", V(Text(value)));
    std::string expected = kDeclaration + "<root long=\"" + escaped + "\">\n";
    for (int i = 0; i < 2000; ++i) {
        Set(*root.AddChild(YString("item")), "n", V(int32_t{i}));
        expected += "\t<item n=\"" + std::to_string(i) + "\"/>\n";
    }
    expected += "</root>\n";
    EXPECT_EQ(Saved(root, false), expected);
    YXmlNode back;
    // The expected text is loaded rather than the saved one, so this half still tells something
    // about the reader if the comparison above has failed.
    Reload(back, expected);
    EXPECT_EQ(Dump(back), Dump(root));
}

TEST(XmlWriter, RefusesNamelessAndTooDeepElements) {
    YXmlNode root(YString("root"));
    // The nameless element lies two levels down, so the writer has already produced output when it
    // meets it. A failed save therefore leaves a partial document in the stream.
    root.AddChild(YString("ok"))->AddChild(YString(""));
    for (bool compact : {false, true}) {
        YMemoryStream stream;
        EXPECT_EQ(xmltest::MessageOf([&] { root.Save(stream, false, compact); }), "XML entity cannot have empty name.");
        // What came before the failing element reached the stream.
        EXPECT_EQ(xmltest::Contents(stream).rfind(kDeclaration + "<root>", 0), 0u);
    }
    YXmlNode deep(YString("n"));
    YXmlNode* node = &deep;
    // The root counts as the first level, so adding kMaxXmlDepth descendants makes one level more
    // than the limit, which is also more than the reader accepts.
    for (int i = 0; i < kMaxXmlDepth; ++i) node = node->AddChild(YString("n"));
    YMemoryStream stream;
    EXPECT_EQ(xmltest::MessageOf([&] { deep.Save(stream, false, false); }), "XML elements are nested too deeply.");
}

// Names that would not load back as written are refused in both forms; odd names that do load
// back are written as they are. YBX can carry any name but the zero byte, so a name such as x"
// came from a YBX file and saved as text that no longer loaded.
TEST(XmlWriter, WritesOnlyNamesThatLoadBack) {
    struct Case {
        std::string element;
        std::string attribute;
        bool refused;
    };
    // Each refused row pairs one bad name with a harmless a or e, so the refusal can come only
    // from the bad one. Position matters for the question mark: it is refused at the start of an
    // element name or as a whole attribute name, but x? as an element and ?x as an attribute load
    // back.
    const Case cases[] = {
        {"x\"", "a", true},
        {"a b", "a", true},
        {"?x", "a", true},
        {"a>", "a", true},
        {"a/", "a", true},
        {"!a", "a", true},
        {"a=b", "a", true},
        {"a<", "a", true},
        {"a\tb", "a", true},
        {std::string("a\0b", 3), "a", true},
        {"e", "?", true},
        {"e", "x\"", true},
        {"e", "a b", true},
        {"e", "", true},
        {"e", "=", true},
        {"x?", "?x", false},
        {"a'b&c", "b'&;", false},
        {"\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC", false},
        // Long names are judged four units at a time: what is refused anywhere in them still is.
        {"Downloaded<", "a", true},
        {"e", "abcdefgh ij", true},
        {"e", "Installed=x", true},
        {"abcd/efgh", "a", true},
        {"e", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\"", true},
        {"OfflineDataStartupPath", "VST64PluginsPath_?_\xE2\x82\xAC\xE2\x82\xAC", false},
    };
    // UTF-8 to text, keeping a zero byte (which the decoder takes as the end).
    auto name = [](const std::string& utf8) {
        // The text is decoded in two halves around the zero, which is then appended by hand. This
        // handles a single zero byte, which is all the table needs.
        const size_t zero = utf8.find('\0');
        if (zero == std::string::npos) return Text(utf8);
        YString text = Text(utf8.substr(0, zero));
        text.AppendChar(u'\0');
        text.Append(Text(utf8.substr(zero + 1)));
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element + " " + c.attribute);
        YXmlNode root(YString("root"));
        // Bad names enter the tree without complaint, here and in the attribute list; the check
        // comes only when the tree is saved.
        YXmlNode* child = root.AddChild(name(c.element));
        child->Attributes().Append(YXmlAttribute::Create(name(c.attribute), V("1")));
        for (bool compact : {false, true}) {
            if (c.refused) {
                const std::string message = xmltest::MessageOf([&] { Saved(root, compact); });
                // Only the common beginning is compared, because the rest of the message depends
                // on what is wrong with the name, for instance that it is empty.
                EXPECT_EQ(message.rfind("XML entity cannot have", 0), 0u) << message;
                continue;
            }
            YXmlNode back;
            Reload(back, Saved(root, compact));
            EXPECT_EQ(Dump(back), Dump(root));
        }
    }
    // Names borrowed from literals are judged byte by byte the same way.
    for (const char* literal : {"Downloaded<", "abcdefgh ij", "abcdefghijklmnop/", "OfflineDataStartupPath"}) {
        // In the refused literals the bad character stands at offset 10, 8 and 16, so a check that
        // looked only at the first eight bytes would miss all three.
        SCOPED_TRACE(literal);
        YXmlNode root(YString("root"));
        root.Attributes().Append(YXmlAttribute::Create(YString(literal), V("1")));
        const std::string message = xmltest::MessageOf([&] { Saved(root, false); });
        // An empty message means that nothing was thrown, which is right for the last literal
        // alone.
        EXPECT_EQ(message.empty(), std::string(literal) == "OfflineDataStartupPath") << message;
    }
}

// A settings document as the manager writes it: every kind of value, nested lists, markup and
// non-ASCII text, read back into the same tree in both forms.
TEST(XmlWriter, SettingsFileRoundTrip) {
    YXmlNode settings(YString("Settings"));
    Set(settings, "version", V(int32_t{17}));
    Set(settings, "GPUEnabled", V(YString("1")));
    Set(settings, "scale", V(1.25));
    Set(settings, "lastFolder", V(Text("/home/j\xC3\xB6rg/Music & Sounds/<new>")));
    YXmlNode* paths = settings.AddChild(YString("Paths"));
    for (const char* format : {"VST", "VST3", "AAX"}) {
        YXmlNode* path = paths->AddChild(YString("Path"));
        Set(*path, "format", V(YString(format)));
        Set(*path, "enabled", V(int32_t{1}));
        path->Value() = V(Text(std::string("/usr/lib/") + format));
    }
    YXmlNode* window = settings.AddChild(YString("Window"));
    Set(*window, "x", V(int32_t{-20}));
    Set(*window, "y", V(int64_t{300}));
    // Zero and 255 are included because neither would survive being saved as plain characters.
    const uint8_t state[5] = {0, 1, 2, 254, 255};
    window->AddChild(YString("State"))->SetValueBuffer(state, 5, false);
    // This value has a line feed of its own and is also long enough to be wrapped. The indented
    // form must keep the two kinds of break apart for the trees to match.
    settings.AddChild(YString("Notes"))->Value() = V(
        Text("Line one\nLine two with \"quotes\" and 'apostrophes' and a very long tail of words "
             "that will need wrapping in the indented form"));
    settings.AddChild(YString("Empty"));

    for (bool compact : {false, true}) {
        const std::string saved = Saved(settings, compact);
        YXmlNode back;
        Reload(back, saved);
        EXPECT_EQ(Dump(back), Dump(settings)) << saved;
        // Saving what was read gives the same bytes.
        EXPECT_EQ(Saved(back, compact), saved);
        uint8_t bytes[5];
        // The names were saved as Window and State and are found in lower case. The bytes come
        // back from their Base64 text, and the return value is the number of bytes read.
        EXPECT_EQ(back.FindSubItem(YString("window"))->FindSubItem(YString("state"))->ReadValueBytes(bytes, 5, false, 0),
                  5);
        // Both strings are built with an explicit length, since the first byte is zero and would
        // otherwise end them at once.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), std::string(reinterpret_cast<const char*>(state), 5));
    }
}

}  // namespace
