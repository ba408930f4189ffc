/*
 * Paints controls through a textured style and compares the pixels with pictures built by hand.
 * Most tests run in one order: Use loads a package into the shared style, Open makes the window
 * and records its bare picture, Add puts a child in it, and Presented reads back what appears.
 * Expected and Blend rebuild that result from the recorded baseline, so a child added before Open
 * has taken the baseline would spoil the comparison. The film strip, recolouring and plain type
 * tests paint into a bitmap of their own instead, and the caption tests probe single pixels.
 * PrepareControl is tested through the flag it leaves on the control, without a picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/base/exception.h"
#include "graphics/colour/colour.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/control/gui_context.h"
#include "gui/window/gpu_settings.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/values/scroll_bar.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/style/solid_package.h"

using namespace veltrane;

using namespace solidtest;
using texturedtest::Child;
using texturedtest::Element;
using texturedtest::Set;
using texturedtest::SetText;

namespace {

// Bits of the draw state, combined with |. There is no bit for disabled: a state without kEnabled
// is the disabled one, so kClicked | kHl picks image 6 when all seven are loaded.
constexpr uint8_t kEnabled = 1, kFocused = 2, kHl = 4, kClicked = 8;

// A control whose draw state the test sets.
class StateControl : public YControl {
public:
    using YControl::YControl;
    // Replaces the state the control would work out from mouse and focus, so a test can reach
    // combinations directly, including ones hard to produce with input.
    uint8_t GetDrawState() override { return state; }
    uint8_t state = kEnabled;
};

// The style outlives the windows: the fixture's windows go first.
struct StyleHolder {
    YTexturedStyle style;
};

// The order of the bases matters. C++ destroys them in reverse, so GuiFixture goes first and
// StyleHolder after it; swapped, the style would be gone while windows still held the pointer
// given to SetStyle.
class TexturedPaintTest : public styletest::StyleTest, public StyleHolder, public controltest::GuiFixture {
protected:
    // Turns a load error into a test failure that shows the style's own message. FAIL returns from
    // this helper alone, so the lines after the call in the test still run.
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
        // Taken last, once size, native window and style are set, and before a child exists.
        // Expected copies this picture, so whatever it holds counts as the background of the test.
        baseline = Presented();
    }
    // A child of the window of the content type at (x, y).
    template <typename T = StateControl, typename... A>
    T* Add(int32_t type, const YPixelRect& at, A&&... args) {
        // The new control gets the window as its parent, so Open must have run. Further arguments
        // go to the constructor after the name, as YCheckBox and YScrollBar need.
        T* control = new T(window, "control", std::forward<A>(args)...);
        control->SetContentType(type);
        control->SetPosition(at.left, at.top);
        // Rectangles here include their right and bottom pixels, hence the + 1: 10 to 49 is 40
        // wide and 10 to 29 is 20 high.
        control->SetSize(at.right - at.left + 1, at.bottom - at.top + 1);
        return control;
    }
    YBitmap Presented() { return solidtest::PresentedPicture(*this, *window); }
    static void ExpectSame(const YBitmap& shown, const YBitmap& expected) {
        solidtest::ExpectSamePicture(shown, expected);
    }
    // The picture so far with a solid colour blended in over the rectangle.
    static void Blend(YBitmap& picture, const YPixelRect& rect, uint32_t colour, uint8_t alpha = 255) {
        // One pixel is enough as a source, since StretchBlt spreads it over the rectangle. The
        // source rectangle {0, 0, 0, 0} is that single pixel, because both ends are included.
        YBitmap solid({1, 1});
        solid.Row(0)[0] = colour;
        YDrawerToYBitmap drawer;
        drawer.SetTarget(&picture);
        drawer.SetClipRect({0, 0, picture.Width() - 1, picture.Height() - 1});
        drawer.StretchBlt(rect, solid, {0, 0, 0, 0}, alpha, BlendMode::AlphaBlend);
    }
    // A child's area starts black under its background (the parent's painting leaves it out).
    YBitmap Expected(const YPixelRect& rect, uint32_t colour, uint8_t alpha = 255) {
        // Works on a copy, so the baseline stays usable for the next case. With an alpha below 255
        // the colour mixes with the black laid down first and not with the window's grey.
        YBitmap picture = baseline;
        Blend(picture, rect, 0xFF000000u);
        Blend(picture, rect, colour, alpha);
        return picture;
    }

    // Tests that open several windows in a loop delete this one at the end of a round and let Open
    // or the test set it again.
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
    // A row reads: images loaded, flags, image expected, alpha expected. In {0x05, kEnabled |
    // kClicked | kHl, 2, 5} only normal (bit 0) and hl (bit 2) exist, so the image falls back to 2
    // while the alpha stays that of index 5, 250 - 100 = 150.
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
    const char* alphaNames[7] = {"normalalpha",  "Focusedalpha",   "HLalpha",      "FocusedHLalpha",
                                 "Clickedalpha", "ClickedHLalpha", "Disabledalpha"};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "loaded " << int(c.loaded) << " flags " << int(c.flags));
        Package p = SolidPackage(c.loaded);
        // The alphas run 250, 230, 210 and so on down to 130. They all differ, so an alpha taken
        // from the fallback image instead of the flags changes the picture.
        for (int32_t i = 0; i < 7; ++i) Set(Child(Element(p, "button"), "image"), alphaNames[i], 250 - 20 * i);
        Use(p);
        Open();
        Add(8, kAt)->state = c.flags;
        // Checks the index by itself as well, which tells a wrong alpha choice from a wrong blend
        // when the picture below differs.
        EXPECT_EQ(StateImageSet::AlphaIndex(c.flags), c.alphaIndex);
        ExpectSame(Presented(),
                   Expected(kAt, SolidColour("button", "image", c.state), static_cast<uint8_t>(250 - 20 * c.alphaIndex)));
        delete window;
    }
}

}  // namespace

namespace {

// ChooseState returns a reference to an element of set.states, so subtracting the start of the
// array gives the state's index. This holds only while the reference points into that same array.
int32_t Chosen(const StateImageSet& set, uint8_t flags) {
    return static_cast<int32_t>(&ChooseState(set, flags) - set.states);
}

// ---- images by size, film strips and recoloured copies ----

TEST_F(TexturedPaintTest, TheFirstImageWhoseMinimumFitsIsUsed) {
    Package package = texturedtest::Minimal();
    // The order of the two images is part of the test. At width 50 both minimums fit and "wide"
    // wins because it comes first; at 30 only "narrow" fits; at 10 neither does.
    YXmlNode& set = Child(Element(package, "button"), "image");
    Set(texturedtest::AddImage(set, "wide"), "minw", 40);
    Set(texturedtest::AddImage(set, "narrow"), "minw", 20);
    texturedtest::AddTga(package, "wide", 8, 8, 0xFF2080C0u);
    texturedtest::AddTga(package, "narrow", 8, 8, 0xFFC08020u);
    Use(package);
    const struct {
        int32_t width;
        uint32_t colour;  // 0: nothing painted
    } cases[] = {{50, 0xFF2080C0u}, {30, 0xFFC08020u}, {10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Open(80, 30);
        const YPixelRect at{5, 5, 5 + c.width - 1, 14};
        Add(8, at);
        // With no image painted the child's area is just the black it starts with. Passing black
        // as the colour blends black over black and gives the same picture.
        ExpectSame(Presented(), c.colour != 0 ? Expected(at, c.colour) : Expected(at, 0xFF000000u));
        delete window;
    }
}

TEST_F(TexturedPaintTest, FilmStripFramesStayInsideTheStrip) {
    Use(texturedtest::Minimal());
    Open();
    StateControl* control = Add(8, kAt);
    const uint32_t kFrameBase = 0xFF100000u;
    struct Case {
        int32_t width, height;
        double value;
        int32_t frame;  // -1: nothing painted
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A frame is a square as wide as the strip, so 64 x 6400 holds 100 frames, numbered 0 to 99.
    // Values beyond 1 end at frame 99, values below 0 and NaN at frame 0. For 64 x 100 the 36 rows
    // left over make no second frame.
    const Case cases[] = {
        {64, 6400, 0.5, 50},
        {64, 6400, 0.0, 0},
        {64, 6400, 1.0, 99},
        {64, 6400, 3.0, 99},
        {64, 6400, -2.0, 0},
        {64, 6400, nan, 0},
        // A strip shorter than it is wide still has its one frame; one of width 0 has none.
        {64, 32, 0.8, 0},
        {64, 100, 1.0, 0},
        {0, 0, 0.5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.value);
        StateImage state;
        auto image = std::make_unique<ElementImage>();
        image->bitmap.SetSize({c.width, c.height});
        // Writes the frame number into the low byte of its rows, so a painted pixel names its
        // frame. For the strip of width 0 the height is 0 too, so the loop never reaches the
        // division by the width.
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                image->bitmap.Row(y)[x] = kFrameBase | static_cast<uint32_t>(y / c.width);
        state.images.push_back(std::move(image));
        double value = c.value;
        // The state keeps a pointer to this local and reads the value through it, so the variable
        // has to live until Paint has returned.
        state.valueRef = &value;
        YBitmap target({64, 64});
        target.Fill(0xFF000000u);
        YDrawerToYBitmap drawer;
        drawer.SetTarget(&target);
        drawer.SetClipRect({0, 0, 63, 63});
        state.Paint(*control, drawer, {0, 0, 63, 63}, 255, StatePaintMode::Stretched);
        const uint32_t expected = c.frame < 0 ? 0xFF000000u : kFrameBase | static_cast<uint32_t>(c.frame);
        // The alpha byte is forced to 255 on the painted side, so only the colour counts. Opposite
        // corners are compared because a frame cut at the wrong row would show its neighbour's
        // number at one of them.
        EXPECT_EQ(target.Pixel(0, 0) | 0xFF000000u, expected);
        EXPECT_EQ(target.Pixel(63, 63) | 0xFF000000u, expected);
    }
}

TEST_F(TexturedPaintTest, RecolouredCopiesAreKeptMostRecentFirstUpTo33) {
    Use(texturedtest::Minimal());
    Open();
    StateControl* control = Add(8, kAt);
    GlobalGuiSettings().colorizeWidgets = true;
    StateImage state;
    state.settings.colorize.colorizeweight = 200;
    auto image = std::make_unique<ElementImage>();
    const uint32_t solid = 0xFF8090A0u;
    image->bitmap.SetSize({4, 4});
    image->bitmap.Fill(solid);
    // Taken before the move. Moving a unique_ptr hands over the pointer and leaves the image where
    // it is, so this reference stays valid while state.images owns it.
    ElementImage& kept = *image;
    state.images.push_back(std::move(image));
    YBitmap target({4, 4});
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&target);
    drawer.SetClipRect({0, 0, 3, 3});
    auto paint = [&](uint32_t colour) {
        control->SetColorizeColor(colour);
        state.Paint(*control, drawer, {0, 0, 3, 3}, 255, StatePaintMode::Stretched);
    };
    // Makes 40 different colours. The largest step, 39 * 0x060402 = 0xEA9C4E, stays within the
    // lower 24 bits, so the alpha byte is 0xC0 throughout and the keys cannot collide.
    for (uint32_t i = 0; i < 40; ++i) paint(0xC0000000u | (i * 0x060402u));
    ASSERT_EQ(kept.colorized.size(), 33u);
    // Of the copies numbered 0 to 39 the last 33 remain, which are 7 to 39: 39 at the front and 7
    // at the back.
    EXPECT_EQ(kept.colorized.front().key, 0xC0000000u | (39 * 0x060402u));
    // The oldest were dropped first; a copy still kept moves to the front without being made again.
    EXPECT_EQ(kept.colorized.back().key, 0xC0000000u | (7 * 0x060402u));
    // Entry 20 belongs to colour 39 - 20 = 19, well away from both ends. The address of its bitmap
    // is remembered, since an equal address after the repaint shows the copy was moved and not
    // built again.
    const YBitmap* copy = kept.colorized[20].bitmap.get();
    const uint32_t key = kept.colorized[20].key;
    paint(key);
    EXPECT_EQ(kept.colorized.size(), 33u);
    EXPECT_EQ(kept.colorized.front().bitmap.get(), copy);
    // The painted pixel is the image recoloured toward the control colour at the weighted alpha.
    uint32_t pixel = solid;
    // The weight scales the alpha of the control colour: 0xC0 is 192, so (192 + 1) * 200 >> 8 =
    // 150. The lower three bytes stay those of the key.
    uint32_t target32 = (key & 0x00FFFFFFu) | ((((key >> 24) + 1) * 200) >> 8) << 24;
    ColorizePixel(reinterpret_cast<uint8_t*>(&pixel), reinterpret_cast<uint8_t*>(&target32), true, true, 0);
    EXPECT_EQ(target.Pixel(1, 1), pixel);
    // Without a control colour the image itself is painted.
    paint(0x00FF0000u);
    EXPECT_EQ(target.Pixel(1, 1), solid);
    EXPECT_EQ(kept.colorized.size(), 33u);
}

// ---- panels and their caption bands ----

// A panel of caption type 2 whose normal caption band is 10 rows high, with the band's image a
// column of 257 rows, green counting the rows.
class CaptionBandTest : public TexturedPaintTest {
protected:
    // The band's image must be replaced before Use, which loads the package into the style. The
    // parameters switch the two attributes under test: high for painthighcaption, under for
    // backgroundundercaption.
    void Prepare(bool high, bool under) {
        Package package = SolidPackage();
        YXmlNode& band = Child(Element(package, "panel"), "normalcaption");
        Set(band, "captionheight", 10);
        Set(band, "captionimageheight", 10);
        Set(band, "painthighcaption", high ? 1 : 0);
        Set(band, "backgroundundercaption", under ? 1 : 0);
        std::vector<uint32_t> rows;
        // Green is y * 255 / 256, rounded down: 0 in row 0, 8 in row 9, 255 in row 256. A pixel's
        // green therefore tells roughly which row of the image it came from.
        for (int32_t y = 0; y < 257; ++y)
            for (int32_t x = 0; x < 4; ++x) rows.push_back(0xFF200040u | static_cast<uint32_t>(y * 255 / 256) << 8);
        package.resources[SolidImageId(SolidIndex("panel", "normalcaption"), 0)] = styletest::TgaOf(4, 257, rows);
        Use(package);
        Open(80, 60);
        panel = Add(kPanelType, kAt);
        panel->SetCaptionType(2);
    }
    static constexpr int32_t kPanelType = 3;
    StateControl* panel = nullptr;
};

TEST_F(CaptionBandTest, AHighCaptionShowsOnlyItsTopRowsInTheBand) {
    Prepare(true, false);
    const YBitmap shown = Presented();
    // The rows appear one to one, without scaling, so the band's last row carries image row 9 with
    // green 8, far from the 255 at the image's end.
    for (int32_t y = 0; y < 10; ++y) EXPECT_EQ(shown.Pixel(20, kAt.top + y), 0xFF200040u | (y * 255 / 256) << 8) << y;
    // Below the band the background shows.
    EXPECT_EQ(shown.Pixel(20, kAt.top + 10) & 0xFFFFFFu, SolidColour("panel", "image", 0) & 0xFFFFFFu);
}

TEST_F(CaptionBandTest, ALowCaptionIsFittedIntoTheBand) {
    Prepare(false, false);
    const YBitmap shown = Presented();
    // Squeezing 257 rows into 10 makes a band row stand for about 26 image rows. The first is then
    // near green 0 and the last near 255; the loose limits leave room for the way the scaler
    // samples.
    EXPECT_LT((shown.Pixel(20, kAt.top) >> 8) & 255u, 30u);
    EXPECT_GT((shown.Pixel(20, kAt.top + 9) >> 8) & 255u, 200u);
    EXPECT_EQ(shown.Pixel(20, kAt.top + 10) & 0xFFFFFFu, SolidColour("panel", "image", 0) & 0xFFFFFFu);
}

TEST_F(CaptionBandTest, ACollapsedPanelUnderItsCaptionPaintsOnlyTheBand) {
    Prepare(false, true);
    YBitmap open = Presented();
    EXPECT_EQ(open.Pixel(20, kAt.top + 15) & 0xFFFFFFu, SolidColour("panel", "image", 0) & 0xFFFFFFu);
    // A height of 16 leaves 6 rows below the band of 10. They must stay black, the colour a
    // child's area starts with, where the open panel showed its background in row 15.
    panel->SetCollapsedSize(kAt.right - kAt.left + 1, 16);
    panel->SetCollapsed(true);
    const YBitmap shown = Presented();
    EXPECT_GT((shown.Pixel(20, kAt.top + 9) >> 8) & 255u, 200u);
    for (int32_t y = 10; y < 16; ++y) EXPECT_EQ(shown.Pixel(20, kAt.top + y) & 0xFFFFFFu, 0u) << y;
}

// ---- check boxes, scroll bars, the window's grip ----

TEST_F(TexturedPaintTest, ARadioMarkIsCentredInTheCheckMarkSpace) {
    Package package = SolidPackage();
    const int32_t off = SolidIndex("radiobutton", "off");
    // The marks are remade as 6 x 6 for all seven states, so the size used in the arithmetic below
    // holds whichever state the box is in.
    for (int32_t s = 0; s < 7; ++s) texturedtest::AddTga(package, SolidImageId(off, s).c_str(), 6, 6, SolidColour(off, s));
    Use(package);
    Open();
    auto* box = Add<YCheckBox>(YControl::kCheckBox, {10, 10, 69, 29}, YCaptionRef());
    box->options = YCheckBox::kRadioButton;
    // The flags come from the box itself, and Chosen turns them into the image index, so the
    // expected colours follow the real draw state instead of assuming one.
    const uint8_t flags = box->GetDrawState();
    YBitmap expected = Expected({10, 10, 69, 29},
                                SolidColour(SolidIndex("radiobutton", "image"), Chosen(style.radiobutton.image, flags)));
    // l = 8 (the check box's "on" mark), b = 2, w = 6: left (8 + 4 - 6 + 1) / 2 = 3, top (20 - 6) / 2 = 7.
    Blend(expected, {13, 17, 18, 22}, SolidColour(off, Chosen(style.radiobutton.off, flags)));
    ExpectSame(Presented(), expected);
}

TEST_F(TexturedPaintTest, AScrollBarOnADarkParentTakesTheDarkImages) {
    Use(SolidPackage());
    Open();
    auto* bar = Add<YScrollBar>(YControl::kEmpty, {10, 10, 69, 21}, 1, 0, 100, 0, 20);
    bar->SetContentType(15);
    // Records which kinds of parent the loop met. Without the check at the end, the test would
    // pass even if both rounds had the same brightness and one set of images was never looked at.
    bool seen[2] = {false, false};
    for (bool invert : {false, true}) {
        window->styleFlags.invert = invert;
        const uint32_t shape = window->GetStyleColor(1);
        // The parent counts as dark when its brightest channel is below 128, so one strong channel
        // is enough to make it light.
        const bool dark = std::max({(shape >> 16) & 255u, (shape >> 8) & 255u, shape & 255u}) < 128;
        seen[dark] = true;
        SCOPED_TRACE(dark);
        const YBitmap shown = Presented();
        const uint8_t flags = bar->GetDrawState();
        const StateImageSet& track = dark ? style.hscrollbar.imagedark : style.hscrollbar.image;
        const StateImageSet& thumb = dark ? style.hscrollbar.locatordark : style.hscrollbar.locator;
        YBitmap expected = Expected({10, 10, 69, 21}, SolidColour(SolidIndex("hscrollbar", dark ? "imagedark" : "image"),
                                                                  Chosen(track, flags)));
        // thumbStart and thumbEnd count from the bar's left edge, both ends included, so the bar's
        // x of 10 is added to each. The thumb is blended after the track because it lies on top.
        Blend(expected, {10 + bar->thumbStart, 10, 10 + bar->thumbEnd, 21},
              SolidColour(SolidIndex("hscrollbar", dark ? "locatordark" : "locator"), Chosen(thumb, flags)));
        ExpectSame(shown, expected);
        EXPECT_LT(bar->thumbStart, bar->thumbEnd);
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(TexturedPaintTest, ASizeableWindowWithTheGripFlagGetsTheTriangle) {
    Use(SolidPackage());
    for (bool grip : {true, false}) {
        auto* top = new StateControl(root.get(), "grip");
        top->SetContentType(YControl::kWindow);
        top->SetSize(40, 30);
        top->CreateNativeWindow(*system, "grip", 0, 0, true);
        top->SetLayoutEnabled(true);
        top->SetStyle(&style);
        top->sizeGrip = grip;
        // Presented reads the window member, so it has to point to this window. Open is not used
        // because it sets the content type to kEmpty, whose background paints nothing.
        window = top;
        YBitmap expected({40, 30});
        expected.Fill(SolidColour("window", "image", 0));
        if (grip) {
            // Line width 1 and borders 2 x 2: h = max(1 + 5, 15 * 2 / 10) = 6.
            YDrawerToYBitmap drawer;
            drawer.SetTarget(&expected);
            drawer.SetClipRect({0, 0, 39, 29});
            // With h = 6 the corners are (33, 27), (37, 27) and (37, 23): a right angle at the
            // lower right, 2 pixels in from the window's edges.
            drawer.FillTriangle({39 - 6, 29 - 2}, {39 - 2, 29 - 2}, {39 - 2, 29 - 6}, 0xFF000000u, BlendMode::AlphaBlend);
        }
        ExpectSame(Presented(), expected);
        delete top;
    }
}

// ---- the inverted flag and the plain types ----

TEST_F(TexturedPaintTest, PrepareControlTakesTheInversionOfTheChosenState) {
    Package package = SolidPackage();
    YXmlNode& set = Child(Element(package, "button"), "image");
    SetText(Child(set, "normal"), "inversion", "Not inverted");
    SetText(Child(set, "clicked"), "inversion", "Inverted");
    Use(package);
    Open();
    StateControl* button = Add(8, kAt);
    button->state = kEnabled | kClicked;
    // The flag is worked out when PrepareControl runs, from the state at that moment. Changing the
    // state alone does not update it, so the call is repeated after the change.
    style.PrepareControl(*button);
    EXPECT_TRUE(button->styleFlags.invert);
    button->state = kEnabled;
    style.PrepareControl(*button);
    EXPECT_FALSE(button->styleFlags.invert);
    // A type without a background takes its parent's flag.
    StateControl* plain = Add(7, kAt);
    // Both values of the parent's flag are tried, so a control that merely kept or hard-wired one
    // value would fail one of the two checks.
    window->styleFlags.invert = true;
    style.PrepareControl(*plain);
    EXPECT_TRUE(plain->styleFlags.invert);
    window->styleFlags.invert = false;
    style.PrepareControl(*plain);
    EXPECT_FALSE(plain->styleFlags.invert);
    // One whose draw state follows its parent keeps its flag.
    auto* follower = new YPlainControl(button, "follower");
    follower->SetContentType(8);
    follower->parentDrawState = true;
    follower->styleFlags.invert = true;
    // The enabled button picks its normal image, marked "Not inverted". Were the follower treated
    // like an ordinary button, its flag would be cleared here; that it stays true shows it was
    // left alone.
    button->state = kEnabled;
    EXPECT_EQ(follower->GetDrawState(), kEnabled);
    style.PrepareControl(*follower);
    EXPECT_TRUE(follower->styleFlags.invert);
}

TEST_F(TexturedPaintTest, EmptyNoBackgroundAndStaticPaintNothing) {
    Use(SolidPackage());
    Open();
    for (int32_t type : {0, 1, 7}) {
        StateControl* control = Add(type, kAt);
        YBitmap target({40, 20});
        target.Fill(0);
        YDrawerToYBitmap drawer;
        drawer.SetTarget(&target);
        drawer.SetClipRect({0, 0, 39, 19});
        // The answer is true even though nothing is drawn, so the result does not tell whether
        // pixels changed. The untouched 0 in the bitmap shows that.
        EXPECT_TRUE(style.PaintBackground(*control, drawer));
        EXPECT_EQ(target.Pixel(5, 5), 0u) << type;
        delete control;
    }
}

}  // namespace
