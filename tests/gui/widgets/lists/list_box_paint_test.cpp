// A list box painted by the textured style with the solid test package: every row shows exactly
// the colour of the selector or selected-row image the style chose for it.

#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/bitmap/bitmap.h"
#include "gui/caption/caption.h"
#include "gui/style/element_image.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/lists/list_box.h"
#include "gui/widgets/values/scroll_bar.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/style/solid_package.h"
#include "tests/gui/style/textured_test_util.h"

using namespace veltrane;

namespace {

class ListPaintTest : public styletest::StyleTest, public controltest::GuiFixture {
protected:
    ListPaintTest() { InstallCaption(); }
    ~ListPaintTest() override {
        root.reset();  // the windows go before their style
        SetCaptionFactory(nullptr);
    }
    YTexturedStyle style;
};

TEST_F(ListPaintTest, RowsShowTheSelectorAndSelectedColoursFromTheFirstVisibleRow) {
    texturedtest::Load(style, solidtest::SolidPackage());
    YControl* window = MakeWindow(160, 120, YControl::kNoBackground);
    window->SetStyle(&style);
    auto* list = new YStringListBox(window, YString("list"));
    list->tabStop = false;                                                // no focus: the rows' normal states
    for (int32_t i = 0; i < 12; ++i) list->Items().Add(new YListItem());  // no captions: only backgrounds
    list->multiSelect = true;
    list->itemHeight = 20;
    list->itemHeightInPixels = true;
    list->itemSource->GetItem(1)->SetSelected(1);
    list->itemSource->GetItem(3)->SetSelected(1);
    list->itemSource->GetItem(6)->SetSelected(1);
    list->currentIndex.Set(3);
    list->SetPosition(10, 10);
    list->SetSize(120, 90);
    list->ArrangeTree();
    const int32_t h = list->rowHeight;  // 20, unless the font's line is taller
    ASSERT_GE(h, 20);
    list->scrollBar->SetPosition(5, true);  // row 0 half above the page

    // The picture without rows, then with them.
    YListItemSource* rows = list->itemSource;
    list->itemSource = nullptr;
    const YBitmap bare = solidtest::PresentedPicture(*this, *window);
    list->itemSource = rows;
    const YBitmap shown = solidtest::PresentedPicture(*this, *window);

    using S = StateImageSet;
    const uint32_t selector = solidtest::SolidColour("listcontrol", "selector", S::kNormal);
    const uint32_t selected = solidtest::SolidColour("listcontrol", "selecteditem", S::kNormal);
    ASSERT_NE(selector, 0u);
    ASSERT_NE(selected, 0u);
    YBitmap expected = bare;
    const YPixelRect client = list->ClientRect();
    const YPixelPoint at = list->WindowPosition();
    for (int32_t i = 0; i < 12; ++i) {
        uint32_t colour = 0;
        if (i == 3) colour = selector;  // the current row: the selector over its selected image
        else if (i == 1 || i == 6) colour = selected;
        if (colour == 0) continue;
        const int32_t top = client.top + i * h - 5;
        for (int32_t y = std::max(top, client.top); y <= std::min(top + h - 1, client.bottom); ++y)
            for (int32_t x = client.left; x <= client.right; ++x) expected.Row(at.y + y)[at.x + x] = colour;
    }
    solidtest::ExpectSamePicture(shown, expected);
    // The rows did change the picture where they are marked.
    const int32_t x = at.x + client.left + 2, y = at.y + client.top + 3 * h - 5 + 2;
    EXPECT_NE(shown.Pixel(x, y) & 0xFFFFFFu, bare.Pixel(x, y) & 0xFFFFFFu);
}

}  // namespace
