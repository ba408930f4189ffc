/*
 * Checks the log byte for byte, along two paths. Tests of the process-wide LogFile open it on a
 * temporary file, write through WriteToLog or a guard, and close it before reading the file back.
 * The others hand WriteLogLine a memory stream, so failures and escaping can be checked without a
 * file.
 */
#include "app/run/manager_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/text/utf8_codec.h"
#include "io/streams/memory_stream.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

using veltrane::test::TempDir;

// Binary mode keeps CR LF as written. A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A stream whose first `failures` writes fail as a full disk does.
class FailingStream : public YMemoryStream {
public:
    explicit FailingStream(int failures) : failures_(failures) {}
    void Write(const void* data, int64_t length) override {
        // The count drops before the throw, so with one failure the first write is lost and the
        // second reaches the memory stream.
        if (failures_ > 0) {
            --failures_;
            throw YException("Error writing to file \"log.txt\", error \"No space left on device\".", 256);
        }
        YMemoryStream::Write(data, length);
    }
    std::string Text() { return std::string(reinterpret_cast<const char*>(Data()), static_cast<size_t>(GetSize())); }

private:
    int failures_;
};

TEST(ManagerLog, LinesCarryTheLocalTimeAndEndInCarriageReturnLineFeed) {
    TempDir dir;
    const std::string path = dir.File("log.txt");
    // Writing to a closed log must neither throw nor be kept for later.
    WriteToLog("dropped: the log is not open yet");
    LogFile.Open(YString::FromLatin1(path), YFileStream::kWrite | YFileStream::kCreate);
    WriteToLog(YFormat("\nDetected architecture index: {0}").AddInt(7).text);
    // The byte E9 is expected back unchanged, while the UTF-16 text below comes out as UTF-8: C3
    // A9, then E2 82 AC.
    WriteToLog("Latin-1 literal \xE9");
    WriteToLog(YString::FromUtf16(u"UTF-16 \u00E9\u20AC"));
    LogFile.Close();
    WriteToLog("dropped: the log is closed");

    const std::string text = ReadBytes(path);
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )";
    // regex_match must cover the whole file, so either dropped line would fail the test if it were
    // written.
    const std::regex expected(stamp + "\nDetected architecture index: 7\r\n" + stamp + "Latin-1 literal \xE9\r\n" + stamp +
                              "UTF-16 \xC3\xA9\xE2\x82\xAC\r\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

// What a guard swallows reaches the log once per place and message, however often it recurs.
TEST(ManagerLog, GuardReportsAreLoggedOncePerPlaceAndMessage) {
    TempDir dir;
    const std::string path = dir.File("log.txt");
    LogFile.Open(YString::FromLatin1(path), YFileStream::kWrite | YFileStream::kCreate);
    InstallLogErrorReports();
    // Both messages are thrown from this one place, so only their text tells the reports apart.
    const auto fail = [](const char* message) { throw YException(message, 1); };
    // The messages alternate, so remembering just the last report would not be enough: 100
    // failures must leave two lines.
    for (int i = 0; i < 50; ++i) {
        ExceptionGuard("Loop::Step", [&] { fail("disk full"); });
        ExceptionGuard("Loop::Step", [&] { fail("gone"); });
    }
    // An int is no YException: its report starts with SYSTEM EXCEPTION! and adds no source path,
    // hence three reports but two paths below.
    ExceptionGuard("Loop::Other", [] { throw 42; });
    // The hook goes while the log is still open, so the missing last message is due to the hook
    // and not to a closed file.
    SetErrorReportHook(nullptr);
    ExceptionGuard("Loop::Step", [&] { fail("after the hook"); });
    LogFile.Close();

    const std::string text = ReadBytes(path);
    const auto count = [&](const std::string& part) {
        size_t found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
        return found;
    };
    EXPECT_EQ(count("Error report: "), 3u) << text;
    EXPECT_EQ(count("Error report: Loop::Step: disk full ("), 1u) << text;
    // Each report names its place, relative to the tree wherever the tree was built.
    EXPECT_EQ(count("(tests/app/run/manager_log_test.cpp:"), 2u) << text;
    EXPECT_EQ(count("Loop::Step: gone"), 1u) << text;
    EXPECT_EQ(count("Error report: SYSTEM EXCEPTION! Loop::Other"), 1u) << text;
    EXPECT_EQ(count("after the hook"), 0u) << text;
}

TEST(ManagerLog, AFailedLineIsFollowedByTheErrorWithoutATimeStamp) {
    FailingStream log(1);
    // The first write throws, and the error line then passes as the second write.
    WriteLogLine(log, "lost line");
    EXPECT_EQ(log.Text(),
              "Exception in WriteToLog! Error writing to file \"log.txt\", error \"No space left on device\".\r\n");

    FailingStream broken(5);
    EXPECT_THROW(WriteLogLine(broken, "lost line"), YException);  // the error line fails too
}

// A message's own line feeds stay; any other control character goes out as "\xNN", and outside
// text escaped with LogEscaped cannot end a line at all.
TEST(ManagerLog, ControlCharactersAreWrittenEscaped) {
    // A tab also stays as it is in a plain message; LogEscaped turns it into \x09, and CR and LF
    // into \x0D and \x0A.
    struct Case {
        YString message;
        std::string written;  // after the time stamp, before CR LF
    } cases[] = {
        {YString("\nplain\tline"), "\nplain\tline"},
        {YString("bell\a and escape\x1b[2J"), "bell\\x07 and escape\\x1B[2J"},
        {FromNative("wide \xc3\xa9\x1b"), "wide \xc3\xa9\\x1B"},
        {YString::FromUtf16(u"c1 \u009b and del \u007f"), "c1 \\x9B and del \\x7F"},
        {LogEscaped(YString("a\r\n2026-01-01 00:00:00 forged\t")), "a\\x0D\\x0A2026-01-01 00:00:00 forged\\x09"},
    };
    for (const Case& c : cases) {
        YMemoryStream log;
        WriteLogLine(log, c.message);
        const std::string text(reinterpret_cast<const char*>(log.Data()), static_cast<size_t>(log.GetSize()));
        // The stamp with its space takes 20 bytes and CR LF 2. An 11-byte message gives 33, so
        // substr(20, 11) returns it; a shorter text would wrap the subtraction.
        ASSERT_GE(text.size(), 22u);
        EXPECT_EQ(text.substr(20, text.size() - 22), c.written);
    }
    EXPECT_EQ(LogEscaped(YString("nothing to escape")), YString("nothing to escape"));
}

TEST(ManagerLog, ProcessWideTexts) {
    EXPECT_EQ(ProductName, YString("YVeltrane"));
    EXPECT_EQ(LockedFileMessage.Length(), 576);
    EXPECT_GE(LockedFileMessage.Find("<p singleline=1>{0}<p>", 0), 0);
    EXPECT_GT(LockedFileMessage.Find("<i>Error: {1}", 0), 0);
    // The searched text is 13 characters long, so it must end the message.
    EXPECT_EQ(LockedFileMessage.Find("<i>Error: {1}", 0) + 13, LockedFileMessage.Length());
}

}  // namespace
