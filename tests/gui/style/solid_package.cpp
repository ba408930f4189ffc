/*
 * Builds a package in which every listed image set and state has its own single-colour picture, so
 * a test can tell from a painted pixel which image was drawn. A set's position in SolidSets drives
 * both its colour and its resource id, and SolidPackage and the colour lookups share that
 * numbering. PresentedPicture fetches what a window shows and ExpectSamePicture compares it with
 * an expected bitmap.
 */
#include "tests/gui/style/solid_package.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/containers/hashed_name.h"
#include "gui/style/element_image.h"
#include "io/text/variant.h"

using namespace veltrane;

namespace solidtest {

using texturedtest::Child;
using texturedtest::Element;

// The order matters: inserting or moving an entry changes the colours and ids of those after it.
// An empty set name means that the element's own node holds the states. The list is built once, so
// the returned reference stays valid.
const std::vector<SolidSet>& SolidSets() {
    static const std::vector<SolidSet> sets = {
        {"window", "image"},
        {"window", "smallcaption"},
        {"window", "normalcaption"},
        {"window", "largecaption"},
        {"panel", "image"},
        {"panel", "smallcaption"},
        {"panel", "normalcaption"},
        {"panel", "largecaption"},
        {"control", "image"},
        {"control", "smallcaption"},
        {"control", "normalcaption"},
        {"control", "largecaption"},
        {"display", "image"},
        {"display", "normalcaption"},
        {"editor", "image"},
        {"editor", "normalcaption"},
        {"edit", "image"},
        {"edit", "normalcaption"},
        {"menu", "image"},
        {"menu", "normalcaption"},
        {"menu", "selector"},
        {"menu", "selecteditem"},
        {"value", ""},
        {"selector", ""},
        {"button", "image"},
        {"captionbutton", "image"},
        {"checkbox", "image"},
        {"checkbox", "on"},
        {"checkbox", "off"},
        {"checkbox", "grayed"},
        {"radiobutton", "image"},
        {"radiobutton", "on"},
        {"radiobutton", "off"},
        {"radiobutton", "grayed"},
        {"tracker", "image"},
        {"tracker", "selector"},
        {"tracker", "valuebutton"},
        {"tracker", "pointer"},
        {"vtracker", "image"},
        {"vtracker", "selector"},
        {"vtracker", "valuebutton"},
        {"vtracker", "pointer"},
        {"progressbar", "image"},
        {"progressbar", "selector"},
        {"progressbar", "valuebutton"},
        {"progressbar", "pointer"},
        {"knob", "image"},
        {"knob", "imagecenter"},
        {"knob", "selector"},
        {"knob", "imagearc"},
        {"knob", "imagebackground"},
        {"knob", "valuebutton"},
        {"knobincontrol", "image"},
        {"knobindisplay", "image"},
        {"knobineditor", "image"},
        {"rotator", "image"},
        {"rotator", "valuebutton"},
        {"rotatorincontrol", "image"},
        {"rotatorindisplay", "image"},
        {"rotatorineditor", "image"},
        {"hscrollbar", "image"},
        {"hscrollbar", "locator"},
        {"hscrollbar", "imagedark"},
        {"hscrollbar", "locatordark"},
        {"vscrollbar", "image"},
        {"vscrollbar", "locator"},
        {"vscrollbar", "imagedark"},
        {"vscrollbar", "locatordark"},
        {"tabset", "image"},
        {"tabset", "item"},
        {"tabset", "selecteditem"},
        {"menubar", "image"},
        {"menubar", "item"},
        {"menubar", "selecteditem"},
        {"listcontrol", "selector"},
        {"listcontrol", "selecteditem"},
        {"splitter", "vimage"},
        {"splitter", "himage"},
    };
    return sets;
}

// Index 3 in state 2 gives red 16 + 6 = 22 and green 16 + 64 = 80, so 0xFF165060. Each channel
// must stay within a byte or it would spill into its neighbour: red allows indexes up to 119,
// green states up to 7. The last of the 78 sets has red 170.
uint32_t SolidColour(int32_t index, int32_t state) {
    // Red counts the sets, green the states; blue keeps every colour away from black and white.
    return 0xFF000000u | static_cast<uint32_t>(16 + 2 * index) << 16 | static_cast<uint32_t>(16 + 32 * state) << 8 | 0x60u;
}

// Compares the text, not the pointers, so callers may pass names from any source. A pair that is
// not listed gives -1.
int32_t SolidIndex(const char* element, const char* set) {
    const auto& sets = SolidSets();
    for (size_t i = 0; i < sets.size(); ++i)
        if (std::strcmp(sets[i].element, element) == 0 && std::strcmp(sets[i].set, set) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

// An unknown pair gives 0, which no listed set can have because real colours carry alpha 0xFF.
uint32_t SolidColour(const char* element, const char* set, int32_t state) {
    const int32_t index = SolidIndex(element, set);
    return index < 0 ? 0 : SolidColour(index, state);
}

std::string SolidImageId(int32_t index, int32_t state) {
    return "solid" + std::to_string(index) + "_" + std::to_string(state);
}

YXmlNode& SetNode(Package& package, const char* element, const char* set) {
    YXmlNode& node = Element(package, element);
    return set[0] == 0 ? node : Child(node, set);
}

Package SolidPackage(uint8_t stateMask, int32_t size) {
    Package package = texturedtest::Minimal();
    const auto& sets = SolidSets();
    for (size_t i = 0; i < sets.size(); ++i) {
        YXmlNode& node = SetNode(package, sets[i].element, sets[i].set);
        for (int32_t s = 0; s < StateImageSet::kStateCount; ++s) {
            // Bit s of the mask adds state s, and the normal state is added whatever the mask
            // says. A mask of 0 therefore gives one picture per set.
            if ((stateMask >> s & 1) == 0 && s != StateImageSet::kNormal) continue;
            const std::string id = SolidImageId(static_cast<int32_t>(i), s);
            // The id must own its text: a YString made from a char pointer only borrows it.
            YVariant text;
            text.SetText(styletest::Y(id));
            YHashedName name;
            name.Set(YString("id"));
            // The id attribute written here and the resource name in the next call must be the
            // same text, as it links the image node to its pixels.
            Child(node, StateImageSet::StateName(s)).AddChild("image")->SetAttribute(name, text);
            texturedtest::AddTga(package, id.c_str(), size, size, SolidColour(static_cast<int32_t>(i), s));
        }
    }
    for (const char* variant :
         {"knobincontrol", "knobindisplay", "knobineditor", "rotatorincontrol", "rotatorindisplay", "rotatorineditor"})
        texturedtest::Set(Element(package, variant), "enabled", 1);
    return package;
}

YBitmap PresentedPicture(controltest::GuiFixture& gui, YControl& window) {
    // The order counts: invalidate, repaint, then read, so that the picture fetched reflects the
    // window's present state and not an earlier paint.
    window.Invalidate();
    gui.Repaint(&window);
    int32_t w = 0, h = 0;
    // Presented fills in w and h, which are needed to size the bitmap and to find row y at y * w
    // in the tightly packed pixels.
    const std::vector<uint32_t> pixels = gui.headless->Presented(window.Native()->handle, w, h);
    YBitmap bitmap({w, h});
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) bitmap.Row(y)[x] = pixels[static_cast<size_t>(y * w + x)];
    return bitmap;
}

void ExpectSamePicture(const YBitmap& shown, const YBitmap& expected) {
    // Sizes must agree before the loops, which read both bitmaps at the same coordinates. A failed
    // ASSERT leaves this function but not the calling test.
    ASSERT_EQ(shown.Width(), expected.Width());
    ASSERT_EQ(shown.Height(), expected.Height());
    // Every mismatch is counted, but just the first four are printed: with 10 differing pixels
    // there are four messages, and the final check reports 10. Alpha is masked out of the
    // comparison.
    int32_t differing = 0;
    for (int32_t y = 0; y < shown.Height(); ++y)
        for (int32_t x = 0; x < shown.Width(); ++x)
            if ((shown.Pixel(x, y) & 0xFFFFFFu) != (expected.Pixel(x, y) & 0xFFFFFFu) && ++differing < 5)
                ADD_FAILURE() << x << "," << y << ": " << std::hex << shown.Pixel(x, y) << " not " << expected.Pixel(x, y);
    EXPECT_EQ(differing, 0);
}

}  // namespace solidtest
