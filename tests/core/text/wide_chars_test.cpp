/*
 * Checks that YString::ToWideChars, refilling one buffer, widens Latin-1 text into an owned block
 * but borrows the units of UTF-16 text.
 */
#include <gtest/gtest.h>

#include "core/base/byte_buffer.h"
#include "core/base/ystring.h"

using namespace veltrane;

namespace {

TEST(WideChars, Latin1IsWidenedAndUtf16Borrowed) {
    YByteBuffer buffer;
    YString::ToWideChars("caf\xE9", buffer, true);
    // Four letters and the terminator, two bytes each.
    ASSERT_EQ(buffer.size, 10);
    EXPECT_FALSE(buffer.borrowed);
    const auto* units = reinterpret_cast<const char16_t*>(buffer.data);
    EXPECT_EQ(units[3], 0x00E9);
    EXPECT_EQ(units[4], 0);

    YString::ToWideChars("ab", buffer, false);
    EXPECT_EQ(buffer.size, 4);

    // Must outlive the reads below, since the buffer then points into its units.
    const YString wide = YString::FromUtf16(u"\u20ACx");
    YString::ToWideChars(wide, buffer, true);
    EXPECT_TRUE(buffer.borrowed);
    EXPECT_EQ(buffer.size, 6);
    EXPECT_EQ(reinterpret_cast<const char16_t*>(buffer.data), wide.Units());
    EXPECT_EQ(reinterpret_cast<const char16_t*>(buffer.data)[2], 0);
}

}  // namespace
