#pragma once
// For popup list and menu tests: the widget fixture with a real font (so captions have widths),
// an opener window, and helpers that drive popups through the headless server.

#include "core/events/event_queue.h"
#include "graphics/font/font.h"
#include "graphics/font/font_library.h"
#include "gui/widgets/menus/menu.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace popuptest {

using veltrane::platform::display::Monitor;
using veltrane::platform::display::ScreenRect;

class PopupTest : public widgettest::WidgetTest {
protected:
    PopupTest() {
        AcquireFontLibrary();
        opener = MakeWindow(300, 200);
        widgettest::LoadTestFont(opener->GetFont());
    }
    ~PopupTest() override {
        GlobalEventQueue().ExecutePending();
        opener->GetFont().Clear();
        root.reset();
        ReleaseFontLibrary();
    }

    /// The primary monitor 1920x1080 (work area to 1039) and a second one right of it, 1280x1024
    /// with a 24-pixel panel at its top.
    void TwoMonitors() {
        Monitor primary{{0, 0, 1919, 1079}, {0, 0, 1919, 1039}, 96.0};
        Monitor second{{1920, 0, 3199, 1023}, {1920, 24, 3199, 1023}, 96.0};
        headless->SetMonitors({primary, second});
    }

    /// A menu of rows "Item 0".."Item n-1" with the values 100 + index.
    YMenu* MakeMenu(int32_t rows, YControl* openedBy = nullptr) {
        auto* menu = new YMenu(openedBy != nullptr ? openedBy : opener, YString("menu"));
        for (int32_t i = 0; i < rows; ++i) {
            YString text("Item ");
            text.Append(YString::FromInt(i));
            menu->AddItem(new YMenuItem(text, -1, 100 + i));
        }
        return menu;
    }

    /// Gives the row a submenu (owned by the row) of `rows` rows.
    YMenu* AddSubmenu(YMenu& menu, int32_t row, int32_t rows) {
        YMenu* submenu = MakeMenu(rows, &menu);
        menu.ItemAt(row)->SetChildPopup(submenu, true);
        return submenu;
    }

    /// Places the popup at the pointer and runs it without a loop, as the opener does.
    void Open(YPopupList& popup, int32_t x = 400, int32_t y = 300) {
        headless->WarpPointer(x, y);
        popup.ShowAt(nullptr);
        popup.ShowModalAsync();
        Settle();
    }

    /// Handles what the server and the queue hold.
    void Settle() {
        while (system->PumpMessages() > 0) {
        }
        GlobalEventQueue().ExecutePending();
    }

    /// A key pressed and released in the popup's window.
    void Key(YControl& popup, int32_t key) {
        Inject(&popup, InputEvent::kKeyDown, 0, 0, key);
        Inject(&popup, InputEvent::kKeyUp, 0, 0, key);
        Settle();
    }

    /// The middle of a row in the popup's window coordinates.
    YPixelPoint RowPoint(YPopupList& popup, int32_t row) {
        const YPixelRect rect = popup.GetItemRect(row);
        return {popup.WindowPosition().x + (rect.left + rect.right) / 2,
                popup.WindowPosition().y + (rect.top + rect.bottom) / 2};
    }

    /// Moves the pointer over a row, then presses and releases the left button there.
    void Click(YPopupList& popup, int32_t row) {
        const YPixelPoint at = RowPoint(popup, row);
        Inject(&popup, InputEvent::kMove, at.x, at.y);
        Inject(&popup, InputEvent::kLeftDown, at.x, at.y, 0, InputEvent::kLeftButton);
        Inject(&popup, InputEvent::kLeftUp, at.x, at.y);
        Settle();
    }

    /// The window's top-left corner and size on the screen.
    ScreenRect Frame(YControl& window) { return headless->Frame(window.Native()->handle); }
    bool Shown(YControl& window) { return headless->IsVisible(window.Native()->handle); }
    bool InFront(YControl& window) { return headless->Foreground() == window.Native()->handle; }

    YControl* opener = nullptr;
};

}  // namespace popuptest
