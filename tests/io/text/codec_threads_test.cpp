#include <gtest/gtest.h>

#include <atomic>

#include "io/text/text_codec.h"
#include "tests/support/run_together.h"

using namespace veltrane;

namespace {

using veltrane::test::RunTogether;

// The codec name table and each code page's reverse table are filled on first use; these are
// the first uses in this test program, made by several threads at once.
TEST(CodecThreads, FirstLookUpsAndEncodingsFromManyThreads) {
    const char* names[] = {"latin2", "CP1251", "KOI8-R", "windows-1252", "greek", "IBM866"};
    YString texts[] = {YString::FromUtf16(u"\u0141\u00F3d\u017A"), YString::FromUtf16(u"\u041C\u0438\u0440"),
                       YString::FromUtf16(u"\u0436\u0443\u043A"),  YString::FromUtf16(u"\u20AC\u00E9"),
                       YString::FromUtf16(u"\u03B1\u03B2"),        YString::FromUtf16(u"\u0414\u0430")};
    std::atomic<int> wrong{0};
    RunTogether(8, [&](int t) {
        for (int round = 0; round < 50; ++round) {
            int k = (t + round) % 6;
            const YCodec& codec = YCodec::FindByName(YString(names[k]));
            YByteBuffer bytes = codec.Encode(texts[k], false);
            if (!(codec.Decode(bytes) == texts[k])) ++wrong;
        }
    });
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
