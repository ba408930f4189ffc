/*
 * Tests the online preset exchange in two layers. The upper half feeds literal answers to the free
 * functions that encode a preset, build the form fields, judge the first line of an answer and
 * read presets out of it. The lower half runs a manager's whole exchange against a loopback
 * server: a test publishes an answer, calls the exchange, then checks the recorded request, the
 * message boxes, the preset tree and the written file. Both halves build their answers with the
 * same line helper, so a preset's stamp, compared with the stamp of the last exchange, decides
 * whether it counts as new.
 */
#include "presets/preset_exchange.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/base/exception.h"
#include "io/streams/hex_text_stream.h"
#include "io/streams/memory_stream.h"
#include "presets/preset_manager.h"
#include "tests/presets/box_recorder.h"
#include "tests/presets/preset_test_util.h"
#include "tests/support/test_site.h"
#include "xml/dom/xml_node.h"
#include "xml/module/module.h"

using namespace veltrane;

using presettest::Attr;
using presettest::Text;

namespace {

// An exchanged preset's text line.
std::string PresetLine(const char* name, const char* stamp, bool favourite = false) {
    // A null stamp leaves "ExchangeIndex" out altogether, which is how the tests get a preset
    // without a date. "PresetID" and the address are fixed, so the log and attribute checks below
    // can rely on them.
    YXmlNode preset(YString("preset"));
    preset.SetAttribute(YHashedName::FromLiteral("name"), Text(name));
    if (stamp != nullptr) preset.SetAttribute(YHashedName::FromLiteral("ExchangeIndex"), Text(stamp));
    preset.SetAttribute(YHashedName::FromLiteral("PresetID"), Text("Echo"));
    preset.SetAttribute(YHashedName::FromLiteral("EMail"), Text("someone@example.invalid"));
    if (favourite) preset.SetAttribute(YHashedName::FromLiteral("Favourite"), Text("1"));
    preset.AddChild(YString("state"))->SetAttribute(YHashedName::FromLiteral("gain"), Text("0.5"));
    return PresetExchangeText(preset);
}

// Runs the answer reader with a default last-exchange stamp of noon on 2026-03-01; presets must be
// later than that to be added to the folder. Tests that need every stamp to count as newer pass
// one from 1980.
ExchangeAnswerResult Read(const std::string& answer, YXmlNode& folder, YStream* log = nullptr,
                          const char* last = "2026-03-01 12:00:00") {
    return ReadExchangeAnswer(reinterpret_cast<const uint8_t*>(answer.data()), static_cast<int64_t>(answer.size()),
                              YDateTime::Parse(YString(last)), folder, log);
}

// Joins the names in sibling order with ";" after each, so one string comparison checks count,
// order and content together, as in "A;B;". An empty folder gives an empty string.
std::string ExchangedPresetNames(const YXmlNode& folder) {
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
    // Writing leaves the position at the end, so the stream is rewound before the hex reader pulls
    // digits from it.
    text.Seek(0, 0);
    YHexTextStream hex(&text);
    YMemoryStream bytes;
    // Two digits make one byte, so the target is half as long as the text. The read below must
    // fill it completely, which also fails if a digit cannot be converted.
    bytes.SetSize(static_cast<int64_t>(line.size() / 2));
    ASSERT_EQ(hex.Read(bytes.Data(), bytes.GetSize()), bytes.GetSize());
    YXmlNode loaded;
    loaded.Load(bytes);
    EXPECT_EQ(Attr(loaded, "name"), "Warm");
    EXPECT_EQ(Attr(*loaded.FirstChild(), "gain"), "0.5");
}

TEST(PresetExchangeFields, OrderAndValues) {
    const auto fields = PresetExchangeFields(YString("Echo"), "ABCD", YString("2026-03-02 08:00:00"), YString());
    const char* expected[][2] = {{"id", "Echo"},
                                 {"cmd", "submit"},
                                 {"preset", "ABCD"},
                                 {"timestamp", "2026-03-02 08:00:00"},
                                 {"email", ""}};
    // Stops here on a wrong count, because the loop below indexes five entries without a check of
    // its own.
    ASSERT_EQ(fields.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(fields[i].name, YString(expected[i][0]));
        EXPECT_EQ(fields[i].value, YString(expected[i][1]));
    }
}

// The first line is trimmed and compared without regard to case, and it has to match as a whole: "
// ok \r\n" passes while "OKAY" does not. An empty first line is not skipped, so "\nOK" is refused
// although the next line would pass.
TEST(PresetExchangeAnswer, FirstLineDecides) {
    struct Case {
        const char* answer;
        bool accepted;
        const char* firstLine;
    } cases[] = {
        {"OK", true, "OK"},  {" ok \r\nABC", true, "ok"}, {"\tOk\n", true, "Ok"},
        {"", false, ""},     {"OKAY\n", false, "OKAY"},   {"Database error\nOK", false, "Database error"},
        {"\nOK", false, ""},
    };
    for (const Case& c : cases) {
        const auto* data = reinterpret_cast<const uint8_t*>(c.answer);
        // Length without the terminating zero, as the functions take a pointer and a size. The
        // empty answer is thereby passed as size 0.
        const int64_t size = static_cast<int64_t>(std::char_traits<char>::length(c.answer));
        EXPECT_EQ(ExchangeAnswerAccepted(data, size), c.accepted) << c.answer;
        EXPECT_EQ(ExchangeAnswerFirstLine(data, size), YString(c.firstLine)) << c.answer;
    }
}

// With the last exchange at 12:00:00, "Old" and "Same" count as already downloaded and "New", one
// second later, is added: an equal stamp is not newer. Blank lines, blanks around a line and the
// closing "ok" must produce neither a preset nor an error.
TEST(PresetExchangeAnswer, NewerPresetsAreAddedWithoutFavourite) {
    YXmlNode folder(YString("Directory"));
    const std::string answer = "OK\r\n" + PresetLine("Old", "2026-02-01 00:00:00") + "\r\n\r\n  " +
                               PresetLine("Same", "2026-03-01 12:00:00") + "  \n" +
                               PresetLine("New", "2026-03-01 12:00:01", true) + "\nok\n";
    const ExchangeAnswerResult result = Read(answer, folder);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.alreadyDownloaded, 2);
    EXPECT_EQ(veltrane::test::Ascii(result.errors), "");
    EXPECT_EQ(ExchangedPresetNames(folder), "New;");
    EXPECT_EQ(Attr(*folder.FirstChild(), "Favourite"), "<none>");
    EXPECT_EQ(Attr(*folder.FirstChild(), "PresetID"), "Echo");
    EXPECT_EQ(Attr(*folder.FirstChild()->FirstChild(), "gain"), "0.5");
}

// A bad line costs one error entry and does not stop the reading: "A" comes before the five bad
// lines and "B" after them, and both must arrive. Bad lines count neither as added nor as already
// downloaded.
TEST(PresetExchangeAnswer, BadLinesAreListedAndTheOthersAdded) {
    YXmlNode folder(YString("Directory"));
    std::string stray = PresetLine("Stray", "2026-04-01 00:00:00");
    // Puts a character that is no hexadecimal digit in the middle of an otherwise valid line, so
    // the conversion itself has to fail.
    stray[10] = 'x';
    // Two characters over the limit keep the number of digits even, and 'A' is a valid digit, so
    // length is what distinguishes this line.
    const std::string longLine(static_cast<size_t>(kMaxAnswerPresetLine) + 2, 'A');
    const std::string answer = "OK\n" + PresetLine("A", "2026-04-01 00:00:00") + "\n" + stray + "\n" + "789C0300000000\n" +
                               PresetLine("NoStamp", nullptr) + "\n" + PresetLine("BadStamp", "yesterday") + "\n" +
                               longLine + "\n" + PresetLine("B", "2026-04-02 00:00:00") + "\n";
    const ExchangeAnswerResult result = Read(answer, folder);
    EXPECT_EQ(ExchangedPresetNames(folder), "A;B;");
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.alreadyDownloaded, 0);
    const std::string errors = veltrane::test::Ascii(result.errors);
    EXPECT_NE(errors.find("Invalid character to be converted to a number.\n"), std::string::npos) << errors;
    // The message is expected twice in a row: once for the preset without a stamp and once for
    // "yesterday". A missing stamp is therefore an error, not a reason to treat the preset as new
    // or old.
    EXPECT_NE(errors.find("Invalid datetime format.\nInvalid datetime format.\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("A preset of the answer is longer than 16777216 characters.\n"), std::string::npos) << errors;
    // Each entry ends with a line break, so counting breaks counts entries. The five are the stray
    // character, the short line of digits, the two datetime errors and the overlong line; the
    // short line's message is counted but not compared.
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
    // The number is the preset's zero-based position in the answer, not a count of added ones:
    // "Old" is 0 and "New" is 1.
    const std::string header = std::string("PRESET 1, Echo, src = ") + kHiddenEMailMark + "\n";
    // Comparing at offset 0 also proves that the skipped "Old" left nothing in the log ahead of
    // "New".
    ASSERT_EQ(text.compare(0, header.size(), header), 0) << text;
    // Guards the subtractions below; on a shorter log the unsigned sizes would wrap around.
    ASSERT_GE(text.size(), header.size() + 2);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    // The logged text is the preset with the mark in place of the address.
    const std::string logged = text.substr(header.size(), text.size() - header.size() - 2);
    YXmlNode marked(YString("Directory"));
    // Reads the logged text back as an answer of its own, which shows that the log holds a
    // complete, loadable preset. The 1980 stamp makes sure it counts as new.
    EXPECT_EQ(Read("OK\n" + logged, marked, nullptr, "1980-01-01 00:00:00").added, 1);
    EXPECT_EQ(Attr(*marked.FirstChild(), "EMail"), kHiddenEMailMark);
    EXPECT_EQ(Attr(*marked.FirstChild(), "name"), "New");
    // Hiding the address must affect the log alone; the preset added to the folder keeps it.
    EXPECT_EQ(Attr(*folder.FirstChild(), "EMail"), "someone@example.invalid");
}

// The scheme is optional and dropped, a port stays with the host, and an address without a path
// yields "/".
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

// ---- the whole exchange against the loopback server ----

// The preset element of an exchange text.
std::unique_ptr<YXmlNode> FromExchangeText(const std::string& line) {
    // Decodes through the answer reader, so the text needs a valid stamp later than 1980. If
    // nothing was added the node stays empty, and the caller's attribute checks then fail instead
    // of a null pointer being followed.
    auto node = std::make_unique<YXmlNode>();
    YXmlNode folder(YString("Directory"));
    const ExchangeAnswerResult read = Read("OK\n" + line, folder, nullptr, "1980-01-01 00:00:00");
    // The folder and its children go away on return, so the content is assigned to the node handed
    // to the caller.
    if (read.added == 1) node->Assign(*folder.FirstChild());
    return node;
}

// Expects a hexadecimal digit and does not check for one. Setting bit 0x20 folds upper case to
// lower: 'B' becomes 'b', and 'b' - 'a' + 10 is 11.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The form fields of a POST body in their order, values percent-decoded.
std::vector<std::pair<std::string, std::string>> FormFields(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    // The "<=" lets an empty last field count: a body ending in "&" yields one more, empty entry.
    // After the last field start is one past the size, which ends the loop.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string field = body.substr(start, end - start);
        const size_t equals = field.find('=');
        std::string value;
        for (size_t i = equals + 1; i < field.size(); ++i) {
            if (field[i] == '%' && i + 2 < field.size() + 1) {
                // For example "%3A" gives 16 * 3 + 10 = 58, the colon of a time stamp. A '+' is
                // not turned into a space but kept as it is.
                value += static_cast<char>(16 * HexValue(field[i + 1]) + HexValue(field[i + 2]));
                i += 2;
            } else {
                value += field[i];
            }
        }
        fields.emplace_back(field.substr(0, equals), value);
        start = end + 1;
    }
    return fields;
}

// Gives each test its own server site, preset file and manager. The message boxes, the answer to
// questions and the window come from the base class.
class OnlineExchangeTest : public presettest::BoxRecorderTest {
protected:
    OnlineExchangeTest() {
        // Names the site's CA file for the client, replacing an inherited value. It has to be in
        // place before a test starts its exchange.
        setenv("VELTRANE_CA_FILE", site.CaFile().c_str(), 1);
        file = site.LocalPath("Echo.presets");
        // The explicit path puts the preset file inside the test's own site directory, where tests
        // can check whether it was written.
        manager.Setup(&owner, YString("Echo"), nullptr, YString::FromLatin1(file));
        manager.exchangeAddress = YString::FromLatin1(site.Url("yonlinepresetexchangev11.php"));
        window = MakeWindow(300, 100);
    }
    // Otherwise later tests in the same process would still be pointed at the CA file of a site
    // that no longer exists.
    ~OnlineExchangeTest() override { unsetenv("VELTRANE_CA_FILE"); }

    void Answer(const std::string& text) { site.Publish("yonlinepresetexchangev11.php", text); }

    // The user's own preset in the manager's tree.
    YXmlNode* OwnPreset(const char* name) {
        // The tree is loaded before the preset is added. The returned pointer refers to a node
        // inside the tree, which keeps ownership.
        manager.LoadPresets();
        YXmlNode* preset = manager.presetTree.AddChild(YString("preset"));
        preset->SetAttribute(YHashedName::FromLiteral("name"), Text(name));
        preset->AddChild(YString("state"))->SetAttribute(YHashedName::FromLiteral("gain"), Text("0.5"));
        return preset;
    }

    // Null as long as the tree has no such folder; a refused exchange must leave it that way.
    YXmlNode* ExchangeFolder() {
        return manager.presetTree.FindSubItemWithAttribute(YString("Directory"), YString("Name"), Text("ONLINE EXCHANGE"));
    }

    // Declines to name, save or load, so the exchange has to manage on the preset's own
    // attributes: the question still shows "Warm" although GetPresetName returns false.
    class NoOwner : public PresetOwner {
        bool SupportsCompressedPresets() override { return true; }
        bool GetPresetName(YXmlNode*, YCaptionRef&) override { return false; }
        bool SavePreset(YXmlNode*, int32_t, YControl*, bool, const YString&) override { return false; }
        bool LoadPreset(YXmlNode*, YControl*) override { return false; }
        void OnRandomized() override {}
    } owner;
    veltrane::test::TestSite site;
    std::string file;
    // Declared after the owner and the site, so it is destroyed before them and its pointer to the
    // owner stays valid to the end.
    YPresetManager manager;
    YControl* window = nullptr;
};

TEST_F(OnlineExchangeTest, DownloadOnlyPostsTheFieldsInOrderWithAUtcStamp) {
    Answer("OK\r\n");
    manager.LoadPresets();
    // The stamp is taken inside the call and cannot be predicted, so the clock is read on both
    // sides and the sent time must lie between the two. A local time instead of UTC would fall
    // outside wherever the zones differ.
    const YDateTime before = YDateTime::NowUtc();
    EXPECT_EQ(manager.OnlineExchange(nullptr, window), 0);
    const YDateTime after = YDateTime::NowUtc();

    const auto requests = site.Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/yonlinepresetexchangev11.php");
    const auto fields = FormFields(requests[0].body);
    ASSERT_EQ(fields.size(), 5u) << requests[0].body;
    const char* names[] = {"id", "cmd", "preset", "timestamp", "email"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(fields[i].first, names[i]);
    EXPECT_EQ(fields[0].second, "Echo");
    EXPECT_EQ(fields[1].second, "submit");
    // Without a preset to submit, the "preset" and "email" fields are still sent, with empty
    // values.
    EXPECT_EQ(fields[2].second, "");
    EXPECT_EQ(fields[4].second, "");
    const std::string stamp = fields[3].second;
    ASSERT_EQ(stamp.size(), 19u) << stamp;  // YYYY-MM-DD HH:MM:SS
    const YDateTime sent = YDateTime::Parse(YString::FromLatin1(stamp));
    EXPECT_LE(sent.ToSeconds(), after.ToSeconds());
    EXPECT_GE(sent.ToSeconds(), before.ToSeconds());

    // "OK" alone: the folder with this request's stamp, nothing added, no write.
    YXmlNode* folder = ExchangeFolder();
    ASSERT_NE(folder, nullptr);
    // The folder keeps the very stamp that was sent, not the time at which the answer arrived.
    EXPECT_EQ(Attr(*folder, "Timestamp"), stamp);
    EXPECT_EQ(folder->ChildCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Information: Preset download has successfully been finished.||No new presets are currently "
              "available in the online preset exchange database.");
}

TEST_F(OnlineExchangeTest, ServerErrorsAndTransferFailures) {
    YXmlNode* preset = OwnPreset("Warm");
    Answer("  Database is down \nsecond line\n");
    EXPECT_EQ(manager.OnlineExchange(preset, window), 0);
    ASSERT_EQ(boxes.size(), 2u);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(boxes[0].rfind("Question: You are going to submit the selected preset Warm via", 0), 0u) << boxes[0];
    // The box shows the trimmed first line and below it the whole answer untouched, which is why
    // "Database is down" appears twice, the second time with its blanks.
    EXPECT_EQ(boxes[1],
              "Error: Online Preset Exchange server reported an error:\n\nDatabase is down\n  Database is "
              "down \nsecond line\n");
    // Refused: the preset does not count as submitted.
    for (const char* name : {"ExchangeIndex", "EMail", "PresetID"}) EXPECT_EQ(Attr(*preset, name), "<none>") << name;
    EXPECT_EQ(ExchangeFolder(), nullptr);

    // No answer at all: the transfer's failure goes to the caller, and the preset stays unmarked.
    boxes.clear();
    // Takes the published answer away, so that the request fails instead of bringing a refusal
    // text.
    std::filesystem::remove(site.Dir().Path() / "site" / "yonlinepresetexchangev11.php");
    try {
        manager.OnlineExchange(preset, window);
        // Without this the test would pass silently if the call returned normally.
        ADD_FAILURE() << "no exception";
    } catch (const YException& error) {
        EXPECT_EQ(error.Code(), YException::kTransfer);
    }
    EXPECT_EQ(Attr(*preset, "ExchangeIndex"), "<none>");
    EXPECT_EQ(boxes.size(), 1u);  // the question only
}

TEST_F(OnlineExchangeTest, SubmissionIsAskedSentAndMarkedOnceAccepted) {
    YXmlNode* preset = OwnPreset("Warm");
    manager.exchangeEMail = YString("me@example.invalid");
    Answer(" ok \r\n");

    // Declining the question ends the exchange at once: no request goes out, and nothing is
    // downloaded either.
    answerNo = true;
    EXPECT_EQ(manager.OnlineExchange(preset, window), 0);
    EXPECT_TRUE(site.Server().Requests().empty());
    EXPECT_EQ(boxes.size(), 1u);

    answerNo = false;
    boxes.clear();
    EXPECT_EQ(manager.OnlineExchange(preset, window), 0);
    ASSERT_EQ(site.Server().Requests().size(), 1u);
    const auto fields = FormFields(site.Server().Requests()[0].body);
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[4].second, "me@example.invalid");
    // Decodes the submitted text to show that the marks were already in the copy that was sent.
    // The preset, its text and the "timestamp" field must all carry the same stamp.
    const auto sent = FromExchangeText(fields[2].second);
    EXPECT_EQ(Attr(*sent, "name"), "Warm");
    EXPECT_EQ(Attr(*sent, "ExchangeIndex"), fields[3].second);
    EXPECT_EQ(Attr(*sent, "EMail"), "me@example.invalid");
    EXPECT_EQ(Attr(*sent, "PresetID"), "Echo");
    EXPECT_EQ(Attr(*sent->FirstChild(), "gain"), "0.5");
    // The user's own preset receives the marks as well, but only after acceptance; the refused
    // case above leaves them off.
    EXPECT_EQ(Attr(*preset, "ExchangeIndex"), fields[3].second);
    EXPECT_EQ(Attr(*preset, "EMail"), "me@example.invalid");
    EXPECT_EQ(Attr(*preset, "PresetID"), "Echo");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rfind("Information: Preset download has successfully been finished.||No new presets", 0), 0u);

    // Submitted once: refused before any request.
    boxes.clear();
    // The marks from the accepted submission now block a second one. The request count stays at 1,
    // and the single box is the error, so the question is not asked again.
    EXPECT_EQ(manager.OnlineExchange(preset, window), 0);
    EXPECT_EQ(site.Server().Requests().size(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Error: You need to select your own new preset to submit via the online preset "
              "exchange!||The selected preset has already been submitted or hasn't been created by yourself. "
              "You cannot submit the same preset more than once. The success of the online preset exchange "
              "program depends on the community being able and willing to create and share good presets.");
}

TEST_F(OnlineExchangeTest, TooLargeAPresetIsRefusedBeforeAnyRequest) {
    YXmlNode* preset = OwnPreset("Huge");
    // Random bytes do not compress: their text passes 8,388,608 hexadecimal characters.
    std::vector<uint8_t> noise(4500000);
    // A fixed seed gives the same bytes on every run. At two digits per byte, 4,500,000
    // incompressible bytes make about 9,000,000 characters, above the limit.
    std::mt19937 random(3);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    preset->FirstChild()->SetValueBuffer(noise.data(), static_cast<int64_t>(noise.size()), false);
    // The server would accept, so the empty request list below shows that the size check stopped
    // the submission before sending.
    Answer("OK\n");
    try {
        manager.OnlineExchange(preset, window);
        ADD_FAILURE() << "no exception";
    } catch (const YException& error) {
        EXPECT_EQ(veltrane::test::Ascii(error.Message()),
                  "Sorry, your presets exceed the maximum size. Please do not include any audio or other huge data in "
                  "your settings.");
    }
    EXPECT_TRUE(site.Server().Requests().empty());
    EXPECT_EQ(Attr(*preset, "ExchangeIndex"), "<none>");
}

TEST_F(OnlineExchangeTest, NewPresetsAddedOthersCountedBadLinesListedAndTheFileWritten) {
    manager.LoadPresets();
    YXmlNode* folder = manager.presetTree.AddChild(YString("Directory"));
    folder->SetAttribute(YHashedName::FromLiteral("Name"), Text("ONLINE EXCHANGE"));
    // This stored stamp is the cutoff for the answer. Both "Seen" presets carry exactly the same
    // time and so count as already downloaded.
    folder->SetAttribute(YHashedName::FromLiteral("Timestamp"), Text("2026-03-01 12:00:00"));
    std::string stray = PresetLine("Stray", "2026-04-01 00:00:00");
    // 'g' is the first letter beyond the hexadecimal digits. This preset must show up in the error
    // box and in neither of the two counts.
    stray[6] = 'g';
    Answer("OK\n" + PresetLine("Seen 1", "2026-03-01 12:00:00") + "\n" + PresetLine("Seen 2", "2026-03-01 12:00:00") +
           "\n" + stray + "\n" + PresetLine("New 1", "2026-03-02 00:00:00", true) + "\n" +
           PresetLine("New 2", "2026-03-03 00:00:00") + "\n");
    const YString debugFile = YModule::GetDataPath_File_User(YString("DEBUG.xml"), false);
    const YString logFile = YModule::GetDataPath_File_User(YString("OnlinePresetExchangeLog.txt"), false);
    // Has to exist before the exchange runs, as the log checked further down is expected from a
    // run with this file present.
    veltrane::test::WriteWholeFile(ToNative(debugFile), "<DEBUG/>");

    // The result is the number of presets added, here "New 1" and "New 2". The errors are reported
    // in a box of their own ahead of the success message and do not lower the result.
    EXPECT_EQ(manager.OnlineExchange(nullptr, window), 2);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Information: There have been errors:\n\nInvalid character to be converted to a number.\n");
    EXPECT_EQ(boxes[1],
              "Information: Preset download has successfully been finished.||2 new presets have been added to "
              "the folder ONLINE EXCHANGE. 2 presets have already been downloaded previously.");

    // The file holds the new presets, compressed, without the submitter's "Favourite".
    YXmlNode written;
    written.LoadFile(YString::FromLatin1(file));
    YXmlNode* saved = written.FindSubItemWithAttribute(YString("Directory"), YString("Name"), Text("ONLINE EXCHANGE"));
    ASSERT_NE(saved, nullptr);
    // The cutoff must have moved on in the file too, or the next exchange would take the same
    // presets as new again.
    EXPECT_NE(Attr(*saved, "Timestamp"), "2026-03-01 12:00:00");
    ASSERT_EQ(saved->ChildCount(), 2);
    EXPECT_EQ(Attr(*saved->FirstChild(), "name"), "New 1");
    EXPECT_EQ(Attr(*saved->FirstChild(), "Favourite"), "<none>");
    EXPECT_EQ(Attr(*saved->LastChild(), "name"), "New 2");

    // The debug log names both new presets but not their submitter's address.
    const std::string log = veltrane::test::ReadWholeFile(ToNative(logFile));
    EXPECT_NE(log.find("PRESET 3, Echo, src = (address not logged)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("PRESET 4, Echo, src = (address not logged)\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("someone@example.invalid"), std::string::npos);
    // Both files lie in the user data folder, not in the test's site directory, so they are
    // removed by hand to keep them from affecting later runs.
    std::filesystem::remove(ToNative(debugFile));
    std::filesystem::remove(ToNative(logFile));
}

}  // namespace
