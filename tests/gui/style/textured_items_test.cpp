#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/base/exception.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/values/scroll_bar.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/style/solid_package.h"
#include "tests/gui/style/textured_test_util.h"

using namespace veltrane;

using namespace texturedtest;
using veltrane::platform::display::ServerEvent;

namespace {

constexpr uint32_t kBase = 0xFF404040u;  // what a probe paints before the style paints

// A control that fills itself with kBase and then runs the test's painter.
class ContentProbe : public YControl {
public:
    ContentProbe(YControl* parent, int32_t contentType) : YControl(parent, "probe") {
        SetContentType(contentType);
        SetPosition(10, 10);
        SetSize(40, 30);
    }
    void Paint(YDrawer& drawer) override {
        YPixelRect all{0, 0, Width() - 1, Height() - 1};
        drawer.FillRectangle(all, kBase, BlendMode::Copy);
        if (paint) paint(drawer);
    }
    std::function<void(YDrawer&)> paint;
};

// The software drawer, remembering the mask and colour of each AlphaMask call.
class MaskLog : public YDrawerToYBitmap {
public:
    explicit MaskLog(YDrawerOwner& owner) : YDrawerToYBitmap(owner) {
        target.SetSize({20, 20});
        SetTarget(&target);
    }
    void AlphaMask(const YPixelRect& rect, const YAlphaMask& mask, YPixelPoint point, uint32_t colour,
                   BlendMode mode) override {
        masks.push_back(&mask);
        colours.push_back(colour);
        YDrawerToYBitmap::AlphaMask(rect, mask, point, colour, mode);
    }
    YBitmap target;
    std::vector<const YAlphaMask*> masks;
    std::vector<uint32_t> colours;
};

// The inversion mode of one state of a set.
void SetInversion(Package& package, const char* element, const char* set, const char* state, const char* mode) {
    SetText(Child(solidtest::SetNode(package, element, set), state), "inversion", mode);
}

class TexturedItemsTest : public styletest::StyleTest, public controltest::GuiFixture {
protected:
    ~TexturedItemsTest() override { root.reset(); }

    void Use(const Package& package) {
        try {
            Load(style, package);
        } catch (const YException& e) {
            FAIL() << styletest::U8(e.Context()) << ": " << styletest::U8(e.Message());
        }
        window = MakeWindow(120, 80, 1);
        window->SetStyle(&style);
    }
    YTexturedStyle& Instance() { return static_cast<YTexturedStyle&>(style.GetScaledInstance(window)); }
    ContentProbe* MakeProbe(int32_t contentType = 4) { return new ContentProbe(window, contentType); }
    // Paints the window and returns the presented pixel at a point of the probe.
    std::vector<uint32_t> Present() {
        window->Invalidate();
        Repaint(window);
        int32_t w = 0, h = 0;
        auto pixels = headless->Presented(window->Native()->handle, w, h);
        width = w;
        return pixels;
    }
    uint32_t At(const std::vector<uint32_t>& pixels, int32_t x, int32_t y) const {
        return pixels[static_cast<size_t>((10 + y) * width + 10 + x)] | 0xFF000000u;
    }

    // Paints with the probe's painter and returns the presented colour inside its 20 x 10 item.
    uint32_t Painted(ContentProbe* probe, const std::function<void(YDrawer&, const YPixelRect&)>& paint) {
        probe->paint = [&](YDrawer& drawer) { paint(drawer, {0, 0, 19, 9}); };
        const uint32_t colour = At(Present(), 5, 5);
        probe->paint = nullptr;
        return colour;
    }

    YTexturedStyle style;
    YControl* window = nullptr;
    int32_t width = 0;
};

}  // namespace

TEST_F(TexturedItemsTest, CheckMarkIconAndAlpha) {
    Package package = Minimal();
    package.resources["checkon"] = styletest::Mask(9, 9, 255);
    package.resources["checkoff"] = styletest::Mask(10, 10, 255);
    package.resources["checkgrayed"] = styletest::Mask(11, 11, 255);
    SetText(Element(package, "colors"), "disabledalpha", "0.5");
    Use(package);
    ContentProbe* probe = MakeProbe();
    YTexturedStyle& s = Instance();
    const YAlphaMask* on = &s.checkIcons[0];
    const YAlphaMask* off = &s.checkIcons[1];
    const YAlphaMask* grayed = &s.checkIcons[2];
    const struct {
        uint32_t state;
        uint8_t iconAlpha, flags;
        const YAlphaMask* icon;
        uint32_t alpha;
    } cases[] = {
        {0, 255, 1, off, 255},  // (255 + 1) x 255 >> 8
        {1, 255, 1, on, 255},
        {2, 255, 1, grayed, 255},
        {3, 255, 1, on, 255},  // 3 is on like 1
        {7, 255, 1, on, 255},  // only the low two bits count
        {1, 100, 1, on, 100},
        // Disabled: the colour comes faded to 127 and the icon alpha is faded again to 127.
        {1, 255, 0, on, (128 * 127) >> 8},
    };
    for (const auto& c : cases) {
        s.checkIconAlpha = c.iconAlpha;
        MaskLog drawer(*probe);
        drawer.SetStateFlags(c.flags);
        s.PaintItemCheckBox(*probe, drawer, c.state, {0, 0, 19, 19});
        ASSERT_EQ(drawer.masks.size(), 1u) << c.state;
        EXPECT_EQ(drawer.masks[0], c.icon) << c.state;
        EXPECT_EQ(drawer.colours[0] >> 24, c.alpha) << c.state << " " << int(c.flags);
        EXPECT_EQ(drawer.colours[0] & 0xFFFFFF, s.GetStdColor(1, probe, c.flags) & 0xFFFFFF);
    }
}

TEST_F(TexturedItemsTest, ExpandBoxAndTreeLines) {
    Package package = Minimal();
    Use(package);
    ContentProbe* probe = MakeProbe();
    // The painters are tested with the inversion the test sets: the repaint strategy's
    // PrepareControl keeps the flag of a control whose draw state follows its parent.
    probe->parentDrawState = true;
    YTexturedStyle& s = Instance();
    const uint32_t shape = s.GetStdColor(1, probe, probe->GetDrawState()) | 0xFF000000u;
    ASSERT_EQ(shape, 0xFFFFFFFFu);  // bright shapes: the contrast grey is black
    bool open = false;
    probe->paint = [&](YDrawer& drawer) {
        s.PaintExpandBox(*probe, drawer, {0, 0, 8, 8}, 4, 4, open);
        s.PaintTreeLine(*probe, drawer, {20, 2}, {30, 2});
    };
    // A 9 x 9 box: centre (4, 4), radius 2; the plus sign 3 pixels inside each edge.
    auto pixels = Present();
    EXPECT_EQ(At(pixels, 2, 4), 0xFFFFFFFFu);  // the outline
    EXPECT_EQ(At(pixels, 4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(At(pixels, 3, 4), 0xFF000000u);  // the plus sign
    EXPECT_EQ(At(pixels, 4, 4), 0xFF000000u);
    EXPECT_EQ(At(pixels, 4, 3), 0xFF000000u);
    EXPECT_EQ(At(pixels, 1, 4), kBase);  // outside the circle
    EXPECT_EQ(At(pixels, 4, 0), kBase);
    EXPECT_EQ(At(pixels, 25, 2), 0xFFFFFFFFu);  // the tree line
    open = true;
    pixels = Present();
    EXPECT_EQ(At(pixels, 2, 4), 0xFFFFFFFFu);
    EXPECT_EQ(At(pixels, 4, 4), 0xFF000000u);  // filled with the grey
    EXPECT_EQ(At(pixels, 5, 4), 0xFF000000u);

    // On a bright element the shapes are dark; invertlinecolor turns lines and outline white.
    probe->styleFlags.invert = true;
    s.treeInvertLineColor = 1;
    ASSERT_EQ(s.GetStdColor(1, probe, probe->GetDrawState()) & 0xFFFFFF, 0u);
    open = false;
    pixels = Present();
    EXPECT_EQ(At(pixels, 2, 4), 0xFFFFFFFFu);
    EXPECT_EQ(At(pixels, 4, 4), 0xFF000000u);
    EXPECT_EQ(At(pixels, 25, 2), 0xFFFFFFFFu);
    s.treeInvertLineColor = 0;
    pixels = Present();
    EXPECT_EQ(At(pixels, 2, 4), 0xFF000000u);
    EXPECT_EQ(At(pixels, 25, 2), 0xFF000000u);
}

TEST_F(TexturedItemsTest, ScrollBarThroughTheStyle) {
    Package package = Minimal();
    Set(Element(package, "hscrollbar"), "arrowsize", 12);
    Set(Element(package, "vscrollbar"), "arrowsize", 14);
    Use(package);
    auto* bar = new YScrollBar(window, "bar", 1, 0, 99, 50, 10);
    bar->SetPosition(10, 10);
    bar->SetSize(100, 16);
    auto* vbar = new YScrollBar(window, "vbar", 2, 0, 99, 0, 10);
    vbar->SetPosition(0, 0);
    vbar->SetSize(8, 60);
    YTexturedStyle& s = Instance();
    EXPECT_EQ(s.ScrollBarArrowSize(*bar), 12);
    EXPECT_EQ(s.ScrollBarArrowSize(*vbar), 14);
    Present();
    bar->LayoutThumb(12, 1);  // as painting does, with thumbs of any length
    vbar->LayoutThumb(14, 1);
    EXPECT_EQ(bar->HitTestFrame({11, 5}), 4);  // over the first arrow
    EXPECT_EQ(bar->HitTestFrame({12, 5}), 0);  // the track
    EXPECT_EQ(bar->HitTestFrame({bar->thumbStart + 1, 5}), 9);
    EXPECT_EQ(vbar->HitTestFrame({4, 13}), 4);
    EXPECT_EQ(vbar->HitTestFrame({4, 30}), 0);
    EXPECT_EQ(vbar->HitTestFrame({4, 46}), 0);  // the second arrow starts at 60 - 14 + 1
    EXPECT_EQ(vbar->HitTestFrame({4, 47}), 4);
    auto click = [&](int32_t x) {
        ServerEvent e;
        e.kind = InputEvent::kLeftDown;
        e.x = 10 + x;
        e.y = 18;
        InjectInput(window, e);
        e.kind = InputEvent::kLeftUp;
        InjectInput(window, e);
    };
    click(11);
    EXPECT_EQ(bar->position, 49);  // a line back through the arrow
    click(13);
    EXPECT_EQ(bar->position, 39);  // a page back through the track
    InputEvent none;
    YControl other(window, "other");
    EXPECT_FALSE(s.HandleScrollBarMouse(other, none));
    EXPECT_EQ(s.HitTestScrollBar(other, {0, 0}), 0);
}

TEST_F(TexturedItemsTest, ListAndMenuRows) {
    using solidtest::SolidColour;
    Package package = solidtest::SolidPackage();
    SetInversion(package, "listcontrol", "selecteditem", "normal", "Inverted");
    SetInversion(package, "menu", "selecteditem", "normal", "By the parent");
    Use(package);
    ContentProbe* row = MakeProbe();
    YTexturedStyle& s = Instance();
    ASSERT_EQ(row->GetDrawState(), 1);
    const auto selector = [](int32_t state) { return SolidColour("listcontrol", "selector", state); };
    const auto selected = [](int32_t state) { return SolidColour("listcontrol", "selecteditem", state); };
    using S = StateImageSet;
    const struct {
        uint8_t itemFlags;
        bool selector;
        uint8_t drawerFlags;
        uint32_t colour;
        bool invert;
    } cases[] = {
        {4, false, 1, kBase, false},                     // idle: nothing painted, the default flag back
        {4 | 8, false, 1, selected(S::kNormal), true},   // selected; its normal state inverts
        {4 | 8, false, 3, selected(S::kFocused), true},  // the drawer's flags choose, the control's own invert
        {4, true, 5, selector(S::kHighlighted), true},   // under the pointer
        {0, true, 5, selector(S::kDisabled), true},      // a disabled item
        {4 | 8, true, 9, selector(S::kClicked), true},   // the selector over the selected image
    };
    for (const auto& c : cases) {
        row->styleFlags.invert = !c.invert;
        const uint32_t colour = Painted(row, [&](YDrawer& drawer, const YPixelRect& r) {
            drawer.SetStateFlags(c.drawerFlags);
            s.PaintItemBackground(*row, drawer, r, c.itemFlags, c.selector);
        });
        EXPECT_EQ(colour, c.colour) << int(c.itemFlags) << " " << c.selector << " " << int(c.drawerFlags);
        EXPECT_EQ(row->styleFlags.invert, c.invert) << int(c.itemFlags) << " " << c.selector;
    }

    // A menu takes the menu's sets; "By the parent" falls back to the row's default, not the parent's.
    ContentProbe* item = MakeProbe(23);
    window->styleFlags.invert = true;
    item->styleFlags.defaultInvert = false;
    EXPECT_EQ(Painted(item,
                      [&](YDrawer& drawer, const YPixelRect& r) { s.PaintItemBackground(*item, drawer, r, 4, true); }),
              SolidColour("menu", "selector", S::kNormal));
    EXPECT_FALSE(item->styleFlags.invert);
    EXPECT_EQ(Painted(item,
                      [&](YDrawer& drawer, const YPixelRect& r) { s.PaintItemBackground(*item, drawer, r, 12, false); }),
              SolidColour("menu", "selecteditem", S::kNormal));
    item->styleFlags.defaultInvert = true;
    Painted(item, [&](YDrawer& drawer, const YPixelRect& r) { s.PaintItemBackground(*item, drawer, r, 4, false); });
    EXPECT_TRUE(item->styleFlags.invert);
}

TEST_F(TexturedItemsTest, TabsMenuBarItemsAndSplitters) {
    using solidtest::SolidColour;
    using S = StateImageSet;
    Package package = solidtest::SolidPackage();
    SetInversion(package, "tabset", "item", "hl", "Not inverted");
    SetInversion(package, "tabset", "selecteditem", "normal", "Inverted");
    Use(package);
    YTexturedStyle& s = Instance();
    ContentProbe* probe = MakeProbe();
    // The painters are tested with the inversion the test sets: the repaint strategy's
    // PrepareControl keeps the flag of a control whose draw state follows its parent.
    probe->parentDrawState = true;

    auto tab = [&](bool selected, uint8_t flags) {
        return Painted(probe, [&](YDrawer& drawer, const YPixelRect& r) {
            drawer.SetStateFlags(flags);
            s.PaintTab(*probe, drawer, r, selected);
        });
    };
    EXPECT_EQ(tab(true, 1), SolidColour("tabset", "selecteditem", S::kNormal));
    EXPECT_TRUE(probe->styleFlags.invert);
    EXPECT_EQ(tab(false, 5), SolidColour("tabset", "item", S::kHighlighted));
    EXPECT_FALSE(probe->styleFlags.invert);
    EXPECT_EQ(tab(false, 1), SolidColour("tabset", "item", S::kNormal));

    auto menuBar = [&](bool selected, bool enabled) {
        return Painted(probe, [&](YDrawer& drawer, const YPixelRect& r) {
            drawer.SetStateFlags(1);
            s.PaintMenuBarItem(*probe, drawer, r, selected, enabled);
        });
    };
    EXPECT_EQ(menuBar(false, true), SolidColour("menubar", "item", S::kNormal));
    EXPECT_EQ(menuBar(false, false), SolidColour("menubar", "item", S::kDisabled));
    EXPECT_EQ(menuBar(true, true), SolidColour("menubar", "selecteditem", S::kNormal));

    // The clicked states only while the bar is dragged, whatever the drawer's flags; no inversion.
    const struct {
        int32_t kind;
        uint8_t flags;
        bool dragging;
        const char* set;
        int32_t state;
    } bars[] = {
        {2, 1 | 8, false, "vimage", S::kNormal}, {2, 1 | 4 | 8, false, "vimage", S::kHighlighted},
        {2, 1, true, "vimage", S::kClicked},     {2, 1 | 4, true, "vimage", S::kClickedHighlighted},
        {1, 1 | 8, false, "himage", S::kNormal}, {1, 1, true, "himage", S::kClicked},
        {0, 1, false, "himage", S::kNormal},
    };
    for (const auto& b : bars) {
        probe->styleFlags.invert = true;
        const uint32_t colour = Painted(probe, [&](YDrawer& drawer, const YPixelRect& r) {
            drawer.SetStateFlags(b.flags);
            s.PaintSplitter(*probe, drawer, r, b.kind, b.dragging);
        });
        EXPECT_EQ(colour, SolidColour("splitter", b.set, b.state)) << b.kind << " " << int(b.flags) << " " << b.dragging;
        EXPECT_TRUE(probe->styleFlags.invert);
    }
}
