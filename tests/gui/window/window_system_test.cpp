/*
 * Drives the window system on one thread against a headless server, so messages, clock, monitors
 * and failures are all set by the test. Most tests create a window for a recording client, inject
 * events or invalidate areas, and then pump. Nothing queued reaches a client until that pump, or a
 * modal loop, runs. Later tests swap in an OpenGL double to cover attaching and the return to
 * software drawing, and the last one checks how the server is chosen from the environment.
 */
#include "gui/window/window_system.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>

#include "core/text/utf8_codec.h"
#include "tests/gui/window/window_test_client.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::Monitor;
using veltrane::platform::display::ScreenRect;
using windowtest::HeadlessFixture;
using windowtest::RecordingClient;
using windowtest::ServerEvent;
using windowtest::WindowId;

class WindowSystemTest : public ::testing::Test, public HeadlessFixture {};

YString Utf8(const char* text) {
    YString out;
    out.AssignUtf8(text);
    return out;
}

// A pump ends at its limit or once it has handled eleven paints in a row, and an input message
// starts that count again. Fifteen paints therefore stop at 11, while ten paints, an input and
// five paints all go through as 16. In the last case 5 + 1 + 11 gives 17 and one paint is left
// over.
TEST_F(WindowSystemTest, PumpStopsAtItsLimitAndAfterLongRunsOfPaints) {
    // 'i' an input message, 'p' a paint message of another window.
    struct Case {
        std::string messages;
        int32_t limit;
        int32_t handled;
    } cases[] = {
        {"iii", 1024, 3},
        {std::string(2000, 'i'), 1024, 1024},
        {"iiiiiiiiii", 4, 4},
        {std::string(10, 'p'), 1024, 10},
        {std::string(15, 'p'), 1024, 11},
        {std::string(10, 'p') + "i" + std::string(5, 'p'), 1024, 16},
        {std::string(5, 'p') + "i" + std::string(12, 'p'), 1024, 17},
    };
    RecordingClient client;
    WindowId input = Create(client);
    // Twenty windows are more than the 17 paints of the longest case, so each paint has a window
    // of its own and the count does not depend on how repeated invalidations of one window are
    // combined.
    std::vector<RecordingClient> painted(20);
    std::vector<WindowId> windows;
    for (auto& c : painted) windows.push_back(Create(c, 8, 8));
    for (const Case& c : cases) {
        size_t next = 0;
        for (char m : c.messages) {
            if (m == 'i') headless->Inject(Input(input, InputEvent::kMove, 1, 1));
            else system->Invalidate(windows[next++ % windows.size()], {0, 0, 3, 3});
        }
        EXPECT_EQ(system->PumpMessages(c.limit), c.handled) << c.messages.size() << " messages";
        // Empties what the case left behind, such as 976 inputs after the second one, so that the
        // next case starts from an empty queue.
        while (system->PumpMessages() > 0) {
        }
    }
}

TEST_F(WindowSystemTest, TimersTickOnTheVirtualClockOncePerWaitAndNeverAfterKill) {
    RecordingClient client;
    WindowId window = Create(client);
    int ticks = 0;
    uint64_t timer = system->SetTimer(window, 100, [&] { ++ticks; });
    // One unit short of the period: the tick is due at 100, not before.
    headless->AdvanceClock(99);
    system->PumpMessages();
    EXPECT_EQ(ticks, 0);
    headless->AdvanceClock(1);
    system->PumpMessages();
    EXPECT_EQ(ticks, 1);
    headless->AdvanceClock(1000);  // ten periods without a pump: one tick waits
    system->PumpMessages();
    system->PumpMessages();
    EXPECT_EQ(ticks, 2);
    // The tick is already due when the timer is killed, yet it must not run.
    headless->AdvanceClock(100);
    system->KillTimer(timer);
    system->PumpMessages();
    EXPECT_EQ(ticks, 2);

    // A tick already queued is dropped once the window is gone.
    int orphan = 0;
    system->SetTimer(window, 10, [&] { ++orphan; });
    for (int i = 0; i < 11; ++i) system->Invalidate(Create(client, 4, 4), {0, 0, 1, 1});
    headless->AdvanceClock(10);
    system->PumpMessages();  // eleven paints stop the pump before the tick
    system->DestroyNativeWindow(window);
    system->PumpMessages();
    EXPECT_EQ(orphan, 0);

    // Fifteen due timers: the pump stops after the eleventh.
    int many = 0;
    // These timers belong to no window. Their ticks count towards the same run of eleven as paints
    // do, so the remaining four need a second pump.
    for (int i = 0; i < 15; ++i) system->SetTimer(0, 5, [&] { ++many; });
    headless->AdvanceClock(5);
    EXPECT_EQ(system->PumpMessages(), 11);
    EXPECT_EQ(system->PumpMessages(), 4);
    EXPECT_EQ(many, 15);
}

TEST_F(WindowSystemTest, ModalLoopNeedsAQueueAndEndsWithTheHooksValue) {
    // This thread has made no window and so has no message queue, which makes RunModalLoop throw
    // instead of waiting for ever.
    std::thread stranger([&] {
        try {
            system->RunModalLoop(1);
            ADD_FAILURE() << "no throw";
        } catch (const YException& e) {
            EXPECT_EQ(ToNative(e.Message()), "MessageLoopCounter not available.");
        }
    });
    stranger.join();

    RecordingClient client;
    WindowId window = Create(client);
    // No loop runs for the window yet, so there is nothing to end and the value 5 is not kept for
    // a later loop.
    EXPECT_FALSE(system->EndModalLoop(window, 5));
    // Two levels, to show that the loop gives back the whole depth and takes the same depth again
    // before it returns.
    guiLock.Lock();
    guiLock.Lock();
    // The hook runs when the loop has started but has not yet handled a message. The key it
    // injects is what wakes the loop and leads to onInput below.
    system->SetModalRunHook([&](WindowId running) {
        EXPECT_EQ(running, window);
        EXPECT_EQ(guiLock.DepthOfThisThread(), 0);  // released while the loop runs
        EXPECT_EQ(system->LoopDepthOfThisThread(), 1);
        headless->Inject(Input(window, InputEvent::kKeyDown));
    });
    client.onInput = [&](InputEvent&) {
        EXPECT_EQ(guiLock.DepthOfThisThread(), 1);  // one level per message
        // The value given here becomes the result of RunModalLoop.
        system->EndModalLoop(window, 7);
    };
    EXPECT_EQ(system->RunModalLoop(window), 7);
    EXPECT_EQ(guiLock.DepthOfThisThread(), 2);
    guiLock.Unlock();
    guiLock.Unlock();
}

TEST_F(WindowSystemTest, InputBecomesTheRecordAndUnhandledDoubleClicksRepeatAsPresses) {
    RecordingClient client;
    // With double clicks refused, the client gets the same click a second time as a plain press.
    client.handleDoubleClicks = false;
    WindowId window = Create(client);
    ServerEvent key = Input(window, InputEvent::kKeyDown);
    key.key = 0x25;
    key.modifiers = InputEvent::kCtrl | InputEvent::kShift;
    headless->Inject(key);
    ServerEvent wheel = Input(window, InputEvent::kWheel, 5, 6);
    wheel.wheel = -240;
    headless->Inject(wheel);
    headless->Inject(Input(window, InputEvent::kRightDoubleClick, 3, 4));
    system->PumpMessages();
    // Three events give four records: the key, the wheel, the double click and its repeat as a
    // press.
    ASSERT_EQ(client.inputs.size(), 4u);
    EXPECT_EQ(client.inputs[0].key, 0x25);
    // Ctrl and Shift together make 0x50, and the system remembers them as the current modifiers
    // after the event.
    EXPECT_EQ(client.inputs[0].modifiers, 0x50);
    EXPECT_EQ(system->GetKeyModifiers(), 0x50);
    EXPECT_EQ(client.inputs[1].wheelDelta, -240);
    EXPECT_EQ(client.inputs[2].kind, InputEvent::kRightDoubleClick);
    EXPECT_EQ(client.inputs[3].kind, InputEvent::kRightDown);
    // The repeated press is marked in extra[0], so a client can tell it from a first press. It
    // keeps the position of the double click.
    EXPECT_EQ(client.inputs[3].extra[0], 1);
    EXPECT_EQ(client.inputs[3].x, 3);
}

TEST_F(WindowSystemTest, PostedEventsArriveAsTheServersAndMoveThePointer) {
    RecordingClient client;
    WindowId window = Create(client);
    // Event positions are relative to the window, so the frame is needed to work out where the
    // pointer ends up on the screen.
    const ScreenRect frame = system->Server().Frame(window);
    system->PostServerEvent(Input(window, InputEvent::kLeftDown, 7, 9));
    ServerEvent key = Input(window, InputEvent::kKeyDown);
    key.key = 0x41;
    system->PostServerEvent(key);
    system->PostServerEvent(Input(window + 1000, InputEvent::kLeftDown, 1, 1));  // no such window
    system->PumpMessages();
    ASSERT_EQ(client.inputs.size(), 2u);
    EXPECT_EQ(client.inputs[0].kind, InputEvent::kLeftDown);
    EXPECT_EQ(client.inputs[0].x, 7);
    EXPECT_EQ(client.inputs[1].key, 0x41);
    int32_t x = 0, y = 0;
    // Read after all three events, so it also shows that the press for an unknown window left the
    // pointer where the first press put it.
    system->Server().PointerPosition(x, y);
    EXPECT_EQ(x, frame.left + 7);
    EXPECT_EQ(y, frame.top + 9);
}

TEST_F(WindowSystemTest, HandlerFaultsAndDestroyedWindowsDoNotStopTheLoop) {
    RecordingClient thrower, gone, after;
    // The exception from this client must stay inside the pump, or the messages behind it would
    // never be handled.
    thrower.throwOnInput = true;
    WindowId a = Create(thrower), b = Create(gone), c = Create(after);
    headless->Inject(Input(a, InputEvent::kLeftDown));
    headless->Inject(Input(b, InputEvent::kLeftDown));
    headless->Inject(Input(c, InputEvent::kLeftDown));
    system->Invalidate(b, {0, 0, 5, 5});
    system->DestroyNativeWindow(b);
    EXPECT_EQ(system->Find(b), nullptr);
    // Three inputs and one paint were queued. The two for the destroyed window are taken off the
    // queue and counted, but not delivered.
    EXPECT_EQ(system->PumpMessages(), 4);
    EXPECT_EQ(thrower.InputCount(), 1u);
    EXPECT_EQ(gone.InputCount(), 0u);
    EXPECT_EQ(gone.paints, 0);
    EXPECT_EQ(after.InputCount(), 1u);
}

TEST_F(WindowSystemTest, PresentedImageAndScreenshotMatchTheBackBuffer) {
    RecordingClient client;
    WindowId window = Create(client, 40, 30);
    auto record = system->Find(window);
    // Rectangles include their right and bottom edges, so 39 and 29 cover all of a 40 by 30
    // window.
    system->Invalidate(window, {0, 0, 39, 29});
    system->PumpMessages();
    // The colour changes only after the first full paint. The back buffer then holds old pixels
    // around a small new area, and a present that sent the wrong area would differ from it.
    client.colour = [](int32_t, int32_t) { return 0x00FF0000u; };
    system->Invalidate(window, {10, 5, 12, 6});
    // Paints at once, without a pump.
    system->UpdateWindow(window);
    EXPECT_EQ(client.lastDirty, (YPixelRect{10, 5, 12, 6}));
    int32_t w = 0, h = 0;
    std::vector<uint32_t> shown = headless->Presented(window, w, h);
    ASSERT_EQ(w, 40);
    ASSERT_EQ(h, 30);
    EXPECT_EQ(0, std::memcmp(shown.data(), record->backBuffer.Pixels(), shown.size() * 4));
    // Row 5, column 11 lies inside the repainted area; its index in the 40 wide image is 211.
    EXPECT_EQ(shown[5 * 40 + 11], 0x00FF0000u);

    veltrane::test::TempDir dir;
    std::string path = dir.File("window.png");
    ASSERT_TRUE(headless->SavePresentedPng(window, path));
    png_image image;
    std::memset(&image, 0, sizeof(image));
    // libpng refuses the image unless the version is set, and the rest of the structure has to be
    // zero before reading begins.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    // On a little-endian machine the bytes B, G, R, A form the same 32-bit value as the window's
    // pixels. The comparison covers the top byte too, so the saved file has to keep it.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> read(static_cast<size_t>(image.width) * image.height);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
    EXPECT_EQ(read, shown);

    YDrawer& drawer = system->GetDrawer(*record);
    // Outside a paint the drawer is clipped to the whole window, not to the last dirty area.
    EXPECT_EQ(drawer.GetClipRect(), (YPixelRect{0, 0, 39, 29}));
    YBitmap shot;
    ASSERT_TRUE(system->GetScreenShot(*record, shot));
    // The window's own pixel has 0 in its top byte; the screenshot sets it to 0xFF, so the picture
    // is opaque.
    EXPECT_EQ(shot.Pixel(11, 5), 0xFFFF0000u);
    EXPECT_EQ(shot.Pixel(0, 0) >> 24, 0xFFu);
    // Taking the screenshot repainted the window in full, where the last paint before it covered
    // only the small area.
    EXPECT_EQ(client.lastDirty, (YPixelRect{0, 0, 39, 29}));
}

TEST_F(WindowSystemTest, WorkAreasAndScalesFollowTheMonitors) {
    // The monitors differ in work area and in resolution, so a result taken from the wrong one
    // shows.
    headless->SetMonitors({Monitor{{0, 0, 1919, 1079}, {0, 0, 1919, 1039}, 144.0},
                           Monitor{{1920, 0, 3199, 1023}, {1920, 30, 3199, 1023}, 96.0}});
    EXPECT_EQ(system->GetWorkArea(100, 100), (ScreenRect{0, 0, 1919, 1039}));
    EXPECT_EQ(system->GetWorkArea(2000, 500), (ScreenRect{1920, 30, 3199, 1023}));
    EXPECT_EQ(system->GetWorkArea(5000, 2000), (ScreenRect{1920, 30, 3199, 1023}));  // nearest
    // Without a window the first monitor is used.
    EXPECT_EQ(system->GetWorkAreaOfWindow(0), (ScreenRect{0, 0, 1919, 1039}));
    RecordingClient client;
    WindowId window = Create(client, 100, 100);
    system->MoveWindow(window, 2500, 400);
    EXPECT_EQ(system->GetWorkAreaOfWindow(window), (ScreenRect{1920, 30, 3199, 1023}));
    // 144 / 96 gives 1.5. The window is on the 96 monitor by now, so the base scale comes from the
    // first monitor and not from the window's.
    EXPECT_DOUBLE_EQ(system->GetBaseScale(), 1.5);
    headless->SetMonitors({Monitor{{0, 0, 99, 99}, {0, 0, 99, 99}, 72.0}});
    // 72 / 96 would be 0.75, but the scale does not go below 1.
    EXPECT_DOUBLE_EQ(system->GetBaseScale(), 1.0);
    EXPECT_DOUBLE_EQ(system->GetWindowScale(window), 1.0);
    // A scale the server reports for the window itself takes precedence over the one from the
    // monitor.
    headless->SetWindowScale(window, 2.0);
    EXPECT_DOUBLE_EQ(system->GetWindowScale(window), 2.0);
}

// Maximised, a window fills the work area of the monitor holding its centre and its back buffer
// follows; restored, it gets its rectangle back. The program's icon goes to every window, the
// ones made before it was set too, and never to a background window.
TEST_F(WindowSystemTest, MaximiseFillsTheWindowsMonitorAndEveryWindowCarriesTheIcon) {
    headless->SetMonitors({Monitor{{0, 0, 1919, 1079}, {0, 0, 1919, 1039}, 96.0},
                           Monitor{{1920, 0, 3199, 1023}, {1920, 30, 3199, 1023}, 96.0}});
    RecordingClient client;
    WindowId window = Create(client, 300, 200);
    // The window now covers 2500 to 2799, which puts its centre on the second monitor.
    system->MoveWindow(window, 2500, 400);
    system->MaximizeWindow(window);
    // The back buffer is compared only after a pump, which lets the size change reach the window
    // system.
    system->PumpMessages();
    EXPECT_TRUE(system->IsWindowMaximized(window));
    EXPECT_EQ(headless->Frame(window), (ScreenRect{1920, 30, 3199, 1023}));
    // Edges are inclusive: 3199 - 1920 + 1 = 1280.
    EXPECT_EQ(system->Find(window)->backBuffer.Width(), 1280);
    system->RestoreWindow(window);
    system->PumpMessages();
    EXPECT_FALSE(system->IsWindowMaximized(window));
    // The position from before maximising returns with the size: 2500 + 300 - 1 = 2799 and 400 +
    // 200 - 1 = 599.
    EXPECT_EQ(headless->Frame(window), (ScreenRect{2500, 400, 2799, 599}));
    EXPECT_EQ(system->Find(window)->backBuffer.Width(), 300);

    // Starting at -1 shows that the 0 below was written by the call and is not a leftover.
    int32_t w = -1, h = -1;
    headless->IconSize(window, w, h);
    EXPECT_EQ(w, 0);
    YBitmap icon({16, 12});
    system->SetWindowIcon(icon);
    headless->IconSize(window, w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 12);
    RecordingClient later;
    WindowId second = Create(later, 50, 50);
    headless->IconSize(second, w, h);
    EXPECT_EQ(w, 16);
    const WindowId background = system->CreateBackgroundWindow();
    headless->IconSize(background, w, h);
    EXPECT_EQ(w, 0);
    system->DestroyBackgroundWindow(background);
}

TEST_F(WindowSystemTest, PointerClipboardCursorsAndWindowState) {
    RecordingClient client;
    WindowId window = Create(client, 100, 100);
    system->MoveWindow(window, 200, 300);
    // Screen coordinates: with the window at 200, 300 this is the point 50, 20 inside it.
    EXPECT_TRUE(system->WarpPointer(250, 320));
    int32_t x = 0, y = 0;
    EXPECT_TRUE(system->GetMousePosition(window, x, y));
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 20);
    headless->SetWarpRefused(true);
    EXPECT_FALSE(system->WarpPointer(0, 0));

    // Text stored with 13 can be read with 1, accents included, while 2 is refused.
    EXPECT_TRUE(system->SetClipboardText(13, Utf8("n\xC3\xA4me")));
    YString text;
    EXPECT_TRUE(system->GetClipboardText(1, text));
    EXPECT_EQ(ToNative(text), "n\xC3\xA4me");
    EXPECT_FALSE(system->SetClipboardText(2, "x"));
    headless->SetClipboardFails(true);
    EXPECT_FALSE(system->GetClipboardText(1, text));

    system->SetCursor(12);
    EXPECT_EQ(headless->Cursor(), 12);
    YBitmap arrow({4, 4});
    // A bitmap wins over the number, and the server then reports -1 as its cursor.
    system->SetCursor(99, &arrow, 1, 1, 128);
    EXPECT_EQ(headless->Cursor(), -1);
    // An unknown number without a bitmap falls back to cursor 0.
    system->SetCursor(99, nullptr);
    EXPECT_EQ(headless->Cursor(), 0);

    system->SetTitle(window, Utf8("T\xC3\xADtulo"));
    EXPECT_EQ(headless->Title(window), "T\xC3\xADtulo");
    system->MaximizeWindow(window);
    EXPECT_EQ(headless->State(window), veltrane::platform::display::WindowState::kMaximized);
    system->RestoreWindow(window);
    EXPECT_EQ(headless->State(window), veltrane::platform::display::WindowState::kNormal);
    EXPECT_EQ(system->GetForegroundWindow(), window);
    system->ShowWindow(window, false);
    EXPECT_FALSE(system->IsWindowVisible(window));

    system->RegisterDropTarget(window, true);
    EXPECT_TRUE(headless->AcceptsDrops(window));
    ServerEvent drop;
    drop.type = ServerEvent::kDropFiles;
    drop.window = window;
    drop.x = 4;
    // The space in the name checks that one path is not split into two.
    drop.files = {"/tmp/a b.wav"};
    headless->Inject(drop);
    ServerEvent close;
    close.type = ServerEvent::kCloseRequest;
    close.window = window;
    headless->Inject(close);
    system->PumpMessages();
    ASSERT_EQ(client.files.size(), 1u);
    EXPECT_EQ(ToNative(client.files[0]), "/tmp/a b.wav");
    EXPECT_EQ(client.dropX, 4);
    EXPECT_EQ(client.closeRequests, 1);
}

TEST_F(WindowSystemTest, BackgroundWindowsAreHiddenToolWindowsOrFailWithTheirMessage) {
    WindowId background = system->CreateBackgroundWindow();
    EXPECT_FALSE(system->IsWindowVisible(background));
    // Edges are inclusive, so a difference of 0 means a window one pixel wide.
    EXPECT_EQ(system->Server().Frame(background).right - system->Server().Frame(background).left, 0);
    system->DestroyBackgroundWindow(background);
    // Zero is accepted and does nothing, so callers need not check whether they have a window.
    system->DestroyBackgroundWindow(0);
    EXPECT_TRUE(headless->Windows().empty());
    // Only the next creation fails, which makes the call below throw its own message.
    headless->FailNextCreations(1);
    try {
        system->CreateBackgroundWindow();
        ADD_FAILURE() << "no throw";
    } catch (const YException& e) {
        EXPECT_EQ(ToNative(e.Message()), "Could not create temporary background window.");
    }
}

// An OpenGL drawer double: records its calls and paints into its own bitmap.
class FakeOpenGL : public YWindowOpenGL {
public:
    explicit FakeOpenGL(bool works) : works_(works) {}
    bool CreateContext(const veltrane::platform::display::NativeSurface& surface) override {
        // Succeeds only for a headless surface, so the test also notices if the window system
        // passes on the wrong kind.
        context_ = works_ && surface.kind == veltrane::platform::display::NativeSurface::kHeadless;
        return context_;
    }
    // Tests look for this text in the warning and in the log.
    YString ErrorText() const override { return "no pixel format"; }
    bool HasContext() const override { return context_; }
    void ReleaseContext() override { context_ = false; }
    YDrawer& Drawer() override { return drawer_; }
    void BeginPaint(int32_t width, int32_t height, double, double) override {
        // The bitmap gets its size before the drawer is pointed at it. Until the first paint the
        // drawer has no target.
        bitmap_.SetSize({width, height});
        drawer_.SetTarget(&bitmap_);
        ++frames;
    }
    void EndPaint() override {}
    bool GetScreenShot(YBitmap& target) override {
        target = bitmap_;
        return true;
    }
    int frames = 0;

private:
    bool works_;
    bool context_ = false;
    YBitmap bitmap_;
    // Declared after the bitmap and therefore destroyed before it, so its target outlives it.
    YDrawerToYBitmap drawer_;
};

class AttachingClient : public RecordingClient {
public:
    // Keeps a plain pointer; the window record owns the drawer. Null means that nothing was
    // attached.
    void AttachOpenGL(YWindowOpenGL& drawer) override { attached = &drawer; }
    YWindowOpenGL* attached = nullptr;
};

TEST_F(WindowSystemTest, OpenGLWindowsAttachOrFallBackToSoftwareWithTheWarning) {
    bool gpu = true;
    bool works = true;
    // The second function is the switch-off, called when a context fails, so that later windows do
    // not try again.
    system->SetOpenGLPredicate([&] { return gpu; }, [&] { gpu = false; });
    // Captures works by reference, so changing it below affects the next window and leaves the
    // first one with its context.
    system->SetOpenGLService([&] { return std::make_unique<FakeOpenGL>(works); });
    AttachingClient good;
    WindowId window = Create(good, 16, 16);
    auto record = system->Find(window);
    ASSERT_NE(good.attached, nullptr);
    EXPECT_TRUE(record->UsesOpenGL());
    EXPECT_EQ(&system->GetDrawer(*record), &record->openGL->Drawer());
    system->Invalidate(window, {1, 1, 2, 2});
    system->PumpMessages();
    EXPECT_EQ(good.lastDirty, (YPixelRect{0, 0, 15, 15}));  // OpenGL windows paint whole
    // Exactly one paint so far: attaching alone draws nothing.
    EXPECT_EQ(static_cast<FakeOpenGL&>(*record->openGL).frames, 1);

    works = false;
    AttachingClient fallback;
    WindowId second = Create(fallback, 16, 16);
    EXPECT_EQ(fallback.attached, nullptr);
    EXPECT_FALSE(gpu);
    EXPECT_TRUE(FellBackWithGpuWarning(second, "no pixel format"));
}

// A predicate that turns OpenGL down once the first context is made (the driver showed it only
// emulates a GPU) leaves the window in software: no warning, no switch-off, nothing attached.
TEST_F(WindowSystemTest, AContextThePredicateTurnsDownLeavesTheWindowInSoftwareQuietly) {
    // The predicate has to be asked again after the service has run: its first answer is yes, and
    // only making the drawer turns it to no.
    bool emulated = false, switchedOff = false;
    system->SetOpenGLPredicate([&] { return !emulated; }, [&] { switchedOff = true; });
    system->SetOpenGLService([&] {
        emulated = true;  // what the first context tells
        return std::make_unique<FakeOpenGL>(true);
    });
    AttachingClient client;
    WindowId window = Create(client, 16, 16);
    EXPECT_EQ(client.attached, nullptr);
    EXPECT_FALSE(system->Find(window)->UsesOpenGL());
    // The drawer that was made is let go, not kept unused in the record.
    EXPECT_EQ(system->Find(window)->openGL, nullptr);
    EXPECT_FALSE(switchedOff);
    EXPECT_TRUE(headless->Warnings().empty());
}

// Where the server cannot show the GPU warning, the fallback box shows it from the next loop,
// and the context's error is logged either way.
TEST_F(WindowSystemTest, AnUnshownGpuWarningGoesToTheFallbackBoxAndTheErrorToTheLog) {
    bool gpu = true;
    system->SetOpenGLPredicate([&] { return gpu; }, [&] { gpu = false; });
    system->SetOpenGLService([] { return std::make_unique<FakeOpenGL>(false); });
    std::vector<std::string> logged, boxes;
    system->SetOpenGLFailureLog([&](const YString& line) { logged.push_back(ToNative(line)); });
    system->SetWarningFallback([&](const YString&, const YString& text) { boxes.push_back(ToNative(text)); });
    // The server now refuses warning boxes, which is what brings in the fallback.
    headless->SetWarningsRefused(true);
    AttachingClient client;
    Create(client, 16, 16);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "OpenGL context failed, drawing in software: no pixel format");
    EXPECT_TRUE(boxes.empty()) << "not while the window is being made";
    // The box waits for a later loop, so the clock has to move and a pump has to run before it
    // appears.
    headless->AdvanceClock(5);
    system->PumpMessages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Sorry, your system is out of GPU resources.", 0), 0u);
    EXPECT_NE(boxes[0].find("\n\nInformation: no pixel format"), std::string::npos);
    // A second round, to show that the waiting warning was removed once shown.
    headless->AdvanceClock(5);
    system->PumpMessages();
    EXPECT_EQ(boxes.size(), 1u) << "shown once";
    EXPECT_TRUE(headless->Warnings().empty());

    headless->SetWarningsRefused(false);  // a box the server shows needs no fallback
    system->ShowWarning(YString("t"), YString("x"));
    headless->AdvanceClock(5);
    system->PumpMessages();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(headless->Warnings().size(), 1u);
}

}  // namespace

namespace {

TEST(WindowServerChoice, HeadlessWhenAskedOrWithoutADisplay) {
    struct Case {
        const char* headless;
        // The request wins even with a display present, and an empty DISPLAY counts as none.
        const char* display;
    } cases[] = {{"1", ":0"}, {nullptr, nullptr}, {"0", ""}};
    const char* oldDisplay = std::getenv("DISPLAY");
    // The values are copied because changing the environment can invalidate what getenv returned.
    // Afterwards the pointers only tell whether a variable was set.
    std::string keep = oldDisplay ? oldDisplay : "";
    const char* oldWayland = std::getenv("WAYLAND_DISPLAY");
    std::string keepWayland = oldWayland ? oldWayland : "";
    // Removed so that DISPLAY alone decides whether there is a screen.
    unsetenv("WAYLAND_DISPLAY");
    for (const Case& c : cases) {
        c.headless ? setenv("VELTRANE_HEADLESS", c.headless, 1) : unsetenv("VELTRANE_HEADLESS");
        c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        EXPECT_STREQ(veltrane::platform::display::CreateWindowServer()->Name(), "headless")
            << (c.headless ? c.headless : "-") << " " << (c.display ? c.display : "-");
    }
    unsetenv("VELTRANE_HEADLESS");
    // The checks above do not abort the test on failure, so these lines still run and later tests
    // see the former display settings.
    oldDisplay ? setenv("DISPLAY", keep.c_str(), 1) : unsetenv("DISPLAY");
    if (oldWayland) setenv("WAYLAND_DISPLAY", keepWayland.c_str(), 1);
}

}  // namespace
