// The system clipboard on the headless server: formats, text normalisation, the failure messages
// with the clipboard closed on every path, and XML trees copied and pasted.

#include <gtest/gtest.h>

#include "core/text/utf8_codec.h"
#include "gui/control/clipboard.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/support/text_helpers.h"
#include "xml/dom/xml_clipboard.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using veltrane::test::ExpectYException;

// The GUI fixture is a base class, so the headless window system exists before InstallClipboard
// runs and is still there when the XML port is removed.
class ClipboardTest : public ::testing::Test, public controltest::GuiFixture {
protected:
    ClipboardTest() { InstallClipboard(); }
    ~ClipboardTest() override { SetXmlClipboardPort(nullptr); }

    // Stores raw bytes under one format, past the conversion that SetText does, so a test can set
    // up data as another program might leave it.
    static void PutBytes(uint32_t format, std::initializer_list<uint8_t> bytes) {
        YByteBuffer buffer(static_cast<int64_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), buffer.data);
        YClipboard::SetData(format, std::move(buffer));
    }
    // GetData throws when the format cannot be read, so this helper serves the failure checks as
    // well as the size check.
    static int64_t SizeUnder(uint32_t format) {
        YByteBuffer buffer;
        YClipboard::GetData(format, buffer);
        return buffer.size;
    }
};

TEST_F(ClipboardTest, TextRoundTripAndFormats) {
    YClipboard::SetText(
        FromNative("Gr\xC3\xBC\xC3\x9F"
                   "e \xE2\x82\xAC"));
    EXPECT_EQ(ToNative(YClipboard::GetText()),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC");

    // An empty text still puts one zero unit there, so the other formats are gone.
    PutBytes(YClipboard::kText, {'a', 0});
    YClipboard::SetText(YString());
    // One zero unit of UTF-16 is two bytes.
    EXPECT_EQ(SizeUnder(YClipboard::kUnicodeText), 2);
    EXPECT_TRUE(YClipboard::GetText().IsEmpty());
    ExpectYException([] { SizeUnder(YClipboard::kText); }, "No data present in clipboard. No data available", 0);

    // An empty buffer leaves the clipboard alone.
    YClipboard::SetText("kept");
    YClipboard::SetData(YClipboard::kUnicodeText, YByteBuffer());
    EXPECT_EQ(ToNative(YClipboard::GetText()), "kept");

    // Only 8-bit text: each byte widened to one character, up to the first zero byte.
    PutBytes(YClipboard::kText, {'c', 0xE9, 0xFF, 0, 'x'});
    EXPECT_EQ(YClipboard::GetText(), YString::FromUtf16(u"c\u00E9\u00FF"));
    // Unicode text without a terminating zero ends with the data.
    PutBytes(YClipboard::kUnicodeText, {'h', 0, 'i', 0});
    EXPECT_EQ(ToNative(YClipboard::GetText()), "hi");
    EXPECT_FALSE(headless->ClipboardIsOpen());
}

TEST_F(ClipboardTest, LineBreaksAndControlCharacters) {
    // CR LF, a lone CR and a lone LF each become one line feed, the tab stays and the other
    // control characters vanish. The closing CR CR LF is a lone CR followed by a pair, so it gives
    // two line feeds.
    YClipboard::SetText(
        YString::FromUtf16(u"a\r\nb\rc\n\td\x01\x1F"
                           u"e\r\r\n"));
    EXPECT_EQ(YClipboard::GetText(), YString::FromUtf16(u"a\nb\nc\n\tde\n\n"));
}

TEST_F(ClipboardTest, FailuresNameTheStepAndCloseTheClipboard) {
    YClipboard::SetText("before");
    // The first three flags choose the server call that fails, and "writing" chooses between
    // storing and fetching. The same failure to open is worded differently for the two directions,
    // hence two rows with "open" set.
    struct Case {
        bool open, set, read;
        bool writing;
        const char* message;
    } cases[] = {
        {true, false, false, true, "Error opening system clipboard. Device or resource busy"},
        {false, true, false, true, "Error accessing system clipboard. Input/output error"},
        {true, false, false, false, "Error accessing system clipboard. Device or resource busy"},
        {false, false, true, false, "System memory error occurred. Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        headless->SetClipboardFailures(c.open, c.set, c.read);
        if (c.writing) ExpectYException([] { YClipboard::SetText("after"); }, c.message, 0);
        else ExpectYException([] { SizeUnder(YClipboard::kUnicodeText); }, c.message, 0);
        EXPECT_FALSE(headless->ClipboardIsOpen());
        // The failures have to be switched off before reading back. Finding "before" again shows
        // that a failed write left the old content in place.
        headless->SetClipboardFailures(false, false, false);
        EXPECT_EQ(ToNative(YClipboard::GetText()), "before");
    }
    // GetText falls back to 8-bit text, and the second attempt's error reaches the caller.
    ExpectYException([] { SizeUnder(99); }, "No data present in clipboard. No data available", 0);
    // Only Unicode text is stored. Its read fails, the 8-bit attempt then finds no such format,
    // and so the message speaks of missing data and not of the memory error seen above.
    headless->SetClipboardFailures(false, false, true);
    ExpectYException([] { YClipboard::GetText(); }, "No data present in clipboard. No data available", 0);
    EXPECT_FALSE(headless->ClipboardIsOpen());
}

TEST_F(ClipboardTest, XmlTreesCopyAndPaste) {
    YXmlNode tree(YString("Settings"));
    YVariant v;
    v.SetText(FromNative("gr\xC3\xBCn"));
    tree.AddChild("Colour")->SetAttribute(YHashedName::FromLiteral("name"), v);

    tree.CopyToClipboard(false);
    const std::string indented = ToNative(YClipboard::GetText());
    // A search from position 0 that must match at 0 is a test for the beginning of the text. The
    // indented form has the XML declaration, line breaks and tabs.
    EXPECT_EQ(indented.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Settings>\n\t<Colour", 0), 0u) << indented;
    EXPECT_NE(indented.find("gr\xC3\xBCn"), std::string::npos);
    YXmlNode pasted;
    pasted.PasteFromClipboard();
    YString name;
    ASSERT_EQ(pasted.ChildCount(), 1);
    EXPECT_EQ(ToNative(pasted.FirstChild()->GetAttributeText(name, YHashedName::FromLiteral("name"), YString())),
              "gr\xC3\xBCn");

    tree.CopyToClipboard(true);
    // The compact form is told by its leading '$'; pasting accepts both forms without being told
    // which one it gets.
    EXPECT_EQ(YClipboard::GetText().CharAt(0), u'$');
    YXmlNode compact;
    compact.PasteFromClipboard();
    EXPECT_EQ(compact.ChildCount(), 1);

    YClipboard::SetText(YString());
    // The node still holds a child from the last paste. An empty clipboard text clears it and does
    // not throw.
    compact.PasteFromClipboard();
    EXPECT_EQ(compact.ChildCount(), 0);

    YClipboard::SetText("neither xml nor ybx");
    EXPECT_THROW(compact.PasteFromClipboard(), YException);

    // Without a port the XML side has no clipboard to reach, so copying throws instead of silently
    // doing nothing.
    SetXmlClipboardPort(nullptr);
    ExpectYException([&] { tree.CopyToClipboard(true); }, "Service \"YClipboard\" is not implemented.", 1);
}

}  // namespace
