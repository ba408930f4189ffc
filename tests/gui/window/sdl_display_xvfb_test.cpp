// The SDL2 back end on a real X server: each run starts its own Xvfb on a free display number
// (or skips, saying why) and drives it through Xlib and XTest.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "gui/window/window_system.h"
#include "tests/gui/window/window_test_client.h"
#include "tests/gui/window/xvfb_session.h"

namespace {

using windowtest::RecordingClient;
using veltrane::platform::display::WindowId;

class SdlDisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new windowtest::XvfbSession(); }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }

    void SetUp() override {
        if (!session_->SkipReason().empty()) GTEST_SKIP() << "Skipped: " << session_->SkipReason();
        const char* old = std::getenv("DISPLAY");
        oldDisplay_ = old ? old : "";
        setenv("DISPLAY", session_->DisplayName().c_str(), 1);
        auto server = veltrane::platform::display::CreateSdlWindowServer();
        if (server == nullptr) GTEST_SKIP() << "Skipped: SDL could not open " << session_->DisplayName();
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

    static inline windowtest::XvfbSession* session_ = nullptr;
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
        std::vector<uint32_t> shown = session_->Grab(frame.left, frame.top, 64, 48);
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

TEST_F(SdlDisplayTest, KeyAndClickArriveAsTheirKinds) {
    RecordingClient client;
    WindowId window = Open(client);
    ASSERT_NE(window, 0u);
    auto frame = system_->Server().Frame(window);
    system_->SetForegroundWindow(window);
    session_->MovePointer(frame.left + 10, frame.top + 12);
    session_->Click(1);
    session_->TypeLetter('a');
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
    session_->MovePointer(frame.left + 20, frame.top + 20);
    int32_t rounds = 0;
    PumpUntil([&] { return ++rounds > 20; });  // the pointer is over the window

    windowtest::XvfbSession::Cursor shown;
    for (int32_t kind : {6, 8}) {
        system_->SetCursor(kind);
        EXPECT_EQ(asked, kind);
        ASSERT_TRUE(PumpUntil([&] { return session_->CurrentCursor(shown) && shown.width == 27; })) << kind;
        EXPECT_EQ(shown.height, 19);
        EXPECT_EQ(shown.hotX, 5);
        EXPECT_EQ(shown.hotY, 7);
        EXPECT_EQ(shown.pixels[3 * 27 + 2], 0xFFCC2211u) << kind;
        EXPECT_EQ(shown.pixels[3 * 27 + 15] >> 24, 0u) << "alpha below the threshold is clear";
        system_->SetCursor(0);
        ASSERT_TRUE(PumpUntil([&] { return session_->CurrentCursor(shown) && shown.width != 27; }));
    }
    system_->SetCursor(7);
    EXPECT_EQ(asked, 7);
    rounds = 0;
    PumpUntil([&] { return ++rounds > 20; });
    ASSERT_TRUE(session_->CurrentCursor(shown));
    EXPECT_NE(shown.width, 27) << "the eraser without a picture keeps the system cursor";
}

}  // namespace
