#include <gtest/gtest.h>

#include "core/exception.h"
#include "gui/style/textured_style.h"
#include "tests/gui/style/solid_package.h"

using namespace solidtest;

namespace {
class SolidPackageTest : public styletest::StyleTest {};

TEST_F(SolidPackageTest, EveryStateOfEverySetIsItsOwnColour) {
    YTexturedStyle style;
    try { texturedtest::Load(style, SolidPackage()); } catch (YException& e) { FAIL() << styletest::U8(e.Message()); }
    const StateImage& pressed = style.button.image.states[StateImageSet::kClicked];
    ASSERT_EQ(pressed.images.size(), 1u);
    EXPECT_EQ(pressed.images[0]->bitmap.Row(0)[0], SolidColour("button", "image", StateImageSet::kClicked));
    EXPECT_EQ(style.knobRefs[YTexturedStyle::kInDisplay], &style.knobVariants[YTexturedStyle::kInDisplay]);
    EXPECT_NE(SolidColour("knob", "image", 0), SolidColour("knobindisplay", "image", 0));
}

}  // namespace
