#include <gtest/gtest.h>

#include <string>

#include "core/text/sort_strings.h"
#include "tests/core/text_test_util.h"

using namespace veltrane;

TEST(SortStrings, StableAndIgnoringCaseAndAccents) {
    YArray<YString> texts;
    for (const char16_t* t : {u"ete", u"b", u"\u00C9t\u00E9", u"C", u"ETE", u"a"}) texts.Append_String(Wide(t));
    SortStrings(texts);
    const char16_t* expected[] = {u"a", u"b", u"C", u"ete", u"\u00C9t\u00E9", u"ETE"};
    ASSERT_EQ(texts.Count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(U16(texts[i]), expected[i]) << i;
}

TEST(SortStrings, LargeArraysSortAlike) {
    for (int n : {1599, 1600}) {
        YArray<YString> texts;
        for (int i = 0; i < n; ++i) texts.Append_String(YString::FromInt((i * 7919) % n, 10, 5, u'0'));
        SortStrings(texts);
        for (int i = 0; i < n; ++i) EXPECT_TRUE(texts[i] == YString::FromInt(i, 10, 5, u'0')) << i;
    }
}
