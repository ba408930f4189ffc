#pragma once
// For the message-box tests: the headless GUI of the widget tests with a GUI subsystem object
// (the forced cursor and the silent log), and the modal-run hook handing each box to the test.

#include <functional>
#include <memory>

#include "gui/dialogs/message_box.h"
#include "gui/window/window_system.h"
#include "gui/control/windows.h"
#include "gui/startup/windows_module.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace boxtest {

using veltrane::platform::display::ServerEvent;
using veltrane::platform::display::WindowId;

class MessageBoxTest : public widgettest::WidgetTest {
protected:
    MessageBoxTest() { windows = std::make_unique<YWindows>(&guiLock, &styleLock); }
    ~MessageBoxTest() override {
        system->SetModalRunHook(nullptr);
        windows.reset();
    }

    /// Every modal run starts by handing its box (null for another window) to `act`, on the
    /// run's thread, before the run waits.
    void OnEachBox(std::function<void(MessageBoxWindow* box, WindowId window)> act) {
        system->SetModalRunHook([this, act](WindowId window) {
            auto record = system->Find(window);
            act(record != nullptr ? dynamic_cast<MessageBoxWindow*>(record->client) : nullptr, window);
        });
    }

    /// What the silent run does: the default button's value (else 2), logged.
    void AnswerSilently(MessageBoxWindow& box, WindowId window) { system->EndModalLoop(window, SilentModalAnswer(box)); }

    void Key(WindowId window, int32_t key) {
        for (int32_t kind : {InputEvent::kKeyDown, InputEvent::kKeyUp}) {
            ServerEvent event;
            event.window = window;
            event.kind = kind;
            event.key = key;
            headless->Inject(event);
        }
    }
    void Click(WindowId window, const YControl& button) {
        for (int32_t kind : {InputEvent::kLeftDown, InputEvent::kLeftUp}) {
            ServerEvent event;
            event.window = window;
            event.kind = kind;
            event.x = button.WindowPosition().x + button.Width() / 2;
            event.y = button.WindowPosition().y + button.Height() / 2;
            headless->Inject(event);
        }
    }
    void CloseRequest(WindowId window) {
        ServerEvent event;
        event.type = ServerEvent::kCloseRequest;
        event.window = window;
        headless->Inject(event);
    }

    YCriticalSection styleLock;
    std::unique_ptr<YWindows> windows;
};

}  // namespace boxtest
