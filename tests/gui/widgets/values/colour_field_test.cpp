// The colour field in a headless window: presses and drags injected through the window, the
// components, the rebuilt bitmaps and the change events checked; painting checked pixel by pixel.

#include "gui/widgets/values/colour_field.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/colour/colour.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

using veltrane::platform::display::ServerEvent;
using widgettest::ChangeCounter;

namespace {

constexpr int32_t kFieldLeft = 10;  // where the field stands in the window
constexpr int32_t kFieldTop = 12;

uint32_t Hsv(int h, int s, int v) {
    uint32_t colour = 0xFF000000u;
    HsvToRgb(reinterpret_cast<uint8_t*>(&colour), static_cast<uint8_t>(h), static_cast<uint8_t>(s),
             static_cast<uint8_t>(v));
    return colour;
}

class ColourFieldTest : public widgettest::WidgetTest {
protected:
    ColourFieldTest() {
        window = MakeWindow(400, 300);
        field = new YColorField(window, "field");
        field->SetPosition(kFieldLeft, kFieldTop);
        field->SetSize(312, 256);
        field->Arrange();
    }

    /// Input at field coordinates.
    void Input(int32_t kind, int32_t x, int32_t y) {
        ServerEvent e;
        e.kind = kind;
        e.x = kFieldLeft + x;
        e.y = kFieldTop + y;
        if (kind == InputEvent::kMove && held) e.modifiers = InputEvent::kLeftButton;
        InjectInput(window, e);
        if (kind == InputEvent::kLeftDown) held = true;
        if (kind == InputEvent::kLeftUp) held = false;
        GlobalEventQueue().ExecutePending();
    }

    YControl* window = nullptr;
    YColorField* field = nullptr;
    bool held = false;
};

}  // namespace

TEST_F(ColourFieldTest, ConstructionBuildsBothBitmaps) {
    int32_t w = 0, h = 0;
    field->GetContentSize(w, h);
    EXPECT_EQ(w, 312);
    EXPECT_EQ(h, 256);
    EXPECT_FALSE(field->tabStop);
    EXPECT_EQ(field->ContentType(), YControl::kNoBackground);
    EXPECT_EQ(field->hue, 0);
    EXPECT_EQ(field->saturation, 128);
    EXPECT_EQ(field->value, 128);
    EXPECT_EQ(field->mode, 0);
    ASSERT_EQ(field->square.Width(), 256);
    ASSERT_EQ(field->strip.Width(), 24);
    // Mode 0: the strip is the hue circle at full saturation and value, bottom row hue 0.
    for (int c : {0, 1, 85, 170, 254, 255})
        for (int x : {0, 23}) EXPECT_EQ(field->strip.Pixel(x, 255 - c), Hsv(c, 255, 255)) << c;
    // The square: saturation along x, value up the rows, at hue 0.
    for (int x : {0, 100, 255})
        for (int y : {0, 37, 255}) EXPECT_EQ(field->square.Pixel(x, 255 - y), Hsv(0, x, y)) << x << "," << y;
}

TEST_F(ColourFieldTest, EachModeLaysOutItsComponents) {
    field->hue = 40;
    field->saturation = 200;
    field->value = 90;
    struct Case {
        int32_t mode;
        uint32_t (*strip)(int c);
        uint32_t (*square)(int x, int y);
    } cases[] = {
        {0, [](int c) { return Hsv(c, 255, 255); }, [](int x, int y) { return Hsv(40, x, y); }},
        {1, [](int c) { return Hsv(40, c, 90); }, [](int x, int y) { return Hsv(x, 200, y); }},
        {2, [](int c) { return Hsv(40, 200, c); }, [](int x, int y) { return Hsv(x, y, 90); }},
    };
    for (const Case& c : cases) {
        field->mode = c.mode;
        field->RebuildStrip();
        field->RebuildSquare();
        for (int k : {0, 3, 128, 255}) EXPECT_EQ(field->strip.Pixel(11, 255 - k), c.strip(k)) << c.mode << " " << k;
        for (int x : {0, 77, 255})
            for (int y : {0, 200, 255}) EXPECT_EQ(field->square.Pixel(x, 255 - y), c.square(x, y)) << c.mode;
    }
}

TEST_F(ColourFieldTest, EveryPixelOfTheSquareIsTheHsvColour) {
    // Hues at and around every sector boundary, greys and extremes of the other components.
    const int hues[] = {0, 1, 42, 43, 85, 86, 127, 128, 170, 171, 213, 214, 255};
    const int levels[] = {0, 1, 127, 128, 254, 255};
    for (int32_t mode = 0; mode < 3; ++mode) {
        for (int h : hues) {
            for (int level : levels) {
                field->mode = mode;
                field->hue = static_cast<uint8_t>(h);
                field->saturation = static_cast<uint8_t>(level);
                field->value = static_cast<uint8_t>(255 - level);
                field->RebuildSquare();
                for (int y = 0; y < 256; ++y) {
                    for (int x = 0; x < 256; ++x) {
                        const uint32_t want = mode == 0   ? Hsv(h, x, y)
                                              : mode == 1 ? Hsv(x, level, y)
                                                          : Hsv(x, y, 255 - level);
                        ASSERT_EQ(field->square.Pixel(x, 255 - y), want)
                            << "mode " << mode << " hue " << h << " level " << level << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST_F(ColourFieldTest, PicksInTheSquareAndOnTheStrip) {
    ChangeCounter changes(*field);
    struct Step {
        int32_t mode, kind, x, y;
        int h, s, v;
    } steps[] = {
        // mode 0: saturation (x) and value (y) in the square, hue on the strip
        {0, InputEvent::kLeftDown, 100, 55, 0, 100, 200},
        {0, InputEvent::kMove, -40, -30, 0, 0, 255},      // beyond the top-left: x 0, 255
        {0, InputEvent::kMove, 400, 300, 0, 0, 255},      // beyond the right: the strip's hue, from below: 0
        {0, InputEvent::kLeftUp, 400, 300, 0, 0, 255},    // a release picks nothing
        {0, InputEvent::kMove, 50, 50, 0, 0, 255},        // a move without the button does nothing
        {0, InputEvent::kLeftDown, 263, 0, 0, 255, 255},  // 263 is still the square (x clamped)
        {0, InputEvent::kLeftDown, 264, 5, 250, 255, 255},
        {0, InputEvent::kMove, 280, 900, 0, 255, 255},
        {0, InputEvent::kLeftUp, 280, 900, 0, 255, 255},
        // mode 1: hue (x) and value (y) in the square, saturation on the strip
        {1, InputEvent::kLeftDown, 30, 255, 30, 255, 0},
        {1, InputEvent::kMove, 300, -1, 30, 255, 0},
        {1, InputEvent::kLeftUp, 300, -1, 30, 255, 0},
        // mode 2: hue (x) and saturation (y) in the square, value on the strip
        {2, InputEvent::kLeftDown, 300, 155, 30, 255, 100},
        {2, InputEvent::kMove, 9, 245, 9, 10, 100},
        {2, InputEvent::kLeftUp, 9, 245, 9, 10, 100},
    };
    int expected = 0;
    for (const Step& s : steps) {
        field->mode = s.mode;
        Input(s.kind, s.x, s.y);
        if (s.kind == InputEvent::kLeftDown || (s.kind == InputEvent::kMove && held)) ++expected;
        EXPECT_EQ(field->hue, s.h) << s.x << "," << s.y;
        EXPECT_EQ(field->saturation, s.s) << s.x << "," << s.y;
        EXPECT_EQ(field->value, s.v) << s.x << "," << s.y;
        EXPECT_EQ(changes.count, expected) << s.x << "," << s.y;
    }
}

TEST_F(ColourFieldTest, AStripPickRebuildsOnlyTheSquareAndASquarePickOnlyTheStrip) {
    const YBitmap stripBefore(field->strip);
    field->square.ClearChanged();
    field->strip.ClearChanged();
    Input(InputEvent::kLeftDown, 290, 255 - 85);  // hue 85 on the strip
    Input(InputEvent::kLeftUp, 290, 255 - 85);
    EXPECT_EQ(field->hue, 85);
    EXPECT_TRUE(field->square.IsChanged());
    EXPECT_FALSE(field->strip.IsChanged());
    EXPECT_EQ(field->square.Pixel(255, 0), Hsv(85, 255, 255));

    field->square.ClearChanged();
    Input(InputEvent::kLeftDown, 20, 30);
    Input(InputEvent::kLeftUp, 20, 30);
    EXPECT_FALSE(field->square.IsChanged());
    EXPECT_TRUE(field->strip.IsChanged());
    // Mode 0's strip does not follow saturation and value.
    for (int y = 0; y < 256; ++y) ASSERT_EQ(field->strip.Pixel(0, y), stripBefore.Pixel(0, y)) << y;

    field->mode = 2;  // value on the strip: a square pick moves the strip
    Input(InputEvent::kLeftDown, 85, 255);
    Input(InputEvent::kLeftUp, 85, 255);
    EXPECT_EQ(field->saturation, 0);
    EXPECT_EQ(field->strip.Pixel(5, 0), Hsv(85, 0, 255));
}

TEST_F(ColourFieldTest, MarkerColourRule) {
    struct Case {
        uint32_t pixel, marker;
    } cases[] = {
        {0xFFFFFFFF, 0xFF000000}, {0xFF000000, 0xFFFFFFFF}, {0xFF818181, 0xFF000000},  // from grey 129 bright
        {0xFF808080, 0xFFFFFFFF}, {0xFF00FF00, 0xFF000000}, {0xFFFF0000, 0xFFFFFFFF},  // luminance weights
        {0xFF0000FF, 0xFFFFFFFF}, {0x80FFFF00, 0x80000000},                            // the pixel's alpha
    };
    for (const Case& c : cases) EXPECT_EQ(YColorField::MarkerColour(c.pixel), c.marker) << std::hex << c.pixel;
}

TEST_F(ColourFieldTest, PaintsBitmapsAndMarkersPixelByPixel) {
    field->hue = 170;
    field->saturation = 60;  // the square's x in mode 0
    field->value = 230;      // its y: row 25, a bright pixel, so a black marker
    field->RebuildSquare();
    constexpr uint32_t kGround = 0xFF123456;
    YBitmap target(YPixelSize{312, 256});
    target.Fill(kGround);
    YDrawerToYBitmap drawer(*field);
    drawer.SetTarget(&target);
    const uint32_t mark = drawer.GetStdColor(1);
    ASSERT_EQ(mark >> 24, 0xFFu) << "the test reads the marks as opaque";
    field->Paint(drawer);

    const int32_t cx = 60, cy = 255 - 230, stripRow = 255 - 170;
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 312; ++x) {
            const uint32_t got = target.Pixel(x, y);
            const bool nearMarker = std::abs(x - cx) <= 5 && std::abs(y - cy) <= 5;
            const bool onMark = y == stripRow && ((x >= 264 && x <= 271) || (x >= 296 && x <= 304));
            if (nearMarker || onMark) continue;
            uint32_t want = kGround;
            if (x < 256) want = field->square.Pixel(x, y);
            else if (x >= 272 && x < 296) want = field->strip.Pixel(x - 272, y);
            ASSERT_EQ(got, want) << x << "," << y;
        }
    }
    // The ring passes through its four extreme points in black; the centre keeps the square.
    for (auto [dx, dy] : {std::pair{4, 0}, {-4, 0}, {0, 4}, {0, -4}})
        EXPECT_EQ(target.Pixel(cx + dx, cy + dy), 0xFF000000u) << dx << "," << dy;
    EXPECT_EQ(target.Pixel(cx, cy), field->square.Pixel(cx, cy));
    // The marks: left 264..271 and right 296..304 of the hue's row, in style colour 1.
    for (int32_t x : {264, 271, 296, 304}) EXPECT_EQ(target.Pixel(x, stripRow), mark) << x;
    EXPECT_EQ(target.Pixel(280, stripRow), field->strip.Pixel(8, stripRow));

    // A dark pixel under the marker gives a white ring.
    field->value = 20;
    field->RebuildSquare();
    target.Fill(kGround);
    field->Paint(drawer);
    EXPECT_EQ(target.Pixel(cx + 4, 255 - 20), 0xFFFFFFFFu);
}
