// Input routing, clicks, double clicks, hover, focus keys, frames, the pointer and dropped files.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "gui/window/gpu_settings.h"
#include "gui/control/control_slots.h"
#include "gui/control/windows.h"
#include "tests/gui/control/control_fixture.h"

using namespace veltrane;

namespace {

using controltest::GuiFixture;
using controltest::SolidControl;
using veltrane::platform::display::ServerEvent;

class InputTest : public ::testing::Test, public GuiFixture {};

std::vector<std::string> g_log;

/// Logs its tag for each event it sees and handles the ones it is told to.
class Probe : public YControl {
public:
    Probe(YControl* parent, const char* tag, bool handles = false) : YControl(parent, tag), tag_(tag), handles(handles) {}
    bool PreviewEvent(InputEvent& event) override {
        if (!previewTag.empty() && event.kind != InputEvent::kLeave) g_log.push_back(previewTag);
        return previewHandles;
    }
    bool OnEvent(InputEvent& event) override {
        if (event.kind != InputEvent::kLeave && event.kind != InputEvent::kFocusGained &&
            event.kind != InputEvent::kFocusLost && event.kind != InputEvent::kActivation) {
            g_log.push_back(tag_);
            kinds.push_back(event.kind);
            extras.push_back(event.extra[0]);
        }
        if (handles) return true;
        return YControl::OnEvent(event);
    }
    void OnShortcut(KeyShortcutArgs& args) {
        g_log.push_back("shortcut:" + tag_);
        EXPECT_EQ(args.sender, this);
    }
    bool AcceptFiles(const std::vector<YString>& files, YPixelPoint point) override {
        if (!acceptsFiles) return YControl::AcceptFiles(files, point);
        dropped = files;
        dropPoint = point;
        return true;
    }
    std::string tag_;
    bool handles;
    std::string previewTag;
    bool previewHandles = false;
    bool acceptsFiles = false;
    std::vector<YString> dropped;
    YPixelPoint dropPoint;
    std::vector<int32_t> kinds;
    std::vector<int64_t> extras;
};

TEST_F(InputTest, RoutingOrder) {
    // window (style hook "hook") > panel > child (focused); a subscriber and an observer.
    struct Case {
        const char* handler;
        int32_t kind;
        std::vector<std::string> expected;
    } cases[] = {
        {"", InputEvent::kKeyDown, {"hook", "sub", "child", "panel", "window", "obs"}},
        {"hook", InputEvent::kKeyDown, {"hook"}},
        {"sub", InputEvent::kKeyDown, {"hook", "sub"}},
        {"child", InputEvent::kKeyDown, {"hook", "sub", "child"}},
        {"panel", InputEvent::kKeyDown, {"hook", "sub", "child", "panel"}},
        // A shortcut listener on the route takes the key; its handler runs with the queue.
        {"shortcut:panel", InputEvent::kKeyDown, {"hook", "sub", "child", "panel", "window", "shortcut:panel"}},
        {"shortcut:window", InputEvent::kKeyDown, {"hook", "sub", "child", "panel", "window", "shortcut:window"}},
        {"shortcut:panel", InputEvent::kKeyUp, {"hook", "sub", "child", "panel", "window", "obs"}},
        {"", InputEvent::kKeyUp, {"hook", "sub", "child", "panel", "window", "obs"}},
        {"", InputEvent::kMove, {"hook", "sub", "child", "panel", "window", "obs"}},
        {"panel", InputEvent::kWheel, {"hook", "sub", "child", "panel"}},
    };
    for (const Case& c : cases) {
        auto* window = new Probe(root.get(), "window");
        window->previewTag = "hook";
        window->SetContentType(YControl::kWindow);
        window->SetSize(100, 100);
        window->CreateNativeWindow(*system, "w", 0, 0, true);
        auto* panel = new Probe(window, "panel");
        panel->SetSize(60, 60);
        panel->SetPosition(10, 10);
        auto* child = new Probe(panel, "child");
        child->SetSize(20, 20);
        child->SetPosition(5, 5);
        auto* sub = new Probe(window, "sub");
        auto* obs = new Probe(window, "obs");
        sub->SetVisible(false);
        obs->SetVisible(false);
        window->AddInputSubscriber(sub);
        window->AddWindowObserver(obs);
        child->SetFocus();
        const std::string handler = c.handler;
        window->previewHandles = handler == "hook";
        for (Probe* p : {panel, child, sub, window}) p->handles = p->tag_ == handler;
        for (Probe* p : {panel, child, window}) {
            if ("shortcut:" + p->tag_ == handler) p->KeyShortcuts.ConnectRecord(p, &Probe::OnShortcut, {65, 0});
        }
        g_log.clear();
        Inject(window, c.kind, 20, 20, 65);
        GlobalEventQueue().ExecutePending();
        EXPECT_EQ(g_log, c.expected) << c.handler << " kind " << c.kind;
        delete window;
    }
}

TEST_F(InputTest, PressGoesToTheDeepestEnabledControlWhichTakesFocusCaptureAndTheClick) {
    YControl* window = MakeWindow(100, 100);
    auto* panel = new Probe(window, "panel");
    panel->SetSize(80, 80);
    auto* button = new Probe(panel, "button");
    button->SetSize(20, 20);
    button->SetPosition(10, 10);
    struct Clicks : YEventReceiver {
        void On(YEventArgs24& args) { senders.push_back(args.sender); }
        std::vector<void*> senders;
    } clicks;
    button->LeftClickEvent.Connect(&clicks, &Clicks::On);
    panel->LeftClickEvent.Connect(&clicks, &Clicks::On);

    Inject(window, InputEvent::kLeftDown, 15, 15);
    EXPECT_EQ(window->FocusControl(), button);
    EXPECT_EQ(window->CaptureControl(), button);
    EXPECT_TRUE(button->pressedLeft);
    EXPECT_EQ(button->GetDrawState() & YControl::kPressed, YControl::kPressed);
    Inject(window, InputEvent::kMove, 50, 50);  // captured: the button still gets it
    EXPECT_EQ(button->kinds.back(), InputEvent::kMove);
    Inject(window, InputEvent::kLeftUp, 50, 50);  // released elsewhere: no click
    EXPECT_TRUE(clicks.senders.empty());
    EXPECT_EQ(window->CaptureControl(), nullptr);
    Inject(window, InputEvent::kLeftDown, 15, 15);
    Inject(window, InputEvent::kLeftUp, 16, 16);
    EXPECT_EQ(clicks.senders, (std::vector<void*>{button}));

    button->SetEnabled(false);  // a disabled control passes the press to its parent
    Inject(window, InputEvent::kLeftDown, 15, 15);
    EXPECT_EQ(window->CaptureControl(), panel);
    Inject(window, InputEvent::kLeftUp, 15, 15);
    EXPECT_EQ(clicks.senders.back(), panel);
}

TEST_F(InputTest, DoubleClicksComeAsTheirOwnKindThenAsAPressMarkedDouble) {
    YControl* window = MakeWindow(60, 60);
    auto* control = new Probe(window, "c");
    control->SetSize(30, 30);
    struct Doubles : YEventReceiver {
        void On(YEventArgs24&) { ++count; }
        int count = 0;
    } doubles;
    control->LeftDoubleClickEvent.Connect(&doubles, &Doubles::On);
    Inject(window, InputEvent::kLeftDoubleClick, 5, 5);
    EXPECT_EQ(doubles.count, 1);
    EXPECT_EQ(control->kinds.front(), InputEvent::kLeftDoubleClick);
    // The double-click event handled it: no press follows.
    EXPECT_EQ(std::count(control->kinds.begin(), control->kinds.end(), InputEvent::kLeftDown), 0);
    Inject(window, InputEvent::kLeftUp, 5, 5);

    control->kinds.clear();
    control->extras.clear();
    Inject(window, InputEvent::kRightDoubleClick, 5, 5);  // nobody takes it
    ASSERT_GE(control->kinds.size(), 2u);
    EXPECT_EQ(control->kinds[0], InputEvent::kRightDoubleClick);
    EXPECT_EQ(control->kinds[1], InputEvent::kRightDown);
    EXPECT_EQ(control->extras[1], 1);  // marked double
}

TEST_F(InputTest, HoverAndLeaving) {
    YControl* window = MakeWindow(60, 60);
    auto* a = new SolidControl(window, "a");
    a->SetSize(20, 20);
    a->hoverHighlight = true;
    auto* b = new SolidControl(window, "b");
    b->SetSize(20, 20);
    b->SetPosition(30, 0);
    Inject(window, InputEvent::kMove, 5, 5);
    EXPECT_EQ(window->HoverControl(), a);
    EXPECT_EQ(a->GetDrawState() & YControl::kHighlighted, YControl::kHighlighted);
    Inject(window, InputEvent::kMove, 35, 5);
    EXPECT_EQ(window->HoverControl(), b);
    EXPECT_EQ(a->events.back(), InputEvent::kLeave);
    EXPECT_FALSE(a->hover);
    // A control that counts as hovered with its children: over a child it stays hovered (and is
    // not repainted for nothing), and it leaves only when the pointer leaves it.
    auto* tile = new SolidControl(window, "tile");
    tile->SetSize(20, 20);
    tile->SetPosition(0, 30);
    tile->hoverHighlight = true;
    tile->hoverOverChildren = true;
    auto* text = new SolidControl(tile, "text");
    text->SetSize(10, 10);
    Inject(window, InputEvent::kMove, 15, 45);  // on the tile
    EXPECT_TRUE(tile->hover);
    Inject(window, InputEvent::kMove, 5, 35);  // on its text
    EXPECT_EQ(window->HoverControl(), text);
    EXPECT_TRUE(tile->hover);
    EXPECT_EQ(tile->GetDrawState() & YControl::kHighlighted, YControl::kHighlighted);
    Inject(window, InputEvent::kMove, 35, 5);  // on b, away from both
    EXPECT_FALSE(tile->hover);
    EXPECT_FALSE(text->hover);
    Inject(window, InputEvent::kMove, 5, 35);  // straight onto the text
    EXPECT_TRUE(tile->hover);
    delete text;  // the hovered child goes: its tile no longer counts as hovered
    EXPECT_FALSE(tile->hover);

    // Capture lost with the pointer leaving: the holder is told too.
    Inject(window, InputEvent::kLeftDown, 5, 5);
    Inject(window, InputEvent::kLeave, 0, 0);
    EXPECT_EQ(a->events.back(), InputEvent::kLeave);
    EXPECT_EQ(window->CaptureControl(), nullptr);
    EXPECT_EQ(window->HoverControl(), nullptr);
}

TEST_F(InputTest, TabShiftTabAndArrowsMoveTheFocusSkippingDisabledControls) {
    YControl* window = MakeWindow(60, 60);
    std::vector<SolidControl*> controls;
    int32_t x = 0;
    for (const char* name : {"a", "b", "c", "d"}) {
        controls.push_back(new SolidControl(window, name));
        controls.back()->SetSize(10, 10);
        controls.back()->SetPosition(x, 0);
        controls.back()->showFocus = true;
        x += 12;
    }
    controls[2]->SetEnabled(false);
    controls[3]->tabStop = false;
    controls[0]->SetFocus();
    struct Step {
        int32_t key;
        uint8_t modifiers;
        int expected;
    } steps[] = {{9, 0, 1}, {9, 0, 0}, {9, 0x40, 1}, {9, 0x40, 0}, {39, 0, 1}, {37, 0, 0}, {38, 0, 1}, {40, 0, 0}};
    for (const Step& s : steps) {
        Inject(window, InputEvent::kKeyDown, 0, 0, s.key, s.modifiers);
        EXPECT_EQ(window->FocusControl(), controls[s.expected]) << s.key << " " << int(s.modifiers);
    }
}

// A window that asks before it closes, as a window with a run going on does.
class AskingWindow : public YControl {
public:
    using YControl::YControl;
    bool QueryClose() override {
        ++asked;
        return answer;
    }
    int32_t asked = 0;
    bool answer = false;
};

// Escape on a control deep in the window asks the window once, however many controls (each
// with the base's handling) stand between: No leaves the window shown, Yes closes it.
TEST_F(InputTest, EscapeAsksTheWindowOnceAndNoLeavesItShown) {
    auto* window = new AskingWindow(root.get(), "asking");
    window->SetContentType(YControl::kWindow);
    window->SetSize(60, 60);
    window->CreateNativeWindow(*system, "asking", 0, 0, true);
    window->SetLayoutEnabled(true);
    auto* panel = new Probe(window, "panel");
    panel->SetSize(40, 40);
    auto* leaf = new Probe(panel, "leaf");
    leaf->SetSize(10, 10);
    leaf->showFocus = true;
    leaf->SetFocus();
    ASSERT_EQ(window->FocusControl(), leaf);
    g_log.clear();
    for (int32_t press = 1; press <= 2; ++press) {
        Inject(window, InputEvent::kKeyDown, 0, 0, 27);
        EXPECT_EQ(window->asked, press);
        EXPECT_TRUE(window->IsVisible());
    }
    window->answer = true;
    Inject(window, InputEvent::kKeyDown, 0, 0, 27);
    EXPECT_EQ(window->asked, 3);
    EXPECT_FALSE(window->IsVisible());
}

// Tab reads the window as a person does: top to bottom, left to right, the stops inside a panel
// before those after it; it passes over what shows no focus, what a collapsed panel holds and
// what has no size. Stops made in another order than they stand.
TEST_F(InputTest, TabFollowsTheReadingOrderPanelByPanel) {
    YControl* window = MakeWindow(200, 120);
    auto make = [](YControl* parent, const char* name, int32_t x, int32_t y, int32_t w, int32_t h, bool shows = true) {
        auto* c = new SolidControl(parent, name);
        c->SetSize(w, h);
        c->SetPosition(x, y);
        c->showFocus = shows;
        return c;
    };
    make(window, "close", 0, 100, 200, 20);                    // bottom row, made first
    auto* side = make(window, "side", 150, 0, 50, 90, false);  // a panel at the right, as tall as the rows
    make(side, "sideB", 0, 40, 50, 10);
    make(side, "sideA", 0, 10, 50, 10);
    make(window, "rowRight", 80, 30, 60, 20);  // second row, right
    make(window, "top", 0, 0, 140, 20);
    make(window, "rowLeft", 0, 35, 60, 10);  // second row, left, lower than its neighbour's top
    make(window, "plain", 0, 60, 60, 10, false);
    auto* folded = make(window, "folded", 0, 75, 140, 20, false);
    make(folded, "inFolded", 0, 0, 20, 10);
    folded->SetCollapsed(true);
    make(window, "empty", 70, 60, 0, 0);
    std::vector<std::string> order;
    for (int32_t i = 0; i < 8; ++i) {
        Inject(window, InputEvent::kKeyDown, 0, 0, 9);
        order.push_back(ToNative(window->FocusControl()->Name()));
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"top", "rowLeft", "rowRight", "sideA", "sideB", "close", "top", "rowLeft"}));
}

TEST_F(InputTest, FrameEdgesCursorsAndResizing) {
    YControl* window = MakeWindow(100, 80);
    auto* grip = new YPlainControl(window, "caption");
    grip->SetSize(50, 10);
    grip->SetPosition(20, 20);
    grip->movesWindow = true;
    auto* inner = new YPlainControl(grip, "inner");
    inner->SetSize(5, 5);
    inner->passCursorToParent = true;
    struct Case {
        YPixelPoint at;
        int32_t cursor;
    } cases[] = {{{50, 0}, 11}, {{50, 79}, 11}, {{0, 40}, 12}, {{99, 40}, 12},
                 {{0, 0}, 10},  {{99, 79}, 10}, {{50, 50}, 0}};
    for (const Case& c : cases) EXPECT_EQ(window->HitTestFrame(c.at), c.cursor) << c.at.x << "," << c.at.y;
    EXPECT_EQ(grip->HitTestFrame({3, 3}), 4);
    EXPECT_EQ(inner->HitTestFrame({1, 1}), 4);  // asks its parent

    // Dragging the right edge resizes, never below the minimal size.
    Inject(window, InputEvent::kLeftDown, 99, 40);
    Inject(window, InputEvent::kMove, 119, 40);
    EXPECT_EQ(window->Width(), 120);
    EXPECT_EQ(window->Height(), 80);
    Inject(window, InputEvent::kLeftUp, 119, 40);
    Inject(window, InputEvent::kMove, 60, 40);
    EXPECT_EQ(window->Width(), 120);
}

TEST_F(InputTest, PointerMovesWithoutAnyStyleStillSetTheFrameCursors) {
    YControl* window = MakeWindow(100, 80);
    // No style and no maker of one (a style made earlier in the same process stays the default).
    GuiContext().defaultStyle = nullptr;
    const ControlSlots::MakeStyle maker = InstalledControlSlots().makeStyle.exchange(nullptr);
    // The edge, the middle, the edge again: the cursor changes at least twice whatever it was.
    Inject(window, InputEvent::kMove, 0, 40);
    Inject(window, InputEvent::kMove, 50, 40);
    EXPECT_EQ(headless->Cursor(), 0);
    Inject(window, InputEvent::kMove, 0, 40);
    EXPECT_EQ(headless->Cursor(), 12);
    EXPECT_EQ(window->GetResizeBorderSize(), 4);
    InstalledControlSlots().makeStyle.store(maker);
}

TEST_F(InputTest, PointerWarpIsRefusedForTouchTabletModeAndARefusingDesktop) {
    YControl* window = MakeWindow(100, 100);
    window->MoveWindowTo(200, 100);
    auto* control = new YPlainControl(window, "c");
    control->SetSize(50, 50);
    control->SetPosition(10, 10);
    EXPECT_EQ(control->SetCursorPos({5, 6}, {1, 1}, false), (YPixelPoint{5, 6}));
    EXPECT_EQ(control->GetCursorScreenPos(), (YPixelPoint{215, 116}));
    EXPECT_EQ(control->GetCursorPosRelative(), (YPixelPoint{5, 6}));
    EXPECT_EQ(control->SetCursorPos({7, 7}, {1, 1}, true), (YPixelPoint{1, 1}));
    GlobalGuiSettings().tabletMode = true;
    EXPECT_EQ(control->SetCursorPos({7, 7}, {2, 2}, false), (YPixelPoint{2, 2}));
    GlobalGuiSettings().tabletMode = false;
    headless->SetWarpRefused(true);
    EXPECT_EQ(control->SetCursorPos({7, 7}, {3, 3}, false), (YPixelPoint{3, 3}));
    headless->SetModifiers(0x50);
    EXPECT_EQ(control->GetKeyModifiers(), 0x50);
    YPlainControl loose(nullptr, "loose");
    EXPECT_EQ(loose.GetKeyModifiers(), 0);
    EXPECT_EQ(loose.GetCursorPosRelative(), (YPixelPoint{0, 0}));
}

TEST_F(InputTest, DroppedFilesReachTheDeepestMarkedControlUnderThePoint) {
    YControl* window = MakeWindow(100, 100);
    auto* panel = new Probe(window, "panel");
    panel->SetSize(80, 80);
    panel->SetPosition(10, 10);
    panel->acceptsDrops = true;
    auto* button = new Probe(panel, "button");
    button->SetSize(20, 20);
    button->SetPosition(30, 30);
    button->acceptsDrops = true;
    button->acceptsFiles = true;
    auto* unmarked = new Probe(panel, "unmarked");
    unmarked->SetSize(10, 10);
    unmarked->acceptsFiles = true;

    ServerEvent drop;
    drop.type = ServerEvent::kDropFiles;
    drop.window = window->Native()->handle;
    drop.x = 45;
    drop.y = 47;
    drop.files = {"/tmp/a.wav", "/tmp/b.wav"};
    headless->Inject(drop);
    system->PumpMessages();
    ASSERT_EQ(button->dropped.size(), 2u);
    EXPECT_EQ(button->dropPoint, (YPixelPoint{5, 7}));

    // On the unmarked child: the panel's base passes upward and the window refuses.
    panel->acceptsFiles = false;
    drop.x = 12;
    drop.y = 12;
    headless->Inject(drop);
    system->PumpMessages();
    EXPECT_TRUE(unmarked->dropped.empty());
    EXPECT_FALSE(window->AcceptFiles({YString("x")}, {0, 0}));
}

}  // namespace

namespace {

// The topmost shown, enabled child containing the point, found the slow way.
YControl* BruteHit(YControl* parent, YPixelPoint point) {
    const auto& children = parent->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        YControl* c = *it;
        const YPixelPoint at = c->ParentOffset();
        const YPixelSize size = c->CurrentSize();
        if (!c->IsVisible() || !c->IsEnabled() || point.x < at.x || point.y < at.y || point.x >= at.x + size.width ||
            point.y >= at.y + size.height) {
            continue;
        }
        return c;
    }
    return nullptr;
}

TEST_F(InputTest, HitTestingManyOverlappingChildrenMatchesAPlainScan) {
    YPlainControl parent(nullptr, "p");
    std::vector<YControl*> children;
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < 200; ++i) {
        auto* c = new YPlainControl(&parent, "c");
        c->SetSize(static_cast<int32_t>(next() % 120) + 1, static_cast<int32_t>(next() % 60) + 1);
        c->SetPosition(static_cast<int32_t>(next() % 900) - 50, static_cast<int32_t>(next() % 500) - 20);
        children.push_back(c);
    }
    for (int round = 0; round < 3; ++round) {
        for (int32_t y = -30; y < 560; y += 7)
            for (int32_t x = -60; x < 1000; x += 11)
                ASSERT_EQ(parent.HitControl({x, y}), BruteHit(&parent, {x, y})) << x << "," << y;
        // Move, hide, disable and collapse some; the boxes follow.
        for (int i = 0; i < 20; ++i) {
            YControl* c = children[next() % children.size()];
            switch (next() % 4) {
                case 0: c->SetPosition(static_cast<int32_t>(next() % 900), static_cast<int32_t>(next() % 500)); break;
                case 1: c->SetVisible(!c->IsVisible()); break;
                case 2: c->SetEnabled(!c->IsEnabled()); break;
                default:
                    c->SetCollapsedSize(c->Width(), 3);
                    c->SetCollapsed(!c->IsCollapsed());
                    break;
            }
        }
    }
}

}  // namespace
