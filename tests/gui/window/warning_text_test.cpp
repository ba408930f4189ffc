// The desktop's simple warning box shows each line on one row: its text is broken to fit.

#include "platform/display/warning_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using veltrane::platform::display::WarningBoxColumns;
using veltrane::platform::display::WrapLines;

// The third case shows the fitting rule: "world again" has 11 characters, so with 10 columns each
// word takes its own row. "Information:" has 12, so 8 columns cut it into "Informat" and "ion:",
// and the rest joins the second piece. The last case shows that 0 columns acts like 1.
TEST(WarningTextTest, LinesBreakAtSpacesWithinTheColumnsAndKeepTheirBreaks) {
    struct Case {
        const char* text;
        int32_t columns;
        const char* wrapped;
    } cases[] = {
        {"", 10, ""},
        {"short", 10, "short"},
        {"hello world again", 10, "hello\nworld\nagain"},
        {"hello world", 5, "hello\nworld"},
        {"hello   world", 7, "hello\nworld"},     // the spaces at a break go
        {"abcdefghijkl", 5, "abcde\nfghij\nkl"},  // a word longer than a row is cut
        {"one two\n\nInformation: x", 8, "one two\n\nInformat\nion: x"},
        {"caf\xC3\xA9 caf\xC3\xA9", 9, "caf\xC3\xA9 caf\xC3\xA9"},  // characters, not bytes
        {"caf\xC3\xA9 caf\xC3\xA9", 8, "caf\xC3\xA9\ncaf\xC3\xA9"},
        {"ab", 0, "a\nb"},
    };
    for (const Case& c : cases) EXPECT_EQ(WrapLines(c.text, c.columns), c.wrapped) << c.text << " / " << c.columns;
}

TEST(WarningTextTest, TheGpuWarningFitsA1600PixelScreenAndTheProgramsOwnBoxWidth) {
    const std::string text =
        "Sorry, your system is out of GPU resources. The software will switch to CPU emulated mode. Please consider "
        "buying a modern graphics card. If this occurs commonly, use software settings to disable GPU acceleration "
        "permanently.\n\nInformation: eglCreateContext failed";
    for (int32_t width : {640, 1280, 1600, 3840}) {
        const int32_t columns = WarningBoxColumns(width);
        // A column counts as 9 pixels. At 640 the limit is 560 pixels, so at most 62 columns; from
        // 880 upwards it stays at 800, so at most 88.
        EXPECT_LE(columns * 9, std::min(800, width - 80)) << width;
        std::istringstream lines(WrapLines(text, columns));
        size_t rows = 0;
        // Bytes equal characters here because the text is plain ASCII.
        for (std::string line; std::getline(lines, line); ++rows) EXPECT_LE(line.size(), static_cast<size_t>(columns));
        EXPECT_GE(rows, 4u) << width;
    }
    // The width less 80 leaves 20 pixels, room for two columns, so 20 is a lower bound.
    EXPECT_EQ(WarningBoxColumns(100), 20);
}

}  // namespace
