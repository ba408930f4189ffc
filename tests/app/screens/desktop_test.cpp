// The program's windows as desktop windows, on a private Xvfb under a real window manager
// (VELTRANE_SCREENS_WM=openbox) or under none: the program starts in process on the demo
// catalogue, and a person's pointer and keys (XTest) go through the X server to it. Checked on the
// manager window and a dialog (the file-selection window): their title and icon, no frame of the
// window manager's (under one), a drag on the caption band moves the window by the drag and a
// click leaves it there, a double click on the band and the Maximize button fill the work area
// and give the old rectangle back; on the manager window, Minimize iconifies it (under a window
// manager), typed keys reach the search field after its on-screen keyboard closed, ten presses of
// "ScaleUp" leave the window whole on the screen, and the program started again with that stored
// scale opens whole, as it does with a stored scale too large for the screen (reduced, and
// logged). A question and an error box over the manager window are modal dialogs of it: a click
// on the window under them leaves the box on top with the keys and the window unchanged, and a
// drag on its caption band or its edge neither moves nor sizes it. The
// screen is saved under <build>/screens/<openbox|no-wm>/.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/manager/manager_window.h"
#include "app/program/app_module.h"
#include "core/events/command.h"
#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/control/gui_context.h"
#include "gui/dialogs/message_box.h"
#include "gui/style/caption_bar.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "gui/widgets/containers/tab_set.h"
#include "gui/widgets/text/edit.h"
#include "gui/window/window_system.h"
#include "tests/gui/window/xvfb_desktop.h"
#include "tests/gui/window/xvfb_session.h"
#include "tests/support/temp_dir.h"
#include "tools/test_server/loopback_server.h"

extern char** environ;

using namespace veltrane;

namespace {

namespace fs = std::filesystem;
using windowtest::DesktopProbe;
using windowtest::DesktopRect;

const fs::path kDemo = VELTRANE_DEMO_DATA;
const fs::path kShots = VELTRANE_SCREENS_DIR;

bool UnderWindowManager() {
    const char* wm = std::getenv("VELTRANE_SCREENS_WM");
    return wm != nullptr && std::string(wm) == "openbox";
}
fs::path ShotFolder() { return kShots / (UnderWindowManager() ? "openbox" : "no-wm"); }

// ---- what was measured, checked by the cases below ----

struct WindowChecks {
    bool taken = false;
    std::string problem;
    DesktopRect start, outer;
    std::vector<int64_t> extents;
    DesktopRect icon;
    std::string title, caption;
    DesktopRect dragged;
    int32_t dragX = 0, dragY = 0;
    DesktopRect clicked, doubleClicked, doubleClickedAgain;
    DesktopRect maximised;
    bool maximisedState = false;
    DesktopRect restored;
    bool restoredState = true;
};

// A box open over the manager window, and a click on the window under it.
struct BoxChecks {
    bool taken = false;
    std::string problem;
    uint64_t box = 0, owner = 0;  // X windows
    uint64_t transientFor = 0;
    std::vector<std::string> state, type;
    bool aboveBefore = false, aboveAfter = false;
    int32_t tabBefore = -1, tabAfter = -1;
    int64_t changed = -1;  // the window's pixels outside the box that the click changed
    uint64_t focus = 0;
    DesktopRect before, afterDrags;  // the window before, and after drags on its band and edge
};

struct Measured {
    std::string problem;  // why nothing could be measured
    DesktopRect workArea;
    WindowChecks manager, dialog;
    bool minimiseTaken = false;
    bool minimisedShown = true;       // shown after its Minimize button
    bool afterMinimiseShown = false;  // shown after the task bar's activation
    std::string typed;                // the search field's text after the keys
    bool typedTaken = false;
    DesktopRect scaled;
    DesktopRect scaledClose;  // the Close caption button on the screen
    double scale = 0.0;
    DesktopRect refused, upAgain;  // after one more "ScaleUp", and after a step down and up
    double refusedScale = 0.0, downScale = 0.0, upAgainScale = 0.0;
    DesktopRect restarted;
    DesktopRect restartedLarge;  // started with a stored Scale of 2
    std::string largeLog;
    std::string restartProblem;
    BoxChecks question, error;
};

Measured& Result() {
    static Measured measured;
    return measured;
}

// ---- driving the program in process ----

windowtest::XvfbSession* g_session = nullptr;
DesktopProbe* g_probe = nullptr;

YWindowSystem& DesktopSystem() { return *GuiContext().windowSystem; }

void Pump(int32_t ms) {
    for (int32_t passed = 0; passed < ms; passed += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int32_t round = 0; round < 20 && DesktopSystem().PumpMessages() > 0; ++round) {
        }
        GlobalEventQueue().ExecutePending();
    }
}

uint64_t XWindowOf(YControl& window) {
    return window.Native() != nullptr ? DesktopSystem().GetNativeSurface(window.Native()->handle).window : 0;
}

// The screen point in the middle of a control of the window, from where X shows the window.
std::pair<int32_t, int32_t> Middle(YControl& window, YControl& control) {
    const DesktopRect frame = g_probe->Geometry(XWindowOf(window));
    const YPixelPoint at = control.WindowPosition();
    return {frame.left + at.x + control.Width() / 2, frame.top + at.y + control.Height() / 2};
}

void ClickAt(std::pair<int32_t, int32_t> at) {
    g_session->MovePointer(at.first, at.second);
    Pump(60);
    g_session->Press(1);
    Pump(60);
    g_session->Release(1);
    Pump(400);
}

void DragBy(std::pair<int32_t, int32_t> from, int32_t dx, int32_t dy) {
    g_session->MovePointer(from.first, from.second);
    Pump(60);
    g_session->Press(1);
    // The press is read (and handed to the window manager) before the pointer moves: a move that
    // a window manager starts late starts where the pointer is then.
    Pump(300);
    for (int32_t step = 1; step <= 8; ++step) {
        g_session->MovePointer(from.first + dx * step / 8, from.second + dy * step / 8);
        Pump(40);
    }
    Pump(100);
    g_session->Release(1);
    Pump(400);
}

void SaveScreen(const std::string& name) {
    const DesktopRect screen{0, 0, 1920, 1080};
    const std::vector<uint32_t> pixels = g_session->Grab(screen.left, screen.top, screen.width, screen.height);
    if (pixels.size() != static_cast<size_t>(screen.width) * screen.height) return;
    YBitmap image;
    image.SetSize({screen.width, screen.height});
    for (int32_t y = 0; y < screen.height; ++y)
        for (int32_t x = 0; x < screen.width; ++x)
            image.Row(y)[x] = 0xFF000000u | pixels[static_cast<size_t>(y) * screen.width + x];
    fs::create_directories(ShotFolder());
    image.SavePngFile(FromNative((ShotFolder() / (name + ".png")).string()));
}

CaptionBar* BarOf(YControl& window) { return window.Attachments().FindObject<CaptionBar>(CaptionBar::kTag); }

// The frame, the drag on the caption band, maximise and restore through the caption buttons.
void CheckDesktopWindow(YControl& window, WindowChecks& out, const std::string& name) {
    out.taken = true;
    Pump(300);
    const uint64_t id = XWindowOf(window);
    CaptionBar* bar = BarOf(window);
    if (id == 0 || bar == nullptr || bar->panel == nullptr || bar->maximize == nullptr) {
        out.problem = "the window has no native window or no caption bar with Maximize";
        return;
    }
    out.start = g_probe->Geometry(id);
    out.outer = g_probe->OuterGeometry(id);
    out.extents = g_probe->FrameExtents(id);
    out.icon = g_probe->IconSize(id);
    out.title = g_probe->Title(id);
    out.caption = ToNative(window.GetCaption());
    SaveScreen(name);

    // The caption band, left of its buttons.
    const DesktopRect frame = out.start;
    const YPixelPoint band = bar->panel->textSpace->WindowPosition();
    out.dragX = 140;
    out.dragY = 90;
    DragBy({frame.left + band.x + 40, frame.top + band.y + bar->panel->textSpace->Height() / 2}, out.dragX, out.dragY);
    out.dragged = g_probe->Geometry(id);

    // A quick click on the band, then the pointer goes elsewhere: the window stays (a window
    // manager asked to move it once the button was up kept it on the pointer until the next click).
    const std::pair<int32_t, int32_t> onBand{out.dragged.left + band.x + 40,
                                             out.dragged.top + band.y + bar->panel->textSpace->Height() / 2};
    g_session->MovePointer(onBand.first, onBand.second);
    Pump(100);
    g_session->Click(1);
    Pump(300);
    g_session->MovePointer(onBand.first + 150, onBand.second + 120);
    Pump(300);
    out.clicked = g_probe->Geometry(id);
    // A double click on the band maximises the window, another one restores it.
    g_session->MovePointer(onBand.first, onBand.second);
    Pump(600);
    g_session->Click(1);
    Pump(60);
    g_session->Click(1);
    Pump(500);
    out.doubleClicked = g_probe->Geometry(id);
    // The band of the maximised window.
    g_session->MovePointer(out.doubleClicked.left + band.x + 40, out.doubleClicked.top + onBand.second - out.dragged.top);
    Pump(600);
    g_session->Click(1);
    Pump(60);
    g_session->Click(1);
    Pump(500);
    out.doubleClickedAgain = g_probe->Geometry(id);
    g_session->MovePointer(onBand.first, onBand.second);
    Pump(600);  // no double click with the next press

    ClickAt(Middle(window, *bar->maximize));
    out.maximised = g_probe->Geometry(id);
    out.maximisedState = window.IsMaximized();
    SaveScreen(name + "-maximised");
    ClickAt(Middle(window, *bar->maximize));
    out.restored = g_probe->Geometry(id);
    out.restoredState = window.IsMaximized();
}

YButton* FindButton(YControl& control, const char* name) {
    for (YControl* child : control.Children()) {
        if (auto* button = dynamic_cast<YButton*>(child); button != nullptr && ToNative(child->Name()) == name)
            return button;
        if (YButton* found = FindButton(*child, name)) return found;
    }
    return nullptr;
}

// Run by the box's modal run: the box's place and marks on the desktop, then a click on the
// manager window's Settings tab (outside the box), then the same again. The run ends with 2.
void ClickUnderTheBox(ManagerWindow& window, veltrane::platform::display::WindowId id, BoxChecks& out,
                      const std::string& name) {
    out.taken = true;
    Pump(600);
    auto record = DesktopSystem().Find(id);
    out.box = record != nullptr ? DesktopSystem().GetNativeSurface(id).window : 0;
    out.owner = XWindowOf(window);
    if (out.box == 0 || out.owner == 0 || window.tabSet == nullptr) {
        out.problem = "no box, window or tab set on the screen";
        DesktopSystem().EndModalLoop(id, 2);
        return;
    }
    out.transientFor = g_probe->TransientFor(out.box);
    out.state = g_probe->AtomNames(out.box, "_NET_WM_STATE");
    out.type = g_probe->AtomNames(out.box, "_NET_WM_WINDOW_TYPE");
    out.aboveBefore = g_probe->StackIndex(out.box) > g_probe->StackIndex(out.owner);
    out.tabBefore = window.tabSet->Selected();
    const DesktopRect frame = g_probe->Geometry(out.owner);
    const DesktopRect box = g_probe->Geometry(out.box);
    const std::vector<uint32_t> before = g_session->Grab(frame.left, frame.top, frame.width, frame.height);
    const YPixelRect tab = window.tabSet->GetTabRect(2);
    const YPixelPoint at = window.tabSet->WindowPosition();
    const std::pair<int32_t, int32_t> settings{frame.left + at.x + (tab.left + tab.right) / 2,
                                               frame.top + at.y + (tab.top + tab.bottom) / 2};
    ClickAt(settings);
    Pump(600);
    SaveScreen(name);
    out.aboveAfter = g_probe->StackIndex(out.box) > g_probe->StackIndex(out.owner);
    out.tabAfter = window.tabSet->Selected();
    out.focus = g_probe->Focus();
    const std::vector<uint32_t> after = g_session->Grab(frame.left, frame.top, frame.width, frame.height);
    if (before.size() != after.size() || before.empty()) {
        out.problem = "the window's pixels could not be read";
    } else {
        out.changed = 0;
        for (int32_t y = 0; y < frame.height; ++y) {
            for (int32_t x = 0; x < frame.width; ++x) {
                const bool underBox = frame.left + x >= box.left && frame.left + x < box.left + box.width &&
                                      frame.top + y >= box.top && frame.top + y < box.top + box.height;
                const size_t i = static_cast<size_t>(y) * frame.width + x;
                if (!underBox && before[i] != after[i]) ++out.changed;
            }
        }
    }
    // A drag on the window's caption band and one on its right edge: neither moves nor sizes it.
    out.before = frame;
    if (CaptionBar* bar = BarOf(window); bar != nullptr && bar->panel != nullptr && bar->panel->textSpace != nullptr) {
        const YPixelPoint band = bar->panel->textSpace->WindowPosition();
        DragBy({frame.left + band.x + 40, frame.top + band.y + bar->panel->textSpace->Height() / 2}, 120, 80);
        const DesktopRect now = g_probe->Geometry(out.owner);
        DragBy({now.left + now.width - 1, now.top + now.height / 2}, 90, 0);
        out.afterDrags = g_probe->Geometry(out.owner);
        // Put back where it was if it went (the next box's checks read the window whole).
        if (!(out.afterDrags == frame)) {
            window.SetSize(frame.width, frame.height);
            window.MoveWindowTo(frame.left, frame.top);
            Pump(400);
        }
    }
    DesktopSystem().EndModalLoop(id, 2);
}

// A question the program asks, and the error box the Uninstall All button opens when nothing is
// installed, each with a click on the window under it.
void ClickUnderBoxes(ManagerWindow& window) {
    Measured& m = Result();
    DesktopSystem().SetModalRunHook([&](veltrane::platform::display::WindowId id) {
        BoxChecks& checks = m.question.taken ? m.error : m.question;
        if (checks.taken) DesktopSystem().EndModalLoop(id, 2);
        else ClickUnderTheBox(window, id, checks, m.question.taken ? "error-box-clicked-under" : "question-clicked-under");
    });
    AskQuestion(&window, YString("Install the selected plugins?"), true);
    if (window.uninstallAllButton != nullptr) ClickAt(Middle(window, *window.uninstallAllButton));
    Pump(300);
    DesktopSystem().SetModalRunHook(nullptr);
}

void Drive(ManagerWindow& window) {
    Measured& m = Result();
    window.ShowWindow();
    Pump(500);
    for (int32_t waited = 0; waited < 60000 && !window.installChangeButton->IsEnabled(); waited += 100) Pump(100);
    m.workArea = g_probe->WorkArea();
    CheckDesktopWindow(window, m.manager, "manager");

    // Minimise iconifies the window where a window manager can show it again (a task bar's
    // activation brings it back); without one it stays on the screen, where it can be reached.
    if (CaptionBar* bar = BarOf(window); bar != nullptr && bar->minimize != nullptr && bar->minimize->IsVisible()) {
        const uint64_t id = XWindowOf(window);
        ClickAt(Middle(window, *bar->minimize));
        Pump(400);
        m.minimisedShown = g_probe->IsShown(id);
        g_probe->Activate(id);
        Pump(600);
        m.minimiseTaken = true;
        m.afterMinimiseShown = g_probe->IsShown(id);
    }

    // The search field's on-screen keyboard, opened and closed by its buttons; then the keys.
    if (window.searchEdit != nullptr && window.searchEdit->KeyButton() != nullptr) {
        ClickAt(Middle(window, *window.searchEdit->KeyButton()));
        YControl* keyboard = window.searchEdit->KeyboardWindow();
        YButton* close = keyboard != nullptr ? FindButton(*keyboard, "Close") : nullptr;
        if (close != nullptr) {
            SaveScreen("keyboard");
            ClickAt(Middle(*keyboard, *close));
            for (char letter : std::string("echo")) {
                g_session->TypeLetter(letter);
                Pump(60);
            }
            Pump(300);
            m.typed = ToNative(window.searchEdit->GetText());
            m.typedTaken = true;
            // Cleared as the field's own change would clear it: the filter shows every tile again.
            window.searchEdit->SetText(YString());
            window.searchEdit->ExecuteOnChange();
            Pump(200);
        }
    }

    // A dialog: the file-selection window.
    DesktopSystem().SetModalRunHook([](veltrane::platform::display::WindowId id) { DesktopSystem().EndModalLoop(id, 2); });
    if (GetFileSelectionBuilder() != nullptr) {
        FileSelectionWindow files(&window, YString("Desktop"), 0, YString("Open"), nullptr, YString(), 0);
        files.ShowModalAsync();
        CheckDesktopWindow(files, m.dialog, "dialog");
        files.CloseWindow();
        Pump(300);
    }
    DesktopSystem().SetModalRunHook(nullptr);
    ClickUnderBoxes(window);

    // Ten presses of "ScaleUp".
    auto press = [&window](const char* name) {
        YCommand* command = nullptr;
        for (const auto& c : window.StateItems())
            if (ToNative(c->name) == name) command = c.get();
        CommandButtonHolder* holder = command != nullptr ? FindCommandButtonHolder(*command) : nullptr;
        if (holder == nullptr || holder->button == nullptr) return false;
        ClickAt(Middle(window, *holder->button));
        Pump(300);
        return true;
    };
    for (int32_t presses = 0; presses < 10 && press("ScaleUp"); ++presses) {
    }
    Pump(500);
    const uint64_t id = XWindowOf(window);
    m.scaled = g_probe->Geometry(id);
    m.scale = window.guiScale;
    // One more is refused there and leaves the window; one step down and one up come back.
    press("ScaleUp");
    Pump(300);
    m.refused = g_probe->Geometry(id);
    m.refusedScale = window.guiScale;
    press("ScaleDown");
    m.downScale = window.guiScale;
    press("ScaleUp");
    Pump(500);
    m.upAgainScale = window.guiScale;
    m.upAgain = g_probe->Geometry(id);
    if (CaptionBar* bar = BarOf(window); bar != nullptr && bar->close != nullptr) {
        const YPixelPoint at = bar->close->WindowPosition();
        m.scaledClose = {m.scaled.left + at.x, m.scaled.top + at.y, bar->close->Width(), bar->close->Height()};
    }
    SaveScreen("manager-scaled");
    window.CloseWindow();
    Pump(200);
}

// The file the program keeps its settings in under the root, and its log.
fs::path FindUnder(const fs::path& root, const std::string& name) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (error) break;
        if (it->path().filename() == name) return it->path();
    }
    return {};
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program binary started again on the same root: its window on the screen once it shows,
// and what it logged; it is closed as a window manager closes a window.
DesktopRect Restart(const std::string& shot, std::string& problem, std::string& logged) {
    const fs::path root = std::getenv("VELTRANE_ROOT");
    // The run's own log only.
    if (const fs::path log = FindUnder(root, "log.txt"); !log.empty()) fs::remove(log);
    const char* argv[] = {VELTRANE_PROGRAM_PATH, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, VELTRANE_PROGRAM_PATH, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        problem = "the program could not be started again";
        return {};
    }
    uint64_t id = 0;
    for (int32_t waited = 0; waited < 60000 && id == 0; waited += 100) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        id = g_probe->FindWindow("YVeltrane");
    }
    DesktopRect shown;
    if (id == 0) {
        problem = "the program started again showed no window";
    } else {
        // Laid out and centred from its real size at the first show.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        shown = g_probe->Geometry(id);
        SaveScreen(shot);
        g_probe->RequestClose(id);
    }
    int status = 0;
    for (int32_t waited = 0; waited < 20000 && waitpid(pid, &status, WNOHANG) == 0; waited += 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    const fs::path written = FindUnder(root, "log.txt");
    logged = written.empty() ? std::string() : ReadAll(written);
    return shown;
}

// Writes Scale into the stored package settings.
bool StoreScale(const std::string& scale) {
    const fs::path file = FindUnder(std::getenv("VELTRANE_ROOT"), "SettingsPackage.xml");
    if (file.empty()) return false;
    std::string text = ReadAll(file);
    const size_t at = text.find("Scale=\"");
    if (at == std::string::npos) return false;
    const size_t end = text.find('"', at + 7);
    text.replace(at + 7, end - at - 7, scale);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return true;
}

class DesktopWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool ran = false;
        if (ran) return;
        ran = true;
        Measured& m = Result();
        static veltrane::test::TempDir root;
        setenv("VELTRANE_ROOT", root.Path().c_str(), 1);
        unsetenv("VELTRANE_HEADLESS");
        windowtest::XvfbSession xvfb("1920x1080x24");
        if (!xvfb.SkipReason().empty()) {
            m.problem = "no Xvfb: " + xvfb.SkipReason();
            return;
        }
        windowtest::DisplayOverride display(xvfb.DisplayName());
        std::optional<windowtest::WindowManagerProcess> manager;
        if (UnderWindowManager()) {
            manager.emplace("/usr/bin/openbox", xvfb.DisplayName());
            if (!manager->Failure().empty()) {
                m.problem = "no window manager: " + manager->Failure();
                return;
            }
        }
        DesktopProbe desktop(xvfb.DisplayName());
        g_session = &xvfb;
        g_probe = &desktop;
        veltrane::test::LoopbackServer server({.root = (kDemo / "gen1").string(),
                                               .tls = true,
                                               .certFile = (kDemo / "server.pem").string(),
                                               .keyFile = (kDemo / "server.key").string(),
                                               .port = 0});
        setenv("VELTRANE_SERVER", ("https://127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
        setenv("VELTRANE_CA_FILE", (kDemo / "ca.pem").c_str(), 1);
        std::ifstream keyFile(kDemo / "update_key.txt");
        std::string key;
        std::getline(keyFile, key);
        setenv("VELTRANE_UPDATE_KEY", key.c_str(), 1);
        ManagerWindowDriver hooks;
        bool shown = false;
        hooks.run = [&shown](ManagerWindow& window) {
            shown = true;
            Drive(window);
        };
        const char* const argv[] = {"veltrane", nullptr};
        const int32_t code = RunVeltrane(1, argv, std::move(hooks));
        if (!shown) {
            m.problem = "the manager window did not run (exit " + std::to_string(code) + ")";
        } else {
            std::string logged;
            m.restarted = Restart("restarted", m.restartProblem, logged);
            // A stored scale too large for this screen (a larger screen's, an older version's).
            if (m.restartProblem.empty() && !StoreScale("2")) m.restartProblem = "no stored Scale to change";
            if (m.restartProblem.empty()) m.restartedLarge = Restart("restarted-at-2", m.restartProblem, m.largeLog);
        }
        g_session = nullptr;
        g_probe = nullptr;
    }

    void SetUp() override {
        const std::string& problem = Result().problem;
        if (problem.rfind("no Xvfb", 0) == 0) GTEST_SKIP() << problem;
        if (!problem.empty()) FAIL() << problem;
    }
};

std::string RectText(const DesktopRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

void ExpectWindowBehaves(const WindowChecks& c, const DesktopRect& workArea) {
    ASSERT_TRUE(c.taken) << "the window was not shown";
    ASSERT_EQ(c.problem, "");
    EXPECT_TRUE(c.start.Inside(workArea)) << RectText(c.start);
    // A drag on the caption band moves the window by the drag, at its size.
    EXPECT_EQ(c.dragged, (DesktopRect{c.start.left + c.dragX, c.start.top + c.dragY, c.start.width, c.start.height}))
        << RectText(c.dragged) << " from " << RectText(c.start);
    EXPECT_EQ(c.clicked, c.dragged) << RectText(c.clicked) << ": a click moved it";
    EXPECT_EQ(c.doubleClicked, workArea) << RectText(c.doubleClicked) << ": a double click on the band maximises";
    EXPECT_EQ(c.doubleClickedAgain, c.dragged) << RectText(c.doubleClickedAgain);
    // Maximise fills the work area; restore gives the rectangle before it back.
    EXPECT_EQ(c.maximised, workArea) << RectText(c.maximised);
    EXPECT_TRUE(c.maximisedState);
    EXPECT_EQ(c.restored, c.dragged) << RectText(c.restored);
    EXPECT_FALSE(c.restoredState);
}

TEST_F(DesktopWindows, NoFrameOfTheWindowManagers) {
    for (const WindowChecks* c : {&Result().manager, &Result().dialog}) {
        ASSERT_TRUE(c->taken);
        // One title band: the window manager's frame, if any, is the window itself.
        EXPECT_EQ(c->outer, c->start) << RectText(c->outer) << " around " << RectText(c->start);
        for (int64_t extent : c->extents) EXPECT_EQ(extent, 0);
    }
}

// A task bar and a window switcher show each window by its caption text and the program's icon.
TEST_F(DesktopWindows, WindowsCarryTheirCaptionAsTitleAndTheProgramsIcon) {
    const Measured& m = Result();
    ASSERT_TRUE(m.manager.taken && m.dialog.taken);
    EXPECT_EQ(m.manager.title, "YVeltrane");  // what its band shows, not the caption it was made with
    EXPECT_EQ(m.dialog.title, m.dialog.caption);
    for (const WindowChecks* c : {&m.manager, &m.dialog}) EXPECT_GT(c->icon.width, 0) << c->title;
}

TEST_F(DesktopWindows, ManagerWindowMovesMaximisesAndRestores) {
    ExpectWindowBehaves(Result().manager, Result().workArea);
}

TEST_F(DesktopWindows, DialogMovesMaximisesAndRestores) { ExpectWindowBehaves(Result().dialog, Result().workArea); }

TEST_F(DesktopWindows, MinimiseIconifiesUnderAWindowManagerOnly) {
    const Measured& m = Result();
    ASSERT_TRUE(m.minimiseTaken) << "the manager window showed no Minimize button";
    EXPECT_EQ(m.minimisedShown, !UnderWindowManager());
    EXPECT_TRUE(m.afterMinimiseShown);
}

TEST_F(DesktopWindows, KeysReachTheSearchFieldAfterTheOnScreenKeyboardCloses) {
    ASSERT_TRUE(Result().typedTaken) << "the on-screen keyboard was not opened and closed";
    EXPECT_EQ(Result().typed, "echo");
}

// A box is a modal dialog of the manager window: a click on the window under it leaves the box
// on top with the keys, and the window as it was (its tab, its pixels outside the box).
TEST_F(DesktopWindows, AClickOnTheWindowUnderABoxLeavesTheBoxOnTopAndTheWindowUnchanged) {
    for (const BoxChecks* c : {&Result().question, &Result().error}) {
        const char* which = c == &Result().question ? "question" : "error box";
        ASSERT_TRUE(c->taken) << which << " was not shown";
        ASSERT_EQ(c->problem, "") << which;
        EXPECT_EQ(c->transientFor, c->owner) << which;
        EXPECT_NE(std::find(c->state.begin(), c->state.end(), "_NET_WM_STATE_MODAL"), c->state.end()) << which;
        EXPECT_EQ(c->type, (std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"})) << which;
        EXPECT_TRUE(c->aboveBefore) << which;
        EXPECT_TRUE(c->aboveAfter) << which << ": the click put it behind the window";
        EXPECT_EQ(c->focus, c->box) << which;
        EXPECT_EQ(c->tabAfter, c->tabBefore) << which << ": the click reached the tabs";
        EXPECT_EQ(c->changed, 0) << which << ": the click changed the window";
        EXPECT_EQ(c->afterDrags, c->before) << which << ": " << RectText(c->afterDrags) << " from " << RectText(c->before);
    }
}

TEST_F(DesktopWindows, TenScaleUpsAndARestartLeaveTheWindowWhole) {
    const Measured& m = Result();
    EXPECT_GT(m.scale, 1.0);
    EXPECT_TRUE(m.scaled.Inside(m.workArea)) << RectText(m.scaled) << " at " << m.scale;
    EXPECT_TRUE(m.scaledClose.width > 0 && m.scaledClose.Inside(m.workArea)) << RectText(m.scaledClose);
    EXPECT_EQ(m.refusedScale, m.scale);
    EXPECT_EQ(m.refused, m.scaled) << RectText(m.refused) << ": a refused step moved the window";
    EXPECT_LT(m.downScale, m.scale);
    EXPECT_EQ(m.upAgainScale, m.scale) << "down to " << m.downScale;
    EXPECT_TRUE(m.upAgain.Inside(m.workArea)) << RectText(m.upAgain);
    ASSERT_EQ(m.restartProblem, "");
    EXPECT_TRUE(m.restarted.Inside(m.workArea)) << RectText(m.restarted);
    EXPECT_EQ(m.restarted.width, m.scaled.width);
    // A stored scale at which the window would not fit is reduced at start, and logged.
    EXPECT_TRUE(m.restartedLarge.width > 0 && m.restartedLarge.Inside(m.workArea)) << RectText(m.restartedLarge);
    EXPECT_NE(m.largeLog.find("Scale reduced to fit the screen: "), std::string::npos) << m.largeLog;
}

}  // namespace
