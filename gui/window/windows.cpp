/*
 * Keeps the GUI alive for as long as at least one YWindowsModule exists, and runs its frame tick,
 * shared styles, current popup and main loop. The first module builds the window system, the root
 * control, the YWindows object and the default style in that order, and the last one takes them
 * down again. Code elsewhere reaches these objects through the GUI context and Gui(). Top-level
 * windows are the root control's children, so passes over windows start from there. Factories and
 * hooks sit behind one mutex and are copied out before they are called. In headless or silent runs
 * a hook answers modal windows by itself and logs their texts.
 */
#include "gui/window/windows.h"

#include <algorithm>

#include "core/events/event_queue.h"
#include "core/exception.h"
#include "core/threads/task_scheduler.h"
#include "graphics/gl/opengl_shared.h"
#include "gui/caption/caption.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/dialogs/file_selector.h"
#include "gui/dialogs/file_selection_window_build.h"
#include "gui/widgets/basic/static.h"
#include "gui/widgets/values/selector.h"
#include "gui/widgets/values/vector_editor.h"
#include "gui/window/clipboard.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/control/window_opengl.h"
#include "gui/style/built_in_images.h"
#include "gui/style/std_cursor.h"
#include "gui/style/textured_style.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/window_system.h"
#include "io/files/file.h"
#include "platform/display/headless_server.h"
#include "platform/module_services.h"
#include "xml/dom/xml_node.h"
#include "xml/module/library_subsystems.h"
#include "xml/ybx/ybx.h"

namespace {

// Function-local statics are built at first use, so a hook may be installed from another file's
// static initialiser. This mutex guards both factories and gReleaseGlobalOpenGL.
std::mutex& HookMutex() {
    static std::mutex m;
    return m;
}
std::function<std::unique_ptr<YControlStyle>()>& StyleFactory() {
    static std::function<std::unique_ptr<YControlStyle>()> factory;
    return factory;
}
void (*gReleaseGlobalOpenGL)() = nullptr;

bool ReadUsePerformanceCores() { return GlobalGuiSettings().usePerformanceCores; }

std::atomic<YWindows*> gCurrent{nullptr};

}  // namespace

YWindows::YWindows(YCriticalSection* guiLock, YCriticalSection* styleLock)
    : guiLock_(guiLock ? *guiLock : LibrarySubsystems::Instance().guiLock),
      styleLock_(styleLock ? *styleLock : LibrarySubsystems::Instance().styleLock) {
    YWindows* none = nullptr;
    // Takes the slot only when it is empty: a second YWindows made while the first lives does not
    // replace what Gui() returns.
    gCurrent.compare_exchange_strong(none, this);
    InstallBuiltInStyleImages();
}

YWindows::~YWindows() {
    Stop();
    YWindows* self = this;
    // Empties the slot only if it holds this object, so the end of a second instance leaves the
    // first one current.
    gCurrent.compare_exchange_strong(self, nullptr);
    SetCurrentPopup(nullptr);
    {
        ScopedLock hold(styleLock_);
        // Styles are deleted whatever their reference count, so no style reference may be used
        // after this point.
        for (YControlStyle* style : styles_) delete style;
        styles_.clear();
    }
    void (*release)() = nullptr;
    {
        std::lock_guard hold(HookMutex());
        release = gReleaseGlobalOpenGL;
    }
    // Called with the hook mutex released: the mutex is not recursive, and a release function that
    // set a hook would otherwise block on itself.
    if (release != nullptr) release();
}

// One frame. The whole tick is skipped while a message box shows, before the GUI lock is even
// requested. Flushing comes last so that what the timers and queued events invalidated goes out in
// the same tick.
void YWindows::OnTimer() {
    if (MessageBoxShowing()) return;
    ScopedLock hold(guiLock_);
    veltrane::platform::SetDenormalsAreZeroAndFlushToZero();
    YTimer::OnTimer();
    GlobalEventQueue().ExecutePending();
    FlushWindows();
}

// The clamp prevents a division by zero and an interval of 0: fps 60 gives 16 by integer division,
// 0 or less gives 1000, and anything above 1000 gives 1.
void YWindows::RestartFrameTimer() { Start(1000 / std::clamp<int32_t>(GlobalGuiSettings().fps, 1, 1000)); }

// Reads nothing from the file: the settings in memory are saved and then put into effect.
void YWindows::ReloadGpuSettings() {
    GpuSettings& settings = GlobalGuiSettings();
    SaveGpuSettings(settings, GpuSettingsPath());
    SetDisableYBX(settings.disableYbx);
    RestartFrameTimer();
}

void YWindows::FlushWindows() {
    for (YControl* window : Windows()) {
        // The guard is inside the loop so that a failure is handled per window.
        ExceptionGuard("YWindows::FlushWindows", [&] { window->FlushInvalidation(); });
    }
}

// ---- Styles

void YWindows::SetStyleFactory(std::function<std::unique_ptr<YControlStyle>()> factory) {
    std::lock_guard hold(HookMutex());
    StyleFactory() = std::move(factory);
}

// Returns a listed style with the same settings, adding a reference, or makes and registers a new
// one. The caller owes one UnregisterStyle either way. RegisterStyle takes the style lock again
// while it is held here, so that lock must be re-entrant.
YControlStyle& YWindows::ObtainStyle(YModule* module, YXmlNode* settings) {
    ScopedLock hold(styleLock_);
    for (YControlStyle* style : styles_) {
        if (style->HasSameSettings(settings)) {
            ++style->references;
            return *style;
        }
    }
    std::function<std::unique_ptr<YControlStyle>()> factory;
    {
        std::lock_guard hooks(HookMutex());
        factory = StyleFactory();
    }
    std::unique_ptr<YControlStyle> made = factory ? factory() : std::make_unique<YTexturedStyle>();
    YControlStyle& style = *made.release();
    // Registered before it is filled, so the list owns the style and a failure below can undo
    // everything through UnregisterStyle.
    RegisterStyle(style);
    style.owner = module;
    try {
        style.ApplySettings(settings);
        style.ReadDefinition(module);
    } catch (const YException&) {
        UnregisterStyle(style);
        throw;
    }
    return style;
}

// Registering a style that is already listed only adds a reference; the list holds it once.
void YWindows::RegisterStyle(YControlStyle& style) {
    ScopedLock hold(styleLock_);
    ++style.references;
    if (std::find(styles_.begin(), styles_.end(), &style) == styles_.end()) styles_.push_back(&style);
}

// Drops one reference. At zero a listed style is removed and deleted, so the caller must not touch
// it afterwards; an unlisted one is not deleted here.
void YWindows::UnregisterStyle(YControlStyle& style) {
    ScopedLock hold(styleLock_);
    if (--style.references > 0) return;
    auto found = std::find(styles_.begin(), styles_.end(), &style);
    if (found == styles_.end()) return;
    styles_.erase(found);
    delete &style;
}

// Gives the caller a style it can change without altering the one other holders share. With 3
// references a copy is registered and UnregisterStyle takes the original to 2; with 1 the same
// object comes back. The caller's reference moves to the returned style, so it must go on with
// that one.
YControlStyle& YWindows::ReleaseStyle(YControlStyle& style) {
    ScopedLock hold(styleLock_);
    YControlStyle* result = &style;
    if (style.references > 1) {
        std::unique_ptr<YControlStyle> copy = style.Duplicate();
        copy->owner = style.owner;
        result = copy.release();
        RegisterStyle(*result);
        UnregisterStyle(style);
    }
    for (YControl* window : Windows()) {
        if (&window->GetStyle() == &style || &window->GetStyle() == result) {
            // Without a copy, result is the style the window already has; clearing it first makes
            // the next call a change and not a repeat.
            window->SetStyle(nullptr);
            window->SetStyle(result);
        }
    }
    return *result;
}

void YWindows::UpdateStyle(YControlStyle& style) {
    try {
        for (YControl* window : Windows()) {
            if (&window->GetStyle() != &style) continue;
            window->OnStyleChanged();
            window->RequestRelayout();
            window->Invalidate();
        }
    } catch (const YException& e) {
        ReportSwallowed("YWindows::UpdateStyle", e);
    }
}

int32_t YWindows::StyleCount() {
    ScopedLock hold(styleLock_);
    return static_cast<int32_t>(styles_.size());
}

// ---- Controls and windows

void YWindows::RegisterControl(YControl* control) {
    std::lock_guard hold(controlsMutex_);
    controls_.push_back(control);
}

// Only takes the pointer off the list, without deleting the control; an unknown control is
// ignored.
void YWindows::RemoveRegisteredControl(YControl* control) {
    std::lock_guard hold(controlsMutex_);
    auto found = std::find(controls_.begin(), controls_.end(), control);
    if (found != controls_.end()) controls_.erase(found);
}

int32_t YWindows::RegisteredControlCount() {
    std::lock_guard hold(controlsMutex_);
    return static_cast<int32_t>(controls_.size());
}

YControl* YWindows::RootContainer() const { return GuiContext().rootContainer; }

// Returns a list of its own, so the root's children may change while a caller loops. The pointers
// are borrowed. Empty when there is no root.
std::vector<YControl*> YWindows::Windows() const {
    YControl* root = RootContainer();
    return root != nullptr ? root->Children() : std::vector<YControl*>();
}

// Owns the popup: setting another one, or null, deletes the previous; setting the same one again
// does nothing.
void YWindows::SetCurrentPopup(YControl* popup) {
    YControl* previous = popup_;
    // Stored before the old popup is deleted, so a ForgetPopup for the old one during its
    // destruction does not clear the new one.
    popup_ = popup;
    if (previous != nullptr && previous != popup) {
        previous->BeforeDestroy();
        delete previous;
    }
}

double YWindows::GetSystemScale() {
    YWindowSystem* system = GuiContext().windowSystem;
    return system != nullptr ? system->GetBaseScale() : 1.0;
}

int32_t YWindows::RunMainLoop() {
    YWindowSystem* system = GuiContext().windowSystem;
    if (system == nullptr) return 0;
    const auto window = system->CreateBackgroundWindow();
    // Published before the loop starts, because EndMainLoop finds the loop through this id, and
    // cleared before the window is destroyed.
    mainLoopWindow_ = window;
    const int32_t result = system->RunModalLoop(window);
    mainLoopWindow_ = 0;
    system->DestroyBackgroundWindow(window);
    return result;
}

void YWindows::EndMainLoop() {
    YWindowSystem* system = GuiContext().windowSystem;
    // Loaded once, so the test and the call see the same id even if the loop ends meanwhile. A
    // request made while no main loop runs is not remembered.
    const auto window = mainLoopWindow_.load();
    if (system != nullptr && window != 0) system->EndModalLoop(window, 0);
}

// Drops the pointer without deleting, for a popup that is destroyed by other means than
// SetCurrentPopup.
void YWindows::ForgetPopup(YControl* control) {
    if (popup_ == control) popup_ = nullptr;
}

std::vector<YString> YWindows::SilentLog() {
    std::lock_guard hold(logMutex_);
    return silentLog_;
}

void YWindows::AppendSilentLog(const YString& line) {
    std::function<void(const YString&)> sink;
    {
        std::lock_guard hold(logMutex_);
        silentLog_.push_back(line);
        sink = silentLogSink_;
    }
    // Called outside the log mutex, so a sink may itself call SilentLog or SetSilentLogSink
    // without blocking.
    if (sink) sink(line);
}

void YWindows::SetSilentLogSink(std::function<void(const YString&)> sink) {
    std::lock_guard hold(logMutex_);
    silentLogSink_ = std::move(sink);
}

void YWindows::SetReleaseGlobalOpenGL(void (*release)()) {
    std::lock_guard hold(HookMutex());
    gReleaseGlobalOpenGL = release;
}

// ---- The GUI start

namespace {

struct GuiSubsystem {
    int32_t modules = 0;
    std::unique_ptr<YWindowSystem> system;
    std::unique_ptr<YPlainControl> root;
    std::unique_ptr<YWindows> windows;
    // Borrowed: the style list in windows owns it.
    YControlStyle* defaultStyle = nullptr;
    bool headless = false;
};
GuiSubsystem& TheGui() {
    static GuiSubsystem gui;
    return gui;
}
std::atomic<bool> gSilent{false};
std::function<std::unique_ptr<veltrane::platform::display::WindowServer>()>& ServerFactory() {
    static std::function<std::unique_ptr<veltrane::platform::display::WindowServer>()> factory;
    return factory;
}

// Appends the non-empty captions below the control, parents before their children: a text "Save?"
// followed by buttons "Yes" and "No" adds " | Save? | Yes | No".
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

void StartGui(YModule* module) {
    GuiSubsystem& gui = TheGui();
    // Only the first module builds the GUI; later ones just raise the count.
    if (gui.modules++ > 0) return;
    std::function<std::unique_ptr<veltrane::platform::display::WindowServer>()> factory;
    {
        std::lock_guard hold(HookMutex());
        factory = ServerFactory();
    }
    // A silent run shows nothing, so it never needs a display.
    std::unique_ptr<veltrane::platform::display::WindowServer> server;
    // An installed factory wins even in a silent run.
    if (factory)
        server = factory();
    else if (gSilent)
        server = std::make_unique<veltrane::platform::display::HeadlessServer>();
    else
        server = veltrane::platform::display::CreateWindowServer();
    // Decided by the server's own name, so a headless server from a factory counts as well.
    const bool headless = std::string(server->Name()) == "headless";
    gui.headless = headless;
    gui.system = std::make_unique<YWindowSystem>(std::move(server));
    GuiContext().windowSystem = gui.system.get();
    gui.root = std::make_unique<YPlainControl>(nullptr, "root");
    gui.root->SetRootContainer(true);
    gui.root->SetModule(module);
    GuiContext().rootContainer = gui.root.get();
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
    InstallStyleCursors(*gui.system);

    gui.windows = std::make_unique<YWindows>();
    {
        // The default style's settings; a missing or damaged file gives the package's own.
        YXmlNode styleSettings("StyleConfiguration");
        bool haveSettings = false;
        const YString path = StyleSettingsPath();
        if (YFile::Exists(path)) haveSettings = ExceptionGuard("StartGui", [&] { styleSettings.LoadFile(path); });
        gui.defaultStyle = &gui.windows->ObtainStyle(module, haveSettings ? &styleSettings : nullptr);
    }
    GuiContext().defaultStyle = gui.defaultStyle;
    // With nobody there to answer, a modal loop would otherwise wait without end.
    if (headless || gSilent) InstallSilentModalHook(*gui.system);
    // Last, so that ticks begin once the root and the default style are in place.
    gui.windows->RestartFrameTimer();
}

// Acts only for the last module: with two, the first end takes the count from 2 to 1 and returns.
// Windows go first, while their styles and the window system still exist; the system goes last.
void EndGui() {
    GuiSubsystem& gui = TheGui();
    if (gui.modules == 0 || --gui.modules > 0) return;
    gui.root.reset();  // every window
    // Cleared before YWindows is destroyed, because its destructor deletes the styles.
    GuiContext().defaultStyle = nullptr;
    gui.windows.reset();
    GuiContext().rootContainer = nullptr;
    GuiContext().windowSystem = nullptr;
    gui.system.reset();
    gui.defaultStyle = nullptr;
}

}  // namespace

YWindows* Gui() { return gCurrent.load(); }

YString StyleSettingsPath() { return YModule::GetDataPath_File_User("StyleSettingsV13.cfg", false); }

// Windows get a context only when both the setting and GPUEnabled() agree. Switching off changes
// the setting in memory; nothing is saved here.
void InstallGpuSwitch(YWindowSystem& system) {
    system.SetOpenGLPredicate([] { return GlobalGuiSettings().enable != 0 && GPUEnabled() != 0; },
                              [] { GlobalGuiSettings().enable = 0; });
}

// Asks for the default style at each call, so a changed default is picked up. The picture stays
// the style's property and is only lent.
void InstallStyleCursors(YWindowSystem& system) {
    system.SetCursorImages([](int32_t kind, YWindowSystem::CursorImage& image) {
        auto* style = dynamic_cast<YStyle*>(&DefaultStyle());
        YStdCursor* cursor = style != nullptr ? style->GetStdCursor(kind) : nullptr;
        if (cursor == nullptr || cursor->bitmap == nullptr) return false;
        image = {cursor->bitmap.get(), cursor->hotSpotX, cursor->hotSpotY, cursor->alphaThreshold};
        return true;
    });
}

void InstallOpenGLDrawing(YWindowSystem& system) {
    system.SetOpenGLService(&MakeControlOpenGL);
    YWindows::SetReleaseGlobalOpenGL(&ReleaseGlobalOpenGL);
}

// The hook is stored in the system it refers to, so the reference is good for as long as the hook
// is. Loops whose window has no YControl as client are left running.
void InstallSilentModalHook(YWindowSystem& system) {
    system.SetModalRunHook([&system](veltrane::platform::display::WindowId window) {
        auto record = system.Find(window);
        if (record == nullptr || record->client == nullptr) return;
        auto* control = dynamic_cast<YControl*>(record->client);
        if (control == nullptr) return;
        system.EndModalLoop(window, SilentModalAnswer(*control));
    });
}

// Answers with the default button's modal value, or 2 without such a button. A window "Exit" with
// text "Save?", buttons "Yes" and "No" and value 6 logs "Exit | Save? | Yes | No -> 6".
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

// Two passes: each window of this module gets BeforeDestroy while all of them still exist, and
// only then are they deleted. The second walks a copy, since deletion may change the root's list.
// Other modules' windows stay.
YWindowsModule::~YWindowsModule() {
    if (YControl* root = GuiContext().rootContainer) {
        for (YControl* window : root->Children()) {
            if (window->Module() == this) window->BeforeDestroy();
        }
        for (YControl* window : std::vector<YControl*>(root->Children())) {
            if (window->Module() == this) delete window;
        }
    }
    EndGui();
}

// Must be set before the first module is made: StartGui reads it to choose the server and to
// install the modal hook.
void YWindowsModule::SetSilentRun(bool silent) { gSilent = silent; }
bool YWindowsModule::SilentRun() { return gSilent; }

bool YWindowsModule::Headless() { return TheGui().headless; }

// Used at the next start of the GUI, not by one already running; an empty function restores the
// built-in choice.
void YWindowsModule::SetWindowServerFactory(
    std::function<std::unique_ptr<veltrane::platform::display::WindowServer>()> factory) {
    std::lock_guard hold(HookMutex());
    ServerFactory() = std::move(factory);
}
