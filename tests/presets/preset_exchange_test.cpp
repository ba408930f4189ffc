#include "presets/preset_exchange.h"

#include <gtest/gtest.h>

#include <string>

#include "io/streams/hex_text_stream.h"
#include "io/streams/memory_stream.h"
#include "tests/presets/preset_test_util.h"
#include "xml/dom/xml_node.h"

using presettest::Attr;
using presettest::Text;

namespace {

// An exchanged preset's text line.
std::string PresetLine(const char* name, const char* stamp, bool favourite = false) {
    YXmlNode preset(YString("preset"));
    preset.SetAttribute(YHashedName::FromLiteral("name"), Text(name));
    if (stamp != nullptr) preset.SetAttribute(YHashedName::FromLiteral("ExchangeIndex"), Text(stamp));
    preset.SetAttribute(YHashedName::FromLiteral("PresetID"), Text("Echo"));
    preset.SetAttribute(YHashedName::FromLiteral("EMail"), Text("someone@example.invalid"));
    if (favourite) preset.SetAttribute(YHashedName::FromLiteral("Favourite"), Text("1"));
    preset.AddChild(YString("state"))->SetAttribute(YHashedName::FromLiteral("gain"), Text("0.5"));
    return PresetExchangeText(preset);
}

ExchangeAnswerResult Read(const std::string& answer, YXmlNode& folder, YStream* log = nullptr,
                          const char* last = "2026-03-01 12:00:00") {
    return ReadExchangeAnswer(reinterpret_cast<const uint8_t*>(answer.data()), static_cast<int64_t>(answer.size()),
                              YDateTime::Parse(YString(last)), folder, log);
}

std::string Names(const YXmlNode& folder) {
    std::string names;
    for (YXmlNode* p = folder.FirstChild(); p != nullptr; p = p->NextSibling()) names += Attr(*p, "name") + ";";
    return names;
}

TEST(PresetExchangeText, CompressedXmlAsUpperCaseHexThatLoadsBack) {
    const std::string line = PresetLine("Warm", "2026-03-02 08:00:00");
    ASSERT_GE(line.size(), 4u);
    EXPECT_EQ(line.substr(0, 2), "78");  // the zlib header
    EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    YMemoryStream text;
    text.Write(line.data(), static_cast<int64_t>(line.size()));
    text.Seek(0, 0);
    YHexTextStream hex(&text);
    YMemoryStream bytes;
    bytes.SetSize(static_cast<int64_t>(line.size() / 2));
    ASSERT_EQ(hex.Read(bytes.Data(), bytes.GetSize()), bytes.GetSize());
    YXmlNode loaded;
    loaded.Load(bytes);
    EXPECT_EQ(Attr(loaded, "name"), "Warm");
    EXPECT_EQ(Attr(*loaded.FirstChild(), "gain"), "0.5");
}

TEST(PresetExchangeFields, OrderAndValues) {
    const auto fields = PresetExchangeFields(YString("Echo"), "ABCD", YString("2026-03-02 08:00:00"), YString());
    const char* expected[][2] = {{"id", "Echo"}, {"cmd", "submit"}, {"preset", "ABCD"},
                                 {"timestamp", "2026-03-02 08:00:00"}, {"email", ""}};
    ASSERT_EQ(fields.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(fields[i].name, YString(expected[i][0]));
        EXPECT_EQ(fields[i].value, YString(expected[i][1]));
    }
}

TEST(PresetExchangeAnswer, FirstLineDecides) {
    struct Case {
        const char* answer;
        bool accepted;
        const char* firstLine;
    } cases[] = {
        {"OK", true, "OK"},       {" ok \r\nABC", true, "ok"}, {"\tOk\n", true, "Ok"},
        {"", false, ""},          {"OKAY\n", false, "OKAY"},   {"Database error\nOK", false, "Database error"},
        {"\nOK", false, ""},
    };
    for (const Case& c : cases) {
        const auto* data = reinterpret_cast<const uint8_t*>(c.answer);
        const int64_t size = static_cast<int64_t>(std::char_traits<char>::length(c.answer));
        EXPECT_EQ(ExchangeAnswerAccepted(data, size), c.accepted) << c.answer;
        EXPECT_EQ(ExchangeAnswerFirstLine(data, size), YString(c.firstLine)) << c.answer;
    }
}

TEST(PresetExchangeAnswer, NewerPresetsAreAddedWithoutFavourite) {
    YXmlNode folder(YString("Directory"));
    const std::string answer = "OK\r\n" + PresetLine("Old", "2026-02-01 00:00:00") + "\r\n\r\n  " +
                               PresetLine("Same", "2026-03-01 12:00:00") + "  \n" +
                               PresetLine("New", "2026-03-01 12:00:01", true) + "\nok\n";
    const ExchangeAnswerResult result = Read(answer, folder);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.alreadyDownloaded, 2);
    EXPECT_EQ(veltrane::test::Ascii(result.errors), "");
    EXPECT_EQ(Names(folder), "New;");
    EXPECT_EQ(Attr(*folder.FirstChild(), "Favourite"), "<none>");
    EXPECT_EQ(Attr(*folder.FirstChild(), "PresetID"), "Echo");
    EXPECT_EQ(Attr(*folder.FirstChild()->FirstChild(), "gain"), "0.5");
}

TEST(PresetExchangeAnswer, BadLinesAreListedAndTheOthersAdded) {
    YXmlNode folder(YString("Directory"));
    std::string stray = PresetLine("Stray", "2026-04-01 00:00:00");
    stray[10] = 'x';
    const std::string longLine(static_cast<size_t>(kMaxAnswerPresetLine) + 2, 'A');
    const std::string answer = "OK\n" + PresetLine("A", "2026-04-01 00:00:00") + "\n" + stray + "\n" +
                               "789C0300000000\n" + PresetLine("NoStamp", nullptr) + "\n" +
                               PresetLine("BadStamp", "yesterday") + "\n" + longLine + "\n" +
                               PresetLine("B", "2026-04-02 00:00:00") + "\n";
    const ExchangeAnswerResult result = Read(answer, folder);
    EXPECT_EQ(Names(folder), "A;B;");
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.alreadyDownloaded, 0);
    const std::string errors = veltrane::test::Ascii(result.errors);
    EXPECT_NE(errors.find("Invalid character to be converted to a number.\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Invalid datetime format.\nInvalid datetime format.\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("A preset of the answer is longer than 16777216 characters.\n"), std::string::npos) << errors;
    int lines = 0;
    for (char c : errors) lines += c == '\n';
    EXPECT_EQ(lines, 5) << errors;
}

TEST(PresetExchangeAnswer, LogNamesPresetsButNeverTheSubmittersAddress) {
    YXmlNode folder(YString("Directory"));
    YMemoryStream log;
    const std::string answer = "OK\n" + PresetLine("Old", "2026-01-01 00:00:00") + "\n" +
                               PresetLine("New", "2026-05-01 00:00:00") + "\n";
    Read(answer, folder, &log);
    const std::string text(reinterpret_cast<const char*>(log.Data()), static_cast<size_t>(log.GetSize()));
    const std::string header = std::string("PRESET 1, Echo, src = ") + kHiddenEMailMark + "\n";
    ASSERT_EQ(text.compare(0, header.size(), header), 0) << text;
    ASSERT_GE(text.size(), header.size() + 2);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    // The logged text is the preset with the mark in place of the address.
    const std::string logged = text.substr(header.size(), text.size() - header.size() - 2);
    YXmlNode marked(YString("Directory"));
    EXPECT_EQ(Read("OK\n" + logged, marked, nullptr, "1980-01-01 00:00:00").added, 1);
    EXPECT_EQ(Attr(*marked.FirstChild(), "EMail"), kHiddenEMailMark);
    EXPECT_EQ(Attr(*marked.FirstChild(), "name"), "New");
    EXPECT_EQ(Attr(*folder.FirstChild(), "EMail"), "someone@example.invalid");
}

TEST(SplitExchangeAddress, HostWithPortAndPath) {
    struct Case {
        const char* address;
        const char* host;
        const char* path;
    } cases[] = {
        {"https://127.0.0.1:4433/yonlinepresetexchangev11.php", "127.0.0.1:4433", "/yonlinepresetexchangev11.php"},
        {"https://www.veltrane.example", "www.veltrane.example", "/"},
        {"host/a/b.php", "host", "/a/b.php"},
    };
    for (const Case& c : cases) {
        YString host, path;
        SplitExchangeAddress(YString(c.address), host, path);
        EXPECT_EQ(host, YString(c.host)) << c.address;
        EXPECT_EQ(path, YString(c.path)) << c.address;
    }
}

}  // namespace
