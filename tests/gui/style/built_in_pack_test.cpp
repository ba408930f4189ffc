// The built-in style package as the textured style reads it: every element is there and drawn by
// an image or a rectangle, and every resource the definition names is in the package.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/containers/hashed_name.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/style/textured_style.h"
#include "tests/gui/style/style_test_util.h"
#include "xml/module/library_subsystems.h"
#include "xml/resources/resource_library.h"

using namespace veltrane;

using namespace styletest;

namespace {

// The child node names that count as states. Other children of a set or an element, such as nested
// sets, are passed over when looking for something drawn.
const char* const kStates[] = {"normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled"};

// Each element the textured style reads and the state image sets of it that must paint something
// ("" is the element node itself).
struct ElementSets {
    const char* element;
    // An empty list means that only the element's presence is checked, as for "controlcheckbox"
    // and "treecontrol".
    std::vector<const char*> sets;
};
const std::vector<ElementSets>& ReadList() {
    static const std::vector<ElementSets> list = {
        {"window", {"image", "smallcaption", "normalcaption", "largecaption"}},
        {"panel", {"image", "smallcaption", "normalcaption", "largecaption"}},
        {"control", {"image", "smallcaption", "normalcaption", "largecaption"}},
        {"display", {"image", "smallcaption", "normalcaption", "largecaption"}},
        {"editor", {"image", "smallcaption", "normalcaption", "largecaption"}},
        {"edit", {"image", "smallcaption", "normalcaption", "largecaption"}},
        {"value", {""}},
        {"selector", {""}},
        {"menu", {"image", "smallcaption", "normalcaption", "largecaption", "selector", "selecteditem"}},
        {"button", {"image"}},
        {"captionbutton", {"image"}},
        {"radiobutton", {"on", "off", "grayed"}},
        {"checkbox", {"on", "off", "grayed"}},
        {"tracker", {"image", "selector", "valuebutton", "pointer"}},
        {"vtracker", {"image", "selector", "valuebutton", "pointer"}},
        {"progressbar", {"image", "selector"}},
        {"knob", {"image", "imagearc", "imagebackground"}},
        {"knobincontrol", {"image", "imagearc", "imagebackground"}},
        {"knobindisplay", {"image", "imagearc", "imagebackground"}},
        {"knobineditor", {"image", "imagearc", "imagebackground"}},
        {"rotator", {"image", "imagearc", "imagebackground"}},
        {"rotatorincontrol", {"image", "imagearc", "imagebackground"}},
        {"rotatorindisplay", {"image", "imagearc", "imagebackground"}},
        {"rotatorineditor", {"image", "imagearc", "imagebackground"}},
        {"hscrollbar", {"image", "locator", "imagedark", "locatordark"}},
        {"vscrollbar", {"image", "locator", "imagedark", "locatordark"}},
        {"tabset", {"image", "item", "selecteditem"}},
        {"menubar", {"image", "item", "selecteditem"}},
        {"controlcheckbox", {}},
        {"listcontrol", {"selector", "selecteditem"}},
        {"treecontrol", {}},
        {"splitter", {"vimage", "himage"}},
    };
    return list;
}

YHashedName Name(const char* text) {
    YHashedName name;
    name.Set(YString(text));
    return name;
}

// The empty string is passed as the default, and the callers treat an empty result as an attribute
// that isn't there.
std::string PackAttribute(const YXmlNode& node, const char* name) {
    YString text;
    node.GetAttributeText(text, Name(name), YString());
    return U8(text);
}

// The alpha of a colour text: six hexadecimal digits are opaque, eight carry it last.
int32_t ColourAlpha(const std::string& text) {
    // No text paints nothing, so it counts as alpha 0. "203040" gives 255, "20304080" gives 128
    // and "20304000" gives 0. Any length other than eight counts as opaque, and std::stoi throws
    // if the last two characters don't start a hexadecimal number.
    if (text.empty()) return 0;
    return text.size() == 8 ? std::stoi(text.substr(6), nullptr, 16) : 255;
}

// The rectangle colour a state paints with, inherited from the set node when the state has none.
bool PaintsRectangle(const YXmlNode& state, const YXmlNode& set) {
    // Inheritance goes attribute by attribute, and a state's own value wins even when it is
    // transparent: a state "color" of "20304000" hides an opaque one on the set, leaving only
    // "rectanglecolor" to make the state count. One visible colour of the two is enough.
    for (const char* name : {"color", "rectanglecolor"}) {
        std::string text = PackAttribute(state, name);
        if (text.empty()) text = PackAttribute(set, name);
        if (ColourAlpha(text) > 0) return true;
    }
    return false;
}

bool IsNamed(const YXmlNode& node, const char* name) { return U8(node.Name()) == name; }

bool IsState(const YXmlNode& node) {
    for (const char* name : kStates)
        if (IsNamed(node, name)) return true;
    return false;
}

class BuiltInPackTest : public StyleTest {
protected:
    // Whether the library was already running is recorded before the body loads anything, so the
    // destructor shuts it down only when it wasn't running beforehand and leaves it alone for a
    // caller that had started it.
    BuiltInPackTest() : started_(LibraryStarted()) {
        LoadEmbeddedResources();
        style.LoadBuiltInResources();
    }
    ~BuiltInPackTest() override {
        if (!started_) LibrarySubsystems::Instance().Shutdown();
    }
    YResourceLibrary& Pack() { return style.GetResources(); }

    TestStyle style;

private:
    bool started_;
};

}  // namespace

TEST_F(BuiltInPackTest, EveryElementIsThereAndEveryOneOfItsSetsPaintsAnImageOrARectangle) {
    YResourceLibrary& pack = Pack();
    for (const ElementSets& entry : ReadList()) {
        SCOPED_TRACE(entry.element);
        YXmlNode* element = pack.FindSubItem(YString(entry.element));
        // Fatal, since the sets are looked up through this pointer. The check on drawn further
        // down is not, so one run reports every blank set up to the first missing node.
        ASSERT_NE(element, nullptr);
        for (const char* setName : entry.sets) {
            SCOPED_TRACE(setName);
            // The empty name stands for the element node itself, whose states are then its direct
            // children.
            YXmlNode* set = *setName ? element->FindSubItem(YString(setName)) : element;
            ASSERT_NE(set, nullptr);
            bool drawn = false;
            for (YXmlNode* state = set->FirstChild(); state; state = state->NextSibling()) {
                if (!IsState(*state)) continue;
                // One painting state is enough for the set. An "image" child counts by being
                // there; whether its id leads to a picture that decodes is left to the test of the
                // named resources.
                drawn = drawn || state->FindSubItem(YString("image")) != nullptr || PaintsRectangle(*state, *set);
            }
            EXPECT_TRUE(drawn);
        }
    }
    // The variants by background are used only when enabled.
    for (const char* variant :
         {"knobincontrol", "knobindisplay", "knobineditor", "rotatorincontrol", "rotatorindisplay", "rotatorineditor"}) {
        // The lookup is dereferenced unchecked because these six variants are also in ReadList,
        // and the loop above ends the test if one of them is missing.
        EXPECT_EQ(PackAttribute(*pack.FindSubItem(YString(variant)), "enabled"), "1") << variant;
    }
}

TEST_F(BuiltInPackTest, TheDefinitionNamesOnlyImagesAndMasksThePackHolds) {
    YResourceLibrary& pack = Pack();
    int32_t images = 0;
    // Depth-first over the elements (the style base's fonts name font resources).
    std::vector<YXmlNode*> pending;
    // The walk starts at the pack's children, so a node taken from the stack has a parent, which
    // the state check below dereferences.
    for (YXmlNode* child = pack.FirstChild(); child; child = child->NextSibling())
        if (!IsNamed(*child, "fonts") && !IsNamed(*child, "resources")) pending.push_back(child);
    while (!pending.empty()) {
        // Children are pushed before the node itself is judged, so passing over a node that isn't
        // a picture doesn't lose the pictures below it. The last child pushed is visited first;
        // the order doesn't matter, as only membership and the total are checked.
        YXmlNode* node = pending.back();
        pending.pop_back();
        for (YXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) pending.push_back(child);
        // An "image" below a state is a picture; elsewhere it is an element's set.
        if (!IsNamed(*node, "image") || !IsState(*node->Parent())) continue;
        const std::string id = PackAttribute(*node, "id");
        SCOPED_TRACE(id);
        ASSERT_TRUE(pack.HasResource(Y(id)));
        YBitmap bitmap;
        style.LoadBitmap(bitmap, Y(id), false);
        ASSERT_GT(bitmap.Width() * bitmap.Height(), 1);  // a TGA that decodes, not the missing-id pixel
        if (PackAttribute(*node, "knobcompression") == "1") {
            // A strip of square frames, stored as differences to the frame above.
            const int32_t size = bitmap.Width();
            ASSERT_EQ(bitmap.Height() % size, 0);
            ASSERT_GE(bitmap.Height() / size, 2);
            // LoadBitmap leaves the strip as stored, so the rows have to be rebuilt from the frame
            // above before any pixel below the first frame means anything.
            bitmap.DecodeRowDelta(size);
            for (int32_t frame = 0; frame < bitmap.Height() / size; ++frame) {
                EXPECT_EQ(bitmap.Pixel(0, frame * size) >> 24, 0u) << frame;                      // corner clear
                EXPECT_EQ(bitmap.Pixel(size / 2, frame * size + size / 2) >> 24, 255u) << frame;  // body opaque
            }
        }
        ++images;
    }
    // A floor on the count, so that a walk that matched no pictures can't pass by checking
    // nothing.
    EXPECT_GE(images, 35);
    YXmlNode* checks = pack.FindSubItem(YString("controlcheckbox"));
    ASSERT_NE(checks, nullptr);
    // The style paints a row's mark as coverage in one colour: the box edge is covered in every
    // state, and its middle tells them apart (a tick, nothing much, a square).
    const struct {
        const char* icon;
        bool middleCovered;
    } marks[] = {{"iconon", true}, {"iconoff", false}, {"icongrayed", true}};
    for (const auto& m : marks) {
        YAlphaMask mask;
        style.LoadMask(mask, Y(PackAttribute(*checks, m.icon)), false);
        // Fatal, because the fixed positions below only make sense in a mask 16 pixels wide: in
        // row 9, column 1 falls on the box edge and column 6 inside the box.
        ASSERT_EQ(mask.Width(), 16) << m.icon;
        EXPECT_GE(mask.Row(9)[1], 200) << m.icon << ": the edge";
        // Compared for equality, so the test fails both when a mark that should fill the middle
        // stays under 200 and when the empty box reaches 200.
        EXPECT_EQ(mask.Row(9)[6] >= 200, m.middleCovered) << m.icon << ": the middle";
    }
}

// ---- the package read by the textured style ----

namespace {

// Judges the set as the style has read it, where PaintsRectangle judges the definition's text.
// Here alpha is the colour's top byte, not its last two digits. States that weren't loaded are
// ignored, and one image or one visible colour in a loaded state is enough.
bool Paints(const StateImageSet& set) {
    for (const StateImage& state : set.states) {
        if (!state.loaded) continue;
        if (!state.images.empty() || (state.rectangle.color >> 24) != 0 || (state.rectangle.rectanglecolor >> 24) != 0)
            return true;
    }
    return false;
}

// Every set the painters use, by the element it belongs to.
std::vector<std::pair<std::string, const StateImageSet*>> PaintedSets(const YTexturedStyle& style) {
    // The pointers lead into the style, so the list must not outlive it. The names are only labels
    // for failure messages and may repeat, as "progressbar" does for its two sets.
    std::vector<std::pair<std::string, const StateImageSet*>> sets;
    // In the order of style.panels: a name's position is the index it labels, so a change of order
    // there must be followed here or failures will name the wrong panel.
    const char* panels[] = {"window", "panel", "control", "menu", "edit", "display", "editor"};
    for (int32_t i = 0; i < 7; ++i) {
        const PanelElement& panel = style.panels[i];
        sets.push_back({panels[i], &panel.background});
        for (const CaptionVariant& variant : panel.captions)
            sets.push_back({std::string(panels[i]) + " caption", &variant.set});
    }
    // Value and selector are taken through the references rather than the style's own members, so
    // the sets checked are the ones in effect; the test checks separately that they are the own
    // elements.
    sets.push_back({"value", style.valueRef});
    sets.push_back({"selector", style.selectorRef});
    sets.push_back({"button", &style.button.image});
    sets.push_back({"captionbutton", &style.captionbutton.image});
    for (const auto& [name, check] :
         {std::pair{"checkbox", &style.checkbox}, std::pair{"radiobutton", &style.radiobutton}})
        for (const StateImageSet* set : {&check->on, &check->off, &check->grayed}) sets.push_back({name, set});
    for (const auto& [name, tracker] : {std::pair{"tracker", &style.tracker}, std::pair{"vtracker", &style.vtracker}})
        for (const StateImageSet* set : {&tracker->image, &tracker->selector, &tracker->valuebutton, &tracker->pointer})
            sets.push_back({name, set});
    sets.push_back({"progressbar", &style.progressbar.image});
    sets.push_back({"progressbar", &style.progressbar.selector});
    // The two base elements come first, then the three variants of each through the reference
    // arrays, so that one loop below can take the same three sets from all eight.
    std::vector<std::pair<std::string, const KnobElement*>> knobs = {{"knob", &style.knob}, {"rotator", &style.rotator}};
    for (int32_t i = 0; i < 3; ++i) {
        knobs.push_back({"knob variant", style.knobRefs[i]});
        knobs.push_back({"rotator variant", style.rotatorRefs[i]});
    }
    for (const auto& [name, knob] : knobs)
        for (const StateImageSet* set : {&knob->image, &knob->imagearc, &knob->imagebackground})
            sets.push_back({name, set});
    for (const auto& [name, bar] :
         {std::pair{"hscrollbar", &style.hscrollbar}, std::pair{"vscrollbar", &style.vscrollbar}})
        for (const StateImageSet* set : {&bar->image, &bar->locator, &bar->imagedark, &bar->locatordark})
            sets.push_back({name, set});
    for (const auto& [name, items] : {std::pair{"tabset", &style.tabset}, std::pair{"menubar", &style.menubar}})
        for (const StateImageSet* set : {&items->image, &items->item, &items->selecteditem}) sets.push_back({name, set});
    for (const StateImageSet* set :
         {&style.listSelector, &style.listSelectedItem, &style.menuSelector, &style.menuSelectedItem})
        sets.push_back({"item selector", set});
    sets.push_back({"splitter", &style.splitterV});
    sets.push_back({"splitter", &style.splitterH});
    return sets;
}

}  // namespace

TEST_F(BuiltInPackTest, TheTexturedStyleReadsItAtOneAndOneAndAHalfWithNothingBlank) {
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        YTexturedStyle textured;
        // Set before the definition is read, because the images are expected at their scaled size
        // as soon as ReadDefinition returns.
        textured.instanceScale = scale;
        textured.ReadDefinition(nullptr);  // no package yet: the built-in one
        ASSERT_TRUE(textured.HasResources());
        for (const auto& [name, set] : PaintedSets(textured)) {
            ASSERT_NE(set, nullptr) << name;
            EXPECT_TRUE(Paints(*set)) << name;
        }
        // Own elements, not the fallbacks of a package without them.
        EXPECT_EQ(textured.displayRef, &textured.panels[YTexturedStyle::kDisplayPanel]);
        EXPECT_EQ(textured.editorRef, &textured.panels[YTexturedStyle::kEditorPanel]);
        EXPECT_EQ(textured.valueRef, &textured.value);
        EXPECT_EQ(textured.selectorRef, &textured.selector);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(textured.knobRefs[i], &textured.knobVariants[i]);
            EXPECT_EQ(textured.rotatorRefs[i], &textured.rotatorVariants[i]);
        }
        for (int32_t type = 2; type < YBaseStyle::kContentTypeCount; ++type) {
            if (type == 7) continue;  // static text has no element
            EXPECT_NE(textured.Metrics(type).set, nullptr) << type;
        }
        EXPECT_EQ(textured.checkIcons[0].Width(), textured.ScaleX(16));
        // A check box's caption starts beside its mark, not under it.
        const auto& markImages = textured.checkbox.on.states[0].images;
        // Fatal, since front() on an empty list is undefined.
        ASSERT_FALSE(markImages.empty());
        const int32_t mark = markImages.front()->bitmap.Width();
        const auto& box = textured.Metrics(10);
        // The left side is where the content starts, the right side where the mark and its gap
        // end. With a border of 2, a mark of 16 and a space of 4, the caption has to start at 22
        // or further right.
        EXPECT_GE(box.border.x + box.contentOffset.x,
                  textured.checkbox.image.borderx + mark + textured.checkbox.contentspace);

        // The knob's strip is decoded and fitted to the scale: every frame has a clear corner and
        // an opaque body.
        const YBitmap& strip = textured.knob.image.states[0].images.at(0)->bitmap;
        // The strip is scaled as a whole, so its height is checked against all 65 frames at once.
        // By a factor of 1.5, 48 becomes 72 and 3120 becomes 4680, which is again 65 times 72, so
        // frame * size still lands on the top row of each frame.
        const int32_t size = textured.ScaleX(48);
        ASSERT_EQ(strip.Width(), size);
        ASSERT_EQ(strip.Height(), textured.ScaleY(48 * 65));
        for (int32_t frame = 0; frame < 65; ++frame) {
            EXPECT_EQ(strip.Pixel(0, frame * size) >> 24, 0u) << frame;
            EXPECT_EQ(strip.Pixel(size / 2, frame * size + size / 2) >> 24, 255u) << frame;
        }
        EXPECT_EQ(textured.rotator.image.states[0].rotates, 1);
        EXPECT_EQ(textured.knob.image.states[0].rotates, 0);
    }
}
