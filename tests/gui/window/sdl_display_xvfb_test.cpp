// The SDL2 back end on a real X server: each run starts its own Xvfb on a free display number
// (or skips, saying why) and drives it through Xlib and XTest.

#include <SDL.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gui/window/window_system.h"
#include "platform/display/x11_errors.h"
#include "tests/gui/window/window_test_client.h"
#include "tests/gui/window/xvfb_session.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::WindowId;
using windowtest::RecordingClient;

class SdlDisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { g_session = new windowtest::XvfbSession(); }
    static void TearDownTestSuite() {
        delete g_session;
        g_session = nullptr;
    }

    void SetUp() override {
        if (!g_session->SkipReason().empty()) GTEST_SKIP() << "no display: " << g_session->SkipReason();
        const char* old = std::getenv("DISPLAY");
        oldDisplay_ = old ? old : "";
        setenv("DISPLAY", g_session->DisplayName().c_str(), 1);
        auto server = veltrane::platform::display::CreateSdlWindowServer();
        if (server == nullptr) GTEST_SKIP() << "no display: SDL could not open " << g_session->DisplayName();
        system_ = std::make_unique<YWindowSystem>(std::move(server), &guiLock_);
    }

    void TearDown() override {
        system_.reset();
        if (oldDisplay_.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", oldDisplay_.c_str(), 1);
    }

    WindowId Open(RecordingClient& client) {
        YWindowSystem::WindowSpec spec;
        spec.title = "Display test";
        spec.x = 20;
        spec.y = 30;
        spec.width = 64;
        spec.height = 48;
        spec.visible = true;
        auto record = system_->CreateNativeWindow(&client, spec);
        return record ? record->handle : 0;
    }

    // Pumps until `done` holds or two seconds pass.
    template <typename Done>
    bool PumpUntil(Done done) {
        for (int i = 0; i < 200; ++i) {
            system_->PumpMessages();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static inline windowtest::XvfbSession* g_session = nullptr;
    std::string oldDisplay_;
    YCriticalSection guiLock_;
    std::unique_ptr<YWindowSystem> system_;
};

TEST_F(SdlDisplayTest, WindowPresentsAKnownImage) {
    RecordingClient client;
    client.colour = [](int32_t x, int32_t y) { return 0xFF000000u | (x * 4) << 16 | (y * 5) << 8 | 0x33; };
    WindowId window = Open(client);
    ASSERT_NE(window, 0u);
    auto frame = system_->Server().Frame(window);
    bool same = PumpUntil([&] {
        system_->Invalidate(window, {0, 0, 63, 47});
        system_->UpdateWindow(window);
        std::vector<uint32_t> shown = g_session->Grab(frame.left, frame.top, 64, 48);
        if (shown.size() != 64u * 48u) return false;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                if (shown[y * 64 + x] != (client.colour(x, y) & 0xFFFFFF)) return false;
            }
        }
        return true;
    });
    EXPECT_TRUE(same);
}

TEST_F(SdlDisplayTest, SmallPresentsDrawWhereAndWhenTheyShould) {
    RecordingClient client;
    WindowId window = Open(client);
    ASSERT_NE(window, 0u);
    auto& server = system_->Server();
    const auto frame = server.Frame(window);
    // A buffer wider than the window: rows of 80 pixels, of which the window shows 64.
    constexpr int32_t kStride = 80;
    auto filled = [&](uint32_t colour) { return std::vector<uint32_t>(static_cast<size_t>(kStride) * 48, colour); };
    auto shows = [&](auto expected, auto again) {
        return PumpUntil([&] {
            again();
            std::vector<uint32_t> shown = g_session->Grab(frame.left, frame.top, 64, 48);
            if (shown.size() != 64u * 48u) return false;
            for (int32_t y = 0; y < 48; ++y)
                for (int32_t x = 0; x < 64; ++x)
                    if (shown[y * 64 + x] != expected(x, y)) return false;
            return true;
        });
    };
    const std::vector<uint32_t> grey = filled(0xFF808080u), red = filled(0xFFFF0000u), blue = filled(0xFF0000FFu);
    // Until the window is on the screen, what is presented may be lost: grey until it shows.
    ASSERT_TRUE(shows([](int32_t, int32_t) { return 0x808080u; },
                      [&] { server.Present(window, grey.data(), kStride, 48, nullptr, 0); }));
    auto once = [] {};
    // Two small rectangles, one reaching past the window's right edge.
    const veltrane::platform::display::ScreenRect rects[] = {{2, 3, 9, 7}, {60, 40, 70, 47}};
    server.Present(window, red.data(), kStride, 48, rects, 2);
    auto inside = [&](int32_t x, int32_t y) {
        for (const auto& r : rects)
            if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return true;
        return false;
    };
    EXPECT_TRUE(shows([&](int32_t x, int32_t y) { return inside(x, y) ? 0xFF0000u : 0x808080u; }, once));
    // The pixels are read before the call returns: changing them afterwards changes nothing.
    std::vector<uint32_t> changing = filled(0xFF00FF00u);
    for (int i = 0; i < 20; ++i) server.Present(window, changing.data(), kStride, 48, rects, 1);
    std::fill(changing.begin(), changing.end(), 0xFFFFFFFFu);
    EXPECT_TRUE(shows(
        [&](int32_t x, int32_t y) {
            if (x >= 2 && x <= 9 && y >= 3 && y <= 7) return 0x00FF00u;
            return inside(x, y) ? 0xFF0000u : 0x808080u;
        },
        once));
    // A whole present after small ones is drawn after them.
    server.Present(window, red.data(), kStride, 48, rects, 2);
    server.Present(window, blue.data(), kStride, 48, nullptr, 0);
    EXPECT_TRUE(shows([](int32_t, int32_t) { return 0x0000FFu; }, once));
}

TEST_F(SdlDisplayTest, KeyAndClickArriveAsTheirKinds) {
    RecordingClient client;
    WindowId window = Open(client);
    ASSERT_NE(window, 0u);
    auto frame = system_->Server().Frame(window);
    system_->SetForegroundWindow(window);
    g_session->MovePointer(frame.left + 10, frame.top + 12);
    g_session->Click(1);
    g_session->TypeLetter('a');
    auto seen = [&](int32_t kind) {
        std::lock_guard hold(client.mutex);
        for (const InputEvent& e : client.inputs)
            if (e.kind == kind) return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil([&] { return seen(InputEvent::kKeyUp) && seen(InputEvent::kLeftUp); }));
    EXPECT_TRUE(seen(InputEvent::kLeftDown));
    EXPECT_TRUE(seen(InputEvent::kKeyDown));
    std::lock_guard hold(client.mutex);
    for (const InputEvent& e : client.inputs) {
        if (e.kind == InputEvent::kLeftDown) {
            EXPECT_EQ(e.x, 10);
            EXPECT_EQ(e.y, 12);
        }
        if (e.kind == InputEvent::kKeyDown) {
            EXPECT_EQ(e.key, 'A');
        }
    }
}

// The pen, eraser and selection cursors have no desktop picture: they show the style's image
// (its size, hot spot and pixels, the faint ones cleared), and the system's cursor only where the
// style has none.
TEST_F(SdlDisplayTest, PenEraserAndSelectionShowTheStylesCursorImages) {
    YBitmap pen;
    pen.SetSize({27, 19});  // a size no cursor theme uses
    for (int32_t y = 0; y < 19; ++y)
        for (int32_t x = 0; x < 27; ++x) pen.Row(y)[x] = x < 12 ? 0xFFCC2211u : (y < 10 ? 0x30112233u : 0u);
    int32_t asked = -1;
    system_->SetCursorImages([&](int32_t kind, YWindowSystem::CursorImage& image) {
        asked = kind;
        if (kind == 7) return false;  // no picture for the eraser
        image = {&pen, 5, 7, 50};
        return true;
    });
    RecordingClient client;
    WindowId window = Open(client);
    ASSERT_NE(window, 0u);
    auto frame = system_->Server().Frame(window);
    g_session->MovePointer(frame.left + 20, frame.top + 20);
    int32_t rounds = 0;
    PumpUntil([&] { return ++rounds > 20; });  // the pointer is over the window

    windowtest::XvfbSession::Cursor shown;
    for (int32_t kind : {6, 8}) {
        system_->SetCursor(kind);
        EXPECT_EQ(asked, kind);
        ASSERT_TRUE(PumpUntil([&] { return g_session->CurrentCursor(shown) && shown.width == 27; })) << kind;
        EXPECT_EQ(shown.height, 19);
        EXPECT_EQ(shown.hotX, 5);
        EXPECT_EQ(shown.hotY, 7);
        EXPECT_EQ(shown.pixels[3 * 27 + 2], 0xFFCC2211u) << kind;
        EXPECT_EQ(shown.pixels[3 * 27 + 15] >> 24, 0u) << "alpha below the threshold is clear";
        system_->SetCursor(0);
        ASSERT_TRUE(PumpUntil([&] { return g_session->CurrentCursor(shown) && shown.width != 27; }));
    }
    system_->SetCursor(7);
    EXPECT_EQ(asked, 7);
    rounds = 0;
    PumpUntil([&] { return ++rounds > 20; });
    ASSERT_TRUE(g_session->CurrentCursor(shown));
    EXPECT_NE(shown.width, 27) << "the eraser without a picture keeps the system cursor";
}

// Other threads call the server while windows are made and destroyed: each call wakes the display
// thread, and no wake-up may reach the X server addressed to a window destroyed meanwhile (X
// answers BadWindow and Xlib ends the process).
TEST_F(SdlDisplayTest, CallsFromOtherThreadsSurviveWindowsComingAndGoing) {
    auto& server = system_->Server();
    std::atomic<bool> done{false};
    std::atomic<int64_t> calls{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 6; ++i) {
        callers.emplace_back([&] {
            while (!done) {
                int32_t x = 0, y = 0;
                server.PointerPosition(x, y);
                server.Modifiers();
                ++calls;
            }
        });
    }
    for (int round = 0; round < 300; ++round) {
        veltrane::platform::display::WindowParams params;
        params.title = "Short-lived";
        params.x = 10 + round % 50;
        params.y = 10;
        params.width = 40;
        params.height = 30;
        params.visible = true;
        WindowId window = server.CreateWindow(params);
        ASSERT_NE(window, 0u);
        // Events of the window's own (its showing, the pointer over it) wake the display thread
        // besides the callers' wake-ups.
        g_session->MovePointer(params.x + 5 + round % 20, 15);
        server.Raise(window);
        server.DestroyWindow(window);
    }
    done = true;
    for (auto& caller : callers) caller.join();
    EXPECT_GT(calls.load(), 0);
    // The server still answers after it all.
    RecordingClient client;
    EXPECT_NE(Open(client), 0u);
}

// Every event in SDL's queue is added on the display thread: a caller's wake-up that went through
// SDL_PushEvent would make SDL send an X event to a window from the caller's thread (the fault
// of the test above, which the X server's timing shows only now and then).
TEST_F(SdlDisplayTest, NoOtherThreadAddsToSdlsQueue) {
    struct Seen {
        std::mutex mutex;
        std::set<std::thread::id> threads;
    } seen;
    auto watch = [](void* data, SDL_Event*) -> int {
        auto* s = static_cast<Seen*>(data);
        std::lock_guard hold(s->mutex);
        s->threads.insert(std::this_thread::get_id());
        return 0;
    };
    auto& server = system_->Server();
    server.Monitors();  // the display thread's first events come and go before the watch
    SDL_AddEventWatch(watch, &seen);
    RecordingClient client;
    WindowId window = Open(client);
    ASSERT_NE(window, 0u);
    std::thread::id callerId;
    std::thread caller([&] {
        callerId = std::this_thread::get_id();
        for (int i = 0; i < 50; ++i) server.Frame(window);
    });
    caller.join();
    for (int i = 0; i < 50; ++i) server.Frame(window);
    g_session->MovePointer(30, 40);  // over the window: the display thread adds its motion
    PumpUntil([&] {
        std::lock_guard hold(seen.mutex);
        return !seen.threads.empty();
    });
    SDL_DelEventWatch(watch, &seen);
    std::lock_guard hold(seen.mutex);
    EXPECT_EQ(seen.threads.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(seen.threads.count(callerId), 0u);
    EXPECT_EQ(seen.threads.size(), 1u);
}

// Another X client destroys a window (as a window tool does): the client is told it is gone, and
// what the program still asks of the window until it destroys it too ends nothing.
TEST_F(SdlDisplayTest, AWindowDestroyedByAnotherClientIsReportedAndOutlived) {
    RecordingClient client;
    WindowId window = Open(client);
    ASSERT_NE(window, 0u);
    auto& server = system_->Server();
    const uint64_t xwindow = server.Surface(window).window;
    ASSERT_NE(xwindow, 0u);
    Display* other = XOpenDisplay(g_session->DisplayName().c_str());
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, static_cast<::Window>(xwindow));
    XSync(other, False);
    XCloseDisplay(other);
    EXPECT_TRUE(PumpUntil([&] { return client.destroyedOutside.load() == 1; }));
    EXPECT_EQ(client.closeRequests.load(), 0);
    // Calls that reach the X server for a window that exists.
    server.SetTitle(window, "gone");
    server.Move(window, 40, 40);
    server.Resize(window, 80, 60);
    server.Show(window, false);
    const std::vector<uint32_t> pixels(64 * 48, 0xFF336699u);
    server.Present(window, pixels.data(), 64, 48, nullptr, 0);
    EXPECT_FALSE(server.IsVisible(window));
    system_->DestroyNativeWindow(window);
    // The display still works for the other windows.
    RecordingClient next;
    EXPECT_NE(Open(next), 0u);
    for (int32_t i = 0; i < 30; ++i) {
        system_->PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(next.destroyedOutside.load(), 0);
}

// A context made on a window of the process after another client destroyed it is never made;
// freeing it later (as the display library does when the window goes) does not end the process.
TEST_F(SdlDisplayTest, AContextMadeOnAWindowDestroyedOutsideIsFreedQuietly) {
    Display* own = XOpenDisplay(g_session->DisplayName().c_str());
    ASSERT_NE(own, nullptr);
    const ::Window window = XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, 16, 16, 0, 0, 0);
    XSync(own, False);
    veltrane::platform::display::OwnX11Window(window);
    veltrane::platform::display::FilterX11Errors(nullptr);
    Display* other = XOpenDisplay(g_session->DisplayName().c_str());
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, window);
    XSync(other, False);
    XCloseDisplay(other);
    GC context = XCreateGC(own, window, 0, nullptr);
    XFreeGC(own, context);
    XSync(own, False);
    XCloseDisplay(own);
    SUCCEED() << "the process outlived the failed free";
}

}  // namespace
