#pragma once
// For the textured painting tests: a style package whose every element part and each of its
// seven states is one solid colour of its own, so a painted pixel tells which part and which
// state the painter chose. The images are square and solid, so a nine-patch of any size paints
// its rectangle in that one colour.

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/style/textured_test_util.h"

using namespace veltrane;

namespace solidtest {

using styletest::Package;

/// One part of an element: the element node's name and the child that holds the set ("" for
/// the element node itself: value, selector, the caption bands are children).
struct SolidSet {
    const char* element;
    const char* set;
};

/// Every set the textured style reads, in a fixed order (a set's colour follows its index).
const std::vector<SolidSet>& SolidSets();

/// The package: fonts and check-box icons (texturedtest::Minimal), then each set with a solid
/// `size` x `size` image per state whose bit is set in `stateMask` (bit i: state i of
/// StateImageSet; the normal state always). The optional elements (display, editor, value, selector, vtracker, the knob
/// and rotator variants) are all present; the knobs' optional parts are read only once a test
/// sets "hascenterimage", "hasarc" or "hasbackground".
Package SolidPackage(uint8_t stateMask = 0x7F, int32_t size = 8);

/// The set's index in SolidSets(), or -1.
int32_t SolidIndex(const char* element, const char* set);
/// The colour of the set's state; 0 for a set not in the list.
uint32_t SolidColour(const char* element, const char* set, int32_t state);
/// The colour of set `index` of SolidSets() in `state`: opaque, distinct for every pair.
uint32_t SolidColour(int32_t index, int32_t state);
/// The image id of set `index` in `state`.
std::string SolidImageId(int32_t index, int32_t state);
/// The set's node in the package (the element node itself for an empty set name).
YXmlNode& SetNode(Package& package, const char* element, const char* set);

/// What the headless window presents after the whole window is painted again.
YBitmap PresentedPicture(controltest::GuiFixture& gui, YControl& window);
/// Fails for each pixel (up to four listed) whose colour, alpha aside, differs.
void ExpectSamePicture(const YBitmap& shown, const YBitmap& expected);

}  // namespace solidtest
