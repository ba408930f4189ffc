/*
 * Two threads write numbered lines to one open LogFile; the file is then cut at each CR LF, and
 * every piece must be one whole line with its thread's next number.
 */
#include "app/run/manager_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "core/base/format.h"
#include "tests/support/run_together.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

TEST(ManagerLogThreads, TwoThreadsLeaveOnlyWholeLines) {
    veltrane::test::TempDir dir;
    const std::string path = dir.File("log.txt");
    LogFile.Open(YString::FromLatin1(path), YFileStream::kWrite | YFileStream::kCreate);
    constexpr int kLines = 10000;
    veltrane::test::RunTogether(2, [](int thread) {
        // These two spaces follow the stamp's own, hence three in the pattern.
        const YString prefix(thread == 0 ? "  gui thread line " : "  worker thread line ");
        for (int i = 0; i < kLines; ++i) WriteToLog(YFormat("{0}{1}").AddText(prefix).AddInt(i).text);
    });
    // Closing has to wait for both threads, as a closed log drops lines.
    LogFile.Close();

    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d   (gui|worker) thread line (\d+))");
    int next[2] = {0, 0};
    size_t start = 0;
    int lines = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "a line without its end";
        std::smatch match;
        // The match points into this string, so it must outlive the checks.
        const std::string one = text.substr(start, end - start);
        ASSERT_TRUE(std::regex_match(one, match, line)) << one;
        const int thread = match[1] == "gui" ? 0 : 1;
        EXPECT_EQ(std::stoi(match[2]), next[thread]++);  // each thread's lines in its own order
        start = end + 2;
        ++lines;
    }
    // Catches lines lost at a thread's end, which leave no gap in the numbers.
    EXPECT_EQ(lines, 2 * kLines);
}

}  // namespace
