/*
 * Checks what a YGraphObjectBase does to its editor when it is destroyed, and then its defaults,
 * preset handling, transform and colour. EditorDouble stands in for the editor: Add lists an
 * object, links it back and makes a handle control if the object's flags ask for one. The lifetime
 * tests let objects go out of scope in an inner block and then look at the editor's list, its
 * children and its count of destroyed handles. Objects that are still listed at the end are taken
 * out by hand while they are alive.
 */
#include "presets/graph_object.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/events/caption_ref.h"
#include "gui/control/preset_name_editor.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/markup/markup_test_drawer.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

// The editor as the object sees it: a control whose children include the handle controls.
class EditorDouble : public YPlainControl, public YGraphEditor {
public:
    explicit EditorDouble(YControl* parent) : YPlainControl(parent, "editor") {}
    YArray<YGraphObjectBase*>& GraphObjects() override { return objects; }
    GraphPlotView PlotView() const override { return view; }
    // Opaque, with the index in the low bits, so index 5 gives 0xFF000005 and a colour tells which
    // index was asked for.
    uint32_t StyleColour(int32_t index) const override { return 0xFF000000u | static_cast<uint32_t>(index); }

    // What the editor's adding does: link, list, and a handle control when asked for.
    void Add(YGraphObjectBase& object) {
        objects.Append_String(&object);
        object.graphEditor = this;
        // The handle has the editor as its parent, so it shows up in Children(), and it reports to
        // the editor's own counter.
        if (object.flags & YGraphObjectBase::kWantsLayer) object.layerControl.reset(new HandleDouble(this, destroyed));
    }

    // Counts its BeforeDestroy call in a counter that belongs to the editor, because the handle
    // itself is gone by the time a test looks.
    struct HandleDouble : YPlainControl {
        HandleDouble(YControl* parent, int32_t& count) : YPlainControl(parent, "handle"), prepared(count) {}
        void BeforeDestroy() override {
            ++prepared;
            YPlainControl::BeforeDestroy();
        }
        int32_t& prepared;
    };

    YArray<YGraphObjectBase*> objects;
    GraphPlotView view;
    // Stays 0 as long as no handle has been through BeforeDestroy.
    int32_t destroyed = 0;
};

// Mirrors its own lifetime into a flag owned by the test, which can still be read after the
// attachment is deleted. The flag has to outlive the attachment.
struct Attached : YXmlAttachment {
    explicit Attached(bool& flag) : alive(flag) { alive = true; }
    ~Attached() override { alive = false; }
    bool& alive;
};

struct GraphObjectTest : ::testing::Test, controltest::GuiFixture {
    // The fixture base is constructed before this initializer runs, so root already exists here.
    EditorDouble* editor = new EditorDouble(root.get());
};

}  // namespace

// The bystander is listed and has a handle, so a loose object that wrongly removed an entry or a
// control would change one of the two counts at the end.
TEST_F(GraphObjectTest, AnObjectNeverAddedTouchesNoListAndNoControl) {
    YGraphObjectBase other;
    other.flags |= YGraphObjectBase::kWantsLayer;
    editor->Add(other);
    bool ownedAlive = false;
    bool borrowedAlive = false;
    Attached borrowed(borrowedAlive);
    {
        YGraphObjectBase loose;
        // Passing a unique_ptr hands the attachment over, so it dies with the object. The raw
        // pointer passed further down is only lent and survives its lender.
        loose.attachment.Set(std::make_unique<Attached>(ownedAlive));
        EXPECT_TRUE(ownedAlive);
    }
    EXPECT_FALSE(ownedAlive);
    {
        YGraphObjectBase lender;
        lender.attachment.Set(&borrowed);
    }
    EXPECT_TRUE(borrowedAlive);
    EXPECT_EQ(editor->objects.Count(), 1);
    EXPECT_EQ(editor->Children().size(), 1u);
    // With its entry gone, the bystander's own destruction takes the path of a linked object that
    // the list no longer holds.
    editor->objects.RemoveAt_Ptr(0, true);
}

// Locals die in reverse order, so the list shrinks from three entries to two when last goes and to
// one when withHandle goes. Only withHandle asked for a handle, which is why the counter must be
// exactly 1.
TEST_F(GraphObjectTest, DestroyingAnObjectInAnEditorTakesItsEntryAndHandleControl) {
    YGraphObjectBase first;
    editor->Add(first);
    {
        YGraphObjectBase withHandle;
        withHandle.flags |= YGraphObjectBase::kWantsLayer;
        editor->Add(withHandle);
        YGraphObjectBase last;
        editor->Add(last);
        ASSERT_EQ(editor->Children().size(), 1u);
    }
    EXPECT_EQ(editor->destroyed, 1);
    EXPECT_TRUE(editor->Children().empty());
    ASSERT_EQ(editor->objects.Count(), 1);
    // Comparing the address shows that the right entry stayed, which the count alone would not.
    EXPECT_EQ(editor->objects[0], &first);
    editor->objects.RemoveAt_Ptr(0, true);
}

TEST_F(GraphObjectTest, ALinkedObjectMissingFromTheListLeavesItsControlToTheEditor) {
    YGraphObjectBase other;
    editor->Add(other);
    {
        YGraphObjectBase stray;
        stray.flags |= YGraphObjectBase::kWantsLayer;
        editor->Add(stray);
        // Index 1 is stray, added after other. Its graphEditor link stays set, so at destruction
        // the object still knows an editor but finds no entry for itself, and then it must leave
        // the handle alone.
        editor->objects.RemoveAt_Ptr(1, true);
    }
    EXPECT_EQ(editor->destroyed, 0);
    EXPECT_EQ(editor->Children().size(), 1u);  // deleted with the editor
    EXPECT_EQ(editor->objects.Count(), 1);
    editor->objects.RemoveAt_Ptr(0, true);
}

TEST_F(GraphObjectTest, BaseDefaultsAndPresetProtocol) {
    YGraphObjectBase object;
    EXPECT_EQ(object.flags, 0x73);
    EXPECT_EQ(object.GetCursor(3, 4), -1);
    EXPECT_FALSE(object.WantsExpandedPreset());
    EXPECT_FALSE(object.LoadPreset(nullptr, nullptr));
    // Starts from 2 to 5 so that the 1.0 and 0.0 checked below cannot be left over from the input.
    GraphRange range{2, 3, 4, 5};
    object.GetDefaultRange(range);
    EXPECT_EQ(range.xMaximum, 1.0);
    EXPECT_EQ(range.yMinimum, 0.0);


    YXmlNode preset(YString("preset"));
    YCaptionRef caption;
    EXPECT_FALSE(object.GetPresetName(&preset, caption));
    YVariant empty;
    // The attribute only has to be present: without it GetPresetName returns false, with an empty
    // text it returns true.
    empty.SetText(YString());
    preset.SetAttribute(YHashedName::FromLiteral("name"), empty);
    EXPECT_TRUE(object.GetPresetName(&preset, caption));

    // Accepts at once and stores the suggested name, so the name found in the preset afterwards
    // must have come through SavePreset.
    struct Names : YPresetNameEditor {
        bool EditPresetNameAndInfo(YXmlNode& element, int32_t, YControl*, const YString& suggested) override {
            YVariant value;
            value.SetText(suggested);
            element.SetAttribute(YHashedName::FromLiteral("name"), value);
            return true;
        }
    } names;
    // The installed editor is shared by the whole process. It is remembered here and put back
    // below, before names goes out of scope and would leave a dangling pointer.
    YPresetNameEditor* const linked = GetPresetNameEditor();
    SetPresetNameEditor(nullptr);
    EXPECT_FALSE(object.SavePreset(&preset, 1, nullptr, false, YString("Lead")));  // no editor installed
    SetPresetNameEditor(&names);
    EXPECT_TRUE(object.SavePreset(&preset, 1, nullptr, false, YString("Lead")));
    SetPresetNameEditor(linked);
    EXPECT_EQ(preset.GetRequiredAttribute(YHashedName::FromLiteral("name")).ToString(), YString("Lead"));
}

TEST_F(GraphObjectTest, UpdateTransformFollowsTheEditorZoomOnlyWhereFlagged) {
    YGraphObjectBase object;
    // The view is 100 wide and shows the part from 0.5 to 1.0 of the x range. For 0 to 10 that is
    // 5 to 10, so 5 lands on pixel 0 and 10 on pixel 100. Pixels count downwards, so the largest y
    // is at 0.
    editor->view = GraphPlotView{0, 0, 100, 50, 0.5, 1.0, 0.0, 1.0};
    object.UpdateTransform(GraphRange{0, 10, 0, 1}, *editor);
    EXPECT_DOUBLE_EQ(object.mapping.XToPixel(5), 0.0);
    EXPECT_DOUBLE_EQ(object.mapping.XToPixel(10), 100.0);
    EXPECT_DOUBLE_EQ(object.mapping.YToPixel(1), 0.0);

    // Without the flag the whole range 0 to 10 fills the 100 pixels, which puts 5 at pixel 50. The
    // stored range is the one passed in, not the zoomed part.
    object.flags &= static_cast<uint8_t>(~YGraphObjectBase::kFollowZoomX);
    object.UpdateTransform(GraphRange{0, 10, 0, 1}, *editor);
    EXPECT_DOUBLE_EQ(object.mapping.XToPixel(5), 50.0);
    EXPECT_EQ(object.range.xMaximum, 10.0);
}

// Style colour 1 is 0xC8606060 (alpha 200), colour 2 0xFFC00000.
TEST(GraphObjectColourTest, StyleOrOwnColourThroughTheOpacity) {
    struct Row {
        // Also matters for rows with an own colour, because the alpha of this style colour scales
        // the own alpha.
        int32_t index;
        uint32_t own;
        // May lie outside 0 to 1: the row with 3.0 stops at alpha 255, and NaN gives the same
        // result as 0.
        float opacity;
        uint32_t expected;
    };
    // The rows with 0x00FFFFFF take the style colour. The others keep their own red, green and
    // blue and go through two truncating steps: own alpha times opacity, then that plus 1 times
    // the style alpha over 256. For 0xFF123456 at 0.5 this is 255 x 0.5 = 127, then 128 x 255 /
    // 256 = 127.
    const Row rows[] = {
        {1, 0x00FFFFFF, 1.0f, 0xC8606060},   // the style colour as it is
        {1, 0x00FFFFFF, 0.5f, 0x64606060},   // 200 x 0.5
        {2, 0x00FFFFFF, 0.75f, 0xBFC00000},  // 255 x 0.75 = 191.25, truncated
        {2, 0x00FFFFFF, 3.0f, 0xFFC00000},   // limited to 255
        {1, 0x00FFFFFF, 0.0f, 0x01606060},   // never fully transparent
        {1, 0x80123456, 1.0f, 0x64123456},   // (128 + 1) x 200 / 256 = 100
        {2, 0xFF123456, 0.5f, 0x7F123456},   // (127 + 1) x 255 / 256 = 127
        {2, 0x01123456, 0.0f, 0x01123456},   // (0 + 1) x 255 / 256 = 0, raised to 1
        {1, 0x00FFFFFF, std::numeric_limits<float>::quiet_NaN(), 0x01606060},
    };
    markuptest::TestStyle style;
    YBitmap bitmap(YPixelSize{4, 4});
    markuptest::TestDrawer drawer(style, bitmap);
    for (const Row& row : rows) {
        YGraphObjectBase object;
        object.colourIndex = row.index;
        object.ownColour = row.own;
        object.opacity = row.opacity;
        EXPECT_EQ(object.GetColor(drawer), row.expected) << std::hex << row.own << " " << row.opacity;
    }
}
