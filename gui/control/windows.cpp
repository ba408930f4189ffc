/*
 * Runs the GUI's periodic work and keeps its shared state: styles counted by their holders,
 * registered controls, the current popup and the silent log. A tick enters through OnTimer, which
 * runs the queued events before it flushes the top-level windows, so what the events change goes
 * out in the same tick. Style calls nest while holding the style lock (ObtainStyle registers,
 * ReleaseStyle registers and unregisters), so that lock has to be one its thread can take again.
 * The style factory and the OpenGL release hook are shared by the process and are copied out of
 * their mutex before they are called.
 */
#include "gui/control/windows.h"

#include <algorithm>

#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "gui/control/control.h"
#include "gui/control/control_slots.h"
#include "gui/control/gui_context.h"
#include "gui/control/style.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/window_system.h"
#include "platform/module_services.h"
#include "xml/module/library_subsystems.h"
#include "xml/dom/xml_node.h"
#include "xml/ybx/ybx.h"

namespace veltrane::inline gui {

namespace {

std::mutex& HookMutex() {
    static std::mutex m;
    return m;
}
// Built on first use, so a factory set during another source file's static initialisation is not
// wiped by a later constructor here.
std::function<std::unique_ptr<YControlStyle>()>& StyleFactory() {
    static std::function<std::unique_ptr<YControlStyle>()> factory;
    return factory;
}
void (*g_releaseGlobalOpenGL)() = nullptr;

// Changed by compare-exchange alone: a second YWindows neither replaces the first when it is built
// nor clears it when it is destroyed.
std::atomic<YWindows*> g_current{nullptr};
std::atomic<bool> g_silent{false};

}  // namespace

YWindows::YWindows(YCriticalSection* guiLock, YCriticalSection* styleLock)
    : guiLock_(guiLock ? *guiLock : LibrarySubsystems::Instance().guiLock),
      styleLock_(styleLock ? *styleLock : LibrarySubsystems::Instance().styleLock) {
    YWindows* none = nullptr;
    g_current.compare_exchange_strong(none, this);
}

YWindows::~YWindows() {
    // The timer stops first, since a tick after this point would work on members that are being
    // torn down.
    Stop();
    YWindows* self = this;
    g_current.compare_exchange_strong(self, nullptr);
    // Passing null deletes the popup while the styles it may refer to still exist.
    SetCurrentPopup(nullptr);
    {
        ScopedLock hold(styleLock_);
        // Styles are deleted whatever their holder count says, so holders must have let go by now.
        for (YControlStyle* style : styles_) delete style;
        styles_.clear();
    }
    void (*release)() = nullptr;
    {
        // The pointer is read under the mutex and called after it is released, so the hook may
        // itself call SetReleaseGlobalOpenGL.
        std::lock_guard hold(HookMutex());
        release = g_releaseGlobalOpenGL;
    }
    if (release != nullptr) release();
}

void YWindows::OnTimer() {
    // Tested before the lock is taken, so a tick does not wait for the GUI lock while a message
    // box is up.
    if (MessageBoxShowing()) return;
    ScopedLock hold(guiLock_);
    veltrane::platform::SetDenormalsAreZeroAndFlushToZero();
    YTimer::OnTimer();
    GlobalEventQueue().ExecutePending();
    FlushWindows();
}

// The clamp rules out both a division by zero and an interval of 0 ms. 60 fps gives 1000 / 60 = 16
// ms, 0 fps counts as 1 and gives 1000 ms, 5000 fps counts as 1000 and gives 1 ms.
void YWindows::RestartFrameTimer() { Start(1000 / std::clamp<int32_t>(GlobalGuiSettings().fps, 1, 1000)); }

void YWindows::ReloadGpuSettings() {
    GpuSettings& settings = GlobalGuiSettings();
    // Saving comes first: if it throws, the YBX switch and the running timer stay as they were.
    SaveGpuSettings(settings, GpuSettingsPath());
    SetDisableYBX(settings.disableYbx);
    RestartFrameTimer();
}

void YWindows::FlushWindows() {
    for (YControl* window : Windows()) {
        // The guard sits inside the loop, so a window whose flush fails does not keep the later
        // ones from flushing.
        ExceptionGuard("YWindows::FlushWindows", [&] { window->FlushInvalidation(); });
    }
}

// ---- Styles

void YWindows::SetStyleFactory(std::function<std::unique_ptr<YControlStyle>()> factory) {
    std::lock_guard hold(HookMutex());
    StyleFactory() = std::move(factory);
}

YControlStyle& YWindows::ObtainStyle(YModule* module, YXmlNode* settings) {
    // One hold covers both the search and the creation, so two threads asking for equal settings
    // share one style instead of making two.
    ScopedLock hold(styleLock_);
    for (YControlStyle* style : styles_) {
        if (style->HasSameSettings(settings)) {
            ++style->references;
            return *style;
        }
    }
    std::function<std::unique_ptr<YControlStyle>()> factory;
    {
        // The hook mutex is taken inside the style lock; code that holds the hook mutex must not
        // ask for the style lock, or the two orders could deadlock.
        std::lock_guard hooks(HookMutex());
        factory = StyleFactory();
    }
    std::unique_ptr<YControlStyle> made;
    if (factory) {
        made = factory();
    } else {
        const ControlSlots::MakeStyle make = InstalledControlSlots().makeStyle.load();
        if (make == nullptr) YException::NotImplemented("YWindows::ObtainStyle");
        made = make();
    }
    YControlStyle& style = *made.release();
    // From here the registry owns the style, so the catch below gives it back through
    // UnregisterStyle instead of deleting it directly.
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

void YWindows::RegisterStyle(YControlStyle& style) {
    ScopedLock hold(styleLock_);
    ++style.references;
    // Registering a listed style again raises its count without a second entry, so the destructor
    // deletes it once.
    if (std::find(styles_.begin(), styles_.end(), &style) == styles_.end()) styles_.push_back(&style);
}

void YWindows::UnregisterStyle(YControlStyle& style) {
    ScopedLock hold(styleLock_);
    // With two holders the first call goes from 2 to 1 and returns; the second reaches 0, erases
    // the entry and deletes the style, after which the caller's reference is dead. A style that is
    // not in the list is not deleted.
    if (--style.references > 0) return;
    auto found = std::find(styles_.begin(), styles_.end(), &style);
    if (found == styles_.end()) return;
    styles_.erase(found);
    delete &style;
}

YControlStyle& YWindows::ReleaseStyle(YControlStyle& style) {
    ScopedLock hold(styleLock_);
    YControlStyle* result = &style;
    // The copy is made only when someone else holds the style too. The count was at least 2, so
    // UnregisterStyle leaves the original alive for the comparison below.
    if (style.references > 1) {
        std::unique_ptr<YControlStyle> copy = style.Duplicate();
        copy->owner = style.owner;
        result = copy.release();
        RegisterStyle(*result);
        UnregisterStyle(style);
    }
    for (YControl* window : Windows()) {
        if (&window->GetStyle() == &style || &window->GetStyle() == result) {
            // With a single holder `result` is the style the window already has; clearing it first
            // makes the next call a real change.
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

// Returns a vector of its own, so a caller may add or remove windows while looping over it.
std::vector<YControl*> YWindows::Windows() const {
    YControl* root = RootContainer();
    return root != nullptr ? root->Children() : std::vector<YControl*>();
}

void YWindows::SetCurrentPopup(YControl* popup) {
    YControl* previous = popup_;
    // The new popup is stored before the old one is deleted. A ForgetPopup call from the old one's
    // destruction then finds another pointer and leaves the new popup in place. Setting the same
    // popup again deletes nothing.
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
    // Published before the loop starts, so EndMainLoop can find the window from inside the loop or
    // from another thread; it goes back to 0 before the window is destroyed.
    mainLoopWindow_ = window;
    const int32_t result = system->RunModalLoop(window);
    mainLoopWindow_ = 0;
    system->DestroyBackgroundWindow(window);
    return result;
}

void YWindows::EndMainLoop() {
    YWindowSystem* system = GuiContext().windowSystem;
    // Read once, so the test and the call use the same window. Outside a running loop this is 0
    // and the request is dropped, not remembered for the next loop.
    const auto window = mainLoopWindow_.load();
    if (system != nullptr && window != 0) system->EndModalLoop(window, 0);
}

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
        // The sink is copied so that it runs without the log mutex and may call SilentLog or
        // AppendSilentLog itself.
        sink = silentLogSink_;
    }
    if (sink) sink(line);
}

void YWindows::SetSilentLogSink(std::function<void(const YString&)> sink) {
    std::lock_guard hold(logMutex_);
    silentLogSink_ = std::move(sink);
}

void YWindows::SetReleaseGlobalOpenGL(void (*release)()) {
    std::lock_guard hold(HookMutex());
    g_releaseGlobalOpenGL = release;
}

YWindows* Gui() { return g_current.load(); }

void YWindows::SetSilentRun(bool silent) { g_silent = silent; }
bool YWindows::SilentRun() { return g_silent; }

YString StyleSettingsPath() { return YModule::GetDataPath_File_User("StyleSettingsV13.cfg", false); }

bool SaveDefaultStyleSettings(YControlStyle& style) {
    auto* settable = dynamic_cast<YStyle*>(&style);
    // Any other style returns false here without touching the file.
    if (settable == nullptr || GuiContext().defaultStyle != &style) return false;
    return ExceptionGuard("SaveDefaultStyleSettings", [&] {
        YXmlNode settings(YString("StyleConfiguration"));
        settable->SaveSettings(settings);
        settings.SaveFile(StyleSettingsPath(), false);
    });
}

}  // namespace veltrane::inline gui
