#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/exception.h"
#include "graphics/colour/colour.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/control/gui_context.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/check_box.h"
#include "gui/widgets/scroll_bar.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/style/solid_package.h"

using namespace solidtest;
using texturedtest::Child;
using texturedtest::Element;
using texturedtest::Set;
using texturedtest::SetText;

namespace {

constexpr uint8_t kEnabled = 1, kFocused = 2, kHl = 4, kClicked = 8;

// A control whose draw state the test sets.
class StateControl : public YControl {
public:
    using YControl::YControl;
    uint8_t GetDrawState() override { return state; }
    uint8_t state = kEnabled;
};

// The style outlives the windows: the fixture's windows go first.
struct StyleHolder {
    YTexturedStyle style;
};

class TexturedPaintTest : public styletest::StyleTest, public StyleHolder, public controltest::GuiFixture {
protected:
    void Use(const Package& package) {
        try {
            texturedtest::Load(style, package);
        } catch (YException& e) {
            FAIL() << styletest::U8(e.Message());
        }
    }
    // A shown top-level window whose own background paints nothing, and what it presents empty.
    void Open(int32_t width = 80, int32_t height = 60) {
        // An opaque grey of its own under everything, so blending shows in the picture.
        window = new controltest::SolidControl(root.get(), "window", 0xFF707070u);
        window->SetContentType(YControl::kEmpty);
        window->SetSize(width, height);
        window->CreateNativeWindow(*system, "window", 0, 0, true);
        window->SetLayoutEnabled(true);
        window->SetStyle(&style);
        baseline = Presented();
    }
    // A child of the window of the content type at (x, y).
    template <typename T = StateControl, typename... A>
    T* Add(int32_t type, const YPixelRect& at, A&&... args) {
        T* control = new T(window, "control", std::forward<A>(args)...);
        control->SetContentType(type);
        control->SetPosition(at.left, at.top);
        control->SetSize(at.right - at.left + 1, at.bottom - at.top + 1);
        return control;
    }
    YBitmap Presented() {
        window->Invalidate();
        Repaint(window);
        int32_t w = 0, h = 0;
        const std::vector<uint32_t> pixels = headless->Presented(window->Native()->handle, w, h);
        YBitmap bitmap({w, h});
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) bitmap.Row(y)[x] = pixels[static_cast<size_t>(y * w + x)];
        return bitmap;
    }
    // The picture so far with a solid colour blended in over the rectangle.
    static void Blend(YBitmap& picture, const YPixelRect& rect, uint32_t colour, uint8_t alpha = 255) {
        YBitmap solid({1, 1});
        solid.Row(0)[0] = colour;
        YDrawerToYBitmap drawer;
        drawer.SetTarget(&picture);
        drawer.SetClipRect({0, 0, picture.Width() - 1, picture.Height() - 1});
        drawer.StretchBlt(rect, solid, {0, 0, 0, 0}, alpha, BlendMode::AlphaBlend);
    }
    // A child's area starts black under its background (the parent's painting leaves it out).
    YBitmap Expected(const YPixelRect& rect, uint32_t colour, uint8_t alpha = 255) {
        YBitmap picture = baseline;
        Blend(picture, rect, 0xFF000000u);
        Blend(picture, rect, colour, alpha);
        return picture;
    }
    static void ExpectSame(const YBitmap& shown, const YBitmap& expected) {
        ASSERT_EQ(shown.Width(), expected.Width());
        ASSERT_EQ(shown.Height(), expected.Height());
        int32_t differing = 0;
        for (int32_t y = 0; y < shown.Height(); ++y)
            for (int32_t x = 0; x < shown.Width(); ++x)
                if ((shown.Pixel(x, y) & 0xFFFFFFu) != (expected.Pixel(x, y) & 0xFFFFFFu) && ++differing < 5)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << shown.Pixel(x, y) << " not "
                                  << expected.Pixel(x, y);
        EXPECT_EQ(differing, 0);
    }

    YControl* window = nullptr;
    YBitmap baseline;
};

constexpr YPixelRect kAt{10, 10, 49, 29};

// ---- the state choice ----

TEST_F(TexturedPaintTest, StateChoiceFallsBackAndKeepsTheAlphaOfTheFlags) {
    // Each state's alpha differs, so the picture tells the chosen image and the alpha apart.
    struct Case {
        uint8_t loaded;  // bit i: state i is defined
        uint8_t flags;
        int32_t state;
        int32_t alphaIndex;
    };
    const Case cases[] = {
        {0x7F, kEnabled, 0, 0},
        {0x7F, kEnabled | kFocused, 1, 1},
        {0x7F, kEnabled | kHl, 2, 2},
        {0x7F, kEnabled | kFocused | kHl, 3, 3},
        {0x7F, kEnabled | kClicked, 4, 4},
        {0x7F, kEnabled | kClicked | kHl, 5, 5},
        {0x7F, kClicked | kHl, 6, 6},
        // Pressed under the mouse without clickedhl and clicked: focusedhl, focused, hl or
        // normal, always with the ClickedHL alpha.
        {0x0F, kEnabled | kClicked | kHl, 3, 5},
        {0x07, kEnabled | kClicked | kHl, 1, 5},
        {0x05, kEnabled | kClicked | kHl, 2, 5},
        {0x01, kEnabled | kClicked | kHl, 0, 5},
        {0x1F, kEnabled | kClicked | kHl, 4, 5},
        {0x0F, kEnabled | kClicked, 1, 4},
        // Disabled without a disabled image: normal at the Disabled alpha.
        {0x3F, kFocused | kHl, 0, 6},
        {0x05, kEnabled | kFocused | kHl, 2, 3},
        {0x01, kEnabled | kFocused, 0, 1},
    };
    const char* alphaNames[7] = {"normalalpha",    "Focusedalpha",   "HLalpha",      "FocusedHLalpha",
                                 "Clickedalpha",   "ClickedHLalpha", "Disabledalpha"};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "loaded " << int(c.loaded) << " flags " << int(c.flags));
        Package p = SolidPackage(c.loaded);
        for (int32_t i = 0; i < 7; ++i) Set(Child(Element(p, "button"), "image"), alphaNames[i], 250 - 20 * i);
        Use(p);
        Open();
        Add(8, kAt)->state = c.flags;
        EXPECT_EQ(StateImageSet::AlphaIndex(c.flags), c.alphaIndex);
        ExpectSame(Presented(), Expected(kAt, SolidColour("button", "image", c.state),
                                         static_cast<uint8_t>(250 - 20 * c.alphaIndex)));
        delete window;
    }
}

}  // namespace
