// The manager window on a real X server (a private Xvfb, Mesa's llvmpipe): drawn through OpenGL
// it shows on the screen what software drawing shows, within the OpenGL drawer's tolerances; a
// context that cannot be made falls back to software with the GPU warning; a resized window is
// drawn at its new size.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editors/signal_generator/signal_generator_editor.h"
#include "graphics/gl/opengl_shared.h"
#include "gui/window/gpu_settings.h"
#include "gui/control/windows.h"
#include "gui/startup/windows_module.h"
#include "platform/display/gl_context.h"
#include "platform/display/x11_errors.h"
#include "tests/app/manager/manager_window_fixture.h"
#include "tests/graphics/gl/gl_fixture.h"
#include "tests/gui/window/xvfb_session.h"
#include "tests/support/scoped_environment.h"

using namespace veltrane;

namespace {

using namespace managertest;
namespace display = veltrane::platform::display;

/// The SDL server with its warning boxes recorded instead of shown (a box waits for a click).
class RecordingWarnings final : public display::WindowServer {
public:
    explicit RecordingWarnings(std::unique_ptr<display::WindowServer> real) : real_(std::move(real)) {}
    const char* Name() const override { return real_->Name(); }
    void SetEventSink(display::EventSink sink) override { real_->SetEventSink(std::move(sink)); }
    int64_t NowMs() override { return real_->NowMs(); }
    bool VirtualClock() const override { return real_->VirtualClock(); }
    display::WindowId CreateWindow(const display::WindowParams& params) override { return real_->CreateWindow(params); }
    void DestroyWindow(display::WindowId window) override { real_->DestroyWindow(window); }
    void Present(display::WindowId window, const uint32_t* pixels, int32_t width, int32_t height,
                 const display::ScreenRect* rects, int32_t count) override {
        real_->Present(window, pixels, width, height, rects, count);
    }
    void SetTitle(display::WindowId window, const std::string& title) override { real_->SetTitle(window, title); }
    void Move(display::WindowId window, int32_t x, int32_t y) override { real_->Move(window, x, y); }
    void Resize(display::WindowId window, int32_t width, int32_t height) override { real_->Resize(window, width, height); }
    display::ScreenRect Frame(display::WindowId window) override { return real_->Frame(window); }
    void SetState(display::WindowId window, display::WindowState state) override { real_->SetState(window, state); }
    display::WindowState State(display::WindowId window) override { return real_->State(window); }
    void Show(display::WindowId window, bool visible) override { real_->Show(window, visible); }
    bool IsVisible(display::WindowId window) override { return real_->IsVisible(window); }
    void Raise(display::WindowId window) override { real_->Raise(window); }
    void SetHitAreas(display::WindowId window, const display::HitAreas& areas) override {
        real_->SetHitAreas(window, areas);
    }
    void SetMinimumSize(display::WindowId window, int32_t width, int32_t height) override {
        real_->SetMinimumSize(window, width, height);
    }
    void SetIcon(display::WindowId window, const uint32_t* pixels, int32_t width, int32_t height) override {
        real_->SetIcon(window, pixels, width, height);
    }
    display::WindowId Foreground() override { return real_->Foreground(); }
    double WindowScale(display::WindowId window) override { return real_->WindowScale(window); }
    void AcceptDrops(display::WindowId window, bool accept) override { real_->AcceptDrops(window, accept); }
    std::vector<display::Monitor> Monitors() override { return real_->Monitors(); }
    void PointerPosition(int32_t& x, int32_t& y) override { real_->PointerPosition(x, y); }
    bool WarpPointer(int32_t x, int32_t y) override { return real_->WarpPointer(x, y); }
    uint8_t Modifiers() override { return real_->Modifiers(); }
    void SetCursor(int32_t kind) override { real_->SetCursor(kind); }
    void SetCustomCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY) override {
        real_->SetCustomCursor(pixels, width, height, hotX, hotY);
    }
    bool SetClipboardText(const std::string& text) override { return real_->SetClipboardText(text); }
    bool GetClipboardText(std::string& text) override { return real_->GetClipboardText(text); }
    int OpenClipboard(std::string& detail) override { return real_->OpenClipboard(detail); }
    void CloseClipboard() override { real_->CloseClipboard(); }
    int PutClipboardData(uint32_t format, const uint8_t* bytes, size_t size, std::string& detail) override {
        return real_->PutClipboardData(format, bytes, size, detail);
    }
    int TakeClipboardData(uint32_t format, std::vector<uint8_t>& bytes, std::string& detail) override {
        return real_->TakeClipboardData(format, bytes, detail);
    }
    bool ShowWarning(const std::string&, const std::string& text) override {
        warnings.push_back(text);
        return true;
    }
    display::NativeSurface Surface(display::WindowId window) override { return real_->Surface(window); }

    std::vector<std::string> warnings;

private:
    std::unique_ptr<display::WindowServer> real_;
};

class ManagerWindowGlTest : public ManagerWindowTest {
protected:
    static void SetUpTestSuite() {
        ManagerWindowTest::SetUpTestSuite();
        g_session = new windowtest::XvfbSession("1920x1080x24");
    }
    static void TearDownTestSuite() {
        delete g_session;
        g_session = nullptr;
        ManagerWindowTest::TearDownTestSuite();
    }

    void SetUp() override {
        if (!g_session->SkipReason().empty()) GTEST_SKIP() << "no display: " << g_session->SkipReason();
        displayName = std::make_unique<windowtest::DisplayOverride>(g_session->DisplayName());
        auto sdl = display::CreateSdlWindowServer();
        if (sdl == nullptr) GTEST_SKIP() << "no display: SDL could not open " << g_session->DisplayName();
        auto recording = std::make_unique<RecordingWarnings>(std::move(sdl));
        server = recording.get();
        // The headless GUI of the fixture gives way to the real display's.
        system->SetModalRunHook(nullptr);
        GuiContext().windowSystem = nullptr;
        system = std::make_unique<YWindowSystem>(std::move(recording), &guiLock);
        headless = nullptr;
        GuiContext().windowSystem = system.get();
        system->SetModalRunHook([this](display::WindowId id) { system->EndModalLoop(id, 2); });
        // The tests' Xvfb has only Mesa's software rasteriser, which the program would not use.
        forceOpenGL = std::make_unique<veltrane::test::ScopedEnvironment>(veltrane::test::kForceOpenGL, "1");
        InstallGpuSwitch(*system);
        InstallOpenGLDrawing(*system);
        GPUEnabled() = 1;
    }

    void TearDown() override {
        forceOpenGL.reset();
        window.reset();
        ReleaseGlobalOpenGL();  // what ~YWindows runs at the GUI's end
        GlobalGuiSettings().Reset(false);
    }

    /// Pumps until `done` holds or five seconds pass.
    template <typename Done>
    bool PumpUntil(Done done) {
        for (int i = 0; i < 500; ++i) {
            system->PumpMessages();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    /// Builds the manager window with "Enable" at `enable`, shows it at the screen's top-left
    /// corner and answers its image as the window system reads it back.
    YBitmap Show(int32_t enable) {
        GlobalGuiSettings().enable = enable;
        PublishCatalogue();
        EXPECT_EQ(Build(), "");
        if (window == nullptr) return YBitmap();
        window->active = true;  // an inactive OpenGL window gets the style's overlay
        const display::WindowId id = window->Native()->handle;
        system->MoveWindow(id, 0, 0);
        system->ShowWindow(id, true);
        PumpUntil([&] { return system->Server().IsVisible(id); });
        YBitmap shot;
        EXPECT_TRUE(system->GetScreenShot(*window->Native(), shot));
        return shot;
    }

    /// True once the screen shows the image at the window's place (every pixel within `near`
    /// of it; the X server keeps no alpha).
    bool OnScreen(const YBitmap& image, int32_t near = 0) {
        const display::WindowId id = window->Native()->handle;
        return PumpUntil([&] {
            const display::ScreenRect frame = system->Server().Frame(id);
            const int32_t w = std::min(image.Width(), 1920 - frame.left);
            const int32_t h = std::min(image.Height(), 1080 - frame.top);
            if (w <= 0 || h <= 0) return false;
            const std::vector<uint32_t> shown = g_session->Grab(frame.left, frame.top, w, h);
            if (shown.size() != static_cast<size_t>(w) * h) return false;
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    const uint32_t a = shown[static_cast<size_t>(y) * w + x], b = image.Pixel(x, y);
                    for (int shift = 0; shift < 24; shift += 8) {
                        if (std::abs(static_cast<int32_t>((a >> shift) & 0xFF) -
                                     static_cast<int32_t>((b >> shift) & 0xFF)) > near)
                            return false;
                    }
                }
            }
            return true;
        });
    }

    static inline windowtest::XvfbSession* g_session = nullptr;
    std::unique_ptr<windowtest::DisplayOverride> displayName;
    std::unique_ptr<veltrane::test::ScopedEnvironment> forceOpenGL;
    RecordingWarnings* server = nullptr;
};

TEST_F(ManagerWindowGlTest, DrawnThroughOpenGLItShowsWhatSoftwareShows) {
    const YBitmap software = Show(0);
    ASSERT_FALSE(window->Native()->UsesOpenGL());
    EXPECT_TRUE(OnScreen(software));
    window.reset();

    const YBitmap gpu = Show(1);
    if (!window->Native()->UsesOpenGL()) {
        const std::string why = server->warnings.empty() ? "no warning" : server->warnings[0];
        if (GlContextRequired()) FAIL() << "no OpenGL context: " << why;
        GTEST_SKIP() << "no OpenGL context: " << why;
    }
    EXPECT_TRUE(server->warnings.empty());
    ASSERT_EQ(gpu.Size(), software.Size());
    if (const char* keep = std::getenv("VELTRANE_KEEP_SHOTS")) {  // for a person to look at
        software.SavePngFile(Y(std::string(keep) + "/manager-software.png"));
        gpu.SavePngFile(Y(std::string(keep) + "/manager-opengl.png"));
    }
    // The drawer's documented tolerance: within 2, a one-pixel rim of anti-aliased edges within
    // 128 (ComparePixelsNear measures each pixel against its closest neighbour). Caption text is
    // the exception: it blends in a colour mode, which this drawer paints as alpha blending, so
    // only its glyph pixels may differ more.
    const PixelDifference d = ComparePixelsNear(gpu, software);
    EXPECT_LT(d.beyondTwo, gpu.Width() * gpu.Height() / 100) << d.beyondTwo << " pixels; " << Describe(d);
    // The frame reached the X window itself, not only the framebuffer object.
    EXPECT_TRUE(OnScreen(gpu));
}

TEST_F(ManagerWindowGlTest, WithoutAContextItFallsBackToSoftwareWithTheGpuWarning) {
    display::FailGlCall(display::GlCall::kCreateSharedContext, 0x3003 /* EGL_BAD_ALLOC */);
    const YBitmap shot = Show(1);
    display::FailGlCall(display::GlCall::kCreateSharedContext, 0, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->Native()->UsesOpenGL());
    EXPECT_EQ(GlobalGuiSettings().enable, 0) << "GPU drawing is off for the rest of the run";
    ASSERT_EQ(server->warnings.size(), 1u);
    EXPECT_EQ(server->warnings[0].rfind("Sorry, your system is out of GPU resources.", 0), 0u);
    EXPECT_NE(server->warnings[0].find("\n\nInformation: Error creating OpenGL context. EGL_BAD_ALLOC"), std::string::npos)
        << server->warnings[0];
    EXPECT_TRUE(OnScreen(shot));
}

TEST_F(ManagerWindowGlTest, AResizedOpenGLWindowIsDrawnAtItsNewSize) {
    const YBitmap before = Show(1);
    if (!window->Native()->UsesOpenGL()) {
        if (GlContextRequired()) FAIL() << "no OpenGL context";
        GTEST_SKIP() << "no OpenGL context";
    }
    const display::WindowId id = window->Native()->handle;
    const int32_t width = before.Width() + 160, height = before.Height() + 90;
    system->Server().Resize(id, width, height);
    ASSERT_TRUE(PumpUntil([&] { return window->Width() == width && window->Height() == height; }));
    YBitmap after;
    ASSERT_TRUE(system->GetScreenShot(*window->Native(), after));
    EXPECT_EQ(after.Size(), (YPixelSize{width, height}));
    // The grown strip is painted (a new framebuffer texture starts black), and the screen shows
    // the frame at the new size.
    int32_t painted = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = before.Width(); x < width; ++x) painted += (after.Pixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
    EXPECT_GT(painted, 160 * height / 2);
    EXPECT_TRUE(OnScreen(after));
}

// The signal generator's tool windows open and close over their editor on the display as its
// buttons and the screenshot stage do it, drawn through OpenGL, while another thread calls the
// server: no request addresses a window destroyed meanwhile (the X server would answer BadWindow)
// and nothing waits for one (the server still answers after it all).
TEST_F(ManagerWindowGlTest, ToolWindowsOpenAndCloseOnTheDisplay) {
    namespace editors = veltrane::editors;
    InstallManagerStartupServices();
    GlobalGuiSettings().enable = 1;  // drawn through OpenGL
    const int64_t dropped = display::DroppedSendEventErrors();
    auto host = std::make_unique<YPlainControl>(GuiContext().rootContainer, Y("ToolWindows_Host"));
    host->CreateWindow(nullptr, Y("Signal generator"), 0, 0, 900, 420);
    auto* editor = new editors::SignalGeneratorEditor(host.get(), Y("sg"));
    host->SetClientControl(editor);
    host->ShowWindow();
    ASSERT_TRUE(PumpUntil([&] { return system->Server().IsVisible(host->Native()->handle); }));
    // Another thread asks the server meanwhile, as the worker's progress does: each call wakes
    // the display thread.
    std::atomic<bool> done{false};
    std::thread caller([&] {
        while (!done) {
            int32_t px = 0, py = 0;
            system->Server().PointerPosition(px, py);
        }
    });
    const editors::GeneratorWindowKind kinds[] = {editors::GeneratorWindowKind::kAdvancedSettings,
                                                  editors::GeneratorWindowKind::kCustomShape,
                                                  editors::GeneratorWindowKind::kHarmonicsGenerator};
    for (int32_t round = 0; round < 3; ++round) {
        for (const editors::GeneratorWindowKind kind : kinds) {
            std::unique_ptr<YControl> shown = editors::MakeGeneratorWindow(kind, editor->Generator(), *editor);
            shown->ShowWindow();
            const display::WindowId id = shown->Native()->handle;
            EXPECT_TRUE(PumpUntil([&] { return system->Server().IsVisible(id); }));
            shown->Invalidate();
            system->PumpMessages();
            shown->CloseWindow();
            shown.reset();
            system->PumpMessages();
        }
        // The editor's own buttons: open, then close again by the same button.
        YEventArgs32B click;
        for (int32_t press = 0; press < 2; ++press) {
            editor->OnEditCustomShape(click);
            editor->OnGeneratorButton(click);
            editor->OnAdvancedButton(click);
            system->PumpMessages();
        }
    }
    done = true;
    caller.join();
    host->CloseWindow();
    host.reset();
    int32_t passes = 0;
    PumpUntil([&] { return ++passes >= 30; });
    EXPECT_EQ(display::DroppedSendEventErrors(), dropped);
    int32_t x = -1, y = -1;
    system->Server().PointerPosition(x, y);
    EXPECT_GE(x, 0);
}

}  // namespace
