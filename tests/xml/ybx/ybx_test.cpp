#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "io/compression/zlib_stream.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "core/text/utf8_codec.h"
#include "tests/support/temp_dir.h"
#include "tests/xml/xml_test_util.h"
#include "xml/dom/save_xml_file.h"
#include "xml/dom/xml_node.h"
#include "xml/text/xml_parser.h"
#include "xml/ybx/ybx.h"

using namespace veltrane;

using namespace xmltest;

namespace {

std::string SaveBytes(const YXmlNode& node, bool compressed) {
    YMemoryStream stream;
    node.SaveYbx(stream, compressed);
    return Contents(stream);
}

void LoadBytes(YXmlNode& node, const std::string& bytes) {
    YMemoryStream stream;
    Fill(stream, bytes);
    node.Load(stream);
}

// The tree as one line of text: names, attributes and values as texts, children in brackets.
std::string Describe(const YXmlNode& node) {
    std::string out = Utf8(node.Name());
    for (const YXmlAttribute* a = node.Attributes().First(); a; a = a->next)
        out += " " + Utf8(YString(a->name.Name())) + "=" + Utf8(a->value.ToString());
    if (!node.Value().IsEmpty()) out += " :" + Utf8(node.Value().ToString());
    if (node.FirstChild()) {
        out += " [";
        for (const YXmlNode* c = node.FirstChild(); c; c = c->NextSibling()) out += Describe(*c) + ";";
        out += "]";
    }
    return out;
}

YHashedName AttributeName(const char* text) {
    YHashedName name;
    name.Set(YString(text));
    return name;
}

// The same for a text that is not static (a literal's text is borrowed, not copied).
YHashedName OwnName(const std::string& text) {
    YHashedName name;
    name.Set(Text(text));
    return name;
}

// A document with every kind of value, nesting, repeated names and non-Latin-1 text.
void BuildSample(YXmlNode& root) {
    root.SetName(YString("settings"));
    root.SetAttribute(AttributeName("version"), V(int32_t{17}));
    root.SetAttribute(AttributeName("title"), V(Text("Gr\xc3\xbc\xc3\x9f \xd0\x96")));
    YXmlNode* list = root.AddChild(YString("presets"));
    for (int i = 0; i < 3; ++i) {
        YXmlNode* preset = list->AddChild(YString("preset"));
        preset->SetAttribute(AttributeName("name"), V(Text("P" + std::to_string(i))));
        preset->SetAttribute(AttributeName("gain"), V(0.25 * i));
        preset->Value().SetText(YString("body"));
    }
    YXmlNode* big = root.AddChild(YString("big"));
    big->SetAttribute(AttributeName("n"), V(int64_t{5000000000}));
    big->Value().SetInt32(-70000);
}

}  // namespace

TEST(Ybx, ByteExactRecords) {
    YXmlNode root(YString("r"));
    EXPECT_EQ(SaveBytes(root, false), std::string("\0YBXXr\0~", 8));

    YXmlNode nested(YString("a"));
    nested.AddChild(YString("b"))->AddChild(YString("c"));
    EXPECT_EQ(SaveBytes(nested, false), std::string("\0YBXXa\0Xb\0Xc\0//~", 16));

    YXmlNode values(YString("v"));
    values.SetAttribute(AttributeName("n"), V(int32_t{300}));
    values.AddChild(YString("e"))->Value().SetText(YString());
    values.AddChild(YString("z"))->Value().SetInt32(0);
    EXPECT_EQ(SaveBytes(values, false), std::string("\0YBXXv\0An\0"
                                                    "2\x2c\x01"
                                                    "Xe\0/Xz\0V1\0/~",
                                                    25));

    YXmlNode back;
    LoadBytes(back, SaveBytes(values, false));
    const YVariant& n = back.GetRequiredAttribute(AttributeName("n"));
    EXPECT_EQ(n.GetKind(), YVariant::kInt16);
    EXPECT_EQ(n.ToInt(), 300);
}

TEST(Ybx, TextsChooseLatin1OrUtf8) {
    YXmlNode root(YString("t"));
    root.SetAttribute(AttributeName("a"), V(Text("\xc3\xbc")));  // u with diaeresis: one byte
    root.SetAttribute(AttributeName("b"), V(Text("\xd0\x96")));  // above 255: UTF-8 with a count
    EXPECT_EQ(SaveBytes(root, false), std::string("\0YBXXt\0Aa\0s\xfc\0"
                                                  "Ab\0u\x02\0\0\0\xd0\x96~",
                                                  24));
    YXmlNode back;
    LoadBytes(back, SaveBytes(root, false));
    EXPECT_EQ(Describe(back), Describe(root));

    // Names take one byte per character: a base letter for U+0100, and never a zero byte, which
    // would end the name early (U+4E00 has none and a low byte of 0).
    YXmlNode named(Text("\xc4\x80\xe4\xb8\x80x"));
    EXPECT_EQ(SaveBytes(named, false), std::string("\0YBXXA?x\0~", 10));
    LoadBytes(back, SaveBytes(named, false));
    EXPECT_EQ(Utf8(back.Name()), "A?x");
}

TEST(Ybx, EveryFormLoadsToTheSameTree) {
    YXmlNode root;
    BuildSample(root);
    YMemoryStream xmlPlain, xmlPacked;
    root.Save(xmlPlain, false, false);
    root.Save(xmlPacked, true, false);
    YString dollar;
    root.ToText(dollar);
    ASSERT_EQ(dollar[0], u'$');

    const std::string forms[] = {SaveBytes(root, false), SaveBytes(root, true), Contents(xmlPlain), Contents(xmlPacked),
                                 Utf8(dollar) + "\n"};
    for (const std::string& form : forms) {
        // Each form behind a prefix, so loading starts at a position other than 0.
        YMemoryStream stream;
        Fill(stream, "junk" + form);
        stream.Seek(4, 0);
        YXmlNode back(YString("old"));
        back.AddChild(YString("stale"));
        back.Load(stream);
        EXPECT_EQ(Describe(back), Describe(root)) << form.substr(0, 8);
    }

    // YBX keeps kinds; XML text gives texts.
    YXmlNode fromYbx, fromText;
    LoadBytes(fromYbx, forms[1]);
    LoadBytes(fromText, forms[2]);
    EXPECT_EQ(fromYbx.GetRequiredSubItem(YString("big"))->GetRequiredAttribute(AttributeName("n")).GetKind(),
              YVariant::kInt64);
    EXPECT_EQ(fromText.GetRequiredSubItem(YString("big"))->GetRequiredAttribute(AttributeName("n")).GetKind(),
              YVariant::kText);
}

TEST(Ybx, BuffersSurviveAndAttributeNamesLoseBlanks) {
    YXmlNode root(YString("r"));
    const char bytes[] = "\x00\x01\x02binary";
    root.SetValueBuffer(bytes, sizeof bytes, false);
    YXmlNode* packed = root.AddChild(YString("p"));
    packed->SetValueBuffer(bytes, sizeof bytes, true);
    YXmlAttribute* blank = YXmlAttribute::Create(YString("two words"), V("x"));
    YXmlAttribute* tab = YXmlAttribute::Create(YString("tab\tname"), V("y"));
    root.Attributes().Append(blank);
    root.Attributes().Append(tab);

    YXmlNode back;
    LoadBytes(back, SaveBytes(root, true));
    ASSERT_EQ(back.Value().GetKind(), YVariant::kBuffer);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Value().Buffer()->data), sizeof bytes),
              std::string(bytes, sizeof bytes));
    EXPECT_TRUE(back.FirstChild()->Value().IsPacked());
    EXPECT_EQ(Utf8(YString(back.Attributes().First()->name.Name())), "twowords");
    EXPECT_EQ(Utf8(YString(back.Attributes().Last()->name.Name())), "tab\tname");
}

// Names around the lengths where the reader changes how it stores and scans them (inline short
// texts, longer shared ones), with Latin-1 letters and blanks, many distinct ones and repeats.
TEST(Ybx, NamesOfEveryLengthLoadBack) {
    YXmlNode root(YString("r"));
    for (const int length : {1, 22, 23, 24, 31, 32, 33, 59, 60, 200}) {
        for (int copy = 0; copy < 2; ++copy) {
            YString name = Text("\xc3\xa9 ");  // é and a blank
            while (name.Length() < length) name.AppendChar(static_cast<char16_t>(u'a' + name.Length() % 26));
            YXmlNode* child = root.AddChild(name);
            child->Attributes().Append(YXmlAttribute::Create(name, V(int32_t{length})));
            child->SetAttribute(AttributeName("k"), V("v"));
        }
    }
    // More distinct names than the reader keeps at once, each seen again further on.
    for (int i = 0; i < 300; ++i) {
        YXmlNode* child = root.AddChild(YString::FromInt(i % 150));
        child->SetAttribute(OwnName("attribute" + std::to_string(i % 100)), V(int32_t{i}));
    }
    YXmlNode back;
    LoadBytes(back, SaveBytes(root, false));
    // Attribute names lose their blanks; element names keep them.
    std::string expected = Describe(root);
    for (size_t at = expected.find("\xc3\xa9 "); at != std::string::npos; at = expected.find("\xc3\xa9 ", at + 1)) {
        if (expected[at - 1] == ' ') expected.erase(at + 2, 1);
    }
    EXPECT_EQ(Describe(back), expected);
    // Loaded names carry the hash that look-ups use.
    YXmlNode* child = back.FirstChild();
    for (int i = 0; i < 20; ++i, child = child->NextSibling()) EXPECT_TRUE(child->HasAttribute(AttributeName("k"))) << i;
    for (int i = 0; i < 300; ++i, child = child->NextSibling())
        EXPECT_TRUE(child->HasAttribute(OwnName("attribute" + std::to_string(i % 100)))) << i;
}

TEST(Ybx, DamagedDocumentsAreRefused) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string("\0YBXQ", 5), "Incorrect YBX command identifier."},
        {std::string("\0YBXAn\0"
                     "11~",
                     10),
         "Incorrect YBX command identifier."},
        {std::string("\0YBX/", 5), "Incorrect YBX command identifier."},
        {std::string("\0YBX~", 5), "Unexpected YBX end."},
        {std::string("\0YBXXr\0/", 8), "Incorrect YBX ending."},
        {std::string("\0YBXXr\0Xc\0~", 11), "Unexpected YBX end."},
        {std::string("\0YBXXr", 6), "Not a terminated string for GetStringLength."},
        {std::string("\0YBXX", 5), "Invalid buffer GetStringLength call."},
        {std::string("\0YBXXr\0V?~", 10), "Unknown variant type."},
        {std::string("\0YBXXr\0Vb\xff\0\0\0~", 13), "Data range not available."},
        {std::string("\0YBXXr\0Vu\x00\x00\x00\x80", 13), "Data range not available."},
        {std::string("\0YBXXr\0Vs", 9), "Data range not available."},
        {std::string("\0YBXXr\0", 7), "Unexpected YBX end."},
        {std::string("\0YBXX", 5) + std::string(40, 'n'), "Not a terminated string for GetStringLength."},
        {std::string("\0YBXXr\0Xc", 9), "Not a terminated string for GetStringLength."},
        {std::string("\0YBXXr\0X", 8), "Invalid buffer GetStringLength call."},
        {std::string("\0YBXXr\0A", 8), "Invalid buffer GetStringLength call."},
        {std::string("\0YBXXr\0A", 8) + std::string(40, 'n'), "Not a terminated string for GetStringLength."},
        {std::string("\0YBY", 4), "Not an YBX file."},
    };
    for (const auto& [bytes, message] : cases) {
        YXmlNode node;
        YMemoryStream stream;
        Fill(stream, bytes);
        EXPECT_EQ(MessageOf([&] { node.LoadYbx(stream); }), message) << bytes.size();
    }

    // Every cut of a valid document is refused, never read past its end.
    YXmlNode root;
    BuildSample(root);
    const std::string full = SaveBytes(root, false);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        YXmlNode node;
        YMemoryStream stream;
        Fill(stream, full.substr(0, cut));
        EXPECT_NE(MessageOf([&] { node.LoadYbx(stream); }), "") << cut;
    }
}

// A compressed document may inflate to 64 MiB: a root whose buffer value makes it exactly that
// large loads, one byte more is refused as damaged data (it loaded, however far it expanded).
TEST(Ybx, CompressedDocumentsAreBounded) {
    const std::string zeros(1 << 20, '\0');
    for (int64_t extra : {0, 1}) {
        const int64_t n = kMaxInflatedDocument - 14 + extra;
        YMemoryStream stream;
        {
            YZlibStream deflater;
            deflater.Init(&stream, true, 11);  // level 1: quick on zeros
            const std::string head = std::string("\0YBXXr\0Vb", 9) + std::string(reinterpret_cast<const char*>(&n), 4);
            deflater.Write(head.data(), static_cast<int64_t>(head.size()));
            for (int64_t left = n; left > 0; left -= static_cast<int64_t>(zeros.size()))
                deflater.Write(zeros.data(), std::min<int64_t>(left, static_cast<int64_t>(zeros.size())));
            deflater.Write("~", 1);
            deflater.Finish();
            deflater.Terminate();
        }
        stream.Seek(0, 0);
        YXmlNode node;
        if (extra == 0) {
            node.Load(stream);
            EXPECT_EQ(node.Value().Buffer()->size, n);
        } else {
            EXPECT_EQ(MessageOf([&] { node.Load(stream); }), "Source compressed stream has invalid content.");
        }
    }
}

// Damaged compressed documents report the damage; they are not read again as uncompressed data
// (which reported "Not an YBX file." or an XML syntax error instead).
TEST(Ybx, DamagedCompressedDocumentsReportTheirDamage) {
    YXmlNode root;
    BuildSample(root);
    YMemoryStream text;
    root.Save(text, true, true);
    // Each form through Load and through its own loader.
    for (const bool ybx : {true, false}) {
        const std::string bytes = ybx ? SaveBytes(root, true) : Contents(text);
        std::string flipped = bytes;
        flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x20);
        for (const std::string& damaged : {flipped, bytes.substr(0, bytes.size() - 8)}) {
            for (const bool own : {false, true}) {
                YXmlNode node;
                YMemoryStream stream;
                Fill(stream, damaged);
                const std::string message = MessageOf([&] {
                    if (!own) node.Load(stream);
                    if (own && ybx) node.LoadYbx(stream);
                    if (own && !ybx) node.LoadText(stream);
                });
                EXPECT_EQ(message, "Source compressed stream has invalid content.") << ybx << own;
            }
        }
    }
}

// YBX and the text form have one nesting limit: what one loads the other saves. A YBX document
// past it reports its own error through Load, not the text attempt's.
TEST(Ybx, NestingLimitIsTheTextFormsLimit) {
    auto nested = [](int levels) {
        std::string bytes("\0YBX", 4);
        for (int i = 0; i < levels; ++i) bytes += std::string("Xn\0", 3);
        bytes += std::string(static_cast<size_t>(levels - 1), '/') + "~";
        return bytes;
    };
    // At the limit: loads, and saves in both forms.
    YXmlNode node;
    LoadBytes(node, nested(kMaxXmlDepth));
    YMemoryStream text;
    node.Save(text, false, true);
    EXPECT_EQ(SaveBytes(node, false), nested(kMaxXmlDepth));

    // One level more: refused by the YBX reader, plain or compressed, and by the YBX writer.
    for (bool compressed : {false, true}) {
        const std::string plain = nested(kMaxXmlDepth + 1);
        const std::string bytes = compressed ? Deflate(plain) : plain;
        EXPECT_EQ(MessageOf([&] { LoadBytes(node, bytes); }), "XML elements are nested too deeply.") << compressed;
    }
    LoadBytes(node, nested(kMaxXmlDepth));
    YXmlNode* deepest = &node;
    while (deepest->FirstChild()) deepest = deepest->FirstChild();
    deepest->AddChild(YString("n"));
    EXPECT_EQ(MessageOf([&] { SaveBytes(node, false); }), "XML elements are nested too deeply.");
}

TEST(Ybx, LoadRefusesWhatIsNoDocument) {
    YXmlNode node(YString("n"));
    EXPECT_NE(MessageOf([&] { LoadBytes(node, "just some words, no markup"); }), "");
    YMemoryStream empty;
    try {
        node.Load(empty);
        FAIL() << "empty stream loaded";
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 256);
    }
    // Bytes after the root's end are ignored.
    LoadBytes(node, std::string("\0YBXXr\0~trailing", 16));
    EXPECT_EQ(Describe(node), "r");
}

std::vector<std::string>& Refused() {
    static std::vector<std::string> lines;
    return lines;
}
void KeepRefused(const YString& text) { Refused().push_back(Utf8(text)); }

// Stored documents are read from regular files only, and only up to what their form may hold:
// everything else is refused before it is read and told to the refused-file reporter.
TEST(Ybx, LoadFileRefusesSpecialAndOversizedFiles) {
    veltrane::test::TempDir dir;
    const std::string fifo = dir.File("fifo.xml");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir.File("zero.xml");
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    // Past the text limit: plain text, YBX and compressed documents; past the inflated limit: any.
    auto sized = [&](const char* name, const std::string& head, int64_t size) {
        const std::string path = dir.File(name);
        {
            std::ofstream out(path, std::ios::binary);
            out << head;
        }
        std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
        return path;
    };
    const std::string text = sized("text.xml", "<a>", kMaxXmlText + 1);
    const std::string ybx = sized("large.ybx", std::string("\0YBX", 4), kMaxXmlText + 1);
    const std::string packed = sized("packed.xml", Deflate("<a/>"), kMaxXmlText + 1);
    const std::string huge = sized("huge.ybx", std::string("\0YBX", 4), kMaxInflatedDocument + 1);
    const std::string small = dir.File("small.xml");
    {
        std::ofstream out(small, std::ios::binary);
        out << "<small/>";
    }
    const std::string notRegular = "\" is not a regular file; it is not read.";
    struct Case {
        std::string path;
        std::string refusal;  // the reporter's line; empty: read as a document
    };
    const Case cases[] = {
        {fifo, "File \"" + fifo + notRegular},
        {zero, "File \"" + zero + notRegular},
        {dir.Path().string(), "File \"" + dir.Path().string() + notRegular},
        {text, "File \"" + text + "\" is too large."},
        {huge, "File \"" + huge + "\" is too large."},
        {ybx, ""},
        {packed, ""},
        {small, ""},
    };
    SetRefusedFileReporter(&KeepRefused);
    ::alarm(60);  // an open or a read that never ends fails the run
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Refused().clear();
        YXmlNode node;
        const std::string message = MessageOf([&] { node.LoadFile(FromNative(c.path)); });
        if (c.refusal.empty()) {
            EXPECT_TRUE(Refused().empty());
        } else {
            ASSERT_EQ(Refused().size(), 1u);
            EXPECT_EQ(Refused()[0], c.refusal);
            EXPECT_NE(message, "");
        }
        if (c.path == small) {
            EXPECT_EQ(message, "");
        }
    }
    ::alarm(0);
    SetRefusedFileReporter(nullptr);
}

// The text reader stops at its limit whatever the stream: a stream of zero bytes (each one ends
// a line) ends with the limit's error instead of being read for ever.
TEST(Ybx, TextReaderStopsAtItsLimit) {
    YMemoryStream zeros;
    Fill(zeros, std::string(static_cast<size_t>(kMaxXmlText) + 2, '\0'));
    YXmlNode node;
    EXPECT_EQ(MessageOf([&] { node.ParseText(zeros); }), "Text larger than 16777216 bytes is not read.");
    // Up to the limit a document reads.
    YMemoryStream whole;
    std::string document = "<a>";
    document.append(static_cast<size_t>(kMaxXmlText) - 7, ' ');
    document += "</a>";
    Fill(whole, document);
    EXPECT_EQ(MessageOf([&] { node.ParseText(whole); }), "");
    EXPECT_EQ(Utf8(node.Name()), "a");
}

TEST(Ybx, SaveFileReplacesWholeFilesOnly) {
    veltrane::test::TempDir dir;
    const YString path = FromNative(dir.File("doc.ybx"));
    YXmlNode root;
    BuildSample(root);
    root.SaveFile(path, true);
    YXmlNode back;
    back.LoadFile(path);
    EXPECT_EQ(Describe(back), Describe(root));

    // A tree too deep to serialise: the old file stays whole in both modes.
    YXmlNode deep(YString("d"));
    YXmlNode* node = &deep;
    for (int i = 0; i <= kMaxXmlDepth + 1; ++i) node = node->AddChild(YString("x"));
    auto fileBytes = [&] {
        std::ifstream in(dir.File("doc.ybx"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = fileBytes();
    for (bool textMode : {false, true}) {
        SetDisableYBX(textMode);
        EXPECT_NE(MessageOf([&] { deep.SaveFile(path, false); }), "");
        EXPECT_EQ(fileBytes(), before);
    }
    SetDisableYBX(false);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary left
}

// What the program writes for the user it reads back. A document past the 64 MiB a document from
// outside may hold, stored whole or compressed, loads as the user's own file (and stays refused as
// one from outside); the own files have a bound of their own, and a document that its reader would
// refuse is not written at all.
TEST(Ybx, TheUsersOwnFilesReadBackWhatSaveFileWrote) {
    veltrane::test::TempDir dir;
    const int64_t size = kMaxInflatedDocument + 1024;
    {
        YXmlNode root(YString("presets"));
        const std::vector<uint8_t> state(static_cast<size_t>(size), 7);
        root.AddChild(YString("state"))->SetValueBuffer(state.data(), size, false);
        for (const bool compressed : {false, true}) {
            SCOPED_TRACE(compressed ? "compressed" : "whole");
            const YString path = FromNative(dir.File(compressed ? "packed.presets" : "whole.presets"));
            root.SaveFile(path, compressed);
            YXmlNode outside;
            EXPECT_NE(MessageOf([&] { outside.LoadFile(path); }), "");
            YXmlNode own;
            EXPECT_EQ(MessageOf([&] { own.LoadOwnFile(path); }), "");
            ASSERT_EQ(own.ChildCount(), 1);
            ASSERT_NE(own.FirstChild()->Value().Buffer(), nullptr);
            EXPECT_EQ(own.FirstChild()->Value().Buffer()->size, size);
        }
    }
    // Past the own files' bound a stored document is refused before it is read (a sparse file).
    const std::string huge = dir.File("huge.presets");
    {
        std::ofstream out(huge, std::ios::binary);
        out << std::string("\0YBX", 4);
    }
    std::filesystem::resize_file(huge, static_cast<uintmax_t>(kMaxOwnDocument + 1));
    YXmlNode refused;
    EXPECT_EQ(MessageOf([&] { refused.LoadOwnFile(FromNative(huge)); }), "File \"" + huge + "\" is too large.");
    std::filesystem::remove(huge);

    // The writers refuse what their reader would: the check at its bounds, then a text document one
    // byte past the text reader's limit, written as text by SaveXmlFile and by SaveFile while YBX is
    // off. The old file stays as it was.
    const YString path = FromNative(dir.File("settings.xml"));
    auto fileBytes = [&] {
        std::ifstream in(dir.File("settings.xml"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string notSaved = "File \"" + dir.File("settings.xml") + "\" is not saved: a document larger than ";
    struct Bound {
        int64_t bytes;
        bool text;
        std::string message;
    };
    const Bound bounds[] = {
        {kMaxOwnDocument, false, ""},
        {kMaxOwnDocument + 1, false, notSaved + "1024 MiB could not be read back."},
        {kMaxXmlText, true, ""},
        {kMaxXmlText + 1, true, notSaved + "16 MiB could not be read back."},
    };
    for (const Bound& b : bounds)
        EXPECT_EQ(MessageOf([&] { YXmlNode::CheckStoredDocument(path, b.bytes, b.text); }), b.message) << b.bytes;
    YXmlNode small(YString("settings"));
    SaveXmlFile(small, path, false);
    const std::string before = fileBytes();
    YXmlNode large(YString("settings"));
    YVariant text;
    const std::string letters(static_cast<size_t>(kMaxXmlText), 'a');
    text.SetText(YString::FromLatin1(letters));
    large.SetAttribute(YHashedName::FromLiteral("a"), text);
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "whole");
        EXPECT_EQ(MessageOf([&] { SaveXmlFile(large, path, compressed); }), notSaved + "16 MiB could not be read back.");
        YXmlSavedFile saved;
        EXPECT_EQ(MessageOf([&] { SaveXmlFile(large, path, compressed, saved); }),
                  notSaved + "16 MiB could not be read back.");
        SetDisableYBX(true);
        EXPECT_EQ(MessageOf([&] { large.SaveFile(path, compressed); }), notSaved + "16 MiB could not be read back.");
        SetDisableYBX(false);
        EXPECT_EQ(fileBytes(), before);
    }
}

TEST(Ybx, DisabledSwitchWritesXmlText) {
    veltrane::test::TempDir dir;
    const YString path = FromNative(dir.File("doc.xml"));
    YXmlNode root;
    BuildSample(root);
    const YString packedPath = FromNative(dir.File("doc.xml.z"));
    SetDisableYBX(true);
    root.SaveFile(path, false);
    root.SaveFile(packedPath, true);
    YString dollar;
    root.ToText(dollar);
    SetDisableYBX(false);
    auto fileBytes = [&](const char* name) {
        std::ifstream in(dir.File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(fileBytes("doc.xml").rfind("<?xml", 0), 0u);
    EXPECT_EQ(fileBytes("doc.xml.z")[0], '\x78');  // zlib around the text
    for (const YString& saved : {path, packedPath}) {
        YXmlNode back;
        back.LoadFile(saved);
        EXPECT_EQ(Describe(back), Describe(root));
        EXPECT_EQ(back.GetRequiredSubItem(YString("big"))->Value().GetKind(), YVariant::kText);
    }
    YXmlNode fromDollar;
    LoadBytes(fromDollar, Utf8(dollar));
    EXPECT_EQ(Describe(fromDollar), Describe(root));
}
