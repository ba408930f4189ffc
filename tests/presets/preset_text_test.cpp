/*
 * Checks the texts made for presets: a word drawn from a list, a random name joined from two
 * lists, HTML reduced to plain text, and presets counted by author. The drawing rules run on
 * streams in memory, while the name tests write real list files and need VELTRANE_ROOT. To get a
 * known name, the shared generator is stepped backwards to a state whose next two draws land on
 * chosen lines.
 */
#include "presets/preset_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "core/base/exception.h"
#include "core/random.h"
#include "io/streams/memory_stream.h"
#include "tests/xml/xml_test_util.h"
#include "xml/module/module.h"

using namespace veltrane;

namespace {

using xmltest::Utf8;

YString Draw(const std::string& bytes, uint64_t position) {
    YMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, 0);
    return DrawWordFromStream(stream, position);
}

TEST(PresetText, DrawTakesTheLineAfterThePositionTrimmed) {
    // Line starts are at 0, 6 and 15 and the size is 20, so position 26 wraps to 6, inside the
    // "WARM" line, and the line after it is drawn.
    const std::string list = "first\n  WARM \r\nlast\n";
    EXPECT_EQ(Utf8(Draw(list, 0)), "WARM");
    EXPECT_EQ(Utf8(Draw(list, 5)), "WARM");           // on the first line's line feed
    EXPECT_EQ(Utf8(Draw(list, 6)), "last");           // the drawn line's rest is discarded
    EXPECT_EQ(Utf8(Draw(list, 20 + 6)), "last");      // positions wrap at the size
    EXPECT_EQ(Utf8(Draw("a\nno end", 0)), "no end");  // a last line without its line feed
}

TEST(PresetText, DrawWithoutANextLineThrows) {
    const std::string list = "first\nlast\n";
    // Both positions lie in the last line, 10 being its line feed, so no line follows to be drawn.
    for (uint64_t position : {6u, 10u}) EXPECT_THROW(Draw(list, position), YException) << position;
    EXPECT_THROW(Draw("only line\n", 0), YException);  // the first line is never drawn
    EXPECT_THROW(Draw("", 0), YException);
    // Lines are bounded: an over-long line is no entry, whatever the file holds.
    EXPECT_THROW(Draw(std::string(10000, 'x') + "\nword\n", 0), YException);
    EXPECT_THROW(Draw("a\n" + std::string(10000, 'y') + "\nword\n", 0), YException);
}

// The state before a step of the shared generator that leads to `next`.
uint64_t PreviousState(uint64_t next) {
    // Undoes next = state * a + 11 modulo 2^48. An odd number is its own inverse in the lowest 3
    // bits, and each round doubles the correct bits, so six rounds more than cover the 64.
    // Unsigned wrap-around is wanted here, also in next - 11.
    const uint64_t a = 25214903917ull;
    uint64_t inverse = a;
    for (int i = 0; i < 6; ++i) inverse *= 2 - a * inverse;
    return ((next - 11) * inverse) & ((1ull << 48) - 1);
}

class WordListTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv("VELTRANE_ROOT");
        if (!root || !*root) GTEST_SKIP() << "VELTRANE_ROOT is not set";
        savedState_ = GetRandomState();
    }
    void TearDown() override {
        SetRandomState(savedState_);
        // Removes both lists, so the words of one test don't reach the next.
        for (int n : {1, 2}) std::filesystem::remove(Path(n));
    }
    static std::string Path(int n) {
        return Utf8(YModule::GetDataPath_File_User(YString(n == 1 ? "WORDLIST1.txt" : "WORDLIST2.txt"), false));
    }
    static void Write(int n, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(Path(n)).parent_path());
        std::ofstream(Path(n), std::ios::binary) << text;
    }
    uint64_t savedState_ = 0;
};

TEST_F(WordListTest, NameJoinsTrimmedWordsLowerCasedWithACapital) {
    const std::string list1 = "x\n  WARM \n", list2 = "Pad Thing\nPad Thing\n";
    Write(1, list1);
    Write(2, list2);
    // Pick states so that list 2's draw (first) lands in its first line and list 1's in its first.
    uint64_t second = 0;
    // A draw is the state shifted right by 16, taken modulo the list's size. Steps of 10, the size
    // of list 1, keep its position at 0, so "WARM" is drawn; the loop runs until the draw before
    // it falls in the first 10 of list 2's 20 bytes.
    for (uint64_t k = 0;; k += list1.size()) {
        second = k << 16;
        const uint64_t first = PreviousState(second);
        if (((first >> 16) % list2.size()) < 10) break;
    }
    // Two steps back, because the first draw belongs to list 2 and the second to list 1.
    SetRandomState(PreviousState(PreviousState(second)));
    EXPECT_EQ(Utf8(RandomPresetName()), "Warm pad thing");
}

TEST_F(WordListTest, AFailedDrawGivesTheDateAndTime) {
    // A single line has no line after it, so the draw fails from any position and the outcome
    // doesn't depend on the generator's state.
    Write(1, "WARM\n");
    Write(2, "Pad\n");
    EXPECT_TRUE(std::regex_match(Utf8(RandomPresetName()), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

TEST(PresetText, HtmlToPlainTextTable) {
    // The "&lt;y&gt;" row fixes the order: entities are decoded after the tags are removed, or
    // "<y>" would vanish as a tag. An unclosed "<" stays, a stray ">" is dropped.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a<BR>b", "a\nb"},
        {"a<br />b<Br/>c", "a\nb\nc"},
        {"<b>Bold</b> &amp; co", "Bold & co"},
        {"x &lt;y&gt;", "x <y>"},
        {"1 > 0", "1  0"},
        {"a < b", "a < b"},
        {"A&NBSP;B", "A B"},
        {"<p>left<i", "left<i"},
        {"", ""},
    };
    for (const auto& c : cases) {
        YString copy;
        copy.AssignUtf8(c.in);
        HtmlToPlainText(copy);
        EXPECT_EQ(Utf8(copy), c.out) << c.in;
    }
}

TEST(PresetText, AuthorsAreCountedOncePerEntry) {
    AuthorCountMap counts;
    // The name ends at the line feed and may start anywhere in the text, which makes two for Ann.
    // An entry without an author is counted under the empty name.
    for (const char* info : {"Author: Ann\nwarm", "Author: Bo", "x Author: Ann", "no author"})
        CountAuthor(counts, PresetAuthor(YString(info)));
    ASSERT_NE(counts.FindValue(YString("Ann")), nullptr);
    EXPECT_EQ(*counts.FindValue(YString("Ann")), 2);
    EXPECT_EQ(*counts.FindValue(YString("Bo")), 1);
    EXPECT_EQ(*counts.FindValue(YString("")), 1);
}

}  // namespace
