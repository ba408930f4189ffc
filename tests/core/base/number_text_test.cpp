/*
 * Checks the conversions between numbers and YString in both directions. Tables pin the results
 * for integers in several bases, for parsing with the number of units read, and for doubles with
 * special decimal counts. A last test compares the fixed notation with snprintf over chosen edge
 * values and a repeatable pseudo-random series.
 */
#include "core/base/ystring.h"
#include "tests/core/text_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace veltrane;

namespace {

// The minimum counts digits and not the sign, so -5 with minimum 3 gives "-005". INT64_MIN is
// included because its positive counterpart does not fit in int64_t.
TEST(NumberText, FromInt) {
    struct Case {
        int64_t value;
        int8_t base, minimum;
        char16_t fill;
        std::u16string expected;
    } cases[] = {
        {255, 16, 4, u'0', u"00FF"},
        {0, 2, 0, u' ', u"0"},
        {-1234, 10, 0, u' ', u"-1234"},
        {INT64_MIN, 10, 0, u' ', u"-9223372036854775808"},
        {-5, 10, 3, u'0', u"-005"},
        {-5, 10, 3, u' ', u"-  5"},
        {-1, 2, 0, u' ', u"-1"},
        {INT64_MAX, 2, 0, u' ', std::u16string(63, u'1')},
        {7, 10, 127, u'0', std::u16string(126, u'0') + u"7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U16(YString::FromInt(c.value, c.base, c.minimum, c.fill)), c.expected) << c.value;
    }
    EXPECT_EQ(YString::FromInt(12, 10, 0, u' ').StorageMode(), 1);
}

// Reading stops at the first unit that is no digit of the base, and a minus sign counts as read:
// "-1A" in base 16 gives -26 from 3 units. Leading blanks, a plus sign and a 0x prefix are not
// accepted.
TEST(NumberText, ToInt64) {
    struct Case {
        const char16_t* text;
        int8_t base;
        int64_t value;
        int32_t read;
    } cases[] = {
        {u"-1A", 16, -26, 3},
        {u"12ab", 10, 12, 2},
        {u"FF", 10, 0, 0},
        {u"19", 8, 1, 1},
        {u"-", 10, 0, 1},
        {u" 5", 10, 0, 0},
        {u"+5", 10, 0, 0},
        {u"0x10", 16, 0, 1},
        {u"ff", 16, 255, 2},
        {u"101", 2, 5, 3},
        {u"9223372036854775807", 10, INT64_MAX, 19},
        {u"18446744073709551617", 10, 1, 20},  // wraps, nothing reported
        {u"", 10, 0, 0},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a count that was never written would show.
        int32_t read = -1;
        EXPECT_EQ(Wide(c.text).ToInt64(c.base, &read), c.value) << std::u16string(c.text).size();
        EXPECT_EQ(read, c.read);
    }
    EXPECT_EQ(YString("-42x").ToInt64(10), -42);  // borrowed text reads alike
}

// With 0 decimals halves round away from zero, and 12 asks for a short form without padding zeros.
// A tiny negative value shown as zero loses its minus sign.
TEST(NumberText, FromDouble) {
    struct Case {
        double value;
        uint8_t decimals;
        std::u16string expected;
    } cases[] = {
        {2.5, 0, u"3"},
        {-2.5, 0, u"-3"},
        {0.49, 0, u"0"},
        {3.14159, 2, u"3.14"},
        {-0.0000001, 2, u"0.00"},
        {-0.0000001, 12, u"-1e-07"},
        {1234.5678, 12, u"1234.5678"},
        {1e12, 0, u"1000000000000"},
        {-3e9, 0, u"-3000000000"},
        {1e22, 0, u"1" + std::u16string(22, u'0')},
        {0x1p200, 3, u"1606938044258990275541962092341162602522202993782792835301376.000"},
    };
    for (const Case& c : cases) EXPECT_EQ(U16(YString::FromDouble(c.value, c.decimals)), c.expected) << c.value;
    // 61 digits, the point and three decimals make 65 units, more than the 59 that fit inline.
    EXPECT_EQ(YString::FromDouble(0x1p200, 3).StorageMode(), 2);
    EXPECT_EQ(U16(YString::FromDouble(std::numeric_limits<double>::quiet_NaN(), 0)), u"nan");
}

// The fixed notation is exactly printf's "%.*f": ties of the binary value, negatives, large and
// small magnitudes, infinities.
TEST(NumberText, FromDoubleMatchesPrintf) {
    // 0.125 and 0.375 are exact binary ties, while 2.675 and 1.005 are stored slightly below the
    // decimal tie. 0.000001 sits on the limit under which values are shown as zero.
    std::vector<double> values = {0.125,
                                  0.375,
                                  2.675,
                                  -1.005,
                                  999.99995,
                                  1e15 + 0.5,
                                  123456.789,
                                  0.000001,
                                  -0.0000015,
                                  5e-5,
                                  std::numeric_limits<double>::infinity(),
                                  -1e300};
    for (uint32_t state = 12345, i = 0; i < 2000; ++i) {
        // Unsigned arithmetic wraps by definition, so the series is the same in each run. Values
        // are scaled by powers of ten from -4 to 8.
        state = state * 1664525u + 1013904223u;
        values.push_back((static_cast<double>(state) / 4294967296.0 - 0.5) * std::pow(10.0, static_cast<int>(i % 13) - 4));
    }
    for (double value : values) {
        // 0 and 12 are left out because they follow rules of their own.
        for (uint8_t decimals = 1; decimals <= 9; ++decimals) {
            // snprintf would print "-0.00" for a tiny negative value, so it is given the plain
            // zero that FromDouble shows.
            const double shown = std::fabs(value) < 0.000001 ? 0.0 : value;
            // The longest output, -1e300 with 9 decimals, takes 312 characters and the terminator.
            char expected[512];
            const int n = std::snprintf(expected, sizeof expected, "%.*f", decimals, shown);
            ASSERT_EQ(U16(YString::FromDouble(value, decimals)), std::u16string(expected, expected + n))
                << value << " " << int(decimals);
        }
    }
}

}  // namespace
