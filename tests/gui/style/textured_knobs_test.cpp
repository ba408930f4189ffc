// The textured style's tracker and knob geometry: where values land on the track, the value
// field, the knob's client area and content size; and trackers and knobs edited in a headless
// window that the textured style lays out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/caption/caption.h"
#include "gui/control/repaint_strategy.h"
#include "gui/definitions/layouts.h"
#include "gui/style/textured_style.h"
#include "gui/values/numeric_value.h"
#include "gui/widgets/values/knob.h"
#include "gui/widgets/basic/progress_bar.h"
#include "gui/widgets/values/tracker.h"
#include "tests/gui/style/solid_package.h"
#include "tests/gui/style/textured_test_util.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

using namespace texturedtest;
using veltrane::platform::display::ServerEvent;
using Geometry = TrackerElement::Geometry;

namespace {

constexpr double kNone = TrackerElement::kNone;

/// A tracker element: a 10 x 6 track, an 80 x 12 value field, borders and a pointer as asked.
Package TrackerPackage(bool valueField, int32_t border = 0, int32_t pointerWidth = 0) {
    Package package = Minimal();
    AddTga(package, "track", 10, 6);
    AddTga(package, "thumb", 10, 6);
    AddTga(package, "field", 80, 12);
    AddTga(package, "pointer", pointerWidth > 0 ? pointerWidth : 1, 8);
    for (const char* name : {"tracker", "vtracker"}) {
        YXmlNode& tracker = Element(package, name);
        AddImage(Child(tracker, "image"), "track");
        AddImage(Child(tracker, "selector"), "thumb");
        Set(tracker, "bordersize", border);
        Set(tracker, "enablevaluebutton", valueField ? 1 : 0);
        if (valueField) AddImage(Child(tracker, "valuebutton"), "field");
        if (pointerWidth > 0) {
            Set(tracker, "enablepointer", 1);
            Set(tracker, "resizepointery", 0);
            AddImage(Child(tracker, "pointer"), "pointer");
        }
    }
    return package;
}

class TexturedKnobsTest : public styletest::StyleTest, public controltest::GuiFixture {
protected:
    TexturedKnobsTest() { InstallCaption(); }
    ~TexturedKnobsTest() override {
        root.reset();  // the windows go before the style they use
        SetCaptionFactory(nullptr);
        SetTextEntryService(nullptr);
    }

    /// A window of the size painted by the style.
    YControl* Window(int32_t width, int32_t height) {
        YControl* window = MakeWindow(width, height);
        window->SetStyle(&style);
        return window;
    }
    void Input(YControl* window, int32_t kind, YPixelPoint at, uint8_t modifiers = 0) {
        ServerEvent e;
        e.kind = kind;
        e.x = at.x;
        e.y = at.y;
        e.modifiers = modifiers;
        InjectInput(window, e);
    }

    YTexturedStyle style;
};

}  // namespace

TEST_F(TexturedKnobsTest, ValuePixelsAndSelection) {
    Load(style, TrackerPackage(false));
    // A horizontal track from 0 to 100: value 0.25 lands on 0 + trunc(99 x 0.25) = 24.
    Geometry g;
    g.track = {0, 0, 100, 19};
    style.tracker.Layout(style, g, true);
    EXPECT_EQ(g.start, 0);
    EXPECT_EQ(g.end, 100);
    EXPECT_TRUE(g.field.IsEmpty());
    const struct {
        bool vertical;
        double value;
        int32_t pixel;
    } cases[] = {
        {false, 0.0, 0},
        {false, 0.25, 24},
        {false, 1.0, 99},
        // Vertical values grow upward from the bottom; 1.0 stays on the track (top + 1).
        {true, 0.0, 100},
        {true, 0.25, 76},
        {true, 1.0, 1},
        // Outside 0..1 and not a number: the nearest end, never beyond the track.
        {false, 7.0, 99},
        {false, -1.0, 0},
        {true, 7.0, 1},
        {false, std::nan(""), 0},
    };
    for (const auto& c : cases) {
        Geometry v;
        v.track = c.vertical ? YPixelRect{0, 0, 19, 100} : YPixelRect{0, 0, 100, 19};
        (c.vertical ? style.vtracker : style.tracker).Layout(style, v, true);
        EXPECT_EQ(TrackerElement::ValuePixel(v, c.vertical, c.value), c.pixel) << c.vertical << " " << c.value;
    }
    // A track of no length puts every value on its one pixel.
    Geometry dot;
    dot.track = {5, 0, 5, 19};
    style.tracker.Layout(style, dot, true);
    EXPECT_EQ(TrackerElement::ValuePixel(dot, false, 0.7), 5);
}

TEST_F(TexturedKnobsTest, ValueFieldNeedsRoomAndTheControlsFlag) {
    Load(style, TrackerPackage(true, 3));
    const struct {
        int32_t width;
        bool shows;
        YPixelRect field;
        int32_t start, end;
    } cases[] = {
        {100, true, {0, 0, -1, -1}, 3, 96},    // 100 < 80 x 1.3: no field
        {104, true, {23, 0, 103, 29}, 3, 19},  // 104 is enough: the field takes the right 81
        {104, false, {0, 0, -1, -1}, 3, 100},  // the control shows none
    };
    for (const auto& c : cases) {
        YTracker tracker(nullptr, "t");
        tracker.SetSize(c.width, 30);
        if (!c.shows) tracker.valueFlags &= ~0x20;
        EXPECT_EQ(style.GetTrackerRect(tracker), c.field) << c.width;
        Geometry g;
        g.track = tracker.OwnRect();
        style.tracker.Layout(style, g, c.shows);
        EXPECT_EQ(g.start, c.start) << c.width;
        EXPECT_EQ(g.end, c.end) << c.width;
    }
    // The vertical field is a band at the bottom at least ScaleY(16) high (here the 12-pixel
    // image is lower).
    YVerticalTracker vertical(nullptr, "v");
    vertical.SetSize(30, 120);
    EXPECT_EQ(style.GetVTrackerRect(vertical), (YPixelRect{0, 103, 29, 119}));
}

TEST_F(TexturedKnobsTest, PositionToValueAndItsZeroTravel) {
    Load(style, TrackerPackage(false, 2, 9));  // borders 2, a pointer 9 wide: 4 off each end
    YTracker tracker(nullptr, "t");
    tracker.SetSize(106, 20);
    // Travel from 2 + 4 = 6 to 103 - 4 = 99.
    EXPECT_DOUBLE_EQ(style.TrackerPositionToValue(tracker, 6), 0.0);
    EXPECT_DOUBLE_EQ(style.TrackerPositionToValue(tracker, 99), 1.0);
    EXPECT_DOUBLE_EQ(style.TrackerPositionToValue(tracker, 200), (200.0 - 6) / 93);  // not clamped
    // A control no wider than its borders and pointer has no travel: 0, not a division by zero.
    tracker.SetSize(13, 20);  // 2 + 4 = 6 .. 10 - 4 = 6
    EXPECT_DOUBLE_EQ(style.TrackerPositionToValue(tracker, 6), 0.0);
    EXPECT_DOUBLE_EQ(style.TrackerPositionToValue(tracker, 40), 0.0);
}

TEST_F(TexturedKnobsTest, KnobRectAndContentSize) {
    Package package = Minimal();
    AddTga(package, "body", 40, 4000);  // a strip of 100 square frames: 40 x 40
    AddTga(package, "field", 70, 16);
    YXmlNode& knob = Element(package, "knob");
    AddImage(Child(knob, "image"), "body");
    Set(knob, "enablevaluebutton", 1);
    AddImage(Child(knob, "valuebutton"), "field");
    Set(Child(knob, "image"), "borderx", 3);
    Set(Child(knob, "image"), "bordery", 2);
    Element(package, "rotator");  // no images: a zero knob
    Load(style, package);
    EXPECT_EQ(style.knob.KnobImageSize(), (YPixelSize{40, 40}));
    EXPECT_EQ(style.rotator.KnobImageSize(), (YPixelSize{0, 0}));

    YKnob control(nullptr, "k");
    control.SetSize(200, 50);
    // top (50 - 40) / 2 + 2, bottom 5 + 40 - 2 - 1, left 3 + 40 - 1 with the value field.
    EXPECT_EQ(style.knob.GetKnobRect(style, control), (YPixelRect{42, 7, 196, 42}));
    style.knob.enablevaluebutton = 0;
    EXPECT_EQ(style.knob.GetKnobRect(style, control).left, 3);

    // The content size is the larger of the label and the unclipped value text.
    control.SetLabel(YCaptionRef(YString("A long knob label"), 24));
    const int32_t font = control.FontIndexValue();
    const YPixelPoint labelled = style.GetContentInsets(control);
    control.unclippedValueText = false;
    const YPixelPoint labelOnly = style.GetContentInsets(control);
    EXPECT_GT(labelOnly.x, 40);
    EXPECT_GT(labelOnly.y, 0);
    EXPECT_GE(labelled.x, labelOnly.x);
    EXPECT_EQ(control.FontIndexValue(), font);  // the font and case flag are put back
    EXPECT_TRUE(control.styleFlags.upperCase);
}

TEST_F(TexturedKnobsTest, AKnobAtItsMinimalSizeHoldsItsBandAndItsTitle) {
    // The knob's texts are painted on its band, the title in the band's upper half narrowed by
    // the title's side borders: at its minimal size the knob holds the whole band and the title.
    Package package = Minimal();
    AddTga(package, "body", 40, 4000);
    AddImage(Child(Element(package, "knob"), "image"), "body");
    Load(style, package);
    YControl* window = Window(400, 200);
    auto* knob = new YKnob(window, "k", new YValueDouble(0.0, 1.0, 0.5), true);
    knob->SetLabel(YCaptionRef(YString("Fundamental"), 24));
    knob->unclippedValueText = false;
    AppendLayout<YSideLayout>(*window, YSideLayout::kTop).AddControl(*knob);
    window->LayoutWindow();
    knob->SetSize(1, 1);
    knob->UpdateMinimalSize(true);  // at its minimal size
    const YPixelRect band = style.knob.GetKnobRect(style, *knob);
    EXPECT_GE(knob->Height(), 40);
    EXPECT_GE(band.top, 0);
    EXPECT_LE(band.bottom, knob->Height() - 1);

    MeasureDrawerScope measure(*knob);
    ASSERT_NE(measure.Drawer(), nullptr);
    const YCaptionRef label = knob->GetLabelCaption();
    const int32_t border = dynamic_cast<const YCaption*>(label.Get())->GetBorderX(*measure.Drawer());
    const YPixelSize text = style.GetStdFont(style.knob.fontlabel, knob, knob->GetDrawState())
                                .MeasureText(YString("Fundamental"));
    EXPECT_GE(band.right - band.left + 1 - 2 * border, text.width);
    EXPECT_GE((band.top + band.bottom) / 2 - band.top + 1, text.height);

    // The value text is the one the knob shows (its own caption): measured with the title.
    knob->SetLabel(YCaptionRef(YString(), 24));
    knob->unclippedValueText = true;
    const YPixelSize value = style.GetStdFont(style.knob.fontunits, knob, knob->GetDrawState())
                                 .MeasureText(knob->Value()->GetText());
    EXPECT_GT(value.width, 0);
    EXPECT_GE(style.GetContentInsets(*knob).x, value.width);
    knob->SetLabel(YCaptionRef(YString("Fundamental"), 24));

    // Beside a value field the texts stand right of the body: the width holds both.
    style.knob.enablevaluebutton = 1;
    knob->UpdateMinimalSize(true);
    EXPECT_GE(knob->MinWidth(), text.width + 2 * border + 40);
}

TEST_F(TexturedKnobsTest, TrackerDragsOnTheTexturedGeometry) {
    Load(style, TrackerPackage(true, 2));
    widgettest::RecordingTextEntry entry;
    SetTextEntryService(&entry);
    YControl* window = Window(300, 100);
    auto* tracker = new YTracker(window, "t", new YValueDouble(0.0, 1000.0, 500.0), true);
    tracker->SetPosition(10, 10);
    tracker->SetSize(204, 30);
    // Field 80 wide at the right (123 .. 203); the travel runs from 2 to 122 - 2 = 120.
    ASSERT_EQ(style.GetTrackerRect(*tracker), (YPixelRect{123, 0, 203, 29}));
    Input(window, InputEvent::kLeftDown, {10 + 32, 20});
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 30.0 / 118);
    Input(window, InputEvent::kMove, {10 + 2, 20}, 1);
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.0);
    Input(window, InputEvent::kMove, {10 + 180, 20}, 1);  // past the end: clamped by the tracker
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 1.0);
    Input(window, InputEvent::kLeftUp, {10 + 180, 20});
    EXPECT_EQ(tracker->dragState, 0);
    EXPECT_TRUE(entry.titles.empty());
    // A click in the value field edits the value as text, and moves nothing.
    Input(window, InputEvent::kLeftDown, {10 + 150, 20});
    Input(window, InputEvent::kLeftUp, {10 + 150, 20});
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 1.0);
    EXPECT_EQ(entry.titles.size(), 1u);
    EXPECT_EQ(tracker->HitTestFrame({150, 10}), 4);
    EXPECT_EQ(tracker->HitTestFrame({50, 10}), 0);

    // The vertical tracker's value field is its text area.
    auto* vertical = new YVerticalTracker(window, "v", new YValueDouble(0.0, 1.0, 0.5), true);
    vertical->SetSize(30, 80);
    EXPECT_TRUE(vertical->IsInTextArea({10, 70}));
    EXPECT_FALSE(vertical->IsInTextArea({10, 40}));
}

// The value text of a tracker with a value field is painted in the field its style gives, not
// at the start of the track under the track's line.
TEST_F(TexturedKnobsTest, ATrackersValueTextLiesInItsValueField) {
    Load(style, TrackerPackage(true, 2));
    YControl* window = Window(300, 100);
    auto* tracker = new YTracker(window, "t", new YValueDouble(0.0, 1000.0, 888.0), true);
    tracker->SetPosition(10, 10);
    tracker->SetSize(204, 30);
    window->LayoutWindow();
    const YPixelRect field = style.GetTrackerRect(*tracker);
    ASSERT_EQ(field, (YPixelRect{123, 0, 203, 29}));
    // Inside the field by the caption's x border, as a field's text is.
    const int32_t inset = style.GetStdMetric(2);
    ASSERT_GT(inset, 0);
    EXPECT_EQ(tracker->ValueTextRect(), (YPixelRect{field.left + inset, field.top, field.right - inset, field.bottom}));

    // The text's ink: what the window shows with the text less what it shows without it.
    const YBitmap shown = solidtest::PresentedPicture(*this, *window);
    tracker->captionAlpha = 0;
    const YBitmap bare = solidtest::PresentedPicture(*this, *window);
    ASSERT_EQ(shown.Size(), bare.Size());
    YPixelRect ink{shown.Width(), shown.Height(), -1, -1};
    for (int32_t y = 0; y < shown.Height(); ++y)
        for (int32_t x = 0; x < shown.Width(); ++x)
            if ((shown.Row(y)[x] & 0xFFFFFFu) != (bare.Row(y)[x] & 0xFFFFFFu)) {
                ink.left = std::min(ink.left, x - 10), ink.top = std::min(ink.top, y - 10);
                ink.right = std::max(ink.right, x - 10), ink.bottom = std::max(ink.bottom, y - 10);
            }
    ASSERT_FALSE(ink.IsEmpty()) << "no value text was painted";
    EXPECT_GE(ink.left, field.left + inset) << "the value text reaches onto the track or the field's edge";
    EXPECT_LE(ink.right, field.right - inset);
    EXPECT_GE(ink.top, field.top);
    EXPECT_LE(ink.bottom, field.bottom);
}

namespace {

/// A draw state of the test's choosing.
struct StateHolder {
    uint8_t state = 1;
};
/// Counts the paints the style hands back to the control, and draws in the state held.
template <class Base>
struct Counting : Base, StateHolder {
    using Base::Base;
    void Paint(YDrawer&) override { ++paints; }
    uint8_t GetDrawState() override { return state; }
    int32_t paints = 0;
};

/// The presented pixels of the window inside the control's rectangle, row by row.
struct Picture {
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    YPixelPoint origin;
    uint32_t At(int32_t x, int32_t y) const {
        return pixels[static_cast<size_t>(origin.y + y) * static_cast<size_t>(width) + static_cast<size_t>(origin.x + x)];
    }
    /// The bounding box of the pixels of `colour` inside the control (empty when none).
    YPixelRect Find(uint32_t colour, YPixelSize size) const {
        YPixelRect box{size.width, size.height, -1, -1};
        for (int32_t y = 0; y < size.height; ++y)
            for (int32_t x = 0; x < size.width; ++x)
                if (At(x, y) == colour) {
                    box.left = std::min(box.left, x), box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x), box.bottom = std::max(box.bottom, y);
                }
        return box.IsEmpty() ? YPixelRect{} : box;
    }
};

/// The control's background as the style paints it, in a bitmap of the control's size.
Picture Paint(YTexturedStyle& style, YControl& control, uint8_t flags) {
    const YPixelSize size = control.CurrentSize();
    YBitmap target;
    target.SetSize(size);
    YDrawerToYBitmap drawer(&style);
    drawer.SetTarget(&target);
    drawer.SetClipRect(control.OwnRect());
    drawer.SetStateFlags(flags);
    if (auto* holder = dynamic_cast<StateHolder*>(&control)) holder->state = flags;
    style.PaintBackground(control, drawer);
    Picture picture;
    picture.width = size.width;
    picture.height = size.height;
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x) picture.pixels.push_back(target.Row(y)[x]);
    return picture;
}

constexpr uint32_t kTrack = 0xFFC03020, kThumb = 0xFF20C040, kPointer = 0xFF3040E0, kField = 0xFFE0C020;

}  // namespace

TEST_F(TexturedKnobsTest, PointersOnlyAfterTheControlAndNeverOnProgressBars) {
    Package package = TrackerPackage(false, 0, 6);
    YXmlNode& bar = Element(package, "progressbar");
    AddImage(Child(bar, "image"), "track");
    Set(bar, "enablepointer", 1);
    AddImage(Child(bar, "pointer"), "pointer");
    Load(style, package);
    YBitmap target;
    target.SetSize({120, 40});
    YDrawerToYBitmap drawer(&style);
    drawer.SetTarget(&target);
    drawer.SetClipRect({0, 0, 119, 39});

    Counting<YTracker> tracker(nullptr, "t", new YValueDouble(0.0, 1.0, 0.5), true);
    tracker.SetSize(120, 40);
    EXPECT_FALSE(style.tracker.Paint(style, tracker, drawer, kNone, 0.5, tracker.OwnRect(), 1, true));
    EXPECT_EQ(tracker.paints, 1);
    EXPECT_EQ(drawer.GetClipRect(), (YPixelRect{0, 0, 119, 39}));  // the clip is put back

    Counting<YProgressBar> progress(nullptr, "p");
    progress.SetSize(120, 40);
    EXPECT_TRUE(style.progressbar.Paint(style, progress, drawer, 0.0, 0.5, progress.OwnRect(), 1, false));
    EXPECT_EQ(progress.paints, 0);

    style.tracker.enablepointer = 0;
    EXPECT_TRUE(style.tracker.Paint(style, tracker, drawer, kNone, 0.5, tracker.OwnRect(), 1, true));
    EXPECT_EQ(tracker.paints, 1);
}

TEST_F(TexturedKnobsTest, KnobSizedAndDraggedOnTheTexturedStyle) {
    Package package = Minimal();
    AddTga(package, "body", 30, 300);
    AddImage(Child(Element(package, "knob"), "image"), "body");
    Load(style, package);
    YControl* window = Window(200, 80);
    auto* knob = new YKnob(window, "k", new YValueDouble(0.0, 1000.0, 500.0), true);
    knob->SetLabel(YCaptionRef(YString("Gain"), 24));
    int32_t width = 0, height = 0;
    knob->GetContentSize(width, height);
    EXPECT_EQ((YPixelPoint{width, height}), style.GetContentInsets(*knob));
    EXPECT_GT(width, 0);
    knob->SetPosition(10, 10);
    knob->SetSize(100, 30);
    Input(window, InputEvent::kLeftDown, {20, 25});
    Input(window, InputEvent::kMove, {20, 15}, 1);
    Input(window, InputEvent::kLeftUp, {20, 15});
    EXPECT_GT(knob->Value()->GetNormalised(), 0.5);
}


TEST_F(TexturedKnobsTest, MeasuringAndPaintingAKnobLayNothingOut) {
    // The knob's label and value texts are measured and painted in fonts of their own: the font
    // is swapped for that alone, so no layout runs from inside a layout or a paint.
    Package package = Minimal();
    AddTga(package, "body", 30, 300);
    AddImage(Child(Element(package, "knob"), "image"), "body");
    Load(style, package);
    YControl* window = Window(200, 80);
    auto* knob = new YKnob(window, "k", new YValueDouble(0.0, 1000.0, 500.0), true);
    auto* counter = new ArrangeCounter(knob);
    counter->SetContentType(YControl::kEmpty);
    knob->SetLabel(YCaptionRef(YString("Gain"), 24));
    knob->SetPosition(10, 10);
    knob->SetSize(100, 30);
    window->LayoutWindow();
    const int32_t before = counter->arranged;
    const int32_t font = knob->FontIndexValue();
    Reports().clear();
    SetErrorReportHook(&KeepReport);
    int32_t width = 0, height = 0;
    knob->GetContentSize(width, height);
    solidtest::PresentedPicture(*this, *window);
    SetErrorReportHook(nullptr);
    EXPECT_GT(width, 0);
    EXPECT_EQ(counter->arranged, before);
    EXPECT_TRUE(Reports().empty()) << Reports().front();
    EXPECT_EQ(knob->FontIndexValue(), font);
}

TEST_F(TexturedKnobsTest, TrackerPixels) {
    Package package = Minimal();
    AddTga(package, "track", 4, 4, kTrack);
    AddTga(package, "thumb", 4, 4, kThumb);
    AddTga(package, "field", 60, 8, kField);
    AddTga(package, "pointer", 6, 4, kPointer);
    YXmlNode& element = Element(package, "tracker");
    AddImage(Child(element, "image"), "track");
    AddImage(Child(element, "selector"), "thumb");
    Set(element, "enablevaluebutton", 1);
    AddImage(Child(element, "valuebutton"), "field");
    Set(element, "enablepointer", 1);
    Set(element, "resizepointerx", 0);
    Set(element, "resizepointery", 0);
    AddImage(Child(element, "pointer"), "pointer");
    Load(style, package);

    struct Case {
        double value, maximum;  // maximum < 0: a plain tracker
        int32_t selectionLeft, selectionRight;
        bool wideSelection;
    } cases[] = {
        // The field 60 wide takes 119 .. 179, the track 0 .. 118; a pointer 6 wide keeps the
        // travel 3 px off each end: 3 .. 115, value u on 3 + trunc(111 u).
        {0.25, -1, 0, 3 + 27, true},
        {0.0, -1, 0, 3, false},
        {0.5, 0.75, 3 + 55, 3 + 83, true},
    };
    for (const Case& c : cases) {
        Counting<YTracker> control(nullptr, "t", new YValueDouble(0.0, 1.0, c.value), true,
                                   c.maximum >= 0 ? new YValueDouble(0.0, 1.0, c.maximum) : nullptr, true);
        YTracker* tracker = &control;
        tracker->SetSize(180, 20);
        const Picture picture = Paint(style, *tracker, 1);
        EXPECT_EQ(control.paints, 1);  // between the selection and the pointers
        const YPixelRect field = style.GetTrackerRect(*tracker);
        ASSERT_FALSE(field.IsEmpty());
        EXPECT_EQ(picture.At(field.left + 1, 5), kField) << c.value;
        EXPECT_EQ(picture.At(field.right, 19), kField) << c.value;
        // The selection between the value pixels, the track outside it, pointers 6 wide
        // centred on each value across the 4-pixel track band (rows 8 .. 11).
        if (c.wideSelection) {
            EXPECT_EQ(picture.At((c.selectionLeft + c.selectionRight) / 2, 8), kThumb) << c.value;
        }
        EXPECT_EQ(picture.At(c.selectionRight + 4, 8), kTrack) << c.value;
        EXPECT_EQ(picture.At(field.left - 1, 9), kTrack) << c.value;
        const YPixelRect pointer = picture.Find(kPointer, {180, 20});
        EXPECT_EQ(pointer.top, 8) << c.value;
        EXPECT_EQ(pointer.bottom, 11) << c.value;
        EXPECT_EQ(pointer.right, c.selectionRight + 2) << c.value;
        EXPECT_EQ(pointer.left, (c.maximum >= 0 ? c.selectionLeft : c.selectionRight) - 3) << c.value;
    }
}

TEST_F(TexturedKnobsTest, KnobPixelsFramesPointerAndCentre) {
    // A strip of 10 square frames 20 wide, frame k of colour 0xFF0000k0 + red k; a 4 x 4 pointer.
    std::vector<uint32_t> strip;
    for (uint32_t k = 0; k < 10; ++k)
        for (int32_t i = 0; i < 400; ++i) strip.push_back(0xFF000000u | ((k * 20 + 40) << 16) | 0x30);
    Package package = Minimal();
    package.resources["body"] = styletest::TgaOf(20, 200, strip);
    AddTga(package, "centre", 20, 20, 0xFF10E0E0);
    AddTga(package, "pointer", 4, 4, kPointer);
    YXmlNode& knob = Element(package, "knob");
    AddImage(Child(knob, "image"), "body");
    Set(knob, "hascenterimage", 1);
    AddImage(Child(knob, "imagecenter"), "centre");
    Set(knob, "enablepointer", 1);
    AddImage(Child(knob, "selector"), "pointer");
    Set(knob, "valuealpha", 0);
    Load(style, package);
    ASSERT_EQ(style.knob.hascenter, 1);

    struct Case {
        double value, origin;
        uint32_t body;
        YPixelRect pointer;
    } cases[] = {
        // Body 10 .. 29 x 0 .. 19, centre (19, 9); the pointer 4 x 4 at half the radius:
        // 0 lower left, 0.5 straight above, 1 lower right; frame lround(9 v).
        {0.0, 0.0, 0xFF280030, {13, 11, 16, 14}},
        {0.5, 0.0, 0xFF8C0030, {17, 2, 20, 5}},
        {1.0, 0.0, 0xFFDC0030, {21, 11, 24, 14}},
        // A value whose arc starts at 0.5 shows the centre image at every value.
        {0.2, 0.5, 0xFF10E0E0, {12, 6, 15, 9}},
    };
    for (const Case& c : cases) {
        auto* value = new YValueDouble(0.0, 1.0, c.value);
        value->origin = c.origin;
        Counting<YKnob> control(nullptr, "k", value, true);
        control.SetSize(40, 20);
        const Picture picture = Paint(style, control, 1);
        EXPECT_DOUBLE_EQ(style.knob.value, c.value);
        EXPECT_DOUBLE_EQ(style.knob.arcorigin, c.origin);
        EXPECT_EQ(picture.At(10, 0), c.body) << c.value;
        EXPECT_EQ(picture.At(29, 19), c.body) << c.value;
        EXPECT_EQ(picture.Find(kPointer, {40, 20}), c.pointer) << c.value;
    }
}

TEST_F(TexturedKnobsTest, StateChoiceOfTrackerAndKnobParts) {
    Load(style, solidtest::SolidPackage());
    Counting<YTracker> tracker(nullptr, "t", new YValueDouble(0.0, 1.0, 0.5), true);
    tracker.SetSize(100, 20);
    Counting<YKnob> knob(nullptr, "k", new YValueDouble(0.0, 1.0, 0.5), true);
    knob.SetSize(40, 20);
    const struct {
        uint8_t flags;
        int32_t state;
    } cases[] = {{0, 6}, {1, 0}, {1 | 2, 1}, {1 | 4, 2}, {1 | 2 | 4, 3}, {1 | 8, 4}, {1 | 8 | 4, 5}};
    for (const auto& c : cases) {
        // The selection runs to 0 + trunc(99 x 0.5) = 49, the track beyond it.
        const Picture bar = Paint(style, tracker, c.flags);
        EXPECT_EQ(bar.At(10, 10), solidtest::SolidColour("tracker", "selector", c.state)) << int(c.flags);
        EXPECT_EQ(bar.At(49, 0), solidtest::SolidColour("tracker", "selector", c.state)) << int(c.flags);
        EXPECT_EQ(bar.At(50, 19), solidtest::SolidColour("tracker", "image", c.state)) << int(c.flags);
        EXPECT_EQ(bar.At(99, 10), solidtest::SolidColour("tracker", "image", c.state)) << int(c.flags);
        // The 8 x 8 body centred: x 16 .. 23, y 6 .. 13 (its lower half carries the value text).
        const Picture body = Paint(style, knob, c.flags);
        EXPECT_EQ(body.At(16, 6), solidtest::SolidColour("knob", "image", c.state)) << int(c.flags);
        EXPECT_EQ(body.At(23, 6), solidtest::SolidColour("knob", "image", c.state)) << int(c.flags);
        EXPECT_NE(body.At(15, 9), solidtest::SolidColour("knob", "image", c.state)) << int(c.flags);
    }
}
