/*
 * Drives a YVector2DEditor through definitions, value records, mouse input, saved state and
 * painting, and checks the vector it ends up with. The fixture puts one 64 x 64 editor into a
 * window, which owns it, and connects a counter to its OnChange. Definition text goes through
 * ReadValue and mouse input through Mouse, which also runs the global event queue, because change
 * events are posted rather than raised on the spot. The painting test calls Paint directly on a
 * bitmap and compares every pixel.
 */
#include "gui/widgets/values/vector_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/events/event_queue.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::ServerEvent;

struct VectorChangeCounter : YEventReceiver {
    void On(YEventArgs24&) { ++changes; }
    int changes = 0;
};

class VectorEditorTest : public widgettest::WidgetTest {
protected:
    VectorEditorTest() {
        window = MakeWindow(200, 200);
        editor = new YVector2DEditor(window, YString("dir"));
        editor->SetPosition(10, 20);
        editor->SetSize(64, 64);
        // Run by hand before a test reads ClientRect, on which both Centre and the expected pixels
        // of the paint test depend.
        editor->ArrangeTree();
        editor->OnChange.Connect(&counter, &VectorChangeCounter::On);
    }

    /// The centre in window coordinates.
    YPixelPoint Centre() const {
        // The division drops the half pixel: a client rectangle of 0..63 has its centre at 31. The
        // paint test computes cx and cy the same way.
        const YPixelRect& r = editor->ClientRect();
        return {editor->WindowPosition().x + (r.left + r.right) / 2, editor->WindowPosition().y + (r.top + r.bottom) / 2};
    }
    // dx and dy are pixels from the editor's centre, with y growing downwards. The queue has to
    // run before the test looks at counter.changes, since OnChange arrives through it.
    void Mouse(int32_t kind, int32_t dx, int32_t dy) {
        ServerEvent e;
        e.kind = kind;
        e.x = Centre().x + dx;
        e.y = Centre().y + dy;
        InjectInput(window, e);
        GlobalEventQueue().ExecutePending();
    }
    // Takes the path of a widget definition: the text becomes the "value" of an element that the
    // existing editor reads again, so what the cell held before can influence the result.
    void ReadValue(const char* text) {
        YXmlNode element(YString("vector2deditor"));
        widgetxml::SetText(element, "value", YString(text));
        editor->ReadXml(element);
    }
    void ExpectVector(double x, double y, const char* what) {
        EXPECT_NEAR(editor->GetVector().x, x, 1e-12) << what;
        EXPECT_NEAR(editor->GetVector().y, y, 1e-12) << what;
    }

    YControl* window = nullptr;
    YVector2DEditor* editor = nullptr;
    VectorChangeCounter counter;
};

}  // namespace

TEST_F(VectorEditorTest, DefinitionValuesAreNormalisedAndBadOnesGiveTheZeroVector) {
    const struct {
        const char* text;
        double x, y;
    } cases[] = {
        {"3,4", 0.6, 0.8}, {"3;4", 0.6, 0.8}, {"-5,0", -1, 0}, {"0,2", 0, 1},
        {"0,0", 0, 0},     {"nan,1", 0, 0},   {"1,inf", 0, 0}, {"1e300,1e300", std::sqrt(0.5), std::sqrt(0.5)},
        {"7", 1, 0},       {"x,y", 0, 0},
    };
    for (const auto& c : cases) {
        editor->cell.Set({0.28, -0.96});  // a vector none of the cases gives
        ReadValue(c.text);
        ExpectVector(c.x, c.y, c.text);
        EXPECT_TRUE(std::isfinite(editor->GetVector().x) && std::isfinite(editor->GetVector().y)) << c.text;
    }
    // Compared exactly, not with a tolerance: a zero length must not lead to a division, which
    // would give NaN.
    EXPECT_EQ(NormalizeVector({0, 0}), (Vector2D{0, 0}));
}

TEST_F(VectorEditorTest, AlmostEqualValuesOnlyMarkTheCellChanged) {
    editor->cell.Set({0.6, 0.8});
    // Cleared after Set, so that the flag seen below can only come from ReadValue.
    editor->cell.changed = false;
    ReadValue("0.60000000000001,0.8");  // not normalised: within 1e-10 of the cell
    EXPECT_TRUE(editor->cell.changed);
    // An exact comparison is needed here. The text differs from the cell by 1e-14, which the 1e-12
    // tolerance of ExpectVector would let through even if the new value had been stored.
    EXPECT_EQ(editor->GetVector(), (Vector2D{0.6, 0.8}));
}

TEST_F(VectorEditorTest, RecordsBindOrSeedTheCell) {
    // The bound vector must outlive the editor, which the window deletes after this body.
    static Vector2D shared;
    // Assigned on each run, because a static keeps the value of an earlier run when the test is
    // repeated in one process.
    shared = {0, -1};
    auto* bound = new YVector2DEditor(window, YString("b"), YValueRecord<Vector2D>::Bound(&shared));
    // SetVector normalises (3, 0) to (1, 0) and writes through the binding, so the result shows up
    // in shared itself.
    bound->SetVector({3, 0});
    EXPECT_EQ(shared, (Vector2D{1, 0}));
    // A given vector is taken as it is.
    auto* seeded = new YVector2DEditor(window, YString("s"), YValueRecord<Vector2D>::Of({3, 4}));
    // The length stays 5; going through SetVector would have given (0.6, 0.8).
    EXPECT_EQ(seeded->GetVector(), (Vector2D{3, 4}));
    EXPECT_FALSE(seeded->cell.IsLinked());
}

TEST_F(VectorEditorTest, PressAndDragPointFromTheCentreAndPostChanges) {
    // The offset (15, 20) has length 25, so the vector is (15/25, 20/25) = (0.6, 0.8).
    Mouse(InputEvent::kLeftDown, 15, 20);
    ExpectVector(0.6, 0.8, "press");
    EXPECT_EQ(counter.changes, 1);
    Mouse(InputEvent::kMove, -100, 0);  // outside the control: still from the centre
    ExpectVector(-1, 0, "drag outside");
    EXPECT_EQ(counter.changes, 2);
    Mouse(InputEvent::kMove, -100, 0);  // the same point: stored and posted again
    EXPECT_EQ(counter.changes, 3);
    Mouse(InputEvent::kLeftUp, -100, 0);
    // Had this move been taken, the vector would be (0, 1) and the count 4.
    Mouse(InputEvent::kMove, 0, 20);  // no button held: nothing
    ExpectVector(-1, 0, "hover");
    EXPECT_EQ(counter.changes, 3);

    // This press also starts a new drag, which the move after the flag change relies on: without a
    // held button it would be ignored.
    Mouse(InputEvent::kLeftDown, 0, 0);  // on the centre: no direction
    ExpectVector(0, 0, "centre");
    editor->flags = YVector2DEditor::kYAxisUp;
    // Ten pixels up the screen is a negative dy; with kYAxisUp set it counts as positive y.
    Mouse(InputEvent::kMove, 0, -10);
    ExpectVector(0, 1, "y up");
}

TEST_F(VectorEditorTest, SizeHelpAndState) {
    int32_t w = 0, h = 0;
    editor->GetContentSize(w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    EXPECT_TRUE(editor->tabStop);
    EXPECT_EQ(editor->ContentType(), YControl::kDisplay);
    EXPECT_EQ(editor->layoutRatioX, 0);
    EXPECT_EQ(editor->layoutRatioY, 0);

    YXmlNode help(YString("help"));
    editor->GetHelp(help);
    EXPECT_EQ(widgetxml::Find(help, "controlname")->ToString(), YString("Vector editor"));
    EXPECT_EQ(widgetxml::Find(help, "control")->ToString(),
              YString("Vector editor is a simple control used to specify a 2D vector."));
    ASSERT_NE(help.FindSubItem(YString("controlitem")), nullptr);
    EXPECT_TRUE(editor->HasOwnHelp());

    // Stored as (0, 1), which gives the saved values below and also the y that the first LoadState
    // keeps.
    editor->SetVector({0, 5});
    YXmlNode state(YString("state"));
    EXPECT_TRUE(editor->SaveState(state));
    EXPECT_DOUBLE_EQ(widgetxml::Find(state, "x")->ToDouble(), 0);
    EXPECT_DOUBLE_EQ(widgetxml::Find(state, "y")->ToDouble(), 1);

    // "x" alone keeps the current y; the result is normalised; a decimal comma is read.
    YXmlNode stored(YString("state"));
    widgetxml::SetText(stored, "x", YString("1"));
    // x = 1 joins the current y = 1, and (1, 1) normalised is sqrt(0.5) in both parts.
    editor->LoadState(stored);
    ExpectVector(std::sqrt(0.5), std::sqrt(0.5), "x only");
    widgetxml::SetText(stored, "x", YString("0,6"));
    widgetxml::SetText(stored, "y", YString("-0,8"));
    editor->LoadState(stored);
    ExpectVector(0.6, -0.8, "decimal comma");
    widgetxml::SetText(stored, "x", YString("nan"));
    widgetxml::SetText(stored, "y", YString("1"));
    editor->LoadState(stored);
    // One component that is not a number clears both, although y = 1 was valid.
    ExpectVector(0, 0, "not a number");
}

TEST_F(VectorEditorTest, PaintsTheFaintCircleAndTheLineInStyleColourOne) {
    YBitmap target;
    target.SetSize({64, 64});
    // Fills the target with opaque black first, so a pixel the editor leaves alone reads
    // 0xFF000000. The vector goes straight into the cell, past the normalising of SetVector, and
    // the returned value is the style colour the line is expected to have.
    auto paint = [&](Vector2D v, uint8_t flags) {
        target.Fill(0xFF000000);
        editor->cell.Set(v);
        editor->flags = flags;
        YDrawerToYBitmap drawer(*editor);
        drawer.SetTarget(&target);
        editor->Paint(drawer);
        return drawer.GetStdColor(1);
    };
    const uint32_t colour = paint({0, 0}, 0);
    ASSERT_EQ(colour >> 24, 0xFFu);  // opaque: the line covers what lies below it
    // Taken before the loop paints over target; each case adds its line to this picture.
    const YBitmap bare = target;
    const YPixelRect& r = editor->ClientRect();
    const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const int32_t radius = std::min(r.right - r.left + 1, r.bottom - r.top + 1) / 2;
    // The faint dot around the centre (the zero vector's line is its centre pixel alone).
    EXPECT_NE(bare.Pixel(cx + 2, cy), 0xFF000000u);
    // The masks leave out alpha: the dot must differ from the line in its red, green or blue, not
    // merely in opacity.
    EXPECT_NE(bare.Pixel(cx + 2, cy) & 0xFFFFFF, colour & 0xFFFFFF);
    // Halfway out the picture is still black, so the dot stays small.
    EXPECT_EQ(bare.Pixel(cx + radius / 2, cy), 0xFF000000u);

    // The line of each direction: exactly the bare picture with its pixels in the colour.
    const struct {
        Vector2D v;
        uint8_t flags;
        // The step in pixels from one point of the line to the next. The last two cases use the
        // same vector, and only the flag turns the step from down to up.
        int32_t stepX, stepY;
    } cases[] = {{{1, 0}, 0, 1, 0}, {{-1, 0}, 0, -1, 0}, {{0, 1}, 0, 0, 1}, {{0, 1}, YVector2DEditor::kYAxisUp, 0, -1}};
    for (const auto& c : cases) {
        paint(c.v, c.flags);
        YBitmap expected = bare;
        // The line has radius + 1 pixels, both ends included. With centre 31 and radius 32 it
        // reaches 63 to the right but -1 to the left, so the test on x and y drops what falls
        // outside the bitmap.
        for (int32_t i = 0; i <= radius; ++i) {
            const int32_t x = cx + i * c.stepX, y = cy + i * c.stepY;
            if (x >= 0 && x < 64 && y >= 0 && y < 64) expected.Row(y)[x] = colour;
        }
        // Counting over the whole bitmap catches missing pixels as well as stray ones, and reports
        // one number per case instead of up to 4096 failures.
        int32_t differ = 0;
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) differ += target.Pixel(x, y) != expected.Pixel(x, y);
        EXPECT_EQ(differ, 0) << c.stepX << "," << c.stepY;
    }
}
