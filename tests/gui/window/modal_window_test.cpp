// A window marked modal takes the input of the windows that own it and stays above them on the
// headless server's stack.

#include <gtest/gtest.h>

#include <vector>

#include "gui/window/window_system.h"
#include "tests/gui/window/window_test_client.h"

using namespace veltrane;

namespace {

using windowtest::HeadlessFixture;
using windowtest::RecordingClient;
using windowtest::ServerEvent;
using windowtest::WindowId;

class AttentionClient : public RecordingClient {
public:
    void OnAttention() override { ++attention; }
    int32_t attention = 0;
};

class ModalWindowTest : public ::testing::Test, public HeadlessFixture {
protected:
    WindowId CreateOwned(RecordingClient& client, WindowId owner) {
        YWindowSystem::WindowSpec spec;
        spec.title = "Owned";
        spec.width = 40;
        spec.height = 20;
        spec.owner = owner;
        auto record = system->CreateNativeWindow(&client, spec);
        return record ? record->handle : 0;
    }
    void Pump() {
        while (system->PumpMessages() > 0) {
        }
    }
    /// Every kind of input a person gives a window, and a close request and a drop.
    void GiveEverything(WindowId window) {
        for (int32_t kind : {InputEvent::kMove, InputEvent::kLeftDown, InputEvent::kLeftUp, InputEvent::kRightDown,
                             InputEvent::kRightUp, InputEvent::kLeftDoubleClick, InputEvent::kWheel, InputEvent::kKeyDown,
                             InputEvent::kKeyUp, InputEvent::kCharacter})
            headless->Inject(Input(window, kind, 5, 5));
        ServerEvent close;
        close.type = ServerEvent::kCloseRequest;
        close.window = window;
        headless->Inject(close);
        ServerEvent drop;
        drop.type = ServerEvent::kDropFiles;
        drop.window = window;
        drop.files = {"/tmp/a.wav"};
        headless->Inject(drop);
        Pump();
    }
};

TEST_F(ModalWindowTest, AModalWindowTakesTheInputOfItsOwnersAndComesBackOnTopForEachPress) {
    RecordingClient main, other;
    AttentionClient list, question;
    const WindowId mainWindow = Create(main, 300, 200);
    const WindowId otherWindow = Create(other, 100, 100);
    const WindowId listWindow = CreateOwned(list, mainWindow);
    const WindowId questionWindow = CreateOwned(question, listWindow);
    EXPECT_EQ(headless->OwnerOf(listWindow), mainWindow);
    EXPECT_EQ(headless->OwnerOf(questionWindow), listWindow);

    // The list runs modally over the main window, then a question over the list.
    system->SetWindowModal(listWindow, true);
    system->ShowWindow(listWindow, true);
    EXPECT_TRUE(headless->IsModal(listWindow));
    EXPECT_EQ(system->ModalWindowOver(mainWindow), listWindow);
    EXPECT_EQ(system->ModalWindowOver(otherWindow), 0u);
    system->SetWindowModal(questionWindow, true);
    system->ShowWindow(questionWindow, true);
    EXPECT_EQ(system->ModalWindowOver(mainWindow), questionWindow);
    EXPECT_EQ(system->ModalWindowOver(listWindow), questionWindow);
    EXPECT_EQ(system->ModalWindowOver(questionWindow), 0u);

    // Raised or shown again, an owner keeps its owned windows above it.
    system->SetForegroundWindow(mainWindow);
    system->ShowWindow(mainWindow, true);
    EXPECT_EQ(headless->StackingOrder(), (std::vector<WindowId>{otherWindow, mainWindow, listWindow, questionWindow}));
    EXPECT_EQ(headless->Foreground(), questionWindow);

    // Each mark told the windows under it once that the pointer left them: they show no hover.
    // Then nothing reaches them but focus changes; each press, key and close request brings the
    // question to the front and asks it to show itself.
    system->SetForegroundWindow(otherWindow);
    for (WindowId owner : {mainWindow, listWindow}) GiveEverything(owner);
    headless->Inject(Input(mainWindow, InputEvent::kLeave));
    headless->Inject(Input(mainWindow, InputEvent::kFocusGained));
    Pump();
    ASSERT_EQ(main.InputCount(), 3u);
    EXPECT_EQ(main.inputs[0].kind, InputEvent::kLeave);  // the list's mark
    EXPECT_EQ(main.inputs[1].kind, InputEvent::kLeave);  // the question's
    EXPECT_EQ(main.inputs[2].kind, InputEvent::kFocusGained);
    EXPECT_EQ(main.closeRequests.load(), 0);
    EXPECT_TRUE(main.files.empty());
    ASSERT_EQ(list.InputCount(), 1u);
    EXPECT_EQ(list.inputs[0].kind, InputEvent::kLeave);
    EXPECT_EQ(list.closeRequests.load(), 0);
    EXPECT_EQ(question.attention, 2 * 5);  // two presses, a double click, a key and a close each
    EXPECT_EQ(list.attention, 0);
    EXPECT_EQ(headless->Foreground(), questionWindow);
    EXPECT_EQ(headless->StackingOrder().back(), questionWindow);

    // The modal windows and the unrelated window take their own input.
    GiveEverything(questionWindow);
    GiveEverything(otherWindow);
    EXPECT_EQ(question.InputCount(), 10u);
    EXPECT_EQ(question.closeRequests.load(), 1);
    EXPECT_EQ(other.InputCount(), 10u);

    // The question ends: the list takes its input again and the main window still refuses.
    system->SetWindowModal(questionWindow, false);
    system->ShowWindow(questionWindow, false);
    EXPECT_FALSE(headless->IsModal(questionWindow));
    GiveEverything(listWindow);
    GiveEverything(mainWindow);
    EXPECT_EQ(list.InputCount(), 1u + 10u);
    EXPECT_EQ(list.attention, 5);  // the main window's presses, double click, key and close
    EXPECT_EQ(main.InputCount(), 3u);

    // A destroyed modal window leaves no mark behind.
    system->DestroyNativeWindow(listWindow);
    GiveEverything(mainWindow);
    EXPECT_EQ(main.InputCount(), 3u + 10u);
    EXPECT_EQ(main.closeRequests.load(), 1);
    EXPECT_EQ(system->ModalWindowOver(mainWindow), 0u);
}

TEST_F(ModalWindowTest, APressOnTheOwnerOfAShownModalWindowGivesItTheFocusAndKeepsItAbove) {
    RecordingClient main, tool;
    AttentionClient box;
    const WindowId mainWindow = Create(main, 300, 200);
    const WindowId toolWindow = CreateOwned(tool, mainWindow);
    const WindowId boxWindow = CreateOwned(box, mainWindow);
    system->ShowWindow(toolWindow, true);
    system->ShowWindow(boxWindow, true);
    system->SetWindowModal(boxWindow, true);
    headless->Raise(mainWindow);
    EXPECT_EQ(headless->StackingOrder(), (std::vector<WindowId>{mainWindow, toolWindow, boxWindow}));
    headless->Inject(Input(mainWindow, InputEvent::kLeftDown, 10, 10));
    EXPECT_EQ(headless->Foreground(), boxWindow);
    EXPECT_EQ(headless->StackingOrder().back(), boxWindow);
    // An owned window that is not modal takes no focus from its owner.
    system->SetWindowModal(boxWindow, false);
    headless->Inject(Input(mainWindow, InputEvent::kLeftDown, 10, 10));
    EXPECT_EQ(headless->Foreground(), mainWindow);
    Pump();
}

}  // namespace
