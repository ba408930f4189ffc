/*
 * Exercises the GUI's process-wide services on a headless window system: GPU settings and their
 * file, the frame tick, the style registry, popups and cursors, the choice between OpenGL and
 * software drawing, silent runs and message boxes. Time is simulated: a test moves the server's
 * clock and pumps messages, so timers fire at exact milliseconds. Hooks for OpenGL, warnings and
 * modal runs are installed on the window system, and a window created afterwards shows their
 * effect. The global settings, the GPU switch, the style factory and the silent flag are shared by
 * the whole process, so tests that change them put them back before they end.
 */
#include "gui/control/windows.h"
#include "gui/startup/windows_module.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "tests/support/flat_style.h"
#include "graphics/gl/opengl_shared.h"
#include "gui/control/window_opengl.h"
#include "gui/window/gpu_settings.h"
#include "io/text/variant.h"
#include "platform/module_services.h"
#include "platform/display/gl_context.h"
#include "tests/graphics/gl/gl_fixture.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "xml/dom/xml_node.h"
#include "xml/ybx/ybx.h"

using namespace veltrane;

namespace {

using controltest::GuiFixture;
using controltest::SolidControl;
using veltrane::test::kForceOpenGL;
using veltrane::test::ScopedEnvironment;

// Just the C string is passed on, so the text ends at its first zero byte.
YString Utf8Text(const std::string& utf8) {
    YString out;
    out.AssignUtf8(utf8.c_str());
    return out;
}

// Binary mode keeps the bytes as they are for comparison. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A missing file counts as a successful load that yields the defaults, with Enable taken from the
// last argument. The same object is loaded twice, so Enable going from 1 to 0 shows that a load
// replaces earlier values.
TEST(GpuSettingsTest, DefaultsFollowTheDisplayAndFpsIsClamped) {
    veltrane::test::TempDir dir;
    GpuSettings settings;
    EXPECT_TRUE(LoadGpuSettings(settings, Utf8Text(dir.File("missing.xml")), true));
    EXPECT_EQ(settings.enable, 1);
    EXPECT_TRUE(LoadGpuSettings(settings, Utf8Text(dir.File("missing.xml")), false));
    EXPECT_EQ(settings.enable, 0);
    EXPECT_EQ(settings.fps, 40);
    EXPECT_TRUE(settings.usePerformanceCores);
    EXPECT_TRUE(settings.enablePluginKeyboardInput);
    EXPECT_FALSE(settings.rightClickDefault);
    EXPECT_FALSE(settings.tabletMode);
    EXPECT_EQ(settings.secretFeatures, 0);
    EXPECT_NE(ToNative(settings.SampleRoot()).find("Samples"), std::string::npos);

    // The rate is held between 1 and 1000. Text that is no number gives 1, neither the default of
    // 40 nor the 1000 left by the row before it.
    struct Case {
        const char* fps;
        int32_t expected;
    } cases[] = {{"0", 1}, {"-5", 1}, {"1", 1}, {"60", 60}, {"1000", 1000}, {"5000", 1000}, {"x", 1}};
    for (const Case& c : cases) {
        const std::string path = dir.File("fps.xml");
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before it is loaded. Opening it again for the next row truncates the old text.
        std::ofstream(path) << "<GPU FPS=\"" << c.fps << "\"/>";
        ASSERT_TRUE(LoadGpuSettings(settings, Utf8Text(path), true));
        EXPECT_EQ(settings.fps, c.expected) << c.fps;
    }
}

TEST(GpuSettingsTest, RoundTripKeepsUnknownAttributesAndNeverWritesSecretFeatures) {
    veltrane::test::TempDir dir;
    const std::string path = dir.File("GPU.xml");
    std::ofstream(path) << "<GPU Enable=\"2\" FPS=\"60\" TabletMode=\"1\" SecretFeatures=\"3\" Custom=\"kept\" "
                           "SampleRoot=\"/samples\" ColorizeWidgets=\"0\"/>";
    GpuSettings settings;
    ASSERT_TRUE(LoadGpuSettings(settings, Utf8Text(path), true));
    EXPECT_EQ(settings.enable, 2);
    EXPECT_EQ(settings.fps, 60);
    EXPECT_TRUE(settings.tabletMode);
    EXPECT_EQ(settings.secretFeatures, 3);
    EXPECT_EQ(settings.SampleRoot(), YString("/samples"));
    EXPECT_FALSE(settings.colorizeWidgets);

    settings.fps = 30;
    settings.rightClickDefault = true;
    // The file must still say 3 after the save, whatever value is held in memory.
    settings.secretFeatures = 9;  // read only
    // Saving over the existing file keeps attributes the settings do not know, such as Custom.
    SaveGpuSettings(settings, Utf8Text(path));
    YXmlNode saved("x");
    saved.LoadFile(Utf8Text(path));
    YString custom;
    EXPECT_EQ(saved.GetAttributeText(custom, YHashedName::FromLiteral("Custom"), YString()), YString("kept"));
    YString secret;
    EXPECT_EQ(saved.GetAttributeText(secret, YHashedName::FromLiteral("SecretFeatures"), YString()), YString("3"));
    GpuSettings again;
    // The display argument is false here, yet Enable comes back as 2: a value in the file goes
    // before the display's default.
    ASSERT_TRUE(LoadGpuSettings(again, Utf8Text(path), false));
    EXPECT_EQ(again.fps, 30);
    EXPECT_TRUE(again.rightClickDefault);
    EXPECT_EQ(again.enable, 2);
    EXPECT_EQ(again.secretFeatures, 3);
    EXPECT_EQ(again.SampleRoot(), YString("/samples"));

    // The file still holds "/samples" from the save before, so this save has to remove the
    // attribute and not merely skip writing it.
    settings.Reset(true);  // the default sample root is not written
    SaveGpuSettings(settings, Utf8Text(path));
    YXmlNode plain("x");
    plain.LoadFile(Utf8Text(path));
    EXPECT_FALSE(plain.HasAttribute(YHashedName::FromLiteral("SampleRoot")));
}

// A file that cannot be parsed makes the load answer false and sets every checked value to its
// default. The rate becomes 40, not the 99 held before and not the 10 that stands in the readable
// part. The file's bytes are compared too, because a user's damaged settings must not be
// overwritten by a load.
TEST(GpuSettingsTest, ADamagedFileGivesTheDefaultsAndIsLeftAlone) {
    veltrane::test::TempDir dir;
    const std::string path = dir.File("GPU.xml");
    const std::string damaged = "<GPU FPS=\"10\" Enable=";
    std::ofstream(path) << damaged;
    GpuSettings settings;
    settings.fps = 99;
    EXPECT_FALSE(LoadGpuSettings(settings, Utf8Text(path), true));
    EXPECT_EQ(settings.fps, 40);
    EXPECT_EQ(settings.enable, 1);
    EXPECT_EQ(ReadAll(path), damaged);
}

class WindowsTest : public ::testing::Test, public GuiFixture {
protected:
    // The global settings outlive a test: each starts from, and leaves, the defaults.
    WindowsTest() {
        GlobalGuiSettings().Reset(false);
        windows = std::make_unique<YWindows>(&guiLock, &styleLock);
    }
    // The windows object goes first, so the settings it may use are reset after it has finished
    // with them.
    ~WindowsTest() override {
        windows.reset();
        GlobalGuiSettings().Reset(false);
    }
    // Moves the simulated clock and then pumps until nothing is left, so work that messages post
    // while being handled is also done on return. Tests that need to see a state between two
    // messages pump by hand instead.
    void Advance(int64_t ms) {
        headless->AdvanceClock(ms);
        while (system->PumpMessages() > 0) {
        }
    }
    // Declared before windows, which was given its address: members are destroyed in reverse
    // order, so the lock outlives its user.
    YCriticalSection styleLock;
    std::unique_ptr<YWindows> windows;
};

// Records the order of a frame's steps. OnTick posts an event to the global queue, OnPending notes
// when that event is delivered, and its Invalidate gives the flush at the end of the frame
// something to carry to the native window.
struct OrderProbe : YEventReceiver {
    void OnTick(YEventArgs24&) {
        order.push_back("tick");
        // Read inside the handler, because the question is which floating-point mode is in force
        // while the tick's handlers run.
        flushToZero = veltrane::platform::DenormalsAreZeroAndFlushToZero();
        YEventArgs24 args;
        pending.Post(&GlobalEventQueue(), args);
    }
    void OnPending(YEventArgs24&) {
        order.push_back("pending");
        if (control != nullptr) control->Invalidate();
    }
    std::vector<std::string> order;
    bool flushToZero = false;
    YEvent24 pending;
    YControl* control = nullptr;
};

TEST_F(WindowsTest, TheFrameTickRunsTheTickThenThePendingEventsThenFlushesTheWindows) {
    YControl* window = MakeWindow(40, 20);
    auto* control = new SolidControl(window, "c");
    control->SetSize(10, 10);
    // The new window's first paint is done here, so that the paint counted later can come from the
    // probe's invalidation alone.
    Repaint(window);
    OrderProbe probe;
    probe.control = control;
    probe.pending.Connect(&probe, &OrderProbe::OnPending);
    windows->TimerEvent.Connect(&probe, &OrderProbe::OnTick);
    // The mode is cleared first, so that finding it set in the handler shows that the tick set it.
    veltrane::platform::ClearDenormalsAreZeroAndFlushToZero();
    windows->RestartFrameTimer();  // 1000 / 40 = 25 ms
    Advance(24);
    EXPECT_TRUE(probe.order.empty());
    const int32_t paintsBefore = control->paints;
    headless->AdvanceClock(1);
    // One message is handled and no more. A full pump would go on to the window's paint and clear
    // the pending flag that is checked below.
    system->PumpMessages(1);  // the tick alone
    EXPECT_EQ(probe.order, (std::vector<std::string>{"tick", "pending"}));
    EXPECT_TRUE(probe.flushToZero);
    auto record = system->Find(window->Native()->handle);
    {
        // The record's dirty state is read under its own mutex, in a scope that ends before
        // pumping goes on, since painting may need the same mutex.
        std::lock_guard hold(record->dirtyMutex);
        EXPECT_TRUE(record->paintPending);  // the invalidation reached the native window
    }
    while (system->PumpMessages() > 0) {
    }
    EXPECT_EQ(control->paints, paintsBefore + 1);
    veltrane::platform::ClearDenormalsAreZeroAndFlushToZero();
}

// Asking twice with the same arguments gives one shared style with two references. Each change to
// the registry is followed by a check of the count, so a leaked or doubly registered style shows
// at the step that caused it.
TEST_F(WindowsTest, StyleRegistrySharesByPassingSettingsAndDestroysAtZero) {
    // The registry's bookkeeping on flat styles (the textured default is the module test's).
    YWindows::SetStyleFactory([] { return std::make_unique<YFlatStyle>(); });
    EXPECT_EQ(windows->StyleCount(), 0);
    YControlStyle& first = windows->ObtainStyle(nullptr, nullptr);
    YControlStyle& second = windows->ObtainStyle(nullptr, nullptr);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.references, 2);
    EXPECT_EQ(windows->StyleCount(), 1);

    YControl* window = MakeWindow(20, 20);
    window->SetStyle(&first);
    YControlStyle& mine = windows->ReleaseStyle(first);  // shared: a copy for the caller
    EXPECT_NE(&mine, &first);
    // ReleaseStyle also moves the window from the shared style to the copy; without that the
    // caller's changes would not show in its own window.
    EXPECT_EQ(&window->GetStyle(), &mine);
    EXPECT_EQ(windows->StyleCount(), 2);
    windows->UpdateStyle(mine);
    // The first style had two references. After ReleaseStyle a single call is enough to remove it.
    windows->UnregisterStyle(first);
    EXPECT_EQ(windows->StyleCount(), 1);
    // The window lets go of the copy before it is unregistered, so it does not keep a pointer to a
    // style that is gone.
    window->SetStyle(nullptr);
    windows->UnregisterStyle(mine);
    EXPECT_EQ(windows->StyleCount(), 0);

    // Its definition cannot be read, so ObtainStyle fails after the style has been made. The
    // exception must reach the caller, and the half-made style must not stay in the registry.
    struct Failing : YControlStyle {
        YStyleInstance& GetScaledInstance(YControl*) override { return DefaultFlatStyle().InstanceAt(1.0); }
        void ReadDefinition(YModule*) override { throw YException("no definition", 0); }
    };
    YWindows::SetStyleFactory([] { return std::make_unique<Failing>(); });
    EXPECT_THROW(windows->ObtainStyle(nullptr, nullptr), YException);
    EXPECT_EQ(windows->StyleCount(), 0);  // unregistered again
    // The factory is static and would otherwise serve the tests that follow.
    YWindows::SetStyleFactory(nullptr);
}

// Setting a second popup destroys the first, which is why the test deletes just the second one
// itself. Deleting that one directly must also clear the current popup, or a stale pointer would
// remain.
TEST_F(WindowsTest, PopupsReplaceEachOtherAndTheForcedCursorWins) {
    auto* first = new YPlainControl(root.get(), "first");
    struct Watch : YEventReceiver {
        void On(YEventArgs24&) { ++destroyed; }
        int destroyed = 0;
    } watch;
    first->OnDestroy.Connect(&watch, &Watch::On);
    windows->SetCurrentPopup(first);
    auto* second = new YPlainControl(root.get(), "second");
    windows->SetCurrentPopup(second);
    EXPECT_EQ(watch.destroyed, 1);
    EXPECT_EQ(windows->CurrentPopup(), second);
    delete second;
    EXPECT_EQ(windows->CurrentPopup(), nullptr);

    YControl* window = MakeWindow(40, 40);
    // While forcedCursor holds a kind, UpdateCursor passes that kind on instead of the window's
    // own choice; -1 turns the forcing off.
    windows->forcedCursor = 1;
    window->UpdateCursor();
    EXPECT_EQ(headless->Cursor(), 1);
    windows->forcedCursor = -1;
    EXPECT_DOUBLE_EQ(windows->GetSystemScale(), 1.0);
}

// The pen, eraser and selection cursors come from the style's pictures; the other kinds stay the
// desktop's, and without the style's pictures those three are the desktop's too.
TEST_F(WindowsTest, PenEraserAndSelectionCursorsAreTheStylesPictures) {
    YControl* window = MakeWindow(40, 40);
    for (int32_t kind : {6, 7, 8}) {
        system->SetCursor(kind);
        EXPECT_EQ(headless->Cursor(), kind) << "no pictures installed";
    }
    InstallStyleCursors(*system);
    GuiContext().defaultStyle = nullptr;  // the textured style on the built-in package
    // The server reports -1 when it shows a picture instead of one of the desktop's kinds. Kinds
    // 6, 7 and 8 must therefore read -1, while 0, 3 and 12 around them pass through unchanged.
    for (int32_t kind : {0, 3, 6, 7, 8, 12}) {
        system->SetCursor(kind);
        EXPECT_EQ(headless->Cursor(), kind >= 6 && kind <= 8 ? -1 : kind) << kind;
    }
    GuiContext().defaultStyle = &DefaultFlatStyle();
    // The pictures and the style in the context are put back before the window goes, so the flat
    // style is in force again.
    system->SetCursorImages(nullptr);
    delete window;
}

// ---- GPU switches

class FailingOpenGL : public YWindowOpenGL {
public:
    // Each construction adds one to the caller's counter, which tells the tests how often OpenGL
    // was tried.
    explicit FailingOpenGL(int* made) { ++*made; }
    // Refusing the context sends the window to software drawing. ErrorText supplies the reason
    // that the warning repeats after "Information:".
    bool CreateContext(const veltrane::platform::display::NativeSurface&) override { return false; }
    YString ErrorText() const override { return "no context for you"; }
    bool HasContext() const override { return false; }
    void ReleaseContext() override {}
    YDrawer& Drawer() override { return drawer_; }
    void BeginPaint(int32_t, int32_t, double, double) override {}
    void EndPaint() override {}
    bool GetScreenShot(YBitmap&) override { return false; }

private:
    YDrawerToYBitmap drawer_;
};

TEST_F(WindowsTest, OpenGLOnlyWithBothSwitchesAndAFailedContextFallsBackToSoftware) {
    // Forcing OpenGL keeps the check for an emulated one out of the way, so the two switches alone
    // decide, on any machine.
    ScopedEnvironment force(kForceOpenGL, "1");
    InstallGpuSwitch(*system);
    int made = 0;
    system->SetOpenGLService([&made] { return std::make_unique<FailingOpenGL>(&made); });
    GpuSettings& settings = GlobalGuiSettings();
    // OpenGL is tried when both the setting and the process switch are on. The row that fails
    // comes last, and the server must then hold exactly one warning, so the rows before it may not
    // have given any.
    struct Case {
        int32_t enable, gpuEnabled;
        int expectedAttempts;
    } cases[] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}};
    for (const Case& c : cases) {
        made = 0;
        settings.enable = c.enable;
        GPUEnabled() = c.gpuEnabled;
        YControl* window = MakeWindow(30, 20);
        EXPECT_EQ(made, c.expectedAttempts) << c.enable << " " << c.gpuEnabled;
        if (c.expectedAttempts == 1) {
            EXPECT_EQ(settings.enable, 0);  // switched off for the process
            auto warnings = headless->Warnings();
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].text.rfind("Sorry, your system is out of GPU resources.", 0), 0u);
            EXPECT_NE(warnings[0].text.find("Information: no context for you"), std::string::npos);
            window->Invalidate();
            Repaint(window);
            int32_t w = 0, h = 0;
            auto pixels = headless->Presented(window->Native()->handle, w, h);
            // 30 x 20 pixels make 600, and index 5 * 30 + 5 is pixel (5, 5). The window must have
            // been painted in software after the failure, not left blank.
            ASSERT_EQ(pixels.size(), 600u);
            EXPECT_EQ(pixels[5 * 30 + 5], YFlatStyle::BackgroundColour(YControl::kWindow));
        }
        delete window;
    }
    settings.Reset(false);
    GPUEnabled() = 1;
    // The service refers to the local counter, so it is removed before that goes out of scope.
    system->SetOpenGLService(nullptr);
}

// The fields are, in order, forced, softwareAsked, gpuDevice and renderer. Mesa's software
// renderers are told by their names; the word LLVM is no sign, as the hardware driver in the
// second row reports it too. An empty name does not count as software by itself. The last row has
// all the signs of emulation and is still accepted, because forcing goes before the rest.
TEST(SoftwareOpenGLTest, OnlyAForcedRunUsesAnEmulatedOpenGL) {
    struct Case {
        OpenGLHost host;
        bool softwareOnly;
    } cases[] = {
        {{false, false, true, ""}, false},
        {{false, false, true, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"}, false},
        {{false, false, true, "llvmpipe (LLVM 15.0.6, 256 bits)"}, true},
        {{false, false, true, "softpipe"}, true},
        {{false, false, true, "Software Rasterizer"}, true},
        {{false, false, true, "Mesa swrast"}, true},
        {{false, true, true, ""}, true},    // LIBGL_ALWAYS_SOFTWARE
        {{false, false, false, ""}, true},  // no render node: Mesa could only emulate
        {{true, true, false, "llvmpipe"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoftwareOpenGLOnly(c.host), c.softwareOnly)
            << c.host.forced << c.host.softwareAsked << c.host.gpuDevice << " " << c.host.renderer;

    ScopedEnvironment force(kForceOpenGL, "0");
    ScopedEnvironment software("LIBGL_ALWAYS_SOFTWARE", "1");
    EXPECT_FALSE(ThisOpenGLHost().forced) << "0 forces nothing";
    EXPECT_TRUE(ThisOpenGLHost().softwareAsked);
    // Without an argument the answer is worked out for this host. It changes below as soon as the
    // variable does, so the environment is read again and not remembered from the first call.
    EXPECT_TRUE(SoftwareOpenGLOnly());
    setenv(kForceOpenGL, "1", 1);
    // LIBGL_ALWAYS_SOFTWARE is still set at this point; forcing outweighs it.
    EXPECT_FALSE(SoftwareOpenGLOnly());
}

// With only an emulated OpenGL the windows draw in software as if there were no GPU: no context
// is tried, no warning shown, and "Enable" keeps its value for a machine that has one later.
TEST_F(WindowsTest, AnEmulatedOpenGLIsNoGpuWithoutTheWarningOrTheSwitchOff) {
    ScopedEnvironment force(kForceOpenGL, nullptr);
    ScopedEnvironment software("LIBGL_ALWAYS_SOFTWARE", "1");
    InstallGpuSwitch(*system);
    int made = 0;
    system->SetOpenGLService([&made] { return std::make_unique<FailingOpenGL>(&made); });
    // The setting asks for GPU drawing, so a counter that stays at 0 shows that the emulated host
    // was ruled out before the service was called.
    GlobalGuiSettings().enable = 1;
    YControl* window = MakeWindow(30, 20);
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(window->Native()->UsesOpenGL());
    EXPECT_EQ(GlobalGuiSettings().enable, 1);
    EXPECT_TRUE(headless->Warnings().empty());
    delete window;
    system->SetOpenGLService(nullptr);
}

// A GPU warning the desktop cannot show comes in the program's own error box.
TEST_F(WindowsTest, AGpuWarningTheDesktopCannotShowComesInTheProgramsErrorBox) {
    ScopedEnvironment force(kForceOpenGL, "1");
    InstallGpuSwitch(*system);
    InstallWarningFallback(*system);
    int made = 0;
    system->SetOpenGLService([&made] { return std::make_unique<FailingOpenGL>(&made); });
    // With this hook the error box is answered and logged at once, so the test does not wait for a
    // user.
    InstallSilentModalHook(*system);  // logs each box's caption and texts
    headless->SetWarningsRefused(true);
    GlobalGuiSettings().enable = 1;
    YControl* window = MakeWindow(30, 20);
    EXPECT_EQ(made, 1);
    // The log is still empty right after the window was created: the box is put off until messages
    // are pumped and does not open in the middle of creating a window.
    EXPECT_TRUE(windows->SilentLog().empty());
    Advance(5);
    std::vector<std::string> boxes;
    for (const YString& line : windows->SilentLog()) boxes.push_back(ToNative(line));
    ASSERT_EQ(boxes.size(), 1u);
    // A log line begins with the box's caption, so the match at position 0 checks the caption and
    // the two searches after it check the text.
    EXPECT_EQ(boxes[0].rfind("Error", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("Sorry, your system is out of GPU resources."), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Information: no context for you"), std::string::npos) << boxes[0];
    delete window;
    // These hooks were set for this test, and the OpenGL service refers to the local counter, so
    // all are taken out again.
    system->SetModalRunHook(nullptr);
    system->SetWarningFallback(nullptr);
    system->SetOpenGLService(nullptr);
    headless->SetWarningsRefused(false);
}

// The program's own OpenGL drawing on the headless server's OpenGL windows (llvmpipe): the
// window is attached (owner, framebuffer object), paints as in software, and a context that
// cannot be made falls back to software with the GPU warning; the GUI's end releases the
// process's OpenGL state.
TEST_F(WindowsTest, TheProgramsOpenGLDrawerPaintsWindowsOrFallsBackWithTheWarning) {
    namespace display = veltrane::platform::display;
    ScopedEnvironment force(kForceOpenGL, "1");  // llvmpipe is what the tests have
    InstallGpuSwitch(*system);
    InstallOpenGLDrawing(*system);
    GpuSettings& settings = GlobalGuiSettings();
    GPUEnabled() = 1;
    auto shoot = [&](YControl* window) {
        YBitmap shot;
        EXPECT_TRUE(system->GetScreenShot(*window->Native(), shot));
        return shot;
    };
    // With Enable at 0 the window is drawn in software. Its picture is the reference for both
    // OpenGL modes below.
    settings.enable = 0;
    YControl* plain = MakeWindow(48, 32);
    EXPECT_FALSE(plain->Native()->UsesOpenGL());
    const YBitmap software = shoot(plain);
    delete plain;

    // Both values draw through OpenGL. They differ in that 1 gives the window a framebuffer object
    // and 2 does not, which the check on Framebuffer() holds fast.
    for (int32_t enable : {1, 2}) {
        settings.enable = enable;
        YControl* window = MakeWindow(48, 32);
        if (!window->Native()->UsesOpenGL()) {
            // The reason is copied into a string before the window is deleted. A machine without a
            // context skips the test, unless the run demands OpenGL, where it counts as a failure.
            const std::string why = headless->Warnings().empty() ? "no warning" : headless->Warnings()[0].text;
            delete window;
            if (GlContextRequired()) FAIL() << "no OpenGL context: " << why;
            GTEST_SKIP() << "no OpenGL context: " << why;
        }
        auto* gl = dynamic_cast<YControlOpenGL*>(window->Native()->openGL.get());
        ASSERT_NE(gl, nullptr);
        EXPECT_NE(gl->GL().Owner(), nullptr) << "attached to its window";
        EXPECT_EQ(gl->GL().Framebuffer() != 0, enable == 1) << enable;
        EXPECT_TRUE(GlobalOpenGLAlive());
        window->active = true;  // an inactive window would get the style's overlay
        const YBitmap shot = shoot(window);
        const PixelDifference d = ComparePixels(shot, software);
        // The two renderers may round differently, so a difference of up to 2 is accepted; the
        // background pixel after it must match exactly.
        EXPECT_LE(d.worst, 2) << enable << ": " << Describe(d);
        EXPECT_EQ(shot.Pixel(5, 5), YFlatStyle::BackgroundColour(YControl::kWindow) | 0xFF000000u);
        delete window;
    }
    // No warning so far also means that the single one counted below belongs to the failure made
    // on purpose.
    EXPECT_TRUE(headless->Warnings().empty());

    settings.enable = 1;
    // The failure is switched on around the creation of this one window and off again right after
    // it, so later contexts are not affected.
    display::FailGlCall(display::GlCall::kCreateSharedContext, 0x3003 /* EGL_BAD_ALLOC */);
    YControl* refused = MakeWindow(30, 20);
    display::FailGlCall(display::GlCall::kCreateSharedContext, 0, 0);
    EXPECT_FALSE(refused->Native()->UsesOpenGL());
    EXPECT_EQ(settings.enable, 0) << "GPU drawing is off for the rest of the process";
    auto warnings = headless->Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text.rfind("Sorry, your system is out of GPU resources.", 0), 0u);
    EXPECT_NE(warnings[0].text.find("\n\nInformation: Error creating OpenGL context. EGL_BAD_ALLOC"), std::string::npos)
        << warnings[0].text;
    refused->Invalidate();
    Repaint(refused);
    int32_t w = 0, h = 0;
    auto pixels = headless->Presented(refused->Native()->handle, w, h);
    ASSERT_EQ(pixels.size(), 600u);
    EXPECT_EQ(pixels[5 * 30 + 5], YFlatStyle::BackgroundColour(YControl::kWindow));
    delete refused;

    // The windows were deleted before this. The process's OpenGL state must end together with the
    // YWindows object, not at the end of the process.
    windows.reset();  // ~YWindows
    EXPECT_FALSE(GlobalOpenGLAlive());
    system->SetOpenGLService(nullptr);
    settings.Reset(false);
}

// ---- Silent runs

// A silent run's windows are never shown: nothing is laid out and nothing painted; the same
// window outside a silent run is both.
TEST_F(WindowsTest, ASilentRunLaysOutAndPaintsNothing) {
    // The silent pass comes first and the normal one second. That leaves the static flag off for
    // later tests, and the second pass proves that the same steps do lay out and paint.
    for (const bool silent : {true, false}) {
        YWindows::SetSilentRun(silent);
        auto* window = new YPlainControl(root.get(), "window");
        window->SetContentType(YControl::kWindow);
        auto* child = new YPlainControl(window, "child");
        // The child is given no size of its own, just a minimum, so a width above 0 can come from
        // the layout alone.
        child->minClientSizeX = 40;
        child->minClientSizeY = 20;
        window->SetClientControl(child);
        window->CreateWindow(nullptr, "Window", 0, 0, 100, 60);
        window->ShowWindow();
        window->UpdateLayout();
        window->Invalidate();
        // The flush is called directly because the frame timer is not started in this test.
        windows->FlushWindows();  // what the frame tick does
        Advance(50);
        Repaint(window);
        EXPECT_EQ(child->Width() > 0, !silent) << silent;
        EXPECT_EQ(headless->PresentCount(window->Native()->handle) > 0, !silent) << silent;
        delete window;
    }
}

// ---- The silent modal hook

TEST_F(WindowsTest, SilentRunsAnswerWithTheDefaultButtonAndLogTheTexts) {
    InstallSilentModalHook(*system);
    auto* box = new YPlainControl(root.get(), "box");
    auto* text = new YPlainControl(box, "text");
    text->SetCaption("Overwrite the file?", 0);
    box->CreateWindow(nullptr, "Question", 0, 0, 100, 60);
    // A box without a default button is answered with 2. Once it has one, the answer is that
    // button's modalValue.
    EXPECT_EQ(box->RunModal(), 2);  // no default button
    auto* yes = new YPlainControl(box, "yes");
    yes->modalValue = 1;
    box->defaultButton = yes;
    EXPECT_EQ(box->RunModal(), 1);
    auto log = windows->SilentLog();
    ASSERT_EQ(log.size(), 2u);
    // A line holds the caption, the text found in the box and, after the arrow, the answer. The
    // yes button has no caption and so adds nothing to the second line.
    EXPECT_EQ(ToNative(log[0]), "Question | Overwrite the file? -> 2");
    EXPECT_EQ(ToNative(log[1]), "Question | Overwrite the file? -> 1");
}

}  // namespace

namespace {

// The handler is a plain function and cannot capture anything, so the windows object and the
// counter reach it through globals.
YWindows* g_tickWindows = nullptr;
int g_ticksInBox = 0;
// Called in place of the real message box. It connects a counter and runs the frame timer by hand,
// as a timer message arriving while the box is open would.
void TickWhileTheBoxShows(const std::string&) {
    struct Count : YEventReceiver {
        void On(YEventArgs24&) { ++g_ticksInBox; }
    } count;
    g_tickWindows->TimerEvent.Connect(&count, &Count::On);
    g_tickWindows->OnTimer();
}

// OnTimer must return without raising TimerEvent while the box is up, because handlers could
// otherwise run in the middle of the code that reported the failure.
TEST_F(WindowsTest, NoFrameWorkWhileASystemMessageBoxShows) {
    g_tickWindows = windows.get();
    veltrane::platform::SetWarningBoxHandler(&TickWhileTheBoxShows);
    ShowSystemMessageBox("Something failed.");
    veltrane::platform::SetWarningBoxHandler(nullptr);
    EXPECT_EQ(g_ticksInBox, 0);
}

TEST_F(WindowsTest, ReloadGpuSettingsSavesTheSettingsAndRestartsTheFrameTick) {
    if (std::getenv("VELTRANE_ROOT") == nullptr) GTEST_SKIP() << "Skipped: needs VELTRANE_ROOT (run through ctest)";
    GpuSettings& settings = GlobalGuiSettings();
    settings.Reset(false);
    settings.fps = 50;
    // This setting has a process-wide switch of its own, so DisableYBX() turning true shows that
    // the reload applies the settings as well as saving them.
    settings.disableYbx = true;
    windows->ReloadGpuSettings();
    EXPECT_TRUE(DisableYBX());
    // A second object is filled from the file, so the rate it shows was really written and is not
    // the one in memory.
    GpuSettings read;
    ASSERT_TRUE(LoadGpuSettings(read, GpuSettingsPath(), true));
    EXPECT_EQ(read.fps, 50);
    struct Count : YEventReceiver {
        void On(YEventArgs24&) { ++ticks; }
        int ticks = 0;
    } count;
    windows->TimerEvent.Connect(&count, &Count::On);
    // At 50 frames a second a tick is due after 20 ms. Nothing at 19 ms and one tick at 20 ms show
    // that the timer took the new rate; the default of 40 would give 25 ms.
    Advance(19);
    EXPECT_EQ(count.ticks, 0);
    Advance(1);  // 1000 / 50
    EXPECT_EQ(count.ticks, 1);
    // The switch is reset separately, as it is not one of the settings that Reset is called on.
    SetDisableYBX(false);
    settings.Reset(false);
}

}  // namespace
