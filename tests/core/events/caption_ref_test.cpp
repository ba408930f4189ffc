/*
 * Builds captions through a shared handle and checks two things: what content each way of making
 * one yields, and when handles share one content object. The first test compares a table of
 * ready-made handles with expected fields, then picks rows by index for details that differ per
 * kind. The second installs a factory for an instance-counting caption, so that live count and
 * share count together show when a copy is made and when a caption is freed.
 */
#include "core/events/caption_ref.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/base/format.h"

using namespace veltrane;

namespace {

// A caption that counts how many captions of its kind are alive.
class CountedCaption : public YPlainCaption {
public:
    CountedCaption() { ++g_alive; }
    // Clone comes through here. Without this increment a clone's destructor would subtract one
    // that was never added, and the count would end at -1.
    CountedCaption(const CountedCaption& other) : YPlainCaption(other) { ++g_alive; }
    ~CountedCaption() override { --g_alive; }
    std::unique_ptr<YCaptionContent> Clone() const override { return std::make_unique<CountedCaption>(*this); }
    static inline int g_alive = 0;
};

// The reference form of dynamic_cast throws std::bad_cast for another content type. An empty
// handle must not be passed, because its Get() is null and is dereferenced here.
const YPlainCaption& Plain(const YCaptionRef& ref) { return dynamic_cast<const YPlainCaption&>(*ref.Get()); }

TEST(CaptionRefTest, EachWayOfMakingACaption) {
    // The test compares these made-up addresses and never reads through them. The empty deleter
    // keeps the last shared_ptr from deleting 0x1000, where no object lives.
    auto document = std::shared_ptr<StmlDocument>(reinterpret_cast<StmlDocument*>(0x1000), [](StmlDocument*) {});
    auto* bitmap = reinterpret_cast<const YBitmap*>(0x2000);
    auto* mask = reinterpret_cast<const YAlphaMask*>(0x3000);
    struct Case {
        const char* what;
        YCaptionRef ref;
        uint8_t flags;
        uint8_t textLayout;
        uint8_t imageAlignment;
        const char* text;
    } cases[] = {
        {"text", YCaptionRef(YString("Scale"), 25), YCaptionContent::kHasText, 25, 0, "Scale"},
        {"c string", YCaptionRef::FromCString("Gr\xfc\xdf", 24), YCaptionContent::kHasText, 24, 0, "Gr\xfc\xdf"},
        {"format", YCaptionRef::FromFormat(YFormat(YString("{0} of {1}")).AddInt(3).AddInt(5), 24),
         YCaptionContent::kHasText, 24, 0, "3 of 5"},
        {"document", YCaptionRef::FromDocument(document), YCaptionContent::kHasDocument, 8, 0, ""},
        {"icon", YCaptionRef::FromStdIcon(17, 0), YCaptionContent::kHasImage, 8, 0, ""},
        {"bitmap", YCaptionRef::FromBitmap(bitmap, 3), YCaptionContent::kHasImage, 8, 3, ""},
        {"text and icon", YCaptionRef::FromTextAndStdIcon(YString("Go"), 45, 1),
         YCaptionContent::kHasText | YCaptionContent::kHasImage, 8, 1, "Go"},
        {"mask", YCaptionRef::FromMask(mask, 2), YCaptionContent::kHasImage, 8, 2, ""},
        {"text and picture", YCaptionRef::FromTextAndPicture("Saw", mask, 1),
         YCaptionContent::kHasText | YCaptionContent::kHasImage, 8, 0, "Saw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const YPlainCaption& caption = Plain(c.ref);
        EXPECT_EQ(caption.flags, c.flags);
        EXPECT_EQ(caption.textLayout, c.textLayout);
        EXPECT_EQ(caption.imageAlignment, c.imageAlignment);
        EXPECT_TRUE(caption.Text() == YString::FromLatin1(c.text));
        EXPECT_EQ(c.ref.ShareCount(), 1);
    }
    // The indices are table rows, so a row inserted before the end shifts them: 3 is the document,
    // 4 the icon, 8 the text with a picture.
    EXPECT_EQ(Plain(cases[3].ref).Document(), document);
    EXPECT_EQ(Plain(cases[4].ref).Image(), YPlainCaption::kStdIcon);
    EXPECT_EQ(Plain(cases[4].ref).StdIcon(), 17);
    EXPECT_EQ(Plain(cases[5].ref).Image(), YPlainCaption::kBitmapImage);
    EXPECT_EQ(Plain(cases[5].ref).Bitmap(), bitmap);
    EXPECT_EQ(Plain(cases[6].ref).StdIcon(), 45);
    EXPECT_EQ(Plain(cases[7].ref).Image(), YPlainCaption::kMaskImage);
    EXPECT_EQ(Plain(cases[7].ref).Mask(), mask);
    EXPECT_EQ(Plain(cases[8].ref).Mask(), mask);
    EXPECT_EQ(Plain(cases[8].ref).imageSide, 1);
}

TEST(CaptionRefTest, CopiesShareUntilOneChanges) {
    // Must precede the first handle of this test, or its caption would be missing from g_alive.
    SetCaptionFactory([]() -> std::unique_ptr<YCaptionContent> { return std::make_unique<CountedCaption>(); });
    {
        YCaptionRef first(YString("One"), 24);
        YCaptionRef second = first;
        YCaptionRef third;
        third = second;
        EXPECT_EQ(first.ShareCount(), 3);
        EXPECT_EQ(CountedCaption::g_alive, 1);

        third.Detach().SetText(YString("Three"));  // the copy detaches first
        EXPECT_EQ(first.ShareCount(), 2);
        EXPECT_EQ(third.ShareCount(), 1);
        EXPECT_TRUE(Plain(first).Text() == YString("One"));
        EXPECT_TRUE(Plain(third).Text() == YString("Three"));
        EXPECT_EQ(CountedCaption::g_alive, 2);

        YCaptionRef empty;
        EXPECT_EQ(empty.Get(), nullptr);
        empty.Detach();  // the first change makes an empty caption
        EXPECT_EQ(empty.Get()->flags, 0);
        EXPECT_EQ(empty.Get()->textLayout, 8);
        // The move drops the share first had in "One". It was held by first and second, so the
        // count falls from 2 to 1.
        first = std::move(empty);
        EXPECT_EQ(second.ShareCount(), 1);
    }
    EXPECT_EQ(CountedCaption::g_alive, 0);  // each caption destroyed once, by its last handle
    SetCaptionFactory(nullptr);
}

}  // namespace
