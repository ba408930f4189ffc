// The line, overlay, occupy-border and corner layouts: where they place controls, what they hand
// on and what they add to the minimal size.

#include "tests/gui/definitions/definition_fixture.h"

using namespace veltrane;

namespace {

using definitiontest::MessageOf;
using definitiontest::Parse;

// Runs each layout on a window without a native window and compares placements, the area handed on
// and the measured minimum with exact pixel values. A test appends a layout, adds controls made by
// Make, sets ratios and flags, then calls Arrange or MeasureForLayout. Arrange places the controls
// and returns what is left for the next layout or the client, where {0, 0, -1, -1} is the empty
// rectangle. Some tests go through the window's own ReadXml, ComputeMinimalSize or Arrange, so
// they also cover how a control works with its layouts.
class LayoutTest : public definitiontest::WindowTest {};

TEST_F(LayoutTest, VerticalRatioLineSharesTheHeightInOrder) {
    // Gap 0 (the flat style's 4 plus -4): 101 pixels for two ratio-1 controls give 50 and 51.
    auto& stack = AppendLayout<YStackLayout>(*window, YStackLayout::kVertical);
    stack.layoutSpace = -4;
    YControl* a = Make(window, "a", 10, 5);
    YControl* b = Make(window, "b", 10, 5);
    a->layoutRatioY = b->layoutRatioY = 1;
    stack.AddControl(*a);
    stack.AddControl(*b);
    // The line uses up its whole area and hands on the empty rectangle. The odd pixel of the 101
    // goes to the last control, so no pixel is left over at the bottom.
    EXPECT_EQ(stack.Arrange(*window, {0, 0, 19, 100}), (YPixelRect{0, 0, -1, -1}));
    EXPECT_EQ(Placed(a), (YPixelRect{0, 0, 19, 49}));
    EXPECT_EQ(Placed(b), (YPixelRect{0, 50, 19, 100}));
}

TEST_F(LayoutTest, FixedLineStacksWithGapsAndSpacesAndCapsUnresizableControls) {
    auto& stack = AppendLayout<YStackLayout>(*window, YStackLayout::kVertical);
    YControl* a = Make(window, "a", 10, 7);
    YControl* b = Make(window, "b", 10, 9);
    YControl* c = Make(window, "c", 10, 12);
    for (YControl* control : {a, b}) control->layoutRatioY = 0;
    c->layoutRatioY = 1;
    c->resizableHeight = false;  // gets at most its minimal height from its share
    for (YControl* control : {a, b, c}) stack.AddControl(*control);
    a->layoutData = 3;  // room after a
    // The first control covers 0 to 6, so the second starts at 7 + 4 + 3 = 14 and the third at 14
    // + 9 + 4 = 27. The third is the only one with a ratio and would get all the remaining height,
    // but the flag holds it at 12.
    stack.Arrange(*window, {0, 0, 29, 199});
    EXPECT_EQ(Placed(a).top, 0);
    EXPECT_EQ(Placed(a).bottom, 6);
    EXPECT_EQ(Placed(b).top, 7 + 4 + 3);
    EXPECT_EQ(Placed(c).top, 14 + 9 + 4);
    EXPECT_EQ(c->Height(), 12);
}

TEST_F(LayoutTest, NegativeAndZeroRatioSumsNeverDivide) {
    auto& stack = AppendLayout<YStackLayout>(*window, YStackLayout::kHorizontal);
    YControl* a = Make(window, "a", 6, 5);
    YControl* b = Make(window, "b", 8, 5);
    a->layoutRatioX = -50;  // counts as 0: keeps its width
    b->layoutRatioX = 0;
    stack.AddControl(*a);
    stack.AddControl(*b);
    // Both ratios count as 0, so there is no sum to divide by; the controls keep their widths and
    // the rest of the line stays free.
    stack.Arrange(*window, {0, 0, 99, 9});
    EXPECT_EQ(a->Width(), 6);
    EXPECT_EQ(Placed(b).left, 6 + 4);
    LayoutAccumulators sums;
    stack.MeasureForLayout(*window, sums);
    // The gap lies only between the controls; none is counted after the last one.
    EXPECT_EQ(sums.restMinW, 6 + 4 + 8);
}

TEST_F(LayoutTest, SideLayoutTakesAStripAndHandsOnTheRest) {
    struct Case {
        int32_t side;
        YPixelRect cell;
        YPixelRect rest;
    };
    // Area (10, 20, 109, 69); the control is 15 x 8, ratio 100 both ways, gap 4.
    const Case cases[] = {
        {YSideLayout::kLeft, {10, 20, 24, 69}, {29, 20, 109, 69}},
        {YSideLayout::kRight, {95, 20, 109, 69}, {10, 20, 90, 69}},
        {YSideLayout::kTop, {10, 20, 109, 27}, {10, 32, 109, 69}},
        {YSideLayout::kBottom, {10, 62, 109, 69}, {10, 20, 109, 57}},
    };
    for (const Case& c : cases) {
        // Each round needs a fresh layout, since one left from the round before would stay on the
        // window. References to the old layouts are invalid from here on.
        window->DeleteLayouts();
        auto& side = AppendLayout<YSideLayout>(*window, c.side);
        YControl* control = Make(window, "c", 15, 8);
        side.AddControl(*control);
        EXPECT_EQ(side.Arrange(*window, {10, 20, 109, 69}), c.rest) << c.side;
        EXPECT_EQ(Placed(control), c.cell) << c.side;
        // Deleting a control also takes it out of its layout, so the list holds no dangling
        // pointer.
        delete control;
        EXPECT_TRUE(side.Controls().empty());
    }
}

TEST_F(LayoutTest, SideLayoutMeasuresItsStripAndTheLinesNeeds) {
    auto& left = AppendLayout<YSideLayout>(*window, YSideLayout::kLeft);
    YControl* a = Make(window, "a", 20, 30);
    YControl* b = Make(window, "b", 12, 10);
    left.AddControl(*a);
    left.AddControl(*b);
    LayoutAccumulators sums;
    left.MeasureForLayout(*window, sums);
    // The strip is as wide as its widest control, 20, plus the gap of 4 to the rest.
    EXPECT_EQ(sums.usedW, 24);
    EXPECT_EQ(sums.gapLeft, 4);  // nothing else needs width: the gap is given back
    // Ratios 100 and 100: the line needs each control's share, 2 x 30, plus the fixed gaps.
    EXPECT_EQ(sums.restMinH, 60 + 8 - 4);
    // Through the control base: no client, no content, so the trailing gap goes.
    window->ComputeMinimalSize();
    EXPECT_EQ(window->MinWidth(), 20);
    EXPECT_EQ(window->MinHeight(), 64);
}

TEST_F(LayoutTest, InvalidSideDirectionFailsOnBothPasses) {
    // The constructor accepts the value; the error comes only when the layout is used. It comes
    // even though the layout holds no control.
    auto& side = AppendLayout<YSideLayout>(*window, 7);
    LayoutAccumulators sums;
    EXPECT_EQ(MessageOf([&] { side.Arrange(*window, {0, 0, 9, 9}); }), "Invalid side-layout direction.");
    EXPECT_EQ(MessageOf([&] { side.Measure(*window, sums, CurrentSizeMeasure()); }), "Invalid side-layout direction.");
}

TEST_F(LayoutTest, StackHandsOnNothingSoTheClientGetsAnEmptyRectangle) {
    auto& stack = AppendLayout<YStackLayout>(*window, YStackLayout::kHorizontal);
    EXPECT_EQ(stack.Arrange(*window, {0, 0, 50, 50}), (YPixelRect{0, 0, -1, -1}));
    YControl* client = Make(window, "client", 5, 5);
    window->SetClientControl(client);
    window->SetSize(60, 40);
    // The stack holds no control and still hands on nothing, so the client control gets no room. A
    // stack therefore has to come last, and a window with a client control needs another kind of
    // layout.
    window->Arrange();
    EXPECT_EQ(window->ClientRect(), (YPixelRect{0, 0, -1, -1}));
}

TEST_F(LayoutTest, AControlBelongsToOneLayout) {
    auto& left = AppendLayout<YSideLayout>(*window, YSideLayout::kLeft);
    auto& top = AppendLayout<YSideLayout>(*window, YSideLayout::kTop);
    // The default must be set before AddControl, which copies it to the control; -1 means that the
    // control's own value stays.
    top.defLayoutBorderX = 3;
    YControl* a = Make(window, "a", 5, 5);
    left.AddControl(*a);
    // Adding the control to a second layout takes it out of the first, so it is never placed
    // twice.
    top.AddControl(*a);
    EXPECT_TRUE(left.Controls().empty());
    ASSERT_EQ(top.Controls().size(), 1u);
    EXPECT_EQ(a->owningLayout, &top);
    EXPECT_EQ(a->layoutBorderX, 3);
    EXPECT_EQ(a->layoutBorderY, 0);  // -1 copies nothing
    top.RemoveControl(*a);
    EXPECT_FALSE(a->managed);
    EXPECT_EQ(a->owningLayout, nullptr);
}

TEST_F(LayoutTest, OverlayPlacesTheFirstShownPageAndMeasuresHiddenOnesWhenAsked) {
    auto& overlay = AppendLayout<YOverlayLayout>(*window, false);
    YControl* a = Make(window, "a", 40, 10);
    YControl* b = Make(window, "b", 20, 30);
    overlay.AddControl(*a);
    overlay.AddControl(*b);
    a->SetVisible(false);
    // The first page is hidden, so the second gets the whole area and nothing is handed on.
    EXPECT_EQ(overlay.Arrange(*window, {5, 5, 84, 64}), (YPixelRect{0, 0, -1, -1}));
    EXPECT_EQ(Placed(b), (YPixelRect{5, 5, 84, 64}));
    LayoutAccumulators shown, all;
    overlay.MeasureForLayout(*window, shown);
    EXPECT_EQ(shown.restMinW, 20);
    overlay.includeHidden = true;
    overlay.MeasureForLayout(*window, all);
    // With hidden pages included, each axis takes its own maximum: width 40 from the hidden page
    // and height 30 from the shown one.
    EXPECT_EQ(all.restMinW, 40);
    EXPECT_EQ(all.restMinH, 30);
    b->SetVisible(false);
    // The flag affects measuring only. With no page shown, Arrange places nothing and hands on the
    // full area, even while includeHidden is set.
    EXPECT_EQ(overlay.Arrange(*window, {5, 5, 84, 64}), (YPixelRect{5, 5, 84, 64}));
}

TEST_F(LayoutTest, FillLayoutGivesTheFirstVisiblePageTheWholePane) {
    auto& fill = AppendLayout<YFillLayout>(*window);
    YControl* a = Make(window, "a", 40, 10);
    YControl* b = Make(window, "b", 20, 30);
    YControl* c = Make(window, "c", 90, 90);
    for (YControl* page : {a, b, c}) fill.AddControl(*page);
    a->SetVisible(false);
    EXPECT_EQ(fill.Arrange(*window, {0, 0, 99, 49}), (YPixelRect{0, 0, -1, -1}));
    EXPECT_EQ(Placed(b), (YPixelRect{0, 0, 99, 49}));
    LayoutAccumulators sums;
    fill.MeasureForLayout(*window, sums);
    // Only the page that is placed counts. The third page is visible too and asks for 90 x 90, but
    // it comes after the first visible one and adds nothing.
    EXPECT_EQ(sums.restMinW, 20);
    EXPECT_EQ(sums.restMinH, 30);
}

// Pages that share their pane's size (includeHidden): the pane is as large as its largest page,
// shown or not, and a hidden page is measured again in each pass, so that what changed in it
// while hidden (another scale, other texts) counts at once.
TEST_F(LayoutTest, FillLayoutWithHiddenPagesSizesThePaneForEveryPage) {
    auto* pane = new YPlainControl(window, "pane");
    auto& fill = AppendLayout<YFillLayout>(*pane);
    fill.includeHidden = true;
    EXPECT_TRUE(fill.MeasuresHidden());
    YControl* small = Make(pane, "small", 40, 10);
    YControl* large = Make(pane, "large", 20, 30);
    for (YControl* page : {small, large}) fill.AddControl(*page);
    large->SetVisible(false);
    pane->ComputeMinimalSize();
    // Width and height come from different pages: 40 from the small one and 30 from the hidden
    // large one.
    EXPECT_EQ(pane->MinWidth(), 40);
    EXPECT_EQ(pane->MinHeight(), 30);
    // Grown while hidden: the next pass measures it again.
    large->minClientSizeX = 90;
    pane->ComputeMinimalSize();
    EXPECT_EQ(pane->MinWidth(), 90) << "the hidden page's size was not measured again";
}

TEST_F(LayoutTest, OccupyBorderShrinksTheAreaAndNeverTurnsItInsideOut) {
    YXmlNode element;
    Parse(element, R"(<occupyborder x1="10" y1="2" x2="3" y2="4"/>)");
    auto& border = AppendLayout<YOccupyBorderLayout>(*window);
    border.ReadXml(element);
    EXPECT_EQ(border.y2, 4);
    // Each value is taken off its own edge: left 0 + 10, top 0 + 2, right 99 - 3 = 96 and bottom
    // 49 - 4 = 45.
    EXPECT_EQ(border.Arrange(*window, {0, 0, 99, 49}), (YPixelRect{10, 2, 96, 45}));
    border.x1 = 150;
    // The left edge at 150 lies beyond the right edge at 96, so the right edge is moved to the
    // left one and the area keeps a width of one pixel.
    EXPECT_EQ(border.Arrange(*window, {0, 0, 99, 49}), (YPixelRect{150, 2, 150, 45}));
    YControl* a = Make(window, "a", 5, 5);
    // This layout only reserves space: it takes no controls, and the call leaves its list empty.
    border.AddControl(*a);
    EXPECT_TRUE(border.Controls().empty());
}

TEST_F(LayoutTest, CornerLayoutPlacesCornersAndEdgesAroundTheRest) {
    YXmlNode element;
    Parse(element, R"(<panel><corner>
        <control id="bar" target="right" layoutratiox="0" minclientsizex="16"/>
        <control id="hbar" target="bottom" layoutratioy="0"/>
        <control id="box" target="corner3"/>
      </corner></panel>)");
    window->ReadXml(element);
    auto& corner = dynamic_cast<YCornerLayout&>(*window->Layouts().back());
    // The children stand in the order of the definition, so they are found by index.
    YControl* bar = window->Children()[0];
    YControl* hbar = window->Children()[1];
    YControl* box = window->Children()[2];
    // The sizes are set after loading and before Arrange, because the edge stacks measure the
    // controls there.
    bar->SetMinimalSize(16, 20);
    hbar->SetMinimalSize(30, 16);
    hbar->SetSize(30, 16);
    bar->SetSize(16, 20);
    box->SetMinimalSize(16, 16);
    EXPECT_EQ(corner.Corner(YCornerLayout::kCorner3), box);
    EXPECT_EQ(box->layoutPlacement, 0);
    const YPixelRect rest = corner.Arrange(*window, {0, 0, 199, 99});
    // Edge stacks measure 16 plus their gap 4; the box raises nothing.
    EXPECT_EQ(rest, (YPixelRect{0, 0, 199 - 20 - 4, 99 - 20 - 4}));
    // The box asks for 16 x 16 but fills the whole corner cell, which is 20 x 20 because each edge
    // stack measures 16 + 4.
    EXPECT_EQ(Placed(box), (YPixelRect{180, 80, 199, 99}));
    EXPECT_EQ(Placed(bar).left, 180);
    EXPECT_EQ(Placed(bar).bottom, 99 - 20 - 4);  // a further gap away from the shown corner
    // Deleting the control also empties its corner, so the layout keeps no pointer to it.
    delete box;
    EXPECT_EQ(corner.Corner(YCornerLayout::kCorner3), nullptr);
}

TEST_F(LayoutTest, CornerTargetErrorsLeaveTheControlOutOfEveryPlace) {
    const struct {
        const char* definition;
        const char* message;
    } cases[] = {
        {R"(<panel><corner><control id="x" target="middle"/></corner></panel>)", "Invalid target for corner layout."},
        {R"(<panel><corner><control id="x"/></corner></panel>)", "Could not find required attribute (target)."},
    };
    for (const auto& c : cases) {
        // The loop walks a copy of the list, because deleting a child removes it from the window's
        // own list.
        for (YControl* child : std::vector<YControl*>(window->Children())) delete child;
        window->DeleteLayouts();
        YXmlNode element;
        Parse(element, c.definition);
        // The control is created before its target is read. A bad or absent target therefore
        // throws when the control is already a child of the window but belongs to no layout.
        EXPECT_EQ(MessageOf([&] { window->ReadXml(element); }), c.message);
        ASSERT_EQ(window->Children().size(), 1u);  // created, and it stays
        EXPECT_EQ(window->Children()[0]->owningLayout, nullptr);
    }
}

TEST_F(LayoutTest, CornerWithOnlyATopChildSpacesWithItsOwnSpacingAlone) {
    auto& corner = AppendLayout<YCornerLayout>(*window);
    corner.layoutSpace = 7;
    YControl* a = Make(window, "a", 30, 10);
    a->layoutRatioY = 0;
    corner.AddControl(*a, YCornerLayout::kTop);
    // The top stack's own gap is the style's 4; the corner layout holds no control, so 7 alone.
    EXPECT_EQ(corner.Arrange(*window, {0, 0, 99, 99}), (YPixelRect{0, 10 + 4 + 7, 99, 99}));
    EXPECT_EQ(MessageOf([&] { corner.AddControl(*a, 9); }), "Invalid target for corner layout.");
}

TEST_F(LayoutTest, ResizableAxesFollowRatiosAndFlags) {
    auto& top = AppendLayout<YSideLayout>(*window, YSideLayout::kTop);
    auto& stack = AppendLayout<YStackLayout>(*window, YStackLayout::kVertical);
    YControl* a = Make(window, "a", 5, 5);
    YControl* b = Make(window, "b", 5, 5);
    top.AddControl(*a);
    stack.AddControl(*b);
    // In the mask 1 is the width and 2 the height. A top strip can stretch its control sideways
    // only, while a vertical stack with a ratio can use both axes.
    EXPECT_EQ(top.GetResizableAxes(), 1);
    EXPECT_EQ(stack.GetResizableAxes(), 3);
    a->resizableWidth = false;
    b->layoutRatioY = 0;
    // Each axis is lost on its own: the flag takes the width from the strip, and ratio 0 takes the
    // height from the stack.
    EXPECT_EQ(top.GetResizableAxes(), 0);
    EXPECT_EQ(stack.GetResizableAxes(), 1);
}

}  // namespace

namespace {

/// A plastic control whose other side is half the given one.
class HalfControl : public YControl {
public:
    using YControl::YControl;
    // The first argument is ignored, so the same rule gives a height from a width and a width from
    // a height.
    int32_t ComputePlasticSize(int32_t, int32_t extent) override { return extent / 2; }
};

TEST_F(LayoutTest, PlasticControlsTakeTheirOtherSideFromTheLine) {
    auto& stack = AppendLayout<YStackLayout>(*window, YStackLayout::kVertical);
    auto* half = new HalfControl(window, YString("half"));
    half->plasticX = half->plasticY = true;
    // Ratio 0 keeps the control from sharing the free height, so its height comes from its width
    // alone.
    half->layoutRatioY = 0;
    YControl* other = Make(window, "other", 10, 10);
    stack.AddControl(*half);
    stack.AddControl(*other);
    stack.Arrange(*window, {0, 0, 79, 99});
    EXPECT_EQ(Placed(half), (YPixelRect{0, 0, 79, 39}));  // 80 wide gives 40 high
    // The control covers 0 to 39, and the gap of 4 puts the next one at 44.
    EXPECT_EQ(Placed(other).top, 44);

    // Only the layouts are deleted; the controls belong to the window, so the same control can go
    // into the next layout.
    window->DeleteLayouts();
    auto& left = AppendLayout<YSideLayout>(*window, YSideLayout::kLeft);
    left.AddControl(*half);
    // In a left strip the height is given: 60 high gives 30 wide, and after the gap of 4 the rest
    // begins at 34.
    EXPECT_EQ(left.Arrange(*window, {0, 0, 199, 59}), (YPixelRect{30 + 4, 0, 199, 59}));
    EXPECT_EQ(half->MinWidth(), 30);  // fitted to the strip's height
    EXPECT_EQ(Placed(half), (YPixelRect{0, 0, 29, 59}));
}

}  // namespace
