// The colour button: its "color" in definitions and window state, its size and its painting,
// checked pixel by pixel.

#include "gui/widgets/basic/color_button.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/drawer/drawer_to_bitmap.h"
#include "tests/gui/definitions/definition_fixture.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace {

// Each test gets its own window, made in the constructor, to parent its buttons.
class ColorButtonTest : public widgettest::WidgetTest {
protected:
    ColorButtonTest() { window = MakeWindow(200, 100); }
    YControl* window = nullptr;
};

}  // namespace

TEST_F(ColorButtonTest, ColorAttributeFromDefinitionsAndThroughState) {
    auto* button = new YColorButton(window, "swatch");
    EXPECT_EQ(button->Colour(), 0xFFFFFFFFu);
    struct Case {
        const char* text;
        // The text is red, green, blue and then alpha, but the stored value has alpha on top:
        // "FF000080" becomes 0x80FF0000. Only a text of eight characters carries alpha; other
        // lengths get FF. "12x45678" has eight, but its digits end at 12, so the number 0x12 lands
        // in the alpha byte. "123456789" keeps its last six digits.
        uint32_t colour;
    } cases[] = {
        {"FF0000", 0xFFFF0000}, {"FF000080", 0x80FF0000},  {"12345600", 0x00123456},
        {"ab", 0xFF0000AB},     {"12x45678", 0x12000000},   // stray characters end the digits
        {"", 0xFF000000},       {"123456789", 0xFF456789},  // not eight: red, green, blue
    };
    for (const Case& c : cases) {
        YXmlNode element;
        definitiontest::Parse(element, std::string("<button color=\"") + c.text + "\"/>");
        // Cleared by hand before each reading, so that the flag seen afterwards can only come from
        // ReadXml.
        button->colour.changed = false;
        button->ReadXml(element);
        EXPECT_EQ(button->Colour(), c.colour) << c.text;
        EXPECT_TRUE(button->colour.changed) << c.text;
    }
    YXmlNode none;
    definitiontest::Parse(none, "<button/>");
    button->colour.changed = false;
    button->ReadXml(none);
    EXPECT_FALSE(button->colour.changed);

    // State keeps the exact colour, alpha included, written red, green, blue, alpha.
    for (uint32_t colour : {0x00000000u, 0x80FF0000u, 0x12345678u, 0xFFFFFFFFu}) {
        button->SetColour(colour);
        YXmlNode state;
        button->SaveState(state);
        YString text;
        state.GetAttributeText(text, YHashedName::FromLiteral("color"), YString());
        EXPECT_EQ(text, ColourToHex(colour));
        // Loaded into a second button, which starts out white, so the colour must really have
        // travelled through the saved node.
        auto* other = new YColorButton(window, "other");
        other->LoadState(state);
        EXPECT_EQ(other->Colour(), colour);
        delete other;
    }
    EXPECT_EQ(ColourToHex(0x80123456), YString("12345680"));

    // Without "color" the state keeps the colour.
    YXmlNode empty;
    button->SetColour(0x11223344);
    button->LoadState(empty);
    EXPECT_EQ(button->Colour(), 0x11223344u);
}

TEST_F(ColorButtonTest, BoundColourIsTheOwnersVariable) {
    // The record refers to this variable, so reading the definition writes through to it: A0B0C0D0
    // is stored as D0A0B0C0, with its last byte moved to the top.
    uint32_t owned = 0xFF102030;
    auto* button = new YColorButton(window, "swatch", YValueRecord<uint32_t>::Bound(&owned));
    EXPECT_EQ(button->Colour(), 0xFF102030u);
    YXmlNode element;
    definitiontest::Parse(element, "<button color=\"A0B0C0D0\"/>");
    button->ReadXml(element);
    EXPECT_EQ(owned, 0xD0A0B0C0u);
    EXPECT_EQ(YColorButton(window, "given", YValueRecord<uint32_t>::Of(0x01020304)).Colour(), 0x01020304u);
}

TEST_F(ColorButtonTest, PaintsOutlineAtFourAndOpaqueFaceAtFive) {
    // Alpha 0 would make the face invisible if it were painted as stored. The expected pixels are
    // 0xFF336699, so painting must force the colour to opaque.
    auto* button = new YColorButton(window, "swatch", YValueRecord<uint32_t>::Of(0x00336699));  // alpha 0
    button->SetPosition(10, 10);
    button->SetSize(40, 24);
    button->Arrange();
    int32_t w = 0, h = 0;
    button->GetContentSize(w, h);
    // Four pixels are taken off on each side: 40 - 8 = 32 and 24 - 8 = 16.
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);

    constexpr uint32_t kGround = 0xFF000000;
    YBitmap target(YPixelSize{40, 24});
    target.Fill(kGround);
    YDrawerToYBitmap drawer(*button);
    drawer.SetTarget(&target);
    const uint32_t s = button->GetStyleColor(1);
    // An opaque outline replaces the ground completely, so its pixels can be compared exactly with
    // no blending to work out.
    ASSERT_EQ(s >> 24, 0xFFu) << "the test reads style colour 1 as opaque";
    const YPixelRect client = button->ClientRect();
    ASSERT_FALSE(client.IsEmpty());
    button->Paint(drawer);
    for (int32_t y = 0; y < 24; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            // The distance to the nearest client edge. If the client runs from 0 to 40, the
            // outline lies in columns 4 and 36, as both give 4; columns 5 to 35 can hold the face,
            // and whatever is nearer to an edge must still show the ground.
            const int32_t inset = std::min({x - client.left, y - client.top, client.right - x, client.bottom - y});
            const uint32_t want = inset == 4 ? s : inset >= 5 ? 0xFF336699u : kGround;
            ASSERT_EQ(target.Pixel(x, y), want) << x << "," << y;
        }
    }
}
