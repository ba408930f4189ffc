// A worker's modal window over a window of the GUI thread: the GUI thread's window refuses its
// input while the worker's loop runs, and the worker's window hears of each refused press on its
// own thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "gui/window/window_system.h"
#include "tests/gui/window/window_test_client.h"

using namespace veltrane;

namespace {

using windowtest::HeadlessFixture;
using windowtest::RecordingClient;
using windowtest::WindowId;

class WorkerBox : public RecordingClient {
public:
    // Runs on the worker's thread, inside its modal loop. The id is stored before the atomic count
    // goes up, so a thread that sees the new count can also read the id.
    void OnAttention() override {
        attentionThread = std::this_thread::get_id();
        attention.fetch_add(1);
    }
    std::atomic<int32_t> attention{0};
    // Not atomic: the test reads it only after joining the worker. Each notice overwrites it, so
    // it holds the thread of the last one.
    std::thread::id attentionThread;
};

class ModalWindowThreadsTest : public ::testing::Test, public HeadlessFixture {};

TEST_F(ModalWindowThreadsTest, AWorkersModalWindowTakesTheInputOfTheGuiThreadsWindow) {
    RecordingClient main;
    WorkerBox box;
    const WindowId mainWindow = Create(main, 300, 200);
    std::promise<WindowId> shown;
    std::thread::id workerId;
    // Differs from the 1 given to EndModalLoop, so the later check proves that value came back
    // through RunModalLoop.
    int32_t result = -1;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        YWindowSystem::WindowSpec spec;
        spec.title = "Error";
        spec.width = 120;
        spec.height = 60;
        spec.owner = mainWindow;
        const WindowId window = system->CreateNativeWindow(&box, spec)->handle;
        system->SetWindowModal(window, true);
        system->ShowWindow(window, true);
        // Handed over only once the window is modal and shown; a press injected earlier could
        // still reach the main window.
        shown.set_value(window);
        result = system->RunModalLoop(window);
        system->SetWindowModal(window, false);
        system->DestroyNativeWindow(window);
    });
    const WindowId boxWindow = shown.get_future().get();
    EXPECT_EQ(system->ModalWindowOver(mainWindow), boxWindow);
    // Only the press counts as a call for attention, not the release: three rounds make 3.
    for (int32_t press = 0; press < 3; ++press) {
        headless->Inject(Input(mainWindow, InputEvent::kLeftDown, 10, 10));
        headless->Inject(Input(mainWindow, InputEvent::kLeftUp, 10, 10));
        while (system->PumpMessages() > 0) {
        }
    }
    // The notices arrive on the other thread, so wait for them, about five seconds at most, before
    // ending the loop that delivers them.
    for (int32_t waited = 0; waited < 5000 && box.attention.load() < 3; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(system->EndModalLoop(boxWindow, 1));
    // The join makes the worker's plain writes to result, workerId and attentionThread visible
    // here.
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(box.attention.load(), 3);
    EXPECT_EQ(box.attentionThread, workerId);
    ASSERT_EQ(main.InputCount(), 1u);  // only the pointer's leave
    EXPECT_EQ(main.inputs[0].kind, InputEvent::kLeave);

    // The loop over, the window answers again.
    headless->Inject(Input(mainWindow, InputEvent::kLeftDown, 10, 10));
    while (system->PumpMessages() > 0) {
    }
    // The earlier leave plus this press: 1 + 1 = 2.
    EXPECT_EQ(main.InputCount(), 2u);
    EXPECT_EQ(system->ModalWindowOver(mainWindow), 0u);
}

}  // namespace
