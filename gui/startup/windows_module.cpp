/*
 * Starts and ends the GUI as YWindowsModule objects come and go. One counted GuiSubsystem is
 * shared: the first module builds the window system, root container, YWindows and default style,
 * and the last one tears them down. GuiContext holds plain pointers to these objects, which EndGui
 * clears. The remaining functions connect the window system to the settings, cursors, icon, OpenGL
 * and message boxes, and answer modal windows when nobody is there to do it.
 */
#include "gui/startup/windows_module.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/threads/task_scheduler.h"
#include "graphics/gl/opengl_shared.h"
#include "gui/caption/caption.h"
#include "gui/control/clipboard.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/control/style.h"
#include "gui/control/window_opengl.h"
#include "gui/control/windows.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/dialogs/file_selection_window_build.h"
#include "gui/dialogs/file_selector.h"
#include "gui/dialogs/message_box.h"
#include "gui/startup/gui_services.h"
#include "gui/style/std_cursor.h"
#include "gui/widgets/basic/static.h"
#include "gui/widgets/values/selector.h"
#include "gui/widgets/values/vector_editor.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/window_system.h"
#include "io/files/file.h"
#include "platform/display/headless_server.h"
#include "xml/dom/xml_node.h"
#include "xml/ybx/ybx.h"

namespace veltrane::inline gui {

namespace {

// A static inside a function is created on first use, so a factory can be set even while other
// files' globals are being constructed. ServerFactory and TheGui work the same way.
std::mutex& ServerFactoryMutex() {
    static std::mutex m;
    return m;
}

// Handed to the scheduler as a function rather than a value, so each call reads the current
// setting.
bool ReadUsePerformanceCores() { return GlobalGuiSettings().usePerformanceCores; }

// Owns the system, root and windows; defaultStyle only points at the style obtained from windows.
// EndGui does not reset headless, so it keeps its value until the next start.
struct GuiSubsystem {
    int32_t modules = 0;
    std::unique_ptr<YWindowSystem> system;
    std::unique_ptr<YPlainControl> root;
    std::unique_ptr<YWindows> windows;
    YControlStyle* defaultStyle = nullptr;
    bool headless = false;
};
GuiSubsystem& TheGui() {
    static GuiSubsystem gui;
    return gui;
}
std::function<std::unique_ptr<veltrane::platform::display::WindowServer>()>& ServerFactory() {
    static std::function<std::unique_ptr<veltrane::platform::display::WindowServer>()> factory;
    return factory;
}

// Goes depth first, each child's text before those of its own children, with " | " in front of
// every text.
void CollectTexts(const YControl& control, YString& out) {
    for (YControl* child : control.Children()) {
        YString text = child->GetCaption();
        // Static texts and buttons keep their caption in a handle of their own.
        if (auto* shown = dynamic_cast<YStatic*>(child); shown != nullptr && text.IsEmpty()) {
            text = ItemText::Get(shown->GetCaption(nullptr, 0, 0).Get());
        }
        if (!text.IsEmpty()) {
            out.Append(YString(" | "));
            out.Append(text);
        }
        CollectTexts(*child, out);
    }
}

// Only the first module builds anything; later ones just raise the count. The root and the default
// style are therefore tied to that first module.
void StartGui(YModule* module) {
    GuiSubsystem& gui = TheGui();
    if (gui.modules++ > 0) return;
    std::function<std::unique_ptr<veltrane::platform::display::WindowServer>()> factory;
    {
        // The factory is copied under the lock and called after it is released. A factory that
        // itself called SetWindowServerFactory would otherwise lock the same mutex twice.
        std::lock_guard hold(ServerFactoryMutex());
        factory = ServerFactory();
    }
    // A silent run shows nothing, so it never needs a display.
    std::unique_ptr<veltrane::platform::display::WindowServer> server;
    // An installed factory wins even in a silent run; next comes the headless server, and only
    // then a real one.
    if (factory) server = factory();
    else if (YWindows::SilentRun()) server = std::make_unique<veltrane::platform::display::HeadlessServer>();
    else server = veltrane::platform::display::CreateWindowServer();
    // Read before the server is moved into YWindowSystem, which leaves this pointer null.
    const bool headless = std::string(server->Name()) == "headless";
    gui.headless = headless;
    gui.system = std::make_unique<YWindowSystem>(std::move(server));
    GuiContext().windowSystem = gui.system.get();
    gui.root = std::make_unique<YPlainControl>(nullptr, "root");
    gui.root->SetRootContainer(true);
    gui.root->SetModule(module);
    GuiContext().rootContainer = gui.root.get();
    InstallGuiServices();
    InstallCaption();
    InstallClipboard();
    InstallDirectoryTreeCreator();
    InstallSelectorCreator();
    InstallFileSelectorCreators();
    InstallFileSelectionWindow();
    InstallVector2DEditorCreator();

    GpuSettings& settings = GlobalGuiSettings();
    LoadGpuSettings(settings, GpuSettingsPath(), !headless);  // a damaged file is left alone
    SetDisableYBX(settings.disableYbx);
    YTaskScheduler::SetUsePerformanceCoresSetting(&ReadUsePerformanceCores);
    InstallGpuSwitch(*gui.system);
    InstallOpenGLDrawing(*gui.system);
    InstallWarningFallback(*gui.system);
    InstallStyleCursors(*gui.system);
    InstallWindowIcon(*gui.system);

    gui.windows = std::make_unique<YWindows>();
    {
        // The default style's settings; a missing or damaged file gives the package's own.
        YXmlNode styleSettings("StyleConfiguration");
        bool haveSettings = false;
        const YString path = StyleSettingsPath();
        // If loading fails, haveSettings stays false and the style gets a null pointer, not a
        // half-filled node.
        if (YFile::Exists(path)) haveSettings = ExceptionGuard("StartGui", [&] { styleSettings.LoadOwnFile(path); });
        gui.defaultStyle = &gui.windows->ObtainStyle(module, haveSettings ? &styleSettings : nullptr);
    }
    GuiContext().defaultStyle = gui.defaultStyle;
    // Without a display nobody can close a modal window, so a headless server gets the automatic
    // answers even when the run is not marked silent.
    if (headless || YWindows::SilentRun()) InstallSilentModalHook(*gui.system);
    gui.windows->RestartFrameTimer();
}

void EndGui() {
    GuiSubsystem& gui = TheGui();
    // A surplus call stops at a count of 0, before the decrement could make it negative.
    if (gui.modules == 0 || --gui.modules > 0) return;
    // The windows go first, while the default style, YWindows and window system they may use still
    // exist. The system goes last, after the context's pointer to it is cleared.
    gui.root.reset();  // every window
    GuiContext().defaultStyle = nullptr;
    gui.windows.reset();
    GuiContext().rootContainer = nullptr;
    GuiContext().windowSystem = nullptr;
    gui.system.reset();
    gui.defaultStyle = nullptr;
}

}  // namespace

// The first function is asked anew each time and needs all three conditions. The second clears the
// enable setting in memory, after which the first returns false.
void InstallGpuSwitch(YWindowSystem& system) {
    system.SetOpenGLPredicate([] { return GlobalGuiSettings().enable != 0 && GPUEnabled() != 0 && !SoftwareOpenGLOnly(); },
                              [] { GlobalGuiSettings().enable = 0; });
}

// The two sides order their arguments differently: the title comes first here but last in
// ShowErrorMessage.
void InstallWarningFallback(YWindowSystem& system) {
    system.SetWarningFallback([](const YString& title, const YString& text) {
        ExceptionGuard("YWindowSystem::ShowWarning", [&] { ShowErrorMessage(nullptr, text, title); });
    });
}

// The default style is looked up on each call, so this can be installed before that style exists.
// The image only points at the cursor's bitmap, which must stay alive while it is used.
void InstallStyleCursors(YWindowSystem& system) {
    system.SetCursorImages([](int32_t kind, YWindowSystem::CursorImage& image) {
        auto* style = dynamic_cast<YStyle*>(&DefaultStyle());
        YStdCursor* cursor = style != nullptr ? style->GetStdCursor(kind) : nullptr;
        if (cursor == nullptr || cursor->bitmap == nullptr) return false;
        image = {cursor->bitmap.get(), cursor->hotSpotX, cursor->hotSpotY, cursor->alphaThreshold};
        return true;
    });
}

// Draws a disc of radius 22 around (24, 24) and two strokes that meet at (24, 35), each reaching
// 3.2 to either side of its line.
YBitmap MakeGeneratedWindowIcon() {
    constexpr int32_t kSize = 48;
    YBitmap icon;
    icon.SetSize({kSize, kSize});
    // Coverage of a pixel by a shape whose signed distance (inside negative) is d: a one-pixel ramp.
    const auto cover = [](double d) { return std::clamp(0.5 - d, 0.0, 1.0); };
    // Distance from a point to a segment: the projection t is clamped to the ends, which rounds
    // the stroke tips. The segment must have some length, or the division is by zero.
    const auto segment = [](double px, double py, double ax, double ay, double bx, double by) {
        const double vx = bx - ax, vy = by - ay;
        const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
        return std::hypot(px - ax - t * vx, py - ay - t * vy);
    };
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            // Measured from pixel centres, so the shape is symmetric in the 48-pixel square.
            const double px = x + 0.5, py = y + 0.5;
            const double disc = cover(std::hypot(px - 24.0, py - 24.0) - 22.0);
            const double stroke = std::min(segment(px, py, 14.0, 13.0, 24.0, 35.0),
                                           segment(px, py, 34.0, 13.0, 24.0, 35.0));
            const double mark = cover(stroke - 3.2);
            // White V over the disc's blue (0x2F6FB5).
            const auto channel = [&](double blue) { return static_cast<uint32_t>(blue + (255.0 - blue) * mark + 0.5); };
            // Alpha comes from the disc alone and is not multiplied into the colours. Corner
            // pixels lie about 11 outside the disc and get 0.
            const uint32_t alpha = static_cast<uint32_t>(disc * 255.0 + 0.5);
            icon.Row(y)[x] = alpha << 24 | channel(0x2F) << 16 | channel(0x6F) << 8 | channel(0xB5);
        }
    }
    return icon;
}

void InstallWindowIcon(YWindowSystem& system) { system.SetWindowIcon(MakeGeneratedWindowIcon()); }

void InstallOpenGLDrawing(YWindowSystem& system) {
    system.SetOpenGLService(&MakeControlOpenGL);
    YWindows::SetReleaseGlobalOpenGL(&ReleaseGlobalOpenGL);
}

// Ends a modal loop at once with the window's default answer. A window whose client is not a
// YControl is left alone, and its loop is not ended here.
void InstallSilentModalHook(YWindowSystem& system) {
    system.SetModalRunHook([&system](veltrane::platform::display::WindowId window) {
        auto record = system.Find(window);
        if (record == nullptr || record->client == nullptr) return;
        auto* control = dynamic_cast<YControl*>(record->client);
        if (control == nullptr) return;
        system.EndModalLoop(window, SilentModalAnswer(*control));
    });
}

// Without a default button the answer is 2. A window "Quit" with children "Sure?" and "OK" and a
// default value of 1 logs "Quit | Sure? | OK -> 1". The answer is returned even when there is no
// YWindows to log to.
int32_t SilentModalAnswer(YControl& window) {
    const int32_t answer = window.defaultButton != nullptr ? window.defaultButton->modalValue : 2;
    YString line = window.GetCaption();
    CollectTexts(window, line);
    line.Append(YString(" -> "));
    line.Append(YString(std::to_string(answer).c_str()));
    if (YWindows* gui = Gui()) gui->AppendSilentLog(line);
    return answer;
}

YWindowsModule::YWindowsModule() { StartGui(this); }

// Removes only this module's windows, in two passes: each is told through BeforeDestroy before the
// first is deleted. This has to precede EndGui, which may destroy the root.
YWindowsModule::~YWindowsModule() {
    if (YControl* root = GuiContext().rootContainer) {
        for (YControl* window : root->Children()) {
            if (window->Module() == this) window->BeforeDestroy();
        }
        // A window may delete others with it (a menu its submenus, which are windows too): the
        // list is read again after each deletion, never from a copy that may hold freed windows.
        const auto ours = [this](const YControl* window) { return window->Module() == this; };
        for (;;) {
            const std::vector<YControl*>& windows = root->Children();
            const auto found = std::find_if(windows.begin(), windows.end(), ours);
            if (found == windows.end()) break;
            // The loop ends only because deleting a window takes it out of the root's list.
            delete *found;
        }
    }
    EndGui();
}

// StartGui reads this when it picks the server and the modal hook, so set it before the first
// module is created.
void YWindowsModule::SetSilentRun(bool silent) { YWindows::SetSilentRun(silent); }
bool YWindowsModule::SilentRun() { return YWindows::SilentRun(); }

bool YWindowsModule::Headless() { return TheGui().headless; }

// Takes effect the next time the GUI starts from zero modules; a running GUI keeps its server. An
// empty function brings back the built-in choice.
void YWindowsModule::SetWindowServerFactory(
    std::function<std::unique_ptr<veltrane::platform::display::WindowServer>()> factory) {
    std::lock_guard hold(ServerFactoryMutex());
    ServerFactory() = std::move(factory);
}

}  // namespace veltrane::inline gui
