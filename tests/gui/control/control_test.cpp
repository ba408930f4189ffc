/*
 * Builds small control trees and checks what YControl derives from them: defaults, inherited
 * state, window positions, attachments, sizes and placement, focus, events and repainting.
 * Children are made with new and belong to their parent, so most tests delete only the control
 * whose removal they examine. Trees that need a window hang below the fixture's root; the others
 * start at a control without a parent. Many tests walk a table of cases and add the case to the
 * failure message. Sizes are computed first and used for placement afterwards, so tests call
 * ComputeMinimalSize or a layout pass before reading results. Rectangles include their right and
 * bottom pixel.
 */
#include "gui/control/control.h"

#include <gtest/gtest.h>

#include "core/events/command.h"
#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "gui/window/gpu_settings.h"
#include "tests/gui/control/control_fixture.h"

using namespace veltrane;

namespace {

using controltest::FixedLayout;
using controltest::GuiFixture;
using controltest::SolidControl;

class ControlTest : public ::testing::Test, public GuiFixture {};

TEST_F(ControlTest, ConstructorDefaults) {
    YPlainControl parent(nullptr, "parent");
    parent.SetColorizeColor(0xFF112233);
    auto* child = new YPlainControl(&parent, "child");
    auto* unnamed = new YPlainControl(&parent, "");
    auto* window = new YPlainControl(root.get(), "top");

    // Everything is widened to int64_t so that flags, numbers and colours fit one table; a colour
    // such as 0xFF112233 stays positive in it.
    struct Field {
        const char* what;
        int64_t actual;
        int64_t expected;
    } fields[] = {
        {"content type", child->ContentType(), YControl::kControl},
        {"layout ratio x", child->layoutRatioX, 100},
        {"layout ratio y", child->layoutRatioY, 100},
        {"border x", child->layoutBorderX, 0},
        {"border y", child->layoutBorderY, 0},
        {"placement", child->layoutPlacement, 1},
        {"shown", child->IsVisible(), 1},
        {"enabled", child->IsEnabled(), 1},
        {"tab stop", child->tabStop, 1},
        {"caption buttons", child->captionButtons, 31},
        {"colorize from parent", child->ColorizeColor(), 0xFF112233},
        {"colorize without parent", YPlainControl(nullptr, "x").ColorizeColor(), 0x808080},
        {"child is not a window", child->IsTopWindow(), 0},
        {"child of root is a window", window->IsTopWindow(), 1},
        {"children", static_cast<int64_t>(parent.Children().size()), 2},
    };
    for (const Field& f : fields) EXPECT_EQ(f.actual, f.expected) << f.what;
    EXPECT_EQ(unnamed->Name(), YString());
    EXPECT_EQ(child->Name(), YString("child"));
    // The chain above child ends at a control that has no root over it, so there is no window to
    // find: the result is null, not the topmost control.
    EXPECT_EQ(child->TopWindow(), nullptr);
    EXPECT_EQ(window->TopWindow(), window);
}

TEST_F(ControlTest, TreeQueries) {
    auto* window = new YPlainControl(root.get(), "w");
    auto* panel = new YPlainControl(window, "panel");
    auto* inner = new YPlainControl(panel, "inner");
    auto* leaf = new YPlainControl(inner, "leaf");
    // The control itself is not counted: panel, inner and leaf make 3, and root adds the window
    // for 4.
    EXPECT_EQ(window->CountDescendants(), 3);
    EXPECT_EQ(root->CountDescendants(), 4);
    EXPECT_EQ(leaf->TopWindow(), window);

    EXPECT_TRUE(leaf->IsVisibleRecursive());
    root->SetVisible(false);
    // The argument decides whether the root container counts. With false a hidden root is ignored,
    // with true it hides everything below it.
    EXPECT_TRUE(leaf->IsVisibleRecursive(false));
    EXPECT_FALSE(leaf->IsVisibleRecursive(true));
    root->SetVisible(true);
    panel->SetVisible(false);
    EXPECT_FALSE(leaf->IsVisibleRecursive());
    panel->SetVisible(true);

    panel->SetEnabled(false);
    EXPECT_FALSE(leaf->IsEffectivelyEnabled());
    inner->passesEnabled = false;  // leaf no longer follows inner's ancestors
    EXPECT_TRUE(leaf->IsEffectivelyEnabled());
    EXPECT_EQ(leaf->GetDrawState() & YControl::kEnabled, YControl::kEnabled);
    // The switch on inner cuts off its children only. Inner itself still follows the disabled
    // panel, so leaf draws as enabled inside a parent that does not.
    EXPECT_EQ(inner->GetDrawState() & YControl::kEnabled, 0);

    // The types of leaf's three ancestors and what leaf should find as its background. The nearest
    // ancestor that paints one wins, as with the edit inside the static. Empty, no-background and
    // check box types are passed over, and if nothing is left the answer is kWindow.
    struct Case {
        int32_t window, panel, inner, expected;
    } cases[] = {
        {YControl::kWindow, YControl::kEmpty, YControl::kEmpty, YControl::kWindow},
        {YControl::kEmpty, YControl::kPanel, YControl::kEmpty, YControl::kPanel},
        {YControl::kEmpty, YControl::kStatic, YControl::kEdit, YControl::kEdit},
        {YControl::kEmpty, YControl::kMenu, YControl::kNoBackground, YControl::kMenu},
        {YControl::kEmpty, YControl::kEmpty, YControl::kEmpty, YControl::kWindow},
        {YControl::kDisplay, YControl::kCheckBox, YControl::kEmpty, YControl::kDisplay},
    };
    for (const Case& c : cases) {
        window->SetContentType(c.window);
        panel->SetContentType(c.panel);
        inner->SetContentType(c.inner);
        EXPECT_EQ(leaf->GetBackgroundContentType(), c.expected) << c.window << " " << c.panel << " " << c.inner;
    }
}

namespace {

// Whether every control below `top` stands at the sum of its ancestors' offsets in its window.
void ExpectPositionsFollowOffsets(const YControl& top) {
    // Computes each position anew from the offsets and compares it with what the control reports,
    // then descends. The sum is taken from scratch at each level, so an error in a parent's
    // reported position cannot hide one in its child.
    for (const YControl* child : top.Children()) {
        // A window starts its own coordinates, so its branch is left out here. To check it, call
        // the function again with that window as top.
        if (child->IsTopWindow()) continue;
        YPixelPoint expected{};
        // Stops before the window, whose own offset is a place outside and not part of the sum.
        for (const YControl* c = child; c != nullptr && !c->IsTopWindow(); c = c->Parent()) {
            expected.x += c->ParentOffset().x;
            expected.y += c->ParentOffset().y;
        }
        EXPECT_EQ(child->WindowPosition(), expected);
        ExpectPositionsFollowOffsets(*child);
    }
}

}  // namespace

TEST_F(ControlTest, WindowPositionsFollowEveryMoveNewChildAndChangeOfWindow) {
    auto* window = new YPlainControl(root.get(), "w");
    auto* panel = new YPlainControl(window, "panel");
    auto* inner = new YPlainControl(panel, "inner");
    auto* leaf = new YPlainControl(inner, "leaf");
    auto* sibling = new YPlainControl(panel, "sibling");
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        ExpectPositionsFollowOffsets(*window);
        // Needed once the panel is a window of its own, because the walk from window then skips
        // it. Before that it only repeats part of the first walk.
        ExpectPositionsFollowOffsets(*panel);
    };
    leaf->SetPosition(3, 4);
    inner->SetPosition(5, 6);
    panel->SetPosition(7, 8);
    check("moves from the bottom up");
    // The sum of leaf, inner and panel: 3 + 5 + 7 = 15 and 4 + 6 + 8 = 18. The moves were made
    // from the bottom up, so each later move has to carry the controls below it along.
    EXPECT_EQ(leaf->WindowPosition(), (YPixelPoint{15, 18}));
    panel->SetPosition(7, 8);  // where it is: nothing below moves
    sibling->SetPosition(1, 1);
    check("a move to the same place");
    inner->SetPosition(0, 0);
    panel->SetPosition(-2, 9);
    inner->SetPosition(5, 6);
    check("moves back and forth at two levels");
    auto* late = new YPlainControl(leaf, "late");  // starts where its parent stands
    check("a child made after the moves");
    late->SetPosition(2, 2);
    window->SetPosition(40, 50);  // a window's own offset is not part of its controls' positions
    check("the window moved");
    // late, leaf, inner and panel: 2 + 3 + 5 - 2 = 8 and 2 + 4 + 6 + 9 = 21. The window's (40, 50)
    // does not appear.
    EXPECT_EQ(late->WindowPosition(), (YPixelPoint{8, 21}));
    panel->CreateWindow(window, YString("Panel"), 10, 10, 100, 80);
    check("the panel became a window");
    EXPECT_EQ(panel->WindowPosition(), (YPixelPoint{0, 0}));
    // With the panel as the window its offset drops out of the sum: 2 + 3 + 5 = 10 and 2 + 4 + 6 =
    // 12.
    EXPECT_EQ(late->WindowPosition(), (YPixelPoint{10, 12}));
}

TEST_F(ControlTest, WindowPositionsOfControlsMovedOutOfViewFollowTheirOffsets) {
    // A scrolled content in a 100x100 view: rows of tiles with a text each, 50 pixels a row.
    auto* window = new YPlainControl(root.get(), "w");
    window->SetSize(200, 200);
    auto* view = new YPlainControl(window, "view");
    view->SetSize(100, 100);
    view->SetPosition(10, 10);
    auto* content = new YPlainControl(view, "content");
    content->SetSize(100, 1000);
    std::vector<YControl*> texts;
    // Twenty rows of 50 fill the content's height of 1000, and the view shows 100 of them. Most
    // tiles are thus out of view at any scroll offset used here, yet their reported positions must
    // be right whenever they are read.
    for (int32_t row = 0; row < 20; ++row) {
        auto* tile = new YPlainControl(content, "tile");
        tile->SetSize(100, 50);
        tile->SetPosition(0, row * 50);
        auto* text = new YPlainControl(tile, "text");
        text->SetSize(80, 20);
        text->SetPosition(10, 15);
        texts.push_back(text);
    }
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        ExpectPositionsFollowOffsets(*window);
    };
    check("laid out");
    content->SetPosition(0, -500);
    check("scrolled half-way");
    // Row 10 starts at 500, which the scroll offset cancels: y = 10 - 500 + 500 + 15 = 25, and x =
    // 10 + 10 = 20.
    EXPECT_EQ(texts[10]->WindowPosition(), (YPixelPoint{20, 25}));
    // Placed while out of view, then shown again.
    texts[1]->SetPosition(5, 5);
    auto* late = new YPlainControl(texts[2], "late");
    late->SetPosition(1, 1);
    content->SetPosition(0, -20);
    check("scrolled back near the top");
    // The place set while the text was scrolled out counts: x = 10 + 5 = 15, y = 10 - 20 + 50 + 5
    // = 45.
    EXPECT_EQ(texts[1]->WindowPosition(), (YPixelPoint{15, 45}));
    // A child created under an out-of-view parent has to start from that parent's true place: y =
    // 10 - 20 + 100 + 15 + 1 = 106.
    EXPECT_EQ(late->WindowPosition(), (YPixelPoint{21, 106}));
    // The view itself moved while most tiles are out of it, then grew over them.
    view->SetPosition(30, 40);
    content->SetPosition(0, -700);
    view->SetSize(100, 1000);
    content->SetPosition(0, -710);
    check("the view moved and grew");
    // View, content, tile 19 at 19 * 50 = 950, and text. The view moved, the content scrolled
    // twice and the view grew before this is read, so none of those steps may be lost.
    EXPECT_EQ(texts[19]->WindowPosition(), (YPixelPoint{40, 40 - 710 + 950 + 15}));
    // A tile out of view made a window of its own.
    view->SetSize(100, 100);
    // Row 15 starts at 750 - 3 in a view 100 high, so the tile is well outside when it becomes a
    // window.
    content->SetPosition(0, -3);
    texts[15]->Parent()->CreateWindow(window, YString("Tile"), 10, 10, 100, 50);
    check("a tile out of view became a window");
    ExpectPositionsFollowOffsets(*texts[15]->Parent());
    // Only the text's own offset is left, because the tile above it is now the window.
    EXPECT_EQ(texts[15]->WindowPosition(), (YPixelPoint{10, 15}));
}

// Counts living instances, to show whether the attachment table released what it was given.
struct LiveCounted {
    static int g_alive;
    LiveCounted() { ++g_alive; }
    ~LiveCounted() { --g_alive; }
};
int LiveCounted::g_alive = 0;

TEST_F(ControlTest, AttachmentTableWrapsFromSlotFiveAndRefusesWhenFull) {
    // The first character goes into the lowest byte: Y is 0x59 at the bottom and P is 0x50 at the
    // top.
    EXPECT_EQ(YAttachmentTable::MakeTag("YBCP"), 0x50434259);
    {
        YPlainControl control(nullptr, "c");
        YAttachmentTable& table = control.Attachments();
        std::vector<int32_t> slots;
        for (int32_t i = 0; i < 16; ++i) slots.push_back(table.InsertValue(100 + i, i));
        // Insertion i lands in slot (5 + i) mod 16: the eleventh takes slot 15, the twelfth wraps
        // to 0 and the sixteenth takes 4, the last free one.
        std::vector<int32_t> expected{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4};
        EXPECT_EQ(slots, expected);
        try {
            table.InsertObject(7, std::make_unique<LiveCounted>());
            FAIL() << "a full table took an entry";
        } catch (const YException& e) {
            EXPECT_EQ(e.Message(), YString("The attachment table of the control is full."));
        }
        EXPECT_EQ(LiveCounted::g_alive, 0);                                           // refused, not leaked
        // A lost key would give the fallback -1, which differs from every stored value.
        for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(table.FindValue(100 + i, -1), i);  // nothing overwritten

        EXPECT_TRUE(table.Remove(108));
        // Key 108 was insertion 8 and sat in slot (5 + 8) mod 16 = 13. That is the only free slot
        // now, so the new entry must land there.
        EXPECT_EQ(table.InsertObject(YAttachmentTable::MakeTag("OWND"), std::make_unique<LiveCounted>()), 13);
        EXPECT_EQ(LiveCounted::g_alive, 1);
        EXPECT_NE(table.FindObject<LiveCounted>(YAttachmentTable::MakeTag("OWND")), nullptr);
        EXPECT_EQ(table.Find(12345), -1);
    }
    EXPECT_EQ(LiveCounted::g_alive, 0);  // deleted with the control
}

TEST_F(ControlTest, ComputePlasticSizeIsNotImplemented) {
    YPlainControl control(nullptr, "c");
    try {
        control.ComputePlasticSize(0, 10);
        // Reached only if the call returned, since the expected outcome is the exception.
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 1);
        EXPECT_EQ(e.Message(), YString("Service \"YControl::ComputePlasticSize\" is not implemented."));
    }
    EXPECT_FALSE(control.SupportsCompressedPresets());
}

TEST_F(ControlTest, PlaceInRect) {
    // Area (10, 20)-(109, 69): 100 x 50. Control size 20 x 10 unless it fills.
    struct Case {
        const char* what;
        // The placement is a set of bits: 1 left, 2 right, 4 top, 8 bottom. An axis without a bit
        // is centred, so a width of 20 in 100 starts at 10 + (100 - 20) / 2 = 50. The value 16
        // fills both axes, and a ratio of 100 fills its own axis whatever the bits say.
        int32_t ratioX, ratioY, placement, border;
        // One keep flag alone fills the area. Both together fit the largest rectangle with the
        // ratio of the minimal size and centre it: 40 x 10 in 100 x 50 gives 100 x 25, starting at
        // 20 + 12 = 32.
        bool keepX, keepY, plasticX;
        // Serves as the ratio when both keep flags are set; without a minimum there is no ratio
        // and the control fills. Otherwise it is a lower bound: 20 x 10 grows to 30 x 12.
        int32_t minW, minH;
        YPixelRect expected;  // in the parent: left, top, right, bottom
    } cases[] = {
        {"fill by ratios", 100, 100, 1, 0, false, false, false, 0, 0, {10, 20, 109, 69}},
        {"ratios less borders", 100, 100, 1, 3, false, false, false, 0, 0, {13, 23, 106, 66}},
        {"left, centred", 0, 0, 1, 0, false, false, false, 0, 0, {10, 40, 29, 49}},
        {"right, bottom", 0, 0, 2 | 8, 0, false, false, false, 0, 0, {90, 60, 109, 69}},
        {"centre both", 0, 0, 0, 0, false, false, false, 0, 0, {50, 40, 69, 49}},
        {"left, top, border 2", 0, 0, 1 | 4, 2, false, false, false, 0, 0, {12, 22, 31, 31}},
        {"x fills, y keeps", 100, 0, 4, 0, false, false, false, 0, 0, {10, 20, 109, 29}},
        {"plastic x fills", 0, 0, 1 | 4, 0, false, false, true, 0, 0, {10, 20, 109, 29}},
        {"placement 16 fills", 0, 0, 16, 1, false, false, false, 0, 0, {11, 21, 108, 68}},
        {"one keep-ratio fills", 0, 0, 1, 0, true, false, false, 0, 0, {10, 20, 109, 69}},
        {"both keep ratio 1:1", 0, 0, 1, 0, true, true, false, 8, 8, {35, 20, 84, 69}},
        {"both keep ratio 4:1", 0, 0, 1, 0, true, true, false, 40, 10, {10, 32, 109, 56}},
        {"keep ratio without minimum", 0, 0, 1, 0, true, true, false, 0, 0, {10, 20, 109, 69}},
        {"grows to its minimum", 0, 0, 1 | 4, 0, false, false, false, 30, 12, {10, 20, 39, 31}},
    };
    for (const Case& c : cases) {
        YPlainControl parent(nullptr, "p");
        auto* control = new SolidControl(&parent, "c");
        control->layoutRatioX = c.ratioX;
        control->layoutRatioY = c.ratioY;
        control->layoutPlacement = c.placement;
        control->effectiveBorderX = control->effectiveBorderY = c.border;
        control->keepRatioX = c.keepX;
        control->keepRatioY = c.keepY;
        control->plasticX = c.plasticX;
        control->contentW = c.minW;
        control->contentH = c.minH;
        control->ComputeMinimalSize();
        // Set again after ComputeMinimalSize so that the placement works with the border of the
        // case, whatever that call left in these fields.
        control->effectiveBorderX = control->effectiveBorderY = c.border;
        control->SetSize(20, 10);
        control->PlaceInRect({10, 20, 109, 69});
        const YPixelPoint at = control->ParentOffset();
        // Right and bottom are the last pixels inside, hence the - 1: a width of 20 at x = 10 ends
        // at 29.
        const YPixelRect placed{at.x, at.y, at.x + control->Width() - 1, at.y + control->Height() - 1};
        EXPECT_EQ(placed, c.expected) << c.what << ": " << placed.left << "," << placed.top << "," << placed.right << ","
                                      << placed.bottom;
    }
}

TEST_F(ControlTest, MinimalSizesFromLayoutsClientControlAndContent) {
    struct Case {
        const char* what;
        // In order, for x and y each: the used size, the rest, then the leading and the trailing
        // gaps. Used and rest add up: 30 + 10 = 40 and 20 + 5 = 25.
        LayoutAccumulators sums;
        bool client;
        // The content competes with the rest, axis by axis, and the larger one is added to the
        // used size: a rest of 20 x 20 against a content of 25 x 15 gives 25 x 20. A minimal
        // client size is added in the same way: 10 + 50 = 60.
        int32_t contentW, contentH, minClientX, minClientY;
        int32_t width, height;
    } cases[] = {
        {"nothing", {}, false, 0, 0, 0, 0, 0, 0},
        {"used plus rest", {30, 20, 10, 5, 0, 0, 0, 0}, false, 0, 0, 0, 0, 40, 25},
        {"gaps off without client or content", {30, 20, 0, 0, 2, 3, 4, 5}, false, 0, 0, 0, 0, 24, 12},
        {"gaps kept with content", {30, 20, 0, 0, 2, 3, 4, 5}, false, 5, 5, 0, 0, 35, 25},
        {"gaps kept with a client", {30, 20, 0, 0, 2, 3, 4, 5}, true, 0, 0, 0, 0, 30 + 16 + 2, 20 + 9 + 2},
        {"minimal client size", {10, 10, 0, 0, 0, 0, 0, 0}, false, 0, 0, 50, 40, 60, 50},
        {"content wins", {0, 0, 20, 20, 0, 0, 0, 0}, false, 25, 15, 0, 0, 25, 20},
    };
    for (const Case& c : cases) {
        SolidControl control(nullptr, "c");
        control.AddLayout(std::make_unique<FixedLayout>(control, c.sums));
        control.contentW = c.contentW;
        control.contentH = c.contentH;
        control.minClientSizeX = c.minClientX;
        control.minClientSizeY = c.minClientY;
        // With neither client nor content the gaps are taken off: 30 - 2 - 4 = 24 and 20 - 3 - 5 =
        // 12. A client keeps them and adds its own size plus its border on both sides, 16 + 2 and
        // 9 + 2.
        if (c.client) {
            auto* client = new SolidControl(&control, "client");
            client->contentW = 16;
            client->contentH = 9;
            client->layoutBorderX = client->layoutBorderY = 1;
            control.SetClientControl(client);
        }
        control.ComputeMinimalSize();
        EXPECT_EQ(control.MinWidth(), c.width) << c.what;
        EXPECT_EQ(control.MinHeight(), c.height) << c.what;
    }
}

TEST_F(ControlTest, ACollapsedClientControlAsksForItsCollapsedHeightOnly) {
    SolidControl control(nullptr, "c");
    auto* client = new SolidControl(&control, "client");
    client->contentW = 16;
    client->contentH = 90;
    control.SetClientControl(client);
    client->SetCollapsedSize(0, 12);
    // The last round checks that expanding brings the full height back. The collapsed width of 0
    // does not shrink the control, so the width stays 16 throughout.
    for (const bool collapsed : {false, true, false}) {
        client->SetCollapsed(collapsed);
        control.ComputeMinimalSize();
        EXPECT_EQ(control.MinWidth(), 16) << collapsed;
        EXPECT_EQ(control.MinHeight(), collapsed ? 12 : 90) << collapsed;
    }
}

TEST_F(ControlTest, LayoutPassesWaitForTheWindowsLayoutAndPlaceTheClient) {
    auto* window = new YPlainControl(root.get(), "w");
    auto layout = std::make_unique<FixedLayout>(*window, LayoutAccumulators{20, 10, 0, 0, 0, 0, 0, 0});
    // The window takes over the layout, so a plain pointer is kept to look at it. It is valid
    // until DeleteLayouts.
    FixedLayout* fixed = layout.get();
    window->AddLayout(std::move(layout));
    auto* side = new SolidControl(window, "side");
    fixed->AddControl(*side);
    EXPECT_TRUE(side->managed);
    auto* client = new SolidControl(window, "client");
    client->contentW = 30;
    client->contentH = 15;
    window->SetClientControl(client);

    // A new window starts with its layout switched off, so this call must neither arrange nor mark
    // anything.
    window->LayoutWindow();
    EXPECT_EQ(fixed->arranges, 0);
    EXPECT_FALSE(window->Arranged());

    window->SetLayoutEnabled(true);
    window->LayoutWindow();
    // The layout's used 20 x 10 plus the client's 30 x 15. The client is then placed behind the
    // used part, at (20, 10).
    EXPECT_EQ(window->Width(), 50);
    EXPECT_EQ(window->Height(), 25);
    EXPECT_TRUE(window->Arranged());
    EXPECT_TRUE(client->Arranged());
    EXPECT_EQ(client->ParentOffset(), (YPixelPoint{20, 10}));
    EXPECT_EQ(client->WindowPosition(), (YPixelPoint{20, 10}));
    EXPECT_EQ(client->Width(), 30);

    // Done while the layout still exists, because the next line reads it; DeleteLayouts comes
    // after.
    delete side;  // leaves its layout
    EXPECT_TRUE(fixed->Controls().empty());
    window->DeleteLayouts();
    EXPECT_TRUE(window->Layouts().empty());
}

TEST_F(ControlTest, FocusMovesLoseThenGainAndSkipHiddenOrDisabledControls) {
    auto* window = new YPlainControl(root.get(), "w");
    auto* a = new SolidControl(window, "a");
    auto* b = new SolidControl(window, "b");
    auto* c = new SolidControl(window, "c");
    for (SolidControl* stop : {a, b, c}) {
        stop->SetSize(10, 10);
        stop->showFocus = true;
    }
    // The three are stacked without overlap, so their order from top to bottom is also the order
    // in which they were made.
    b->SetPosition(0, 20);
    c->SetPosition(0, 40);
    a->SetFocus();
    EXPECT_EQ(a->events, (std::vector<int32_t>{InputEvent::kFocusGained}));
    b->SetFocus();
    EXPECT_EQ(a->events.back(), InputEvent::kFocusLost);
    EXPECT_EQ(b->events, (std::vector<int32_t>{InputEvent::kFocusGained}));
    EXPECT_EQ(b->GetDrawState() & YControl::kFocused, YControl::kFocused);
    EXPECT_EQ(a->GetDrawState() & YControl::kFocused, 0);

    b->SetVisible(false);  // hiding the focus owner passes the focus on
    EXPECT_EQ(window->FocusControl(), c);
    c->SetEnabled(false);  // so does disabling it, skipping the hidden one
    // The search runs past the last control and starts over: b is hidden, so a gets the focus.
    EXPECT_EQ(window->FocusControl(), a);
    // With b hidden and c disabled nobody can take over, and the window must not keep a pointer to
    // the deleted control.
    delete a;
    EXPECT_EQ(window->FocusControl(), nullptr);
}

TEST_F(ControlTest, EventsCarryTheControlAndChangesCanWaitForTheQueue) {
    // Stores a copy of each record, so the arguments can be examined after the event has ended and
    // the sender is gone.
    struct Listener : YEventReceiver {
        void On(YEventArgs24& args) { records.push_back(args); }
        std::vector<YEventArgs24> records;
    } listener;
    auto* control = new SolidControl(root.get(), "c");
    control->OnChange.Connect(&listener, &Listener::On);
    control->ExecuteOnChange();
    ASSERT_EQ(listener.records.size(), 1u);
    // A null queue marks a call made directly instead of one taken from a queue.
    EXPECT_EQ(listener.records[0].queue, nullptr);
    EXPECT_EQ(listener.records[0].sender, control);
    EXPECT_EQ(listener.records[0].value, 0);

    SolidControl quiet(nullptr, "quiet");
    EXPECT_FALSE(quiet.PostOnChange());  // nobody listens: nothing queued
    EXPECT_TRUE(control->PostOnChange());
    // The posted change is not delivered yet; the count moves from 1 to 2 only when the queue
    // runs.
    EXPECT_EQ(listener.records.size(), 1u);
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(listener.records.size(), 2u);

    control->SetCollapsed(true);  // notifies
    // Rises without running the queue, so collapsing notifies at once.
    EXPECT_EQ(listener.records.size(), 3u);
    EXPECT_TRUE(control->IsCollapsed());

    auto owned = std::make_unique<YCommand>("cmd", YCaptionRef(), false);
    // Differs from the control's colour, to show below that AddStateItem replaces it. The command
    // is read through the returned reference, since owned has been moved from.
    owned->colour = 0x00123456;
    YCommand& command = control->AddStateItem(std::move(owned));
    EXPECT_EQ(command.owner, control);
    EXPECT_EQ(command.colour, control->ColorizeColor());

    Listener destroyed;
    control->OnDestroy.Connect(&destroyed, &Listener::On);
    delete control;
    ASSERT_EQ(destroyed.records.size(), 1u);
}

TEST_F(ControlTest, SettersUpdateCaptionHelpAndFont) {
    YPlainControl control(nullptr, "c");
    control.SetCaption("Hello", 2);
    EXPECT_EQ(control.GetCaption(), YString("Hello"));
    EXPECT_EQ(control.CaptionType(), 2);
    control.SetCaptionType(3);
    EXPECT_EQ(control.CaptionType(), 3);
    // Turned on first so that the clearing by SetHelp can be seen.
    control.useParentHelp = true;
    control.SetHelp("<name>Help</name>");
    EXPECT_FALSE(control.useParentHelp);
    control.SetFont(4);
    EXPECT_EQ(control.FontIndex(), 4);
    control.SetColorizeColor(0xFF204080);
    // The content type picks the switch that counts: backgrounds for a panel, widgets for a check
    // box. If that switch is off the top byte is cleared and the rest stays, 0xFF204080 becoming
    // 0x00204080; the other switch has no influence.
    struct Case {
        int32_t type;
        bool backgrounds, widgets;
        uint32_t expected;
    } cases[] = {{YControl::kPanel, true, false, 0xFF204080},
                 {YControl::kPanel, false, true, 0x00204080},
                 {YControl::kCheckBox, false, true, 0xFF204080},
                 {YControl::kCheckBox, true, false, 0x00204080}};
    for (const Case& c : cases) {
        control.SetContentType(c.type);
        GlobalGuiSettings().colorizeBackgrounds = c.backgrounds;
        GlobalGuiSettings().colorizeWidgets = c.widgets;
        EXPECT_EQ(control.GetColorizeColor(), c.expected) << c.type;
    }
    // These settings are global and outlive the test, so both are turned on again for the tests
    // that follow.
    GlobalGuiSettings().colorizeBackgrounds = GlobalGuiSettings().colorizeWidgets = true;
    std::vector<YControl*> all{&control};
    YControl::SetEnabledAll(all, false);
    EXPECT_FALSE(control.IsEnabled());
}

TEST_F(ControlTest, CallActualiseInvalidatesTheControl) {
    YControl* window = MakeWindow(20, 20);
    auto* control = new SolidControl(window, "c");
    control->SetSize(5, 5);
    YEvent16 refresh;
    // The control is itself the receiver, so CallActualise can be connected to an event directly,
    // without a listener in between.
    refresh.Connect(control, &YControl::CallActualise);
    YEventArgs args;
    refresh.ExecuteImmediately(args);
    EXPECT_TRUE(control->DirtyFlag());
    // The whole 5 x 5 control in its own coordinates, with 4 as the last pixel on each axis.
    EXPECT_EQ(control->DirtyRect(), (YPixelRect{0, 0, 4, 4}));
}

}  // namespace
