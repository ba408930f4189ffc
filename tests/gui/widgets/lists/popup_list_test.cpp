// The popup list: a fresh popup's settings, placement in the work area, the choice reset, the
// "Close" button and the combo list's rows.

#include "gui/widgets/lists/popup_list.h"

#include <gtest/gtest.h>

#include <array>

#include "gui/widgets/basic/button.h"
#include "gui/widgets/values/scroll_bar.h"
#include "tests/gui/widgets/popup_fixture.h"

using namespace veltrane;

using popuptest::PopupTest;

namespace {

YButton* CloseButton(YPopupList& popup) {
    for (YControl* child : popup.Children()) {
        if (child->Name() == YString("Close")) return dynamic_cast<YButton*>(child);
    }
    return nullptr;
}

}  // namespace

TEST_F(PopupTest, FreshPopupList) {
    YComboList* popup = new YComboList(opener, YString("list"));
    EXPECT_TRUE(popup->IsTopWindow());
    EXPECT_EQ(popup->Parent(), root.get());
    EXPECT_EQ(popup->OwnerWindow(), opener);
    EXPECT_FALSE(Shown(*popup));
    EXPECT_FALSE(popup->scrollBar->IsVisible());
    EXPECT_EQ(popup->minVisibleRows, 0);
    EXPECT_TRUE(popup->selectOnMove);
    EXPECT_TRUE(popup->skipDisabled);
    EXPECT_TRUE(popup->ownsItemSource);
    EXPECT_EQ(popup->itemSource, &popup->Items());
    EXPECT_EQ(popup->ContentType(), YControl::kMenu);
    EXPECT_EQ(popup->CaptionType(), 0);
    EXPECT_EQ(popup->minClientSizeX, 100);
    EXPECT_EQ(popup->GetResizeBorderSize(), 0);
    EXPECT_TRUE(popup->closeOnDeactivation);
    EXPECT_TRUE(popup->activateOnPress);
    EXPECT_FALSE(popup->moveToScreenCenter);
    EXPECT_FALSE(popup->autoSaveState);
    EXPECT_EQ(popup->chosenItem, nullptr);
    EXPECT_EQ(popup->chosenValue, -1);
    EXPECT_EQ(popup->openChild, nullptr);
    EXPECT_EQ(popup->parentMenu, nullptr);
    EXPECT_EQ(popup->owner, nullptr);
    EXPECT_EQ(popup->arrowGap, 12);
    YButton* close = CloseButton(*popup);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->ContentType(), YControl::kNoBackground);
    EXPECT_EQ(close->modalValue, 2);
    // No rows asked for: the content is no taller than the rows it has.
    int32_t width = 0, height = 0;
    popup->GetContentSize(width, height);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(popup->HitTestFrame({5, 5}), 5);  // no row there
}

TEST_F(PopupTest, PlacedInsideTheWorkAreaOfThePointersMonitor) {
    TwoMonitors();
    struct Case {
        int32_t pointerX, pointerY, width, height;
        int32_t left, top;
    };
    const Case cases[] = {
        {400, 300, 200, 150, 400, 300},     // room enough: at the pointer
        {1899, 300, 200, 150, 1720, 300},   // 20 px from the right edge: right edge on the work area's
        {500, 1000, 200, 150, 500, 890},    // near the bottom: bottom edge on the work area's
        {1899, 1030, 200, 150, 1720, 890},  // both
        {100, 100, 2000, 150, 0, 100},      // wider than the work area: on its left edge
        {100, 100, 200, 1200, 100, 0},      // taller: on its top edge
        {3190, 500, 200, 150, 3000, 500},   // the second monitor's right edge
        {2500, 5, 200, 150, 2500, 24},      // the pointer on its panel: below the panel
        {1930, 1020, 200, 150, 1930, 874},  // its bottom
    };
    for (const Case& c : cases) {
        auto* popup = new YPopupList(opener, YString("list"));
        popup->SetSize(c.width, c.height);
        headless->WarpPointer(c.pointerX, c.pointerY);
        popup->ShowAt(nullptr);
        ASSERT_EQ(popup->Width(), c.width);
        ASSERT_EQ(popup->Height(), c.height);
        const auto frame = Frame(*popup);
        EXPECT_EQ(frame.left, c.left) << c.pointerX << "," << c.pointerY;
        EXPECT_EQ(frame.top, c.top) << c.pointerX << "," << c.pointerY;
        delete popup;
    }
}

TEST_F(PopupTest, PlacedAgainWithTheGrownSize) {
    auto* popup = new YPopupList(opener, YString("list"));
    const int32_t before = popup->Width();
    popup->minClientSizeX = 400;  // grows at the next minimal-size pass
    headless->WarpPointer(1899, 300);
    popup->ShowAt(nullptr);
    EXPECT_GT(popup->Width(), before);
    EXPECT_GE(popup->Width(), 400);
    EXPECT_EQ(Frame(*popup).left, 1919 - popup->Width() + 1);
}

TEST_F(PopupTest, ShowAtResetsTheChoiceAndCloseEndsWith2) {
    YMenu* menu = MakeMenu(3);
    menu->chosenValue = 101;
    menu->chosenItem = menu->ItemAt(1);
    menu->owner = opener;
    Open(*menu);
    EXPECT_TRUE(Shown(*menu));
    EXPECT_EQ(menu->chosenValue, -1);
    EXPECT_EQ(menu->chosenItem, nullptr);
    EXPECT_EQ(menu->owner, nullptr);

    YButton* close = CloseButton(*menu);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->IsVisible());
    const int32_t x = close->WindowPosition().x + close->Width() / 2;
    const int32_t y = close->WindowPosition().y + close->Height() / 2;
    Inject(menu, InputEvent::kLeftDown, x, y, 0, InputEvent::kLeftButton);
    Inject(menu, InputEvent::kLeftUp, x, y);
    Settle();
    EXPECT_EQ(menu->modalResult, 2);
    EXPECT_FALSE(Shown(*menu));
    EXPECT_EQ(menu->chosenValue, -1);  // a cancelled run leaves -1
}

// A popup is laid out once its construction has set it up, not after each setting: the
// rectangles are the ones the popup had when it was laid out after every setting (size, client
// rectangle, the "Close" button's place and size), fresh and once rows are added and it is
// measured again.
TEST_F(PopupTest, BuiltPopupKeepsItsRectangles) {
    using Rects = std::array<int32_t, 10>;
    const auto rects = [](YPopupList& popup) {
        YButton* close = CloseButton(popup);
        const YPixelRect client = popup.ClientRect();
        return Rects{popup.Width(),
                     popup.Height(),
                     client.left,
                     client.top,
                     client.right,
                     client.bottom,
                     close->WindowPosition().x,
                     close->WindowPosition().y,
                     close->Width(),
                     close->Height()};
    };
    YComboList* list = new YComboList(opener, YString("list"));
    EXPECT_EQ(rects(*list), (Rects{100, 44, 0, 0, 99, 7, 0, 20, 100, 24}));
    YMenu* menu = MakeMenu(3);
    EXPECT_EQ(rects(*menu), (Rects{100, 44, 0, 0, 99, 7, 0, 20, 100, 24}));
    menu->ComputeMinimalSize();
    menu->LayoutWindow();
    EXPECT_EQ(rects(*menu), (Rects{100, 81, 0, 0, 99, 44, 0, 57, 100, 24}));
}
