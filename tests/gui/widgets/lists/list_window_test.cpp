/*
 * Checks a list window first as built, then as run: owner, list and buttons are inspected, and a
 * hook on the window system injects input so that RunModal returns without a user. The run's
 * result is compared with the modal value a button carries. The fixture finds the buttons by
 * walking the window's layouts and clears the hook when a test ends.
 */
#include "gui/widgets/lists/list_window.h"

#include <gtest/gtest.h>

#include "gui/control/layout.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/lists/list_box.h"
#include "gui/window/window_system.h"
#include "platform/display/window_server.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

using veltrane::platform::display::ServerEvent;
using veltrane::platform::display::WindowId;
using widgettest::WidgetTest;

namespace {

class ListWindowTest : public WidgetTest {
protected:
    // The hook captures locals of the test body by reference, so it must not stay installed once
    // the test is over.
    ~ListWindowTest() override { system->SetModalRunHook(nullptr); }

    /// The buttons of the window's layouts, in order.
    static std::vector<YButton*> Buttons(YControl& window) {
        std::vector<YButton*> buttons;
        for (const auto& layout : window.Layouts()) {
            for (YControl* control : layout->Controls()) {
                // Controls of other types are skipped, so the sizes and indexes checked below
                // count buttons alone.
                if (auto* button = dynamic_cast<YButton*>(control)) buttons.push_back(button);
            }
        }
        return buttons;
    }
};

}  // namespace

TEST_F(ListWindowTest, ADoubleClickOnARowEndsTheWindowWithOk) {
    YControl* owner = MakeWindow(300, 200);
    auto* window = new YListWindow(owner, "Uninstall", true);
    EXPECT_TRUE(window->IsTopWindow());
    EXPECT_EQ(window->Parent(), root.get());
    EXPECT_EQ(window->OwnerWindow(), owner);
    EXPECT_EQ(window->GetCaption(), YString("Uninstall"));
    YStringListBox* list = window->list;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Name(), YString("List"));
    EXPECT_EQ(list->Parent(), window);
    EXPECT_EQ(window->ClientControl(), list);
    EXPECT_EQ(list->minVisibleRows, 16);
    EXPECT_TRUE(list->ownsItemSource);
    EXPECT_EQ(list->ItemCount(), 0);
    const std::vector<YButton*> buttons = Buttons(*window);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->modalValue, 1);
    EXPECT_EQ(buttons[1]->modalValue, 2);

    for (const char* text : {"Alpha", "Beta", "Gamma"}) list->Items().Add(new YListItem(YString(text)));
    window->SetSize(200, 300);
    // The run's first act: a double click in the list's first row.
    system->SetModalRunHook([&](WindowId id) {
        ServerEvent click;
        click.window = id;
        click.kind = InputEvent::kLeftDoubleClick;
        // The list's position within the window is added because the event is addressed to the
        // window, not to the list.
        click.x = list->WindowPosition().x + 5;
        click.y = list->WindowPosition().y + 3;
        headless->Inject(std::move(click));
        ServerEvent escape;  // ends the run with 2 should the double click not have ended it
        escape.window = id;
        escape.kind = InputEvent::kKeyDown;
        escape.key = 27;
        headless->Inject(std::move(escape));
    });
    // 1 is the modalValue of buttons[0]; the double click was queued ahead of the Escape and so
    // decided the result.
    EXPECT_EQ(window->RunModal(), 1);
    delete window;

    // Without Cancel only "Ok"; opened from the root container, the window has no owner.
    auto* plain = new YListWindow(root.get(), "Pick", false);
    EXPECT_EQ(plain->OwnerWindow(), nullptr);
    const std::vector<YButton*> ok = Buttons(*plain);
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0]->modalValue, 1);
    delete plain;
}
