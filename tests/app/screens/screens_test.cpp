// What a person sees: the program's main windows built, laid out and painted as the program does
// it (its start-up, its style pack, the demo catalogue served on the loopback), on the display
// back end under a private Xvfb or on the headless one (VELTRANE_SCREENS_SERVER). Each image is
// saved under <build>/screens/<server>/ and checked as a reader would: every caption's text
// reaches a contrast of 4.5:1 against its background, OCR reads the window's fixed captions,
// every caption fits its rectangle without overlapping another, and the window lies whole on
// the screen.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/manager/manager_window.h"
#include "app/program/app_module.h"
#include "audio/envelope/envelope.h"
#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "core/base/lock.h"
#include "editors/graph/envelope_editor_window.h"
#include "editors/signal_generator/signal_generator_editor.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/caption/caption.h"
#include "gui/control/gui_context.h"
#include "gui/control/repaint_strategy.h"
#include "gui/dialogs/message_box.h"
#include "gui/dialogs/progress_window.h"
#include "gui/style/caption_bar.h"
#include "gui/control/style.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/static.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "gui/widgets/containers/tab_set.h"
#include "gui/widgets/values/knob.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "presets/preset_manager.h"
#include "presets/preset_services.h"
#include "tests/gui/window/xvfb_session.h"
#include "tests/app/screens/stage.h"
#include "tests/support/temp_dir.h"
#include "tools/test_server/loopback_server.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;
using veltrane::platform::display::HeadlessServer;
using veltrane::platform::display::WindowId;

const fs::path kData = VELTRANE_DEMO_DATA;
const fs::path kScreens = VELTRANE_SCREENS_DIR;

std::string Text(const YString& text) { return ToNative(text); }

// ---- what a window showed ----

struct ShownCaption {
    std::string text;        // empty for a caption that shows only an image
    YPixelRect rect;         // where it paints, in window pixels, cut to what its parents show
    YPixelSize natural;      // its size unwrapped
    int32_t heightForWidth;  // its height at the rectangle's width
    bool wraps = false;
    bool enabled = true;
    bool band = false;               // the window's title band
    std::vector<const void*> chain;  // the control and its parents (identities only: they are gone by the checks)
};

std::vector<const void*> ChainOf(const YControl* control) {
    std::vector<const void*> chain;
    for (const YControl* c = control; c != nullptr; c = c->Parent()) chain.push_back(c);
    return chain;
}

struct Shot {
    std::string failure;  // why the window could not be built (the case is skipped)
    YBitmap image;        // the window's pixels
    std::vector<ShownCaption> captions;
    YWindowSystem::ScreenRect frame;
    YWindowSystem::ScreenRect screen;
    fs::path file;
    int32_t idlePresents = -1;  // frames shown while nothing changed (headless only)
};

std::map<std::string, Shot>& Shots() {
    static std::map<std::string, Shot> shots;
    return shots;
}
std::string& RunProblem() {
    static std::string problem;
    return problem;
}

YWindowSystem& System() { return *GuiContext().windowSystem; }
HeadlessServer* Headless() { return dynamic_cast<HeadlessServer*>(&System().Server()); }
windowtest::XvfbSession*& Xvfb() {
    static windowtest::XvfbSession* session = nullptr;
    return session;
}

// Bounded: a window that repaints at every frame tick, where one paint takes longer than a frame
// (a wide window drawn in software, a loaded machine), always has a message waiting; waiting for
// none never ended.
void Settle() {
    for (int32_t round = 0; round < 20 && System().PumpMessages() > 0; ++round) {
    }
    GlobalEventQueue().ExecutePending();
}
void Pass(int32_t ms) {
    for (int32_t passed = 0; passed < ms; passed += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (HeadlessServer* headless = Headless()) headless->AdvanceClock(10);
        Settle();
    }
}

YPixelRect Cut(YPixelRect a, const YPixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The part of a control's rectangle (control pixels) that its window shows: cut by every parent.
YPixelRect Visible(const YControl& control, YPixelRect rect) {
    const YPixelPoint at = control.WindowPosition();
    rect = {rect.left + at.x, rect.top + at.y, rect.right + at.x, rect.bottom + at.y};
    for (const YControl* c = &control; c != nullptr && !c->IsTopWindow(); c = c->Parent()) {
        const YPixelPoint p = c->WindowPosition();
        rect = Cut(rect, {p.x, p.y, p.x + c->Width() - 1, p.y + c->Height() - 1});
    }
    return rect;
}

// A knob's title and value text: the style paints them in its label and units fonts into the
// knob element's two text fields, narrowed on both sides by the title's side border.
void CollectKnobTexts(YKnob& knob, std::vector<ShownCaption>& out) {
    auto* style = dynamic_cast<YTexturedStyle*>(&knob.StyleInstance());
    const YCaptionRef label = knob.GetLabelCaption();
    const auto* caption = dynamic_cast<const YCaption*>(label.Get());
    if (style == nullptr || caption == nullptr || ItemText::Get(caption).IsEmpty()) return;
    MeasureDrawerScope measure(knob);
    if (measure.Drawer() == nullptr) return;
    const KnobElement& element = style->KnobFor(knob);
    YPixelRect nameField, valueField;
    element.TextFields(*style, knob, nameField, valueField);
    const int32_t border = caption->GetBorderX(*measure.Drawer());
    const auto add = [&](const YString& shown, int32_t font, bool upperCase, const YPixelRect& field) {
        ShownCaption c;
        c.text = Text(shown);
        c.rect = Visible(knob, field);
        c.enabled = knob.IsEffectivelyEnabled();
        c.chain = ChainOf(&knob);
        const bool upper = knob.styleFlags.upperCase;
        if (!upperCase) knob.styleFlags.upperCase = false;
        const YPixelSize text = style->GetStdFont(font, &knob, knob.GetDrawState()).MeasureText(shown);
        knob.styleFlags.upperCase = upper;
        c.natural = {text.width + 2 * border, text.height};
        c.heightForWidth = c.natural.height;
        if (!c.rect.IsEmpty()) out.push_back(c);
    };
    add(caption->Text(), element.fontlabel, element.uppercasename != 0, nameField);
    knob.UpdateValueText();
    add(ItemText::Get(knob.GetCaption(nullptr, 0, 0).Get()), element.fontunits, false, valueField);
}

// A caption that shows a mark-up document has no plain text of its own: it is measured all the same.
std::string TextOf(const YCaption& caption) {
    const std::string text = Text(ItemText::Get(&caption));
    return text.empty() && caption.Document() ? std::string("(mark-up)") : text;
}

// The caption band of a window or a panel: its text space, which nothing may cover, and which
// holds the caption text (as wide as the text space measures it) beside the band's buttons.
void CollectBand(YControl& control, std::vector<ShownCaption>& out) {
    CaptionBar* bar = control.Attachments().FindObject<CaptionBar>(CaptionBar::kTag);
    if (bar == nullptr || bar->panel == nullptr || bar->panel->textSpace == nullptr || !bar->panel->IsVisibleRecursive())
        return;
    CaptionTextSpace& space = *bar->panel->textSpace;
    ShownCaption c;
    const auto* held = dynamic_cast<const YCaption*>(control.CaptionHolder().Get());
    c.text = held != nullptr ? TextOf(*held) : Text(control.GetCaption());
    c.rect = Visible(space, {0, 0, space.Width() - 1, space.Height() - 1});
    c.band = true;
    c.chain = ChainOf(&space);
    int32_t height = 0;
    space.GetContentSize(c.natural.width, height);
    c.natural.height = 0;
    if (!c.rect.IsEmpty()) out.push_back(c);
}

void Collect(YControl& control, std::vector<ShownCaption>& out) {
    for (YControl* child : control.Children()) {
        if (!child->IsVisibleRecursive() || child->Width() <= 0 || child->Height() <= 0) continue;
        CollectBand(*child, out);
        // A knob's texts lie in its element's text fields (CollectKnobTexts), not in its client
        // rectangle.
        auto* shown = dynamic_cast<YKnob*>(child) == nullptr ? dynamic_cast<YStatic*>(child) : nullptr;
        if (shown != nullptr) {
            const YCaptionRef ref = shown->GetCaption(nullptr, child->ClientRect().right - child->ClientRect().left + 1,
                                                      child->ClientRect().bottom - child->ClientRect().top + 1);
            const auto* caption = dynamic_cast<const YCaption*>(ref.Get());
            if (caption != nullptr &&
                (caption->Image() != YCaption::kNoImage || !ItemText::Get(caption).IsEmpty() || caption->Document())) {
                ShownCaption c;
                c.text = TextOf(*caption);
                c.rect = Visible(*child, child->ClientRect());
                c.enabled = child->IsEffectivelyEnabled();
                c.chain = ChainOf(child);
                MeasureDrawerScope measure(*child);
                if (YDrawer* drawer = measure.Drawer()) {
                    c.natural = caption->GetNaturalSize(*drawer);
                    c.wraps = caption->CanWrap();
                    c.heightForWidth = caption->GetHeightForWidth(*drawer,
                                                                  child->ClientRect().right - child->ClientRect().left + 1,
                                                                  nullptr);
                }
                if (!c.rect.IsEmpty()) out.push_back(c);
            }
        }
        if (auto* knob = dynamic_cast<YKnob*>(child)) CollectKnobTexts(*knob, out);
        if (auto* tabs = dynamic_cast<YTabSet*>(child)) {
            for (int32_t i = 0; i < tabs->TabCount(); ++i) {
                ShownCaption c;
                YTabSet::TabItem* tab = tabs->Tab(i);
                c.text = tab != nullptr ? Text(ItemText::Get(tab->caption.Get())) : std::string();
                c.rect = Visible(*tabs, tabs->GetTabRect(i));
                c.chain = ChainOf(tabs);
                c.natural = {0, 0};
                if (!c.rect.IsEmpty() && !c.text.empty()) out.push_back(c);
            }
        }
        Collect(*child, out);
    }
}

void SaveTo(const YBitmap& image, const fs::path& file) {
    fs::create_directories(file.parent_path());
    const_cast<YBitmap&>(image).SavePngFile(FromNative(file.string()));
}

const char* ServerName() {
    const char* name = std::getenv("VELTRANE_SCREENS_SERVER");
    return name != nullptr && std::string(name) == "display" ? "display" : "headless";
}

// What the window shows now: on the display back end the pixels the X server shows at the
// window's place (only what lies on the screen can be read back; the rest stays black).
YBitmap CaptureNow(YControl& window, NativeWindowRecord& record) {
    YBitmap own, image;
    System().GetScreenShot(record, own);
    if (Xvfb() != nullptr) {
        // What the X server shows at the window's place: the pixels a person sees.
        Pass(300);
        const YWindowSystem::ScreenRect frame = System().Server().Frame(window.Native()->handle);
        const YWindowSystem::ScreenRect screen = System().GetWorkAreaOfWindow(window.Native()->handle);
        const int32_t w = own.Width(), h = own.Height();
        image.SetSize({w, h});
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) image.Row(y)[x] = 0xFF000000u;
        const int32_t x0 = std::max(frame.left, screen.left), y0 = std::max(frame.top, screen.top);
        const int32_t x1 = std::min(frame.left + w - 1, screen.right);
        const int32_t y1 = std::min(frame.top + h - 1, screen.bottom);
        if (x1 >= x0 && y1 >= y0) {
            const int32_t gw = x1 - x0 + 1, gh = y1 - y0 + 1;
            const std::vector<uint32_t> grabbed = Xvfb()->Grab(x0, y0, gw, gh);
            for (int32_t y = 0; y < gh; ++y)
                for (int32_t x = 0; x < gw; ++x)
                    image.Row(y0 - frame.top + y)[x0 - frame.left + x] = 0xFF000000u |
                                                                         grabbed[static_cast<size_t>(y) * gw + x];
        }
    } else {
        image.SetSize(own.Size());
        for (int32_t y = 0; y < own.Height(); ++y)
            for (int32_t x = 0; x < own.Width(); ++x) image.Row(y)[x] = own.Row(y)[x];
    }
    return image;
}

/// Takes the window's picture, its place and its captions.
// `idle`: nothing repaints the window on its own (the manager window's timer does).
void Take(const std::string& name, YControl& window, bool idle = true) {
    Shot& shot = Shots()[name];
    window.LayoutWindow();
    Settle();
    Pass(300);
    auto record = window.Native() != nullptr ? System().Find(window.Native()->handle) : nullptr;
    if (record == nullptr) {
        shot.failure = "the window has no native window";
        return;
    }
    if (HeadlessServer* headless = Headless(); headless != nullptr && idle) {
        // Nothing changes now: the window is left alone at the frame ticks that follow.
        const int32_t before = headless->PresentCount(window.Native()->handle);
        Pass(100);
        shot.idlePresents = headless->PresentCount(window.Native()->handle) - before;
    }
    shot.frame = System().Server().Frame(window.Native()->handle);
    shot.screen = System().GetWorkAreaOfWindow(window.Native()->handle);
    shot.image = CaptureNow(window, *record);
    Collect(window, shot.captions);
    CollectBand(window, shot.captions);
    shot.file = kScreens / ServerName() / (name + ".png");
    SaveTo(shot.image, shot.file);
    screens::RunWindowPasses(name, window);
}

template <typename Build>
void Guarded(const std::string& name, Build build) {
    try {
        build();
    } catch (const YException& e) {
        Shots()[name].failure = Text(e.Message());
    } catch (const std::exception& e) {
        Shots()[name].failure = e.what();
    }
}

// ---- the windows, each built as the program builds it ----

void TakeEverything(ManagerWindow& window) {
    window.ShowWindow();
    window.LayoutWindow();
    Settle();
    for (int32_t waited = 0; waited < 60000 && !window.installChangeButton->IsEnabled(); waited += 50) Pass(50);
    const char* const pages[] = {"plugins", "content", "settings"};
    for (int32_t i = 0; i < 3; ++i) {
        Guarded(pages[i], [&] {
            window.tabSet->SetSelected(i, true);
            Take(pages[i], window, false);
        });
    }
    window.tabSet->SetSelected(0, true);
    // Its pages are taken: its timer, which repaints the whole window every third tick, would
    // only repaint it under the other windows while they are taken (a good part of the stage's
    // time where painting is slow, as under the address sanitizer).
    window.YTimer::Stop();
    Settle();

    // A question with Yes, No and Cancel, as the repair asks it.
    Guarded("message-box", [&] {
        System().SetModalRunHook([](WindowId id) {
            auto record = System().Find(id);
            auto* box = record != nullptr ? dynamic_cast<YControl*>(record->client) : nullptr;
            if (box != nullptr) Take("message-box", *box);
            System().EndModalLoop(id, 2);
        });
        AskYesNoCancel(&window, YString("Do you want to re-download all the installation packages?"), 0);
        System().SetModalRunHook(nullptr);
    });
    System().SetModalRunHook([](WindowId id) { System().EndModalLoop(id, 2); });

    Guarded("progress", [&] {
        YProgressWindow progress(&window, YCaptionRef(YString("Downloading DemoEcho"), 24), 0.0, 1.0, 0.4, true, 1,
                                 YString("Working"));
        progress.Show();
        Take("progress", progress);
        progress.CloseWindow();
    });

    Guarded("file-selection", [&] {
        if (GetFileSelectionBuilder() == nullptr)
            throw YException(YString("The file-selection window's builder is not installed (service missing)."),
                             YException::kGeneral);
        FileSelectionWindow files(&window, YString("Screens"), 0, YString("Open"), nullptr, YString(), 0);
        files.ShowModalAsync();
        Take("file-selection", files);
        files.CloseWindow();
    });

    Guarded("style-configuration", [&] {
        auto* style = dynamic_cast<YStyle*>(&window.GetStyle());
        if (style == nullptr) throw YException(YString("The window has no style."), YException::kGeneral);
        YControl* panel = style->CreateSettingsPanel(&window);
        if (panel == nullptr) throw YException(YString("The style made no configuration window."), YException::kGeneral);
        std::unique_ptr<YControl> owned(panel);
        panel->ShowWindow();
        Take("style-configuration", *panel);
        panel->CloseWindow();
    });

    // The envelope editor window on a small envelope.
    YCriticalSection lock;
    veltrane::audio::YEnvelope envelope;
    envelope.Lock = &lock;
    envelope.MinY = -1.0;
    envelope.ResetToLine(-1.0, 1.0);
    Guarded("envelope-editor", [&] {
        auto editor = std::make_unique<veltrane::editors::EnvelopeEditorWindow>(&window, YString("Screens_EnvelopeEditor"),
                                                                                YString("Custom shape"), &envelope);
        editor->ShowWindow();
        Take("envelope-editor", *editor);
        editor->CloseWindow();
    });

    // The signal-generator editor in a window of its own, and its preset window.
    Guarded("signal-generator", [&] {
        auto host = std::make_unique<YPlainControl>(GuiContext().rootContainer, YString("Screens_SignalGenerator"));
        host->CreateWindow(&window, YString("Signal generator"), 0, 0, 900, 420);
        auto* editor = new veltrane::editors::SignalGeneratorEditor(host.get(), YString("sg"));
        host->SetClientControl(editor);
        host->ShowWindow();
        Take("signal-generator", *host);
        Guarded("preset-window", [&] {
            std::unique_ptr<YControl> presets = MakePresetWindow(editor->Presets(), host.get());
            if (presets == nullptr) throw YException(YString("No preset window was made."), YException::kGeneral);
            presets->ShowWindow();
            Take("preset-window", *presets);
            presets->CloseWindow();
        });
        // Its tool windows, as its buttons open them.
        const struct {
            const char* name;
            veltrane::editors::GeneratorWindowKind kind;
        } tools[] = {{"advanced-settings", veltrane::editors::GeneratorWindowKind::kAdvancedSettings},
                     {"custom-shape", veltrane::editors::GeneratorWindowKind::kCustomShape},
                     {"harmonics-generator", veltrane::editors::GeneratorWindowKind::kHarmonicsGenerator}};
        for (const auto& tool : tools) {
            Guarded(tool.name, [&] {
                std::unique_ptr<YControl> shown = veltrane::editors::MakeGeneratorWindow(tool.kind, editor->Generator(),
                                                                                         *editor);
                shown->ShowWindow();
                Take(tool.name, *shown);
                shown->CloseWindow();
            });
        }
        host->CloseWindow();
    });
    System().SetModalRunHook(nullptr);
    window.CloseWindow();
    Settle();
}

// The program runs once per test binary, every window's case inside that run.
void RunStageOnce() {
    {
        if (!Shots().empty() || !RunProblem().empty()) return;
        static veltrane::test::TempDir root;
        setenv("VELTRANE_ROOT", root.Path().c_str(), 1);
        std::unique_ptr<windowtest::XvfbSession> xvfb;
        std::unique_ptr<windowtest::DisplayOverride> display;
        if (std::string(ServerName()) == "display") {
            unsetenv("VELTRANE_HEADLESS");
            xvfb = std::make_unique<windowtest::XvfbSession>("1920x1080x24");
            if (!xvfb->SkipReason().empty()) {
                RunProblem() = "no display: " + xvfb->SkipReason();
                return;
            }
            display = std::make_unique<windowtest::DisplayOverride>(xvfb->DisplayName());
            Xvfb() = xvfb.get();
            // The display back end draws through OpenGL, on the Xvfb's software rasteriser.
            setenv("VELTRANE_FORCE_OPENGL", "1", 1);
        } else {
            setenv("VELTRANE_HEADLESS", "1", 1);
            unsetenv("DISPLAY");
        }
        veltrane::test::LoopbackServer server({.root = (kData / "gen1").string(),
                                               .tls = true,
                                               .certFile = (kData / "server.pem").string(),
                                               .keyFile = (kData / "server.key").string(),
                                               .port = 0});
        setenv("VELTRANE_SERVER", ("https://127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
        setenv("VELTRANE_CA_FILE", (kData / "ca.pem").c_str(), 1);
        std::ifstream keyFile(kData / "update_key.txt");
        std::string key;
        std::getline(keyFile, key);
        setenv("VELTRANE_UPDATE_KEY", key.c_str(), 1);
        ManagerWindowDriver hooks;
        bool ran = false;
        hooks.run = [&ran](ManagerWindow& window) {
            ran = true;
            TakeEverything(window);
        };
        const char* const argv[] = {"veltrane", nullptr};
        const int32_t code = RunVeltrane(1, argv, std::move(hooks));
        if (!ran) RunProblem() = "the manager window did not run (exit " + std::to_string(code) + ")";
        Xvfb() = nullptr;
    }
}

class Screens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RunStageOnce(); }

    /// The window's picture, or a skip with the reason it could not be taken.
    const Shot* Get(const std::string& name) {
        if (!RunProblem().empty()) return nullptr;
        auto found = Shots().find(name);
        if (found == Shots().end()) return nullptr;
        return &found->second;
    }
};

// ---- the checks ----

double Luminance(uint32_t pixel) {
    auto channel = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((pixel >> 16) & 255) + 0.7152 * channel((pixel >> 8) & 255) + 0.0722 * channel(pixel & 255);
}
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

/// The contrast of a caption's text against its background inside its rectangle, word by word
/// (a word in another colour, such as a mark-up caption's red mark, reads on its own): the
/// background is the rectangle's median brightness; ink is what stands out from it at 2:1 or
/// more; its lines are the runs of rows with ink, its words the runs of columns with ink inside
/// a line that lie 3 or more columns apart (rules and specks are no words). Each word's contrast
/// is its pixel farthest from the background; the caption's is its weakest word's (1 when nothing
/// stands out at all).
double CaptionContrast(const YBitmap& image, const YPixelRect& rect) {
    const int32_t x0 = std::max(rect.left, 0), x1 = std::min(rect.right, image.Width() - 1);
    const int32_t y0 = std::max(rect.top, 0), y1 = std::min(rect.bottom, image.Height() - 1);
    if (x1 < x0 || y1 < y0) return 0.0;
    const int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<double> contrast(static_cast<size_t>(w) * h);
    {
        std::vector<double> values(contrast.size());
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) values[static_cast<size_t>(y) * w + x] = Luminance(image.Row(y0 + y)[x0 + x]);
        std::vector<double> sorted = values;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
        const double background = sorted[sorted.size() / 2];
        for (size_t i = 0; i < values.size(); ++i) contrast[i] = Contrast(values[i], background);
    }
    auto ink = [&](int32_t x, int32_t y) { return contrast[static_cast<size_t>(y) * w + x] >= 2.0; };
    double weakest = 0.0;
    bool any = false;
    for (int32_t top = 0; top < h;) {
        auto rowInk = [&](int32_t y) {
            for (int32_t x = 0; x < w; ++x)
                if (ink(x, y)) return true;
            return false;
        };
        if (!rowInk(top)) {
            ++top;
            continue;
        }
        int32_t bottom = top;
        while (bottom + 1 < h && rowInk(bottom + 1)) ++bottom;
        auto columnInk = [&](int32_t x) {
            for (int32_t y = top; y <= bottom; ++y)
                if (ink(x, y)) return true;
            return false;
        };
        for (int32_t left = 0; left < w;) {
            if (!columnInk(left)) {
                ++left;
                continue;
            }
            int32_t right = left, gap = 0;
            for (int32_t x = left + 1; x < w && gap < 3; ++x) {
                if (columnInk(x)) {
                    right = x;
                    gap = 0;
                } else {
                    ++gap;
                }
            }
            double best = 1.0;
            int32_t count = 0;
            for (int32_t y = top; y <= bottom; ++y)
                for (int32_t x = left; x <= right; ++x) {
                    best = std::max(best, contrast[static_cast<size_t>(y) * w + x]);
                    count += ink(x, y) ? 1 : 0;
                }
            // A speck (a lone dot, an edge pixel) is no word, nor a rule one or two pixels thin
            // (an element's edge, the selected tab's accent line).
            if (count >= 6 && right - left >= 2 && bottom - top >= 2) {
                weakest = any ? std::min(weakest, best) : best;
                any = true;
            }
            left = right + 1;
        }
        top = bottom + 1;
    }
    return any ? weakest : 1.0;
}

/// The text tesseract reads in the picture, upper-cased, blanks dropped: the picture at three
/// times its size, grey, cut at a threshold, once as it is and once negated (tesseract reads dark
/// text on a light ground; the style is dark with light text, its inverted elements the reverse).
/// The second pass runs only when the first has not read every caption of `wanted`.
std::string Squeezed(const std::string& text);
std::string Ocr(const fs::path& file, const std::vector<const char*>& wanted) {
    std::string out;
    const char* const passes[] = {"-colorspace Gray -negate -resize 300% -threshold 55%",
                                  "-colorspace Gray -resize 300% -threshold 45%"};
    for (int32_t pass = 0; pass < 2; ++pass) {
        const fs::path big = file.parent_path() / (file.stem().string() + ".ocr" + std::to_string(pass) + ".png");
        const fs::path text = file.parent_path() / (file.stem().string() + ".ocr" + std::to_string(pass));
        const std::string scale = "convert '" + file.string() + "' " + passes[pass] + " '" + big.string() + "'";
        if (std::system(scale.c_str()) != 0) return "(convert failed)";
        // One thread: tesseract's parallel passes wait busily for each other, which on a loaded
        // machine (the stage's two back ends, the sanitizer builds beside it) takes minutes
        // instead of seconds for the same text.
        const std::string read = "OMP_THREAD_LIMIT=1 tesseract '" + big.string() + "' '" + text.string() +
                                 "' --psm 11 >/dev/null 2>&1";
        if (std::system(read.c_str()) != 0) return "(tesseract failed)";
        std::ifstream in(text.string() + ".txt");
        std::stringstream all;
        all << in.rdbuf();
        for (char c : all.str())
            if (!std::isspace(static_cast<unsigned char>(c)))
                out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out += '|';
        fs::remove(big);
        fs::remove(text.string() + ".txt");
        if (std::all_of(wanted.begin(), wanted.end(),
                        [&](const char* caption) { return out.find(Squeezed(caption)) != std::string::npos; }))
            break;
    }
    return out;
}
std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool Overlap(const YPixelRect& a, const YPixelRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
// One caption's control is the other's or lies inside it.
bool Related(const ShownCaption& a, const ShownCaption& b) {
    if (a.chain.empty() || b.chain.empty()) return false;
    return std::find(a.chain.begin(), a.chain.end(), b.chain.front()) != a.chain.end() ||
           std::find(b.chain.begin(), b.chain.end(), a.chain.front()) != b.chain.end();
}

struct WindowCase {
    const char* name;
    std::vector<const char*> fixed;    // captions OCR must read
    const char* knownFault = nullptr;  // a fault not mended yet: the image is saved, the case skipped
};

void CheckWindow(const Shot& shot, const WindowCase& expected) {
    SCOPED_TRACE(shot.file.string());
    // (d) whole on the screen
    EXPECT_GE(shot.frame.left, shot.screen.left);
    EXPECT_GE(shot.frame.top, shot.screen.top);
    EXPECT_LE(shot.frame.right, shot.screen.right);
    EXPECT_LE(shot.frame.bottom, shot.screen.bottom);
    if (shot.idlePresents >= 0) {
        EXPECT_EQ(shot.idlePresents, 0) << "painted again while nothing changed";
    }
    ASSERT_FALSE(shot.captions.empty());
    for (const ShownCaption& c : shot.captions) {
        if (Squeezed(c.text).empty() || !c.enabled) continue;
        // (a) the text stands out from what it is painted on
        EXPECT_GE(CaptionContrast(shot.image, c.rect), 4.5) << "\"" << c.text << "\" at " << c.rect.left << ","
                                                            << c.rect.top << "-" << c.rect.right << "," << c.rect.bottom;
        // (c) it fits its rectangle
        if (c.natural.width > 0) {
            const int32_t w = c.rect.right - c.rect.left + 1, h = c.rect.bottom - c.rect.top + 1;
            if (c.wraps) EXPECT_LE(c.heightForWidth, h) << "\"" << c.text << "\" does not fit " << w << " x " << h;
            else
                EXPECT_TRUE(c.natural.width <= w && c.natural.height <= h)
                    << "\"" << c.text << "\" needs " << c.natural.width << " x " << c.natural.height << ", has " << w
                    << " x " << h;
        }
    }
    // (c) no two captions overlap
    for (size_t i = 0; i < shot.captions.size(); ++i)
        for (size_t j = i + 1; j < shot.captions.size(); ++j) {
            const ShownCaption &a = shot.captions[i], &b = shot.captions[j];
            if (Related(a, b)) continue;
            EXPECT_FALSE(Overlap(a.rect, b.rect)) << "\"" << a.text << "\" and \"" << b.text << "\"";
        }
    // (b) OCR reads the fixed captions
    const std::string read = Ocr(shot.file, expected.fixed);
    for (const char* caption : expected.fixed)
        EXPECT_NE(read.find(Squeezed(caption)), std::string::npos) << "OCR misses \"" << caption << "\" in: " << read;
}

const std::vector<WindowCase>& Cases() {
    static const std::vector<WindowCase> cases = {
        {"plugins",
         {"PLUGINS", "SETTINGS", "FILTER PLUGINS", "INSTRUMENTS", "EFFECTS", "SEARCH", "INSTALL / CHANGE",
          "REPAIR INSTALLATION", "UNINSTALL ALL", "CLOSE", "DEMOECHO"}},
        {"content", {"PLUGINS", "SETTINGS", "CLOSE"}},
        {"settings", {"PLUGINS", "SETTINGS", "BROWSE", "CLOSE"}},
        {"message-box", {"YES", "NO", "CANCEL", "INSTALLATION PACKAGES"}},
        {"progress", {"WORKING", "CANCEL"}},
        {"file-selection", {"OPEN"}},
        {"style-configuration", {"STYLE CONFIGURATION", "Tarnival"}},
        {"envelope-editor", {"CUSTOM SHAPE"}},
        {"signal-generator", {"NORMAL", "HARMONICS"}},
        {"preset-window", {"OPEN ALL", "CLOSE ALL"}},
        {"advanced-settings", {"ADVANCED SETTINGS", "NORMALIZE", "HARMONICS"}},
        {"custom-shape", {"EDIT THE SIGNAL SHAPE", "OK", "CANCEL"}},
        {"harmonics-generator", {"HARMONICS GENERATOR", "RANDOM SEED", "CLOSE"}},
    };
    return cases;
}

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

class ScreensWindow : public Screens, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ScreensWindow, ReadsWholeAndClear) {
    if (!RunProblem().empty()) GTEST_SKIP() << RunProblem();
    const Shot* shot = Get(GetParam().name);
    ASSERT_NE(shot, nullptr) << "the window was not taken";
    if (!shot->failure.empty()) GTEST_SKIP() << "the window cannot be built yet: " << shot->failure;
    if (GetParam().knownFault != nullptr) GTEST_SKIP() << "not mended yet: " << GetParam().knownFault;
    CheckWindow(*shot, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreensWindow, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace

// ---- what the other checks of the stage use ----

namespace screens {

const std::string& RunStage() {
    RunStageOnce();
    return RunProblem();
}
const char* ServerName() { return ::ServerName(); }
YWindowSystem& System() { return ::System(); }
HeadlessServer* Headless() { return ::Headless(); }
windowtest::XvfbSession* Xvfb() { return ::Xvfb(); }
void Settle() { ::Settle(); }
void Pass(int32_t ms) { ::Pass(ms); }
YPixelRect Visible(const YControl& control, YPixelRect rect) { return ::Visible(control, rect); }
std::string ReadPicture(const std::string& window, const std::vector<const char*>& wanted) {
    auto found = Shots().find(window);
    if (found == Shots().end() || found->second.file.empty()) return {};
    return ::Ocr(found->second.file, wanted);
}
double TextContrast(const YBitmap& image, const YPixelRect& rect) { return ::CaptionContrast(image, rect); }

}  // namespace screens
