#include <gtest/gtest.h>

#include "core/events/command.h"
#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "gui/caption/caption.h"
#include "gui/definitions/side_layout.h"
#include "gui/style/caption_bar.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/lists/popup_list.h"
#include "gui/widgets/values/tracker.h"
#include "gui/window/input_event.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/style/solid_package.h"
#include "tests/gui/style/textured_test_util.h"

using namespace veltrane;

using namespace texturedtest;
using veltrane::platform::display::WindowState;

namespace {

// A control whose draw state the test sets.
class DrawStateControl : public YControl {
public:
    using YControl::YControl;
    uint8_t GetDrawState() override { return state; }
    uint8_t state = YControl::kEnabled;
};

class TexturedMetricsTest : public styletest::StyleTest {
protected:
    YTexturedStyle style;
    YPlainControl root{nullptr, "root"};
};

TEST_F(TexturedMetricsTest, PressedButtonsMoveTheirContent) {
    Package package = Minimal();
    for (const char* name : {"button", "captionbutton"}) {
        YXmlNode& element = Element(package, name);
        Set(element, "contentmovex", 1);
        Set(element, "contentmovey", 1);
        YXmlNode& image = Child(element, "image");
        Set(image, "borderx", 3);
        Set(image, "bordery", 2);
        Set(image, "contentoffsetx", 2);
    }
    Load(style, package);
    struct Case {
        int32_t type;
        uint8_t state;
        YPixelRect client;
    } cases[] = {
        {8, YControl::kEnabled, {5, 2, 38, 17}},
        {8, YControl::kEnabled | YControl::kPressed, {6, 3, 39, 18}},
        {9, YControl::kPressed, {6, 3, 39, 18}},
        {9, YControl::kHighlighted, {5, 2, 38, 17}},
    };
    for (const Case& c : cases) {
        DrawStateControl control(&root, "b");
        control.SetContentType(c.type);
        control.SetSize(40, 20);
        control.state = c.state;
        YPixelRect frame, client;
        style.GetClientRects(control, frame, client);
        EXPECT_EQ(client, c.client) << c.type << " " << int(c.state);
        EXPECT_EQ(frame, c.client);
    }
}

TEST_F(TexturedMetricsTest, TrackerClientIsTheValueFieldOnlyWhenShown) {
    Package package = Minimal();
    AddTga(package, "field", 20, 16);
    YXmlNode& element = Element(package, "tracker");
    Set(element, "enablevaluebutton", 1);
    AddImage(Child(element, "valuebutton"), "field");
    Set(Child(element, "image"), "contentoffsety", 1);
    Load(style, package);
    YTracker tracker(&root, "t");
    tracker.SetSize(100, 20);
    YPixelRect frame, client;

    tracker.valueFlags |= 0x20;
    YPixelRect field = style.GetTrackerRect(tracker);
    ASSERT_FALSE(field.right < field.left || field.bottom < field.top);
    style.GetClientRects(tracker, frame, client);
    // The text keeps the caption's x border off the field's sides.
    const int32_t inset = style.GetStdMetric(2);
    ASSERT_GT(inset, 0);
    EXPECT_EQ(frame, (YPixelRect{field.left, field.top + 1, field.right, field.bottom + 1}));
    EXPECT_EQ(client, (YPixelRect{field.left + inset, field.top + 1, field.right - inset, field.bottom + 1}));

    tracker.valueFlags &= static_cast<uint8_t>(~0x20);  // shows no value field
    style.GetClientRects(tracker, frame, client);
    const YPixelPoint b = style.GetBorderSize(11, 0);
    EXPECT_EQ(client, (YPixelRect{b.x, b.y + 1, 99 - b.x, 19 - b.y + 1}));
}

TEST_F(TexturedMetricsTest, KnobSizesComeFromThePlainKnobImage) {
    for (const bool valueButton : {false, true}) {
        Package package = Minimal();
        AddTga(package, "knob30", 30, 30);
        AddTga(package, "knob50", 50, 50);
        YXmlNode& element = Element(package, "knob");
        Set(element, "enablevaluebutton", valueButton ? 1 : 0);
        YXmlNode& image = Child(element, "image");
        AddImage(image, "knob30");
        Set(image, "borderx", 2);
        Set(image, "bordery", 2);
        // A variant paints the knob in a control; the sizes still come from the plain knob.
        YXmlNode& variant = Element(package, "knobincontrol");
        Set(variant, "enabled", 1);
        AddImage(Child(variant, "image"), "knob50");
        Load(style, package);

        DrawStateControl knob(&root, "k");
        knob.SetContentType(14);
        const YPixelSize outer = style.GetOuterSize(knob, {20, 10}, false);
        EXPECT_EQ(outer.width, valueButton ? 20 + 30 + 4 : 30);
        EXPECT_EQ(outer.height, 30);
        EXPECT_EQ(style.GetOuterSize(knob, {40, 40}, false), (YPixelSize{valueButton ? 74 : 44, 44}));
        knob.SetSize(80, 40);
        YPixelRect frame, client;
        style.GetClientRects(knob, frame, client);
        EXPECT_EQ(client, (YPixelRect{valueButton ? 31 : 2, 7, 77, 32}));
    }
}

TEST_F(TexturedMetricsTest, InvertClickedFlipsTheColourSetWhilePressed) {
    Package package = Minimal();
    Set(Child(Element(package, "button"), "image"), "invertclicked", 1);
    Load(style, package);
    DrawStateControl control(&root, "b");
    control.SetContentType(8);
    EXPECT_FALSE(style.UseColor2(&control, YControl::kEnabled));
    EXPECT_TRUE(style.UseColor2(&control, YControl::kEnabled | YControl::kPressed));
    control.styleFlags.invert = true;
    EXPECT_TRUE(style.UseColor2(&control, YControl::kEnabled));
    EXPECT_FALSE(style.UseColor2(&control, YControl::kPressed));
    control.SetContentType(10);  // no invertclicked on check boxes
    EXPECT_TRUE(style.UseColor2(&control, YControl::kPressed));
}

TEST_F(TexturedMetricsTest, CaptionHeights) {
    struct Case {
        int32_t captionType;
        int32_t under;
        int32_t height;
    } cases[] = {{2, 0, 18 + 3}, {2, 1, 18}, {0, 0, 6}, {1, 0, 3}};  // small: a band of height 0
    for (const Case& c : cases) {
        Package package = Minimal();
        YXmlNode& panel = Element(package, "panel");
        Set(Child(panel, "image"), "bordery", 3);
        YXmlNode& normal = Child(panel, "normalcaption");
        Set(normal, "captionheight", 18);
        Set(normal, "backgroundundercaption", c.under);
        Load(style, package);
        DrawStateControl control(&root, "p");
        control.SetContentType(3);
        control.SetCaptionType(c.captionType);
        EXPECT_EQ(style.GetCaptionSize(control), (YPixelPoint{0, c.height})) << c.captionType;
    }
}

// ---- the caption bar in headless windows ----

// A window that counts its help requests and answers the close query as told.
class CaptionWindow : public YControl {
public:
    using YControl::YControl;
    void OnHelpKey() override { ++helps; }
    bool QueryClose() override {
        ++queries;
        return allowClose;
    }
    int32_t helps = 0;
    int32_t queries = 0;
    bool allowClose = false;
};

struct MetricsStyleHolder {
    YTexturedStyle style;
};

class CaptionBarTest : public styletest::StyleTest, public MetricsStyleHolder, public controltest::GuiFixture {
protected:
    CaptionBarTest() {
        Package package = Minimal();
        for (const char* name : {"window", "panel"}) {
            YXmlNode& element = Element(package, name);
            for (const char* variant : {"normalcaption", "largecaption"}) {
                YXmlNode& v = Child(element, variant);
                Set(v, "captionheight", 20);
                Set(v, "contentleftborder", 4);
                Set(v, "contentrightborder", 6);
                Set(v, "contenttopborder", 2);
                Set(v, "contentbottomborder", 2);
            }
        }
        Load(style, package);
    }

    CaptionWindow* Window(YControl* owner = nullptr) {
        auto* w = new CaptionWindow(root.get(), "window");
        if (owner != nullptr) {
            w->CreateWindow(owner, "owned", 10, 10, 300, 120);
            w->ShowWindow();
        } else {
            w->SetContentType(YControl::kWindow);
            w->SetCaptionType(3);
            w->SetStyle(&style);
            w->SetSize(300, 120);
            w->CreateNativeWindow(*system, "window", 0, 0, true);
        }
        w->SetLayoutEnabled(true);
        return w;
    }
    static CaptionBar* Bar(YControl& control) { return control.Attachments().FindObject<CaptionBar>(CaptionBar::kTag); }
    // The names of the controls the bar's layout holds, left to right.
    static std::vector<std::string> Order(YControl& control) {
        std::vector<std::string> names;
        for (YControl* c : Bar(control)->panel->Layouts().back()->Controls()) names.push_back(styletest::U8(c->Name()));
        return names;
    }
    // The window laid out: its arrangement makes or updates the caption bar and arranges it.
    void Arrange(YControl* window) {
        window->LayoutWindow();
        Repaint(window);
    }
    // A press and release in the middle of the control, then the queued clicks.
    void Click(YControl* window, YControl* control, uint8_t modifiers = 0) {
        const YPixelPoint at = control->WindowPosition();
        const int32_t x = at.x + control->Width() / 2, y = at.y + control->Height() / 2;
        headless->SetModifiers(modifiers);
        Inject(window, InputEvent::kLeftDown, x, y, 0, modifiers);
        Inject(window, InputEvent::kLeftUp, x, y, 0, modifiers);
        GlobalEventQueue().ExecutePending();
        // What the click made the desktop report (a maximised window's new size) is handled too.
        while (system->PumpMessages() > 0) {
        }
        headless->SetModifiers(0);
    }
    void DoubleClick(YControl* window, uint8_t modifiers = 0) {
        headless->SetModifiers(modifiers);
        Inject(window, InputEvent::kLeftDoubleClick, 10, 10, 0, modifiers);
        Inject(window, InputEvent::kLeftUp, 10, 10, 0, modifiers);
        GlobalEventQueue().ExecutePending();
        headless->SetModifiers(0);
    }
};

TEST_F(CaptionBarTest, StandardButtonsByKindOfWindow) {
    using V = std::vector<std::string>;
    CaptionWindow* window = Window();
    window->helpMarker = true;
    style.UpdateCaptionPanel(*window);
    EXPECT_EQ(Order(*window), (V{"Dummy", "Help", "Minimize", "Maximize", "Close"}));
    window->modal = true;
    style.UpdateCaptionPanel(*window);
    EXPECT_EQ(Order(*window), (V{"Dummy", "Help", "Maximize", "Close"}));
    window->modal = false;
    window->resizable = false;
    window->helpMarker = false;
    style.UpdateCaptionPanel(*window);
    EXPECT_EQ(Order(*window), (V{"Dummy", "Minimize", "Close"}));
    EXPECT_FALSE(Bar(*window)->maximize->IsVisible());

    auto* panel = new YPlainControl(window, "captioned");
    panel->SetContentType(YControl::kPanel);
    panel->SetCaptionType(2);
    panel->collapsible = true;
    panel->SetSize(200, 60);
    style.UpdateCaptionPanel(*panel);
    EXPECT_EQ(Order(*panel), (V{"Dummy", "Collapse"}));
    // Placed over the band inside the content borders.
    CaptionPanel* captionPanel = Bar(*panel)->panel;
    EXPECT_EQ(captionPanel->ParentOffset(), (YPixelPoint{4, 2}));
    EXPECT_EQ(captionPanel->Width(), 200 - 10);
    EXPECT_EQ(captionPanel->Height(), 20 - 4);

    panel->SetCaptionType(0);
    style.UpdateCaptionPanel(*panel);
    EXPECT_FALSE(captionPanel->IsVisible());
    panel->SetCaptionType(2);
    panel->SetContentType(YControl::kCheckBox);  // no caption band
    style.UpdateCaptionPanel(*panel);
    EXPECT_FALSE(captionPanel->IsVisible());
    panel->SetContentType(YControl::kPanel);
    style.UpdateCaptionPanel(*panel);
    EXPECT_TRUE(captionPanel->IsVisible());
    EXPECT_EQ(Bar(*panel)->panel, captionPanel);  // made once
}

TEST_F(CaptionBarTest, CommandButtonsByOrderWithSpacersAndAlphas) {
    CaptionWindow* window = Window();
    window->captionButtons = 0;
    auto add = [&](const char* name, uint8_t order, uint8_t flags2) -> YCommand& {
        YCommand& c = window->AddStateItem(std::make_unique<YCommand>(YString(name), YCaptionRef(), false));
        c.code = order;
        c.flags2 = flags2;
        return c;
    };
    YCommand& a = add("A", 10, 0x04 | 0x40);  // first: no spacer
    YCommand& b = add("B", 200, 0x01);        // 200 reads as -100: first
    YCommand& c = add("C", 10, 0x04);
    c.flags |= 0x08;  // no background
    style.UpdateCaptionPanel(*window);
    EXPECT_EQ(Order(*window), (std::vector<std::string>{"Dummy", "B", "A", "Spacer", "C", "Spacer"}));
    auto* buttonA = static_cast<CaptionButton*>(style.GetCommandButton(&a));
    auto* buttonB = static_cast<CaptionButton*>(style.GetCommandButton(&b));
    auto* buttonC = static_cast<CaptionButton*>(style.GetCommandButton(&c));
    ASSERT_TRUE(buttonA && buttonB && buttonC);
    EXPECT_EQ(buttonA->captionAlpha, 255);
    EXPECT_EQ(buttonB->captionAlpha, 180);
    EXPECT_EQ(buttonA->ContentType(), 9);
    EXPECT_EQ(buttonC->ContentType(), YControl::kNoBackground);
    EXPECT_EQ(buttonC->backgroundAlpha, 0);
    EXPECT_EQ(buttonC->pressedAlpha, 0);

    // The first button placed keeps no spacer; with B hidden, A is first and loses it.
    b.flags &= static_cast<uint8_t>(~YCommand::kShown);
    style.UpdateCaptionPanel(*window);
    EXPECT_FALSE(buttonB->IsVisible());
    EXPECT_EQ(style.GetCommandButton(&b), buttonB);  // never made again

    // A clicked command button runs the command with its switch state.
    Arrange(window);
    int32_t runs = 0;
    struct Counter : YEventReceiver {
        int32_t* runs;
        void Run(YEventArgs32B&) { ++*runs; }
    } counter;
    counter.runs = &runs;
    a.OnExecute.Connect(&counter, &Counter::Run);
    Click(window, buttonA);
    EXPECT_EQ(runs, 1);

    style.ReleaseCaptionPanel(*window);
    EXPECT_EQ(Bar(*window), nullptr);
    EXPECT_EQ(style.GetCommandButton(&a), nullptr);
    EXPECT_EQ(FindCommandButtonHolder(c), nullptr);
}

TEST_F(CaptionBarTest, ArrangingTheWindowBuildsItsBarOnce) {
    CaptionWindow* window = Window();
    EXPECT_EQ(Bar(*window), nullptr);
    Arrange(window);
    CaptionBar* bar = Bar(*window);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->close, nullptr);
    EXPECT_TRUE(bar->close->IsVisible());
    CaptionButton* close = bar->close;
    Arrange(window);  // updated, never made again
    EXPECT_EQ(Bar(*window), bar);
    EXPECT_EQ(bar->close, close);
    EXPECT_FALSE(bar->updating);
}

// A menu window has no caption band: the popup of a menu or a combo list never builds a bar (it
// did, hidden, at its creation, with its text and buttons, for every submenu).
TEST_F(CaptionBarTest, APopupListBuildsNoCaptionBar) {
    CaptionWindow* opener = Window();
    Arrange(opener);
    ASSERT_NE(Bar(*opener), nullptr);
    auto* popup = new YPopupList(opener, YString("popup"));
    Arrange(popup);
    EXPECT_EQ(popup->CaptionType(), 0);
    EXPECT_EQ(Bar(*popup), nullptr);
    popup->ShowWindow();
    Arrange(popup);
    EXPECT_EQ(Bar(*popup), nullptr);
}

TEST_F(CaptionBarTest, SortKeepsEqualOrdersInListOrder) {
    std::vector<std::unique_ptr<YCommand>> owned;
    std::vector<YCommand*> list;
    const uint8_t orders[] = {10, 200, 10, 156, 0, 10};
    for (uint8_t order : orders) {
        owned.push_back(std::make_unique<YCommand>(YString("c"), YCaptionRef(), false));
        owned.back()->code = order;
        list.push_back(owned.back().get());
    }
    SortCommandsByOrder(list);
    const std::vector<YCommand*> expected = {owned[3].get(), owned[1].get(), owned[4].get(),
                                             owned[0].get(), owned[2].get(), owned[5].get()};
    EXPECT_EQ(list, expected);
}

TEST_F(CaptionBarTest, TextSpaceIsTheCaptionWidthPlusEight) {
    CaptionWindow* window = Window();
    window->SetCaption("Caption text", 3);
    Arrange(window);
    CaptionPanel* panel = Bar(*window)->panel;
    int32_t w = 0, h = 0;
    panel->textSpace->GetContentSize(w, h);
    EXPECT_EQ(w, style.GetStdFont(0, nullptr, 0).GetTextWidth(YString("Caption text")) + 8);
    // The text space takes what the buttons leave at the left.
    EXPECT_EQ(panel->textSpace->ParentOffset().x, 0);
    EXPECT_LT(panel->textSpace->Width() + panel->textSpace->ParentOffset().x,
              Bar(*window)->minimize->ParentOffset().x + 1);
    YControl* hookPanel = nullptr;
    YPixelRect space;
    struct Peek : YTexturedStyle {
        using YTexturedStyle::CaptionTextSpace;
    };
    ASSERT_TRUE((style.*(&Peek::CaptionTextSpace))(*window, hookPanel, space));
    EXPECT_EQ(hookPanel, panel);
    EXPECT_EQ(space.left, 4);
    EXPECT_EQ(space.top, 2);
    EXPECT_EQ(space.right - space.left + 1, panel->textSpace->Width());
    EXPECT_GE(space.right - space.left + 1, w);
}

TEST_F(CaptionBarTest, DoubleClicksCollapseAndRestore) {
    CaptionWindow* window = Window();
    window->collapsible = true;
    Arrange(window);
    DoubleClick(window);
    EXPECT_TRUE(window->IsCollapsed());
    DoubleClick(window);
    EXPECT_FALSE(window->IsCollapsed());

    window->collapsible = false;
    Arrange(window);
    DoubleClick(window);
    EXPECT_TRUE(window->IsMaximized());
    DoubleClick(window, InputEvent::kCtrl);  // Ctrl: restored and laid out again
    EXPECT_FALSE(window->IsMaximized());
    DoubleClick(window);
    EXPECT_TRUE(window->IsMaximized());
    DoubleClick(window);
    EXPECT_FALSE(window->IsMaximized());
}

// The window has no frame of the desktop's: its caption band is its title bar. The desktop is
// told where a press moves the window (the band less its buttons) and where it resizes it; where
// no window manager does it (the headless server), the press moves and sizes the window itself.
TEST_F(CaptionBarTest, CaptionBandMovesTheWindowAndItsEdgesResizeIt) {
    CaptionWindow* window = Window();
    Arrange(window);
    CaptionBar& bar = *Bar(*window);
    const veltrane::platform::display::WindowId id = window->Native()->handle;
    const veltrane::platform::display::HitAreas areas = headless->HitAreasOf(id);
    using veltrane::platform::display::HitAt;
    using veltrane::platform::display::HitKind;
    const YPixelPoint close = bar.close->WindowPosition();
    EXPECT_EQ(HitAt(areas, 300, 120, 40, 10), HitKind::kDrag);
    EXPECT_EQ(HitAt(areas, 300, 120, close.x + 2, close.y + 2), HitKind::kNone);  // a button stays a button
    EXPECT_EQ(HitAt(areas, 300, 120, 150, 60), HitKind::kNone);                   // the client area
    EXPECT_EQ(HitAt(areas, 300, 120, 299, 119), HitKind::kResizeBottomRight);
    EXPECT_EQ(HitAt(areas, 300, 120, 0, 60), HitKind::kResizeLeft);
    EXPECT_TRUE(headless->IsResizable(id));
    int32_t minWidth = 0, minHeight = 0;
    headless->MinimumSize(id, minWidth, minHeight);
    EXPECT_EQ(minWidth, window->MinWidth());
    EXPECT_EQ(minHeight, window->MinHeight());

    // A drag on the band moves the window by the drag.
    const auto before = headless->Frame(id);
    Inject(window, InputEvent::kLeftDown, 40, 10, 0, 0);
    Inject(window, InputEvent::kMove, 40 + 25, 10 + 15, 0, veltrane::platform::display::kModLeftButton);
    Inject(window, InputEvent::kLeftUp, 40 + 25 - 25, 10 + 15 - 15, 0, 0);
    auto after = headless->Frame(id);
    EXPECT_EQ(after.left, before.left + 25);
    EXPECT_EQ(after.top, before.top + 15);
    EXPECT_EQ(after.right - after.left, before.right - before.left);

    // The right edge widens it, the left one too while its right side stays.
    Inject(window, InputEvent::kLeftDown, 299, 60, 0, 0);
    Inject(window, InputEvent::kMove, 299 + 30, 60, 0, veltrane::platform::display::kModLeftButton);
    Inject(window, InputEvent::kLeftUp, 299 + 30, 60, 0, 0);  // released where the pointer is
    EXPECT_EQ(window->Width(), 330);
    const auto widened = headless->Frame(id);
    Inject(window, InputEvent::kLeftDown, 0, 60, 0, 0);
    Inject(window, InputEvent::kMove, -10, 60, 0, veltrane::platform::display::kModLeftButton);
    // The pointer went on after the last motion the window read: the release places the edge.
    Inject(window, InputEvent::kLeftUp, -10, 60, 0, 0);
    EXPECT_EQ(window->Width(), 350);
    EXPECT_EQ(headless->Frame(id).right, widened.right);

    // Maximised, it is neither moved nor resized; a window that may not be resized has no edges.
    window->MaximizeWindow();
    const auto full = headless->Frame(id);
    Inject(window, InputEvent::kLeftDown, 40, 10, 0, 0);
    Inject(window, InputEvent::kMove, 80, 40, 0, veltrane::platform::display::kModLeftButton);
    Inject(window, InputEvent::kLeftUp, 80, 40, 0, 0);
    EXPECT_EQ(headless->Frame(id), full);
    window->RestoreWindow();
    window->resizable = false;
    Arrange(window);
    EXPECT_EQ(headless->HitAreasOf(id).resizeBorder, 0);
    EXPECT_FALSE(headless->IsResizable(id));
    EXPECT_FALSE(bar.maximize->IsVisible());
}

TEST_F(CaptionBarTest, ACollapsedPanelKeepsItsCaptionBandAndOpensAgain) {
    CaptionWindow* window = Window();
    auto* panel = new YPlainControl(window, "panel");
    panel->SetContentType(YControl::kPanel);
    panel->SetCaptionType(3);
    panel->collapsible = true;
    panel->SetSize(200, 80);
    panel->SetPosition(10, 30);  // below the window's own caption
    auto* content = new YPlainControl(panel, "content");
    content->SetPosition(0, 24);
    content->SetSize(180, 40);
    Arrange(window);
    CaptionBar& bar = *Bar(*panel);
    Click(window, bar.collapse);
    ASSERT_TRUE(panel->IsCollapsed());
    Arrange(window);
    // Collapsed to its caption band, whose buttons still take the clicks (a collapsed size of
    // nothing could never be opened again).
    EXPECT_EQ(panel->CurrentSize().width, 200);
    EXPECT_EQ(panel->CurrentSize().height, 20);
    EXPECT_EQ(window->HitControl(bar.collapse->WindowPosition()), bar.collapse);
    Click(window, bar.collapse);
    EXPECT_FALSE(panel->IsCollapsed());
    EXPECT_EQ(panel->CurrentSize().height, 80);
}

TEST_F(CaptionBarTest, StandardButtonsActions) {
    CaptionWindow* owner = Window();
    CaptionWindow* window = Window(owner);
    window->collapsible = true;
    window->helpMarker = true;
    Arrange(window);
    CaptionBar& bar = *Bar(*window);
    ASSERT_TRUE(window->IsVisible());
    ASSERT_EQ(window->HitControl(bar.help->WindowPosition()), bar.help);

    Click(window, bar.help);
    EXPECT_EQ(window->helps, 1);
    Click(window, bar.maximize);
    EXPECT_TRUE(window->IsMaximized());
    EXPECT_TRUE(bar.maximize->IsOn());
    Click(window, bar.maximize);
    EXPECT_FALSE(window->IsMaximized());
    Click(window, bar.collapse);
    EXPECT_TRUE(window->IsCollapsed());
    Click(window, bar.collapse);
    EXPECT_FALSE(window->IsCollapsed());

    // Developer keys: the structure goes to the window's dump, nothing else happens.
    int32_t developer = 0;
    struct Counter : YEventReceiver {
        int32_t* n;
        void Hit(YEventArgs24& args) { *n = static_cast<int32_t>(args.value); }
    } counter;
    counter.n = &developer;
    window->DeveloperEvent.Connect(&counter, &Counter::Hit);
    Click(window, bar.panel->textSpace, InputEvent::kCtrl | InputEvent::kShift | InputEvent::kAlt);
    EXPECT_EQ(developer, InputEvent::kCtrl | InputEvent::kShift | InputEvent::kAlt);
    EXPECT_TRUE(window->IsVisible());

    Click(window, bar.minimize);
    EXPECT_EQ(headless->State(window->Native()->handle), WindowState::kMinimized);
    EXPECT_EQ(headless->State(owner->Native()->handle), WindowState::kMinimized);

    Click(window, bar.close);
    EXPECT_EQ(window->queries, 1);
    EXPECT_TRUE(window->IsVisible());
    window->allowClose = true;
    Click(window, bar.close);
    EXPECT_EQ(window->queries, 2);
    EXPECT_FALSE(window->IsVisible());
}

// A full attachment table: no bar, one report, nothing made again at the next update.
std::vector<std::string> g_reports;
void Collect(const YString& text) { g_reports.push_back(styletest::U8(text)); }

TEST_F(CaptionBarTest, FullAttachmentTablesAreReportedOnce) {
    SetErrorReportHook(&Collect);
    g_reports.clear();
    CaptionWindow* window = Window();
    for (int32_t i = 0; i < YAttachmentTable::kSlots; ++i) window->Attachments().InsertValue(i + 1, i);
    const size_t children = window->Children().size();
    style.UpdateCaptionPanel(*window);
    style.UpdateCaptionPanel(*window);
    EXPECT_EQ(Bar(*window), nullptr);
    EXPECT_EQ(window->Children().size(), children);
    // The report names the step and its source place, relative to the tree.
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].rfind("YTexturedStyle::UpdateCaptionPanel: The attachment table of the control is full. "
                                 "(gui/style/textured_metrics.cpp:",
                                 0),
              0u)
        << g_reports[0];

    g_reports.clear();
    CaptionWindow* other = Window();
    YCommand& c = other->AddStateItem(std::make_unique<YCommand>(YString("full"), YCaptionRef(), false));
    for (auto& slot : c.attachments) slot.tag = 7;
    style.UpdateCaptionPanel(*other);
    style.UpdateCaptionPanel(*other);
    EXPECT_EQ(style.GetCommandButton(&c), nullptr);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].rfind(
                  "CaptionBar::Update: The attachment table of the command is full. (gui/style/caption_bar.cpp:", 0),
              0u)
        << g_reports[0];
    SetErrorReportHook(nullptr);
}

}  // namespace

// ---- caption buttons painted from a package of solid colours ----

class CaptionButtonPixelTest : public styletest::StyleTest, public MetricsStyleHolder, public controltest::GuiFixture {
protected:
    /// A caption band 24 pixels high with narrow content borders, for these elements.
    static void SetCaptionBands(Package& package, std::initializer_list<const char*> elements) {
        for (const char* element : elements)
            for (const char* variant : {"normalcaption", "largecaption"}) {
                YXmlNode& v = solidtest::SetNode(package, element, variant);
                Set(v, "captionheight", 24);
                Set(v, "contentleftborder", 4);
                Set(v, "contentrightborder", 4);
                Set(v, "contenttopborder", 2);
                Set(v, "contentbottomborder", 2);
            }
    }
    /// The pixels the window shows at the control's top left and bottom right corners, the window
    /// laid out and repainted whole first.
    std::vector<uint32_t> ShownCorners(YControl* window, YControl* control) {
        window->Invalidate();
        Repaint(window);
        int32_t w = 0, h = 0;
        const std::vector<uint32_t> pixels = headless->Presented(window->Native()->handle, w, h);
        const YPixelPoint at = control->WindowPosition();
        std::vector<uint32_t> found;
        for (const YPixelPoint p : {at, YPixelPoint{at.x + control->Width() - 1, at.y + control->Height() - 1}})
            found.push_back(pixels[static_cast<size_t>(p.y * w + p.x)] | 0xFF000000u);
        return found;
    }
    static YPixelPoint Middle(const YControl* control) {
        return {control->WindowPosition().x + control->Width() / 2, control->WindowPosition().y + control->Height() / 2};
    }
    static uint32_t ButtonColour(int32_t state) {
        return solidtest::SolidColour("captionbutton", "image", state) | 0xFF000000u;
    }
};

TEST_F(CaptionButtonPixelTest, ButtonsPaintTheStateOfTheCaptionButtonElement) {
    Package package = solidtest::SolidPackage();
    SetCaptionBands(package, {"window"});
    Load(style, package);
    auto* window = new YPlainControl(root.get(), "window");
    window->SetContentType(YControl::kWindow);
    window->SetCaptionType(3);
    window->SetStyle(&style);
    window->SetSize(200, 80);
    window->CreateNativeWindow(*system, "window", 0, 0, true);
    window->SetLayoutEnabled(true);
    YCommand& command = window->AddStateItem(std::make_unique<YCommand>(YString("Cmd"), YCaptionRef(), false));
    command.colour = 0;  // no colourising: the images' own colours
    window->SetColorizeColor(0);
    window->LayoutWindow();
    style.UpdateCaptionPanel(*window);
    window->ArrangeTree();
    CaptionBar& bar = *window->Attachments().FindObject<CaptionBar>(CaptionBar::kTag);
    auto* button = static_cast<CaptionButton*>(style.GetCommandButton(&command));
    ASSERT_NE(button, nullptr);

    auto corners = [&](YControl* control) { return ShownCorners(window, control); };
    auto expected = [](int32_t state) { return std::vector<uint32_t>{ButtonColour(state), ButtonColour(state)}; };
    EXPECT_EQ(corners(bar.close), expected(StateImageSet::kNormal));
    EXPECT_EQ(corners(button), expected(StateImageSet::kNormal));
    command.flags &= static_cast<uint8_t>(~YCommand::kEnabled);
    style.UpdateCaptionPanel(*window);
    EXPECT_EQ(corners(button), expected(StateImageSet::kDisabled));
    // Hovered in the middle (the window's resize edge lies along its border).
    const YPixelPoint at = Middle(bar.close);
    bar.close->hoverHighlight = true;
    Inject(window, InputEvent::kMove, at.x, at.y);
    EXPECT_EQ(corners(bar.close), expected(StateImageSet::kHighlighted));
    // A maximised window's Maximize button is switched on: it paints clicked.
    window->MaximizeWindow();
    style.UpdateCaptionPanel(*window);
    EXPECT_EQ(corners(bar.maximize), expected(StateImageSet::kClicked));
}

// A panel that starts collapsed shows its caption band with the Collapse button, which answers
// the pointer; a click on it or on the band opens the panel, and a double click there leaves it
// open.
TEST_F(CaptionButtonPixelTest, ACollapsedPanelShowsItsCollapseButtonAndOpensAtAClick) {
    Package package = solidtest::SolidPackage();
    SetCaptionBands(package, {"window", "panel"});
    Load(style, package);
    auto* window = new YPlainControl(root.get(), "window");
    window->SetContentType(YControl::kWindow);
    window->SetStyle(&style);
    window->SetSize(300, 200);
    window->CreateNativeWindow(*system, "window", 0, 0, true);
    window->SetLayoutEnabled(true);
    window->SetColorizeColor(0);
    auto* panel = new YPlainControl(window, "panel");
    panel->SetContentType(YControl::kPanel);
    panel->SetCaptionType(2);
    panel->SetColorizeColor(0);
    panel->collapsible = true;
    panel->SetPosition(10, 10);
    panel->SetSize(240, 120);
    panel->SetCollapsed(true);  // as the settings page builds its offline panel
    window->LayoutWindow();
    window->ArrangeTree();
    CaptionBar* bar = panel->Attachments().FindObject<CaptionBar>(CaptionBar::kTag);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->collapse, nullptr);
    ASSERT_TRUE(bar->collapse->IsVisible());

    auto corner = [&](YControl* control) { return ShownCorners(window, control)[0]; };
    EXPECT_EQ(corner(bar->collapse), ButtonColour(StateImageSet::kNormal))
        << "the collapsed band hides its Collapse button";
    const YPixelPoint middle = Middle(bar->collapse);
    bar->collapse->hoverHighlight = true;
    Inject(window, InputEvent::kMove, middle.x, middle.y);
    EXPECT_EQ(corner(bar->collapse), ButtonColour(StateImageSet::kHighlighted));

    // A click on the button opens the panel; closed again, a click on the band opens it.
    Inject(window, InputEvent::kLeftDown, middle.x, middle.y, 0, 0);
    Inject(window, InputEvent::kLeftUp, middle.x, middle.y, 0, 0);
    GlobalEventQueue().ExecutePending();
    EXPECT_FALSE(panel->IsCollapsed());
    panel->SetCollapsed(true);
    window->ArrangeTree();
    const YPixelPoint band{bar->panel->textSpace->WindowPosition().x + 20,
                           bar->panel->textSpace->WindowPosition().y + bar->panel->textSpace->Height() / 2};
    Inject(window, InputEvent::kLeftDown, band.x, band.y, 0, 0);
    Inject(window, InputEvent::kLeftUp, band.x, band.y, 0, 0);
    GlobalEventQueue().ExecutePending();
    EXPECT_FALSE(panel->IsCollapsed()) << "a click on the collapsed band did not open the panel";
    const auto doubleClickBand = [&] {
        window->ArrangeTree();
        Inject(window, InputEvent::kLeftDown, band.x, band.y, 0, 0);
        Inject(window, InputEvent::kLeftUp, band.x, band.y, 0, 0);
        Inject(window, InputEvent::kLeftDoubleClick, band.x, band.y, 0, 0);
        Inject(window, InputEvent::kLeftUp, band.x, band.y, 0, 0);
        GlobalEventQueue().ExecutePending();
    };
    // Closed again, a double click there opens it and leaves it open.
    panel->SetCollapsed(true);
    doubleClickBand();
    EXPECT_FALSE(panel->IsCollapsed());
    // Open, a double click on the band still collapses it.
    doubleClickBand();
    EXPECT_TRUE(panel->IsCollapsed());

    // Collapsed, the button shows the way it opens (the chevron down), open the Collapse glyph;
    // Tab reaches it in the collapsed panel, and Enter there opens the panel.
    const auto icon = [&bar] {
        const YCaptionRef shown = bar->collapse->GetCaption(nullptr, 0, 0);
        if (const auto* caption = dynamic_cast<const YCaption*>(shown.Get())) return caption->StdIcon();
        const auto* plain = dynamic_cast<const YPlainCaption*>(shown.Get());
        return plain != nullptr ? plain->StdIcon() : -1;
    };
    EXPECT_EQ(icon(), 3) << "collapsed, the button shows the glyph of an open panel";
    Inject(window, InputEvent::kKeyDown, 0, 0, VKey::kTab, 0);
    Inject(window, InputEvent::kKeyUp, 0, 0, VKey::kTab, 0);
    EXPECT_EQ(window->FocusControl(), bar->collapse) << "Tab does not reach the Collapse button";
    Inject(window, InputEvent::kKeyDown, 0, 0, VKey::kEnter, 0);
    Inject(window, InputEvent::kKeyUp, 0, 0, VKey::kEnter, 0);
    GlobalEventQueue().ExecutePending();
    EXPECT_FALSE(panel->IsCollapsed()) << "Enter on the Collapse button left the panel collapsed";
    window->ArrangeTree();
    EXPECT_EQ(icon(), 31);
    panel->SetCollapsed(true);
    window->LayoutWindow();
    window->ArrangeTree();
    EXPECT_EQ(icon(), 3);
}
