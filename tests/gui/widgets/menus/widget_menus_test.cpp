// The widgets' menus without a double installed: real popup menus whose rows carry the commands,
// choices handed back at the next frame tick, and the choice popup's menu of entries.

#include "gui/widgets/menus/widget_menus.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/events/event_queue.h"
#include "gui/values/numeric_value.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/lists/choice_popup.h"
#include "gui/widgets/menus/menu.h"
#include "gui/widgets/containers/switcher.h"
#include "tests/gui/control/help_doubles.h"
#include "tests/gui/widgets/geometry_style.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace {

/// Menu rows need a row height: the style's "DefaultListBoxItemHeight".
class RowStyle : public widgettest::GeometryStyle {
public:
    int32_t GetStdMetric(int32_t index) override { return index == 8 ? 16 : 0; }
};

class WidgetMenusTest : public widgettest::WidgetTest {
protected:
    WidgetMenusTest() {
        window = MakeWindow(300, 200);
        window->SetStyle(&style);
    }
    ~WidgetMenusTest() override { root.reset(); }  // the windows go before the style they use

    /// The popup menu opened last (a top-level window of the root container), or null.
    YMenu* LastMenu() const {
        YMenu* last = nullptr;
        for (YControl* child : root->Children()) {
            if (auto* menu = dynamic_cast<YMenu*>(child)) last = menu;
        }
        return last;
    }
    static void Choose(YMenu* menu, int32_t row) { widgettest::ChooseMenuRow(menu, row); }
    bool Shown(YMenu* menu) const { return system->IsWindowVisible(menu->Native()->handle); }

    RowStyle style;
    YControl* window = nullptr;
};

TEST_F(WidgetMenusTest, TheParameterMenuIsARealPopupWhoseRowsRunTheCommands) {
    helptest::RecordingViewer viewer;
    auto* box = new YCheckBox(window, "box", YCaptionRef(YString("Box"), 24));
    box->SetHelp(YString("What the box does."));
    box->SetChecked(YCell::Given(1));
    box->OpenMenu();
    YMenu* menu = LastMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Name(), YString("Menu"));
    EXPECT_TRUE(Shown(menu));
    EXPECT_TRUE(menu->modal);  // shown without a loop, ended by its choice
    ASSERT_EQ(menu->ItemCount(), 2);
    EXPECT_EQ(menu->ItemAt(0)->value, 1);
    EXPECT_EQ(menu->ItemAt(1)->value, 2);

    Choose(menu, 1);  // "Help"
    EXPECT_EQ(viewer.runs.size(), 1u);
    EXPECT_FALSE(Shown(menu));
    EXPECT_EQ(box->State(), 1);

    box->OpenMenu();
    YMenu* again = LastMenu();
    ASSERT_NE(again, menu);
    Choose(again, 0);  // "Default value"
    EXPECT_EQ(box->State(), 0);
}

TEST_F(WidgetMenusTest, DisabledRowsColumnsAndAnOpenerDeletedBeforeTheChoiceRuns) {
    auto* owner = new YPlainControl(window, "owner");
    std::vector<int32_t> chosen;
    std::vector<WidgetMenuItem> items{{YString("Copy"), YString(), 3, 7, false},
                                      {YString("Paste"), YString("From the clipboard"), 4, 8, true}};
    GetWidgetMenuService()->OpenMenu(*owner, YString("Edit"), items, [&](int32_t c) { chosen.push_back(c); });
    YMenu* menu = LastMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->ItemAt(0)->IsEnabled(), 0);
    EXPECT_EQ(menu->ItemAt(1)->IsEnabled(), 1);
    Choose(menu, 0);  // disabled: nothing
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(Shown(menu));
    Choose(menu, 1);
    EXPECT_EQ(chosen, std::vector<int32_t>{8});

    std::vector<std::unique_ptr<YMenuItem>> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(std::make_unique<YMenuItem>(YString("row"), -1, i));
    YMenu* columns = ShowPopupMenu(*owner, YString(), std::move(rows), 2, [&](int32_t c) { chosen.push_back(c); });
    EXPECT_GE(columns->columnCount, 2);
    columns->currentIndex.Set(2);
    columns->ChooseCurrent();  // posted; the opener goes before the frame tick
    delete owner;
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(WidgetMenusTest, TheChoiceMenuListsTheEntriesAndSetsTheChosenOne) {
    auto* switcher = new YSwitcher(window, "switch", new YValueInt32(0, 4, 1), true);
    switcher->Value()->SetNormalised(0.5);
    switcher->ShowChoicePopup();
    YMenu* menu = LastMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Name(), YString("Menu"));
    ASSERT_EQ(menu->ItemCount(), 5);
    EXPECT_EQ(widgettest::CaptionText(menu->ItemAt(3)->caption), YString("3"));
    EXPECT_EQ(AsCaption(menu->ItemAt(2)->caption)->fontIndex, 1);  // the current entry is marked
    Choose(menu, 3);
    EXPECT_EQ(static_cast<int32_t>(switcher->Value()->GetNormalised() * 4 + 0.5), 3);

    // The popup windows of buttons have no window yet: they show nothing.
    const size_t windows = root->Children().size();
    GetChoicePopupService()->ShowGrid(*switcher, {}, 2);
    GetChoicePopupService()->ShowSections(*switcher, {});
    EXPECT_EQ(root->Children().size(), windows);
}

}  // namespace
