/*
 * Exercises the piano keyboard through painting, injected input and direct calls: size, key
 * layout, colours, presses, hover, zoom, scrolling and the binding of its note. Tests that aim at
 * a key paint first, because painting lays out the key rectangles, and then use a rectangle's
 * centre as a mouse position or a pixel to compare. Input also runs the global event queue, so the
 * counters have seen a posted event by the next line. The expected widths and scroll positions
 * rest on 112 units for an octave of 12 keys, multiplied by the zoom and cut to whole pixels.
 */
#include "gui/widgets/values/piano_keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/events/event_queue.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/values/zoomer.h"
#include "gui/window/input_event.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using widgettest::ChangeCounter;

namespace {

// Counts each PressEvent raised after its construction, whether or not the press hit a key or
// changed the note. ChangeCounter beside it shows the difference.
class PressCounter : public YEventReceiver {
public:
    explicit PressCounter(YPianoKeyboard& piano) { piano.PressEvent.Connect(this, &PressCounter::Count); }
    void Count(YEventArgs24&) { ++count; }
    int count = 0;
};

class PianoTest : public widgettest::WidgetTest {
protected:
    PianoTest() { window = MakeWindow(kWindowWidth, 120); }

    YPianoKeyboard* Make(PianoScrollMode mode, int32_t width = 600, int32_t notes = 128) {
        // Placed at (0, 0) of the window, so the keyboard's own coordinates, the window's and
        // those of the painted bitmap agree. The number of keys and the size are set before the
        // layout calls, which work from them.
        auto* piano = new YPianoKeyboard(window, "Piano", mode);
        piano->noteCount = notes;
        piano->SetPosition(0, 0);
        piano->SetSize(width, 80);
        window->LayoutWindow();
        piano->ArrangeTree();
        return piano;
    }
    // The piano's paint into a bitmap of the window's size; also lays the keys out.
    std::vector<uint32_t> Painted(YPianoKeyboard* piano) {
        YBitmap bitmap;
        bitmap.CreateSystemBitmap({kWindowWidth, 120});
        // A known opaque background: pixels the keyboard leaves unpainted are equal in every
        // picture and cannot pass for a difference.
        std::fill(bitmap.Pixels(), bitmap.Pixels() + kWindowWidth * 120, 0xFF000000u);
        YDrawerToYBitmap drawer(*piano);
        drawer.SetTarget(&bitmap);
        piano->Paint(drawer);
        // Copied out, because the bitmap is destroyed on return.
        return std::vector<uint32_t>(bitmap.Pixels(), bitmap.Pixels() + kWindowWidth * 120);
    }
    // Reads the middle pixel, away from the key's borders, with the window width as the row
    // length: a rectangle from (10, 40) to (20, 60) gives 50 * 1400 + 15 = 70015. An empty
    // rectangle ending at -1 would read pixel 0, so pass only keys that have a lower part.
    static uint32_t PixelIn(const std::vector<uint32_t>& pixels, const YPixelRect& r) {
        return pixels[static_cast<size_t>((r.top + r.bottom) / 2) * kWindowWidth + (r.left + r.right) / 2];
    }
    void Input(int32_t kind, YPixelPoint at, uint8_t modifiers = 0, int32_t wheel = 0) {
        Inject(window, kind, at.x, at.y, 0, modifiers, wheel);
        // Press and change events are posted, not raised at once; without this a count would lag
        // behind the input.
        GlobalEventQueue().ExecutePending();
    }
    static YPixelPoint Centre(const YPixelRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    static constexpr int32_t kWindowWidth = 1400;
    YControl* window = nullptr;
};

}  // namespace

TEST_F(PianoTest, ContentSizeAndBorderButtons) {
    YPianoKeyboard* piano = Make(PianoScrollMode::BorderButtons);
    int32_t w = 0, h = 0;
    piano->GetContentSize(w, h);
    EXPECT_EQ(w, 1194);  // 128 x 112 / 12 at zoom 1 and scale 1
    EXPECT_EQ(h, 56);
    // Zoom is applied before the division is cut to whole pixels: 128 * 224 / 12 = 2389, one more
    // than twice 1194.
    piano->zoom.Set(2);
    piano->GetContentSize(w, h);
    EXPECT_EQ(w, 2389);
    ASSERT_NE(piano->LeftButton(), nullptr);
    ASSERT_NE(piano->RightButton(), nullptr);
    EXPECT_EQ(piano->LeftStep(), -piano->StyleInstance().ScaleX(55));
    EXPECT_EQ(piano->RightStep(), piano->StyleInstance().ScaleX(55));
    EXPECT_TRUE(piano->LeftButton()->useParentHelp);
    EXPECT_EQ(piano->Zoomer(), nullptr);
    YPianoKeyboard* zoomed = Make(PianoScrollMode::ZoomerOnly);
    zoomed->GetContentSize(w, h);
    // In this mode the keys do not ask for their full length; the width is a bare 1.
    EXPECT_EQ(w, 1);
    ASSERT_NE(zoomed->Zoomer(), nullptr);
    EXPECT_EQ(zoomed->Zoomer()->Name(), YString("Zoomer"));
}

TEST_F(PianoTest, OctaveLabelsAndTheLastOctave) {
    YPianoKeyboard* piano = Make(PianoScrollMode::Fit, 1300);
    Painted(piano);
    EXPECT_EQ(piano->OctaveLabel(0), YString("C-1"));
    EXPECT_EQ(piano->OctaveLabel(10), YString("C9"));
    // 128 keys are ten full octaves and eight keys more, hence eleven strips. Labels run one below
    // the octave's index, so index 10 reads C9. The check is fatal because back() needs a strip.
    ASSERT_EQ(piano->LabelStrips().size(), 11u);
    // The last octave holds C to G; its strip ends at G's lower right edge.
    EXPECT_EQ(piano->LabelStrips().back().right, piano->LowerKeyRects()[127].right);
    EXPECT_EQ(127 % 12, 7);
    // Black keys have no lower part; B and the next C are two units apart.
    const YPixelRect empty{0, 0, -1, -1};
    EXPECT_EQ(piano->LowerKeyRects()[1].right, empty.right);
    EXPECT_GE(piano->LowerKeyRects()[12].left - piano->LowerKeyRects()[11].right, 2);
}

TEST_F(PianoTest, CKeysAreGreyOnlyFromThirteenKeys) {
    for (int32_t notes : {12, 13}) {
        YPianoKeyboard* piano = Make(PianoScrollMode::Fit, 600, notes);
        // A current note on key 0 or 2 would be coloured and spoil the comparison of C with D; -1
        // matches no key.
        piano->note.Set(-1);  // no current note
        const std::vector<uint32_t> pixels = Painted(piano);
        const uint32_t c = PixelIn(pixels, piano->LowerKeyRects()[0]);
        const uint32_t d = PixelIn(pixels, piano->LowerKeyRects()[2]);
        if (notes == 12) EXPECT_EQ(c, d);
        else EXPECT_NE(c, d);
        // Removed so that the second round lays out the window with one keyboard in it.
        delete piano;
    }
}

TEST_F(PianoTest, MarkedHighlightedAndCurrentKeysTakeTheirColours) {
    YPianoKeyboard* piano = Make(PianoScrollMode::Fit, 1300);
    piano->markedColour.colour = 0xFFFF0000;
    piano->highlightColour.colour = 0xFF00FF00;
    piano->bothColour.colour = 0xFF0000FF;
    piano->note.Set(-1);
    // The reference picture, taken with the colours set but no key marked, highlighted or current.
    const std::vector<uint32_t> plain = Painted(piano);
    uint8_t marked[128] = {}, highlighted[128] = {};
    // Key 2 is only marked, key 5 only highlighted and key 4 both, so each of the three colours
    // has a key of its own.
    marked[2] = marked[4] = 1;
    highlighted[4] = highlighted[5] = 1;
    piano->marked = marked;
    piano->highlighted = highlighted;
    const std::vector<uint32_t> shown = Painted(piano);
    const auto at = [&](const std::vector<uint32_t>& p, int32_t key) { return PixelIn(p, piano->LowerKeyRects()[key]); };
    EXPECT_EQ(at(shown, 0), at(plain, 0));
    for (int32_t key : {2, 4, 5}) EXPECT_NE(at(shown, key), at(plain, key)) << key;
    EXPECT_NE(at(shown, 2), at(shown, 4));
    EXPECT_NE(at(shown, 4), at(shown, 5));
    // The single-note model marks the current note alike.
    piano->marked = nullptr;
    piano->highlighted = nullptr;
    piano->note.Set(2);
    // With both arrays gone, the current note must give the very pixel that the marked key gave.
    EXPECT_EQ(at(Painted(piano), 2), at(shown, 2));
}

TEST_F(PianoTest, PressesPostPressEventAndOnlyChangesPostTheChangeEvent) {
    YPianoKeyboard* piano = Make(PianoScrollMode::Fit, 1300);
    // Needed before any rectangle is used below, since the paint lays the keys out.
    Painted(piano);
    PressCounter presses(*piano);
    ChangeCounter changes(*piano);
    // In the label strip: no key.
    Input(InputEvent::kLeftDown, Centre(piano->LabelStrips()[0]));
    EXPECT_EQ(presses.count, 1);
    EXPECT_EQ(changes.count, 0);
    Input(InputEvent::kLeftDown, Centre(piano->KeyRects()[5]));
    EXPECT_EQ(piano->note.Get(), 5);
    EXPECT_EQ(presses.count, 2);
    EXPECT_EQ(changes.count, 1);
    Input(InputEvent::kLeftDown, Centre(piano->LowerKeyRects()[5]));  // the current note again
    EXPECT_EQ(presses.count, 3);
    EXPECT_EQ(changes.count, 1);
    // With a marked array a press toggles the key.
    uint8_t marked[128] = {};
    // From here on a press flips the key's entry in the array and leaves the note at 5. Key 6 is
    // pressed once and ends at 1, key 7 twice and ends at 0; these three flips raise the change
    // count from 1 to 4.
    piano->marked = marked;
    Input(InputEvent::kLeftDown, Centre(piano->KeyRects()[6]));
    Input(InputEvent::kLeftDown, Centre(piano->KeyRects()[7]));
    Input(InputEvent::kLeftDown, Centre(piano->KeyRects()[7]));
    EXPECT_EQ(marked[6], 1);
    EXPECT_EQ(marked[7], 0);
    EXPECT_EQ(changes.count, 4);
    EXPECT_EQ(piano->note.Get(), 5);
    // Hover follows the mouse.
    Input(InputEvent::kMove, Centre(piano->KeyRects()[9]));
    EXPECT_EQ(piano->HoverKey(), 9);
    Input(InputEvent::kLeave, {0, 0});
    EXPECT_EQ(piano->HoverKey(), -1);
}

TEST_F(PianoTest, ZoomStaysWithinOneToSixteen) {
    YPianoKeyboard* piano = Make(PianoScrollMode::ZoomerWithButtons);
    YEventArgs24 args;
    // Twenty calls are more than the 15 single steps between 1 and 16, so both loops run into
    // their limit. The second leaves the zoom at 1, the start for the wheel.
    for (int32_t i = 0; i < 20; ++i) piano->OnZoomIn(args);
    EXPECT_EQ(piano->zoom.Get(), 16);
    for (int32_t i = 0; i < 20; ++i) piano->OnZoomOut(args);
    EXPECT_EQ(piano->zoom.Get(), 1);
    // Ctrl and the wheel zoom through the zoomer.
    Input(InputEvent::kWheel, {100, 20}, InputEvent::kCtrl, 120);
    EXPECT_EQ(piano->zoom.Get(), 2);
    Input(InputEvent::kWheel, {100, 20}, InputEvent::kCtrl, -120);
    EXPECT_EQ(piano->zoom.Get(), 1);
}

TEST_F(PianoTest, WheelAndBorderButtonsScroll) {
    YPianoKeyboard* piano = Make(PianoScrollMode::BorderButtons);
    // One notch of 120 scrolls 20, so 240 gives 40. The turn of -1200 further down would take off
    // 200 from 60 and stops at 0.
    Input(InputEvent::kWheel, {300, 20}, 0, 240);
    EXPECT_EQ(piano->scroll.Get(), 40);
    Input(InputEvent::kWheel, {300, 20}, 0, 60);  // less than a notch: one step
    EXPECT_EQ(piano->scroll.Get(), 60);
    Input(InputEvent::kWheel, {300, 20}, 0, -1200);
    EXPECT_EQ(piano->scroll.Get(), 0);
    YEventArgs32B click;
    // The handler tells the direction from the sender alone, so the click is made by hand with the
    // button filled in.
    click.sender = piano->RightButton();
    piano->OnBorderButton(click);
    EXPECT_EQ(piano->scroll.Get(), 55);
    click.sender = piano->LeftButton();
    piano->OnBorderButton(click);
    EXPECT_EQ(piano->scroll.Get(), 0);
    // The end: the last position shows the keyboard's right edge.
    const int32_t width = piano->ClientRect().right - piano->ClientRect().left + 1;
    piano->SetScrollPosition(5000);
    EXPECT_EQ(piano->scroll.Get(), 1194 - width);
    // A note out of view is centred.
    piano->SetScrollPosition(0);
    piano->ScrollToNote(80);
    // Key 80 starts at 112 * 80 / 12 = 746, outside the view at scroll 0. Half the width is taken
    // off to centre it; with a width of 600 that would be 446. Key 81 starts at 756, so it is
    // visible and the position stays.
    EXPECT_EQ(piano->scroll.Get(), 112 * 80 / 12 - width / 2);
    piano->ScrollToNote(81);  // already in view
    EXPECT_EQ(piano->scroll.Get(), 112 * 80 / 12 - width / 2);
}

// At 1300 the control exceeds the 1194 of the keys. The last position, keys less width, would be
// negative and has to be held at 0.
TEST_F(PianoTest, WiderThanTheKeyboardEveryPositionIsZero) {
    YPianoKeyboard* piano = Make(PianoScrollMode::BorderButtons, 1300);
    for (int32_t p : {0, 10, 500, 5000}) {
        piano->SetScrollPosition(p);
        EXPECT_EQ(piano->scroll.Get(), 0) << p;
    }
}

TEST_F(PianoTest, FitModeNeverScrolls) {
    YPianoKeyboard* piano = Make(PianoScrollMode::Fit);
    Painted(piano);
    // A copy, because the second paint lays the keys out again in the same list.
    const std::vector<YPixelRect> before = piano->KeyRects();
    Input(InputEvent::kWheel, {300, 20}, 0, 480);
    piano->ScrollToNote(120);
    piano->SetScrollPosition(300);
    EXPECT_EQ(piano->scroll.Get(), 0);
    Painted(piano);
    ASSERT_EQ(piano->KeyRects().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(piano->KeyRects()[i].left, before[i].left) << i;
    // Stretched over the whole width.
    EXPECT_EQ(before.front().left, piano->ClientRect().left);
}

TEST_F(PianoTest, NoteRecordsBindStoreOrReturn) {
    YPianoKeyboard* piano = Make(PianoScrollMode::BorderButtons);
    int32_t outside = 80;
    // Binding makes the note read and write the local variable, which must therefore outlive the
    // binding; true also asks to scroll to the note.
    piano->SetNoteValue(YValueRecord<int32_t>::Bound(&outside), true);
    EXPECT_EQ(piano->note.Get(), 80);
    const int32_t width = piano->ClientRect().right - piano->ClientRect().left + 1;
    EXPECT_EQ(piano->scroll.Get(), 112 * 80 / 12 - width / 2);  // scrolled into view
    // A record holding a plain value does not replace the binding: 64 is written through it into
    // the variable.
    piano->SetNoteValue(YValueRecord<int32_t>::Of(64), false);
    EXPECT_EQ(outside, 64);
    // An empty record puts the note back to 0.
    piano->SetNoteValue(YValueRecord<int32_t>{}, false);
    EXPECT_EQ(piano->note.Get(), 0);
    YXmlNode help(YString("help"));
    piano->GetHelp(help);
    EXPECT_EQ(help.CountSubItems(YString("controlitem")), 2);
}
