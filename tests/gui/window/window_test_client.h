/*
 * Puts a real YWindowSystem between a scripted headless server and a client that logs its
 * callbacks. A test creates a window for the client through the fixture, lets server events
 * arrive, and compares the client's log and counters with what it sent. The input list is guarded
 * by a mutex and the counters are atomic. The remaining recorded values are plain members, to be
 * read once no callback can still be running.
 */
#pragma once
// A window client that records what its window procedure handed it, paints a solid colour, and
// can be told to throw or to leave double clicks unhandled; and a fixture over the headless server.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "graphics/drawer/drawer.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

namespace windowtest {

class RecordingClient : public YWindowClient {
public:
    virtual ~RecordingClient() = default;

    bool OnInput(InputEvent& event) override {
        std::lock_guard hold(mutex);
        inputs.push_back(event);
        // The event was copied into the log first, so changes made by the hook do not show there.
        // The mutex is still held, so a hook that calls InputCount would lock it twice on one
        // thread.
        if (onInput) onInput(event);
        if (throwOnInput) throw YException("handler failed", 0);
        // With handleDoubleClicks false, just the kinds from kLeftDoubleClick to
        // kMiddleDoubleClick come back unhandled; this relies on the double click kinds being
        // neighbours in the enum.
        return handleDoubleClicks || event.kind < InputEvent::kLeftDoubleClick ||
               event.kind > InputEvent::kMiddleDoubleClick;
    }
    void OnPaint(YDrawer& drawer, const YPixelRect& dirty) override {
        ++paints;
        lastDirty = dirty;
        // The cast is unchecked: this client may only be painted through a drawer that is a
        // YDrawerToYBitmap.
        YBitmap* target = static_cast<YDrawerToYBitmap&>(drawer).Target();
        // Right and bottom are inclusive: left 0 and right 63 paint 64 columns.
        for (int32_t y = dirty.top; y <= dirty.bottom; ++y)
            for (int32_t x = dirty.left; x <= dirty.right; ++x) target->Row(y)[x] = colour(x, y);
    }
    void OnCloseRequest() override { ++closeRequests; }
    void OnDestroyedOutside() override { ++destroyedOutside; }
    void OnFilesDropped(const std::vector<YString>& dropped, int32_t x, int32_t y) override {
        files = dropped;
        dropX = x;
        dropY = y;
    }

    std::mutex mutex;
    std::vector<InputEvent> inputs;
    std::function<void(InputEvent&)> onInput;
    // Neighbouring pixels differ, so a shifted picture is noticed: x 1, y 2 gives 7 + 262 = 269,
    // hence 0x8000010D.
    std::function<uint32_t(int32_t, int32_t)> colour = [](int32_t x, int32_t y) {
        return 0x80000000u | static_cast<uint32_t>(x * 7 + y * 131);
    };
    bool throwOnInput = false;
    bool handleDoubleClicks = true;
    std::atomic<int32_t> paints{0};
    YPixelRect lastDirty;
    std::atomic<int32_t> closeRequests{0};
    std::atomic<int32_t> destroyedOutside{0};
    std::vector<YString> files;
    int32_t dropX = 0, dropY = 0;

    size_t InputCount() {
        std::lock_guard hold(mutex);
        return inputs.size();
    }
};

using veltrane::platform::display::HeadlessServer;
using veltrane::platform::display::ServerEvent;
using veltrane::platform::display::WindowId;

class HeadlessFixture {
public:
    HeadlessFixture() {
        auto server = std::make_unique<HeadlessServer>();
        // Taken before the move, which leaves `server` empty; the pointer is borrowed from then
        // on.
        headless = server.get();
        system = std::make_unique<YWindowSystem>(std::move(server), &guiLock);
    }

    WindowId Create(RecordingClient& client, int32_t width = 64, int32_t height = 32) {
        YWindowSystem::WindowSpec spec;
        spec.title = "Test";
        spec.width = width;
        spec.height = height;
        spec.visible = true;
        auto record = system->CreateNativeWindow(&client, spec);
        return record ? record->handle : 0;
    }

    static ServerEvent Input(WindowId window, int32_t kind, int32_t x = 0, int32_t y = 0) {
        ServerEvent e;
        e.window = window;
        e.kind = kind;
        e.x = x;
        e.y = y;
        return e;
    }

    /// Holds when the OpenGL window draws in software and the one warning box shown so far is the
    /// GPU warning giving `information` as the reason.
    ::testing::AssertionResult FellBackWithGpuWarning(WindowId window, const std::string& information) {
        if (system->Find(window)->UsesOpenGL()) return ::testing::AssertionFailure() << "the window uses OpenGL";
        auto warnings = headless->Warnings();
        if (warnings.size() != 1) return ::testing::AssertionFailure() << warnings.size() << " warning boxes";
        const std::string& text = warnings[0].text;
        // Searching backwards from position 0 can match at the start only, so this is a prefix
        // test.
        if (text.rfind("Sorry, your system is out of GPU resources.", 0) != 0 ||
            text.find("\n\nInformation: " + information) == std::string::npos) {
            return ::testing::AssertionFailure() << "the warning says: " << text;
        }
        return ::testing::AssertionSuccess();
    }

    // Declared before `system`, which is given its address: members are destroyed in reverse
    // order, so the lock outlives the window system.
    YCriticalSection guiLock;
    HeadlessServer* headless = nullptr;
    std::unique_ptr<YWindowSystem> system;
};

}  // namespace windowtest
