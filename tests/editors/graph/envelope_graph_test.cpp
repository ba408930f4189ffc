/*
 * Checks the envelope graph as an object and as an editor: who owns the envelope, which points an
 * action applies to, presets and help, and how mouse, touch, wheel and key input change the
 * points. Input is sent at pixels worked out from envelope values, then the points, the drag state
 * of the pointer or the recorded menu calls are compared. A press picks the kind of drag and the
 * point it holds, moves act on that state, and the release ends it, so most editing tests follow
 * that order. Positions that went through a pixel are compared with a tolerance.
 */
#include "tests/editors/graph/envelope_graph_test.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/containers/hashed_name.h"
#include "graphics/bitmap/bitmap.h"
#include "tests/gui/markup/markup_test_drawer.h"
#include "core/text/utf8_codec.h"
#include "core/base/lock.h"
#include "gui/control/control_help.h"
#include "io/text/variant.h"
#include "platform/display/headless_server.h"
#include "xml/dom/xml_exchange.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

using audio::EnvelopePoint;
using audio::YEnvelope;

// Listens to the Changed event and keeps a list entry for each call, so a test can check the
// number and order of events as well as their content.
struct ChangeCounter : YEventReceiver {
    void On(YEventArgs32& args) {
        // The second value of the event is the index of the changed point, or -1 when the whole
        // envelope changed.
        indices.push_back(static_cast<int32_t>(args.value2));
        senders.push_back(args.sender);
        // Notes whether the lock was held while the event ran. Without a lock nothing is added, so
        // heldExclusively stays empty in tests that do not set one.
        if (lock != nullptr) heldExclusively.push_back(lock->ExclusiveDepth() > 0);
    }
    std::vector<int32_t> indices;
    std::vector<void*> senders;
    std::vector<bool> heldExclusively;
    YRecursiveLock* lock = nullptr;
};

// ---- the object ----

TEST_F(EnvelopeGraphTest, ConstructionAndOwnership) {
    EXPECT_EQ(graph.flags & 0x7F, 0x73 | 0x10);
    EXPECT_TRUE(graph.OwnsEnvelope());
    EXPECT_EQ(graph.MaxPoints, 2147483647);
    // HitIndex -1 means that the pointer holds nothing. A high slot is read to show that the start
    // values are not limited to the mouse's slot 0.
    EXPECT_EQ(graph.Pointers[15].HitIndex, -1);
    EXPECT_EQ(graph.Pointers[15].Kind, YEnvelopeGraph::MovePoint);

    // The foreign envelope is created outside the inner block so that it outlives the graph, and
    // its values can be read after the graph is destroyed.
    auto foreign = std::make_unique<YEnvelope>();
    foreign->ResetToLine(0.2, 0.8);
    {
        YEnvelopeGraph other;
        other.SetEnvelope(foreign.get(), false);
        EXPECT_FALSE(other.OwnsEnvelope());
        other.CreateOwnEnvelope();  // lets go of the foreign envelope without deleting it
        EXPECT_NE(other.Envelope(), foreign.get());
        // Attached once more so that the graph is destroyed while it refers to an envelope it does
        // not own. This also makes it give up the one it created itself.
        other.SetEnvelope(foreign.get(), false);
    }
    ASSERT_EQ(foreign->Count(), 2);  // still alive and intact after the graph went
    EXPECT_DOUBLE_EQ(foreign->Point(1).Y, 0.8);
}

TEST_F(EnvelopeGraphTest, OverrideUnitsGiveTheEditorIntegerAxes) {
    struct Case {
        int32_t units;
        bool axis;
    };
    // Integer axes exist for 3 to 100 units. The cases are the two limits and the nearest values
    // outside them; as 2 and 101 come first, the axes are seen to be absent before any was made.
    for (const Case c : {Case{2, false}, Case{101, false}, Case{3, true}, Case{100, true}}) {
        Env().OverrideUnitsX = c.units;
        Env().OverrideUnitsY = c.units;
        graph.UpdateAxisOverrides(*editor);
        ASSERT_EQ(editor->XAxisOverride != nullptr, c.axis) << c.units;
        ASSERT_EQ(editor->YAxisOverride != nullptr, c.axis) << c.units;
        if (c.units == 3) {
            // Three units give three marks counted from 1, so mark 0 reads "1" and mark 2 reads
            // "3".
            ASSERT_EQ(editor->XAxisOverride->MarkCount(), 3);
            EXPECT_EQ(ToNative(editor->XAxisOverride->MarkText(0)), "1");
            EXPECT_EQ(ToNative(editor->XAxisOverride->MarkText(2)), "3");
        }
    }
    EXPECT_NE(editor->AxisLock, nullptr);
}

TEST_F(EnvelopeGraphTest, TargetPointsAreTheSelectionOrEveryPoint) {
    SetPoints({{0, 0}, {0.5, 1}, {1, 0}});
    // The list starts with an entry on purpose: the result must replace it, otherwise point 0
    // would appear twice.
    EnvelopePointList list{&P(0)};
    graph.CollectTargetPoints(list);
    EXPECT_EQ(list, (EnvelopePointList{&P(0), &P(1), &P(2)}));
    // One selected point is enough to narrow the targets from all points to the selection.
    P(1).Flags |= audio::Selected;
    graph.CollectTargetPoints(list);
    EXPECT_EQ(list, (EnvelopePointList{&P(1)}));
}

TEST_F(EnvelopeGraphTest, SmoothingLimits) {
    SetPoints({{0, 0}, {1, 0}, {3, 0}});
    Env().MaxX = 3;
    for (EnvelopePoint* p : Env().Points) p->Flags &= ~audio::Proportional;
    struct Case {
        int32_t index;
        bool proportional;
        int32_t mode;
        double left, right;
    };
    // A proportional point uses the smaller half gap on both sides: 1 - 0.5 and 1 + 0.5. In bells
    // mode the neighbours do not count; the reach is 20 % of the range 3, which gives 1 - 0.6 =
    // 0.4 and 1 + 0.6 = 1.6.
    const Case cases[] = {
        {0, false, audio::ModeNormal, -0.5, 0.5}, {1, false, audio::ModeNormal, 0.5, 2.0},
        {2, false, audio::ModeNormal, 2.0, 4.0},  {1, true, audio::ModeNormal, 0.5, 1.5},
        {0, true, audio::ModeNormal, -0.5, 0.5},  {1, false, audio::ModeBells, 0.4, 1.6},
    };
    for (const Case& c : cases) {
        Env().Mode = c.mode;
        // Set or cleared for each case, so that no case inherits the flag from the one before.
        P(c.index).Flags = c.proportional ? (P(c.index).Flags | audio::Proportional)
                                          : (P(c.index).Flags & ~audio::Proportional);
        double l = 0, r = 0;
        GetSmoothingLimits(Env(), c.index, l, r);
        EXPECT_NEAR(l, c.left, 1e-12) << c.index << " " << c.mode;
        EXPECT_NEAR(r, c.right, 1e-12) << c.index << " " << c.mode;
    }
}

TEST_F(EnvelopeGraphTest, DragNotificationsFollowTheReportSetting) {
    SetPoints({{0, 0}, {0.5, 1}, {1, 0}});
    ChangeCounter counter;
    Env().Changed.Connect(&counter, &ChangeCounter::On);
    YEnvelopeGraph::PointerDragState state;
    state.HitIndex = 1;
    // Dragging a line moves the points at both its ends, so HitIndex 1 reports 1 and 2.
    state.Kind = YEnvelopeGraph::MoveLine;
    graph.NotifyDragChange(state);
    EXPECT_EQ(counter.indices, (std::vector<int32_t>{1, 2}));
    // The event belongs to the envelope, but the graph names itself as sender.
    EXPECT_EQ(counter.senders[0], static_cast<void*>(&graph));
    counter.indices.clear();
    P(0).Flags |= audio::Selected;
    P(2).Flags |= audio::Selected;
    // For a selection drag the selected points are reported and HitIndex, still 1, is left out.
    state.Kind = YEnvelopeGraph::MoveSelection;
    graph.NotifyDragChange(state);
    EXPECT_EQ(counter.indices, (std::vector<int32_t>{0, 2}));
    counter.indices.clear();

    graph.ReportEachChange = false;
    // Starts at the largest int32_t to show the wrap: one step further gives 0x80000000. The stamp
    // moves on even though no event is raised, and the event is marked as owed.
    Env().ChangeStamp = 2147483647;
    graph.NotifyDragChange(state);
    EXPECT_TRUE(counter.indices.empty());
    EXPECT_TRUE(state.ChangeOwed);
    EXPECT_EQ(Env().ChangeStamp, static_cast<int32_t>(0x80000000u));
    graph.NotifyAllChanged();
    // From the negative value the stamp goes to 0, not one further. The event comes with index -1
    // although ReportEachChange is off.
    EXPECT_EQ(Env().ChangeStamp, 0);
    EXPECT_EQ(counter.indices, (std::vector<int32_t>{-1}));
}

// ---- presets ----

TEST_F(EnvelopeGraphTest, PresetSaveWritesTheRangeAndLoadNotifiesAfterTheLock) {
    YRecursiveLock lock;
    Env().Lock = &lock;
    // The range is widened before the points are set, as the last one lies at x = 2.
    Env().MaxX = 2;
    SetPoints({{0, 0.25}, {2, 0.75}});
    YXmlNode preset(YString("preset"));
    ASSERT_TRUE(graph.PresetTarget().SavePreset(&preset, 0, nullptr, true, YString()));
    EXPECT_DOUBLE_EQ(preset.GetRequiredAttribute(YHashedName::FromLiteral("maxx")).ToDouble(), 2.0);
    EXPECT_DOUBLE_EQ(preset.GetRequiredAttribute(YHashedName::FromLiteral("miny")).ToDouble(), 0.0);

    // Different points and a different count, so the two points found after loading can only come
    // from the preset.
    SetPoints({{0, 0}, {1, 1}, {2, 0}});
    ChangeCounter counter;
    counter.lock = &lock;
    Env().Changed.Connect(&counter, &ChangeCounter::On);
    ASSERT_TRUE(graph.PresetTarget().LoadPreset(&preset, nullptr));
    ASSERT_EQ(Env().Count(), 2);
    EXPECT_DOUBLE_EQ(P(1).Y, 0.75);
    EXPECT_EQ(counter.indices, (std::vector<int32_t>{-1}));
    // One event and the lock no longer held: listeners run after loading has let go of it, so they
    // do not run inside the graph's exclusive section.
    EXPECT_EQ(counter.heldExclusively, (std::vector<bool>{false}));
    // The lock is local to this test, and the envelope would otherwise keep a pointer to it after
    // the test returns.
    Env().Lock = nullptr;
}

TEST_F(EnvelopeGraphTest, PresetIconLeavesThePresetMarkAsItWas) {
    SetPoints({{0, 0}, {1, 1}});
    YXmlNode root(YString("presets"));
    YXmlNode* preset = root.AddChild(YString("preset"));
    ASSERT_TRUE(graph.PresetTarget().SavePreset(preset, 0, nullptr, true, YString()));
    // Tried with the mark off and on. Code that simply set or cleared it after making the icon
    // would pass one of the two rounds and fail the other.
    for (const bool before : {false, true}) {
        SetPresetDocument(root, before);
        YCaptionRef caption;
        graph.SetPresetControl(editor);
        ASSERT_TRUE(graph.PresetTarget().GetPresetName(preset, caption));
        EXPECT_EQ(IsPresetDocument(root), before);
        ASSERT_NE(caption.Get(), nullptr);
        EXPECT_NE(caption.Get()->flags & YCaptionContent::kHasImage, 0);
    }
}

TEST_F(EnvelopeGraphTest, HelpHasSixItemsOnlyWhenEditable) {
    YXmlNode help(YString("help"));
    graph.GetHelp(help);
    EXPECT_EQ(ToNative(HelpAttribute(help, "controlname")), "Envelope graph");
    std::vector<std::string> items;
    for (YXmlNode* item = help.FirstChild(); item != nullptr; item = item->NextSibling())
        items.push_back(ToNative(item->Value().ToString()));
    ASSERT_EQ(items.size(), 6u);
    // With start position 0, rfind can match only at the very beginning, so this tests for a
    // prefix.
    EXPECT_EQ(items[0].rfind("<control>Left mouse button</control> can be used", 0), 0u);
    EXPECT_EQ(items[5],
              "<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes all selected points.");

    // A graph that cannot be edited adds nothing at all to the help node, not even the control
    // name.
    graph.flags &= ~YGraphObjectBase::kInteractive;
    YXmlNode none(YString("help"));
    graph.GetHelp(none);
    EXPECT_EQ(none.FirstChild(), nullptr);
    EXPECT_TRUE(HelpAttribute(none, "controlname").IsEmpty());
}

// ---- editing ----

TEST_F(EnvelopeGraphTest, DoubleClickInsertsGrabbedThenDeletes) {
    SetPoints({{0, 0}, {1, 0}});
    // Both end points are fixed in x, and the new point has to land between them at index 1.
    P(0).Flags |= audio::FixedX;
    P(1).Flags |= audio::FixedX;
    const int32_t x = X(0.5), y = Y(0.8);
    Send(InputEvent::kLeftDoubleClick, x, y);
    ASSERT_EQ(Env().Count(), 3);
    EXPECT_NEAR(P(1).Y, 0.8, 0.01);
    // The double click leaves the new point held as if it had been pressed, which is why the next
    // move drags it without another press.
    EXPECT_EQ(graph.Pointers[0].Kind, YEnvelopeGraph::MovePoint);
    EXPECT_EQ(graph.Pointers[0].HitIndex, 1);
    Send(InputEvent::kMove, x, Y(0.6), 0);  // still held: the new point follows
    EXPECT_NEAR(P(1).Y, 0.6, 0.01);
    Send(InputEvent::kLeftUp, x, Y(0.6));

    // With three points and a minimum of three, the double click must not delete. Once the minimum
    // is 0, the same click brings the count down to two.
    graph.MinPoints = 3;
    Send(InputEvent::kLeftDoubleClick, X(P(1).X), Y(P(1).Y));
    EXPECT_EQ(Env().Count(), 3);  // at MinPoints: the smoothing controller is cleared instead
    graph.MinPoints = 0;
    Send(InputEvent::kLeftDoubleClick, X(P(1).X), Y(P(1).Y));
    EXPECT_EQ(Env().Count(), 2);
}

TEST_F(EnvelopeGraphTest, DoubleClickOnALineInsertsOnTheCurve) {
    SetPoints({{0, 0}, {1, 1}});
    for (EnvelopePoint* p : Env().Points) p->Type = audio::PointFree1;  // a straight line
    const int32_t x = X(0.3);
    // Rounded to the nearest pixel row so that the click hits the line itself and not the space
    // beside it.
    const int32_t y = static_cast<int32_t>(std::lround(graph.YToPixel(0.3)));
    Send(InputEvent::kLeftDoubleClick, x, y);
    ASSERT_EQ(Env().Count(), 3);
    // The value is taken from the curve at the clicked x, not from the pixel row. That is why the
    // tolerance can be 1e-9, where a value read from the row would be off by up to part of a
    // pixel.
    EXPECT_NEAR(P(1).Y, graph.PixelToX(*editor, x, false), 1e-9);  // y = x on the line
}

// A wheel notch is 120. Half a notch adds 0.05, and two notches add no more than 0.1, so a single
// message is capped. Turning back from 0 stays at 0.
TEST_F(EnvelopeGraphTest, WheelChangesSmoothing) {
    SetPoints({{0, 0.5}, {0.5, 0.5}, {1, 0.5}});
    struct Case {
        int32_t delta;
        bool lockSides;
        double x1, x2;
    };
    for (const Case c :
         {Case{60, false, 0.05, 0.05}, Case{240, false, 0.1, 0.1}, Case{-120, false, 0, 0}, Case{240, true, 0.1, 0.1}}) {
        P(1).SmoothX1 = 0;
        // With locked sides the right value starts at 0.7 and must end at 0.1 like the left one,
        // which shows that it is copied and not raised by the same step.
        P(1).SmoothX2 = c.lockSides ? 0.7 : 0;
        P(1).Flags = c.lockSides ? (P(1).Flags | audio::LockSides) : (P(1).Flags & ~audio::LockSides);
        Send(InputEvent::kWheel, X(0.5), Y(0.5), 0, 0, c.delta);
        EXPECT_NEAR(P(1).SmoothX1, c.x1, 1e-12) << c.delta;
        EXPECT_NEAR(P(1).SmoothX2, c.x2, 1e-12) << c.delta;
    }
    // With Shift the wheel is not taken, so the event stays free for others.
    EXPECT_EQ(Offer(InputEvent::kWheel, X(0.5), Y(0.5), InputEvent::kShift, 0, 120), 0);
}

TEST_F(EnvelopeGraphTest, CurvatureDragClampsAndLeavesFlatDirections) {
    SetPoints({{0, 0.2}, {1, 0.2}});
    P(0).Type = audio::PointFree1;  // absolute curvature in both axes
    double cx = 0, cy = 0;
    // The circle is located before Curvature is set. Both points have the same y, so that value
    // does not move the circle vertically and the press still hits it.
    graph.GetCurvatureCircle(0, cx, cy);
    P(0).Curvature = 0.3;
    Send(InputEvent::kLeftDown, X(cx), Y(cy));
    ASSERT_EQ(graph.Pointers[0].Kind, YEnvelopeGraph::CurvatureDrag);
    Send(InputEvent::kMove, X(0.9), Y(0.9));
    // The place along the segment, 0 to 1, is read as a curvature from -1 to 1: 0.9 gives 2 * 0.9
    // - 1 = 0.8.
    EXPECT_NEAR(P(0).CurvatureX, 0.8, 0.02);
    EXPECT_DOUBLE_EQ(P(0).Curvature, 0.3);  // the segment is flat in y: nothing to read there
    EXPECT_TRUE(std::isfinite(P(0).Curvature));
    Send(InputEvent::kLeftUp, X(0.9), Y(0.9));

    P(1).Y = 0.9;
    P(0).CurvatureX = P(0).Curvature = 0;
    // The segment now has a height, so the circle has moved and its place must be asked for again.
    graph.GetCurvatureCircle(0, cx, cy);
    Send(InputEvent::kLeftDown, X(cx), Y(cy));
    // Far outside the plot in both directions: each curvature stops at 1.
    Send(InputEvent::kMove, 1000, -1000);
    EXPECT_DOUBLE_EQ(P(0).CurvatureX, 1.0);
    EXPECT_DOUBLE_EQ(P(0).Curvature, 1.0);
    Send(InputEvent::kLeftUp, 1000, -1000);
}

TEST_F(EnvelopeGraphTest, CtrlRightPressErasesOnlyAhead) {
    SetPoints({{0, 0}, {0.5, 0.5}, {0.502, 0.5}, {0.6, 0.5}, {1, 0}});
    const int32_t x = X(0.5);
    // The press is one pixel left of the point at 0.5. That point and the one at 0.502 fall into
    // the erased stretch, which leaves 5 - 2 = 3 points.
    Send(InputEvent::kRightDown, x - 1, Y(0.5), InputEvent::kCtrl);  // x - 1 .. x + 2
    EXPECT_EQ(Env().Count(), 3);
    EXPECT_DOUBLE_EQ(P(1).X, 0.6);
}

TEST_F(EnvelopeGraphTest, PenKeepsLockedAndSnappedPoints) {
    SetPoints({{0, 0}, {0.5, 0.2}, {1, 0}});
    P(1).Flags |= audio::Locked;
    // Start and end x are the same here, so the stroke covers a single column, the one that holds
    // the locked point.
    graph.DrawAt(*editor, 0, X(0.5), Y(0.9), X(0.5));
    ASSERT_EQ(Env().Count(), 3);    // nothing inserted where a point stays
    EXPECT_DOUBLE_EQ(P(1).Y, 0.2);  // and the locked point keeps its value

    P(1).Flags &= ~audio::Locked;
    Env().SnapToGridX = true;
    // With snapping on, the point already in this column takes the drawn value and no second one
    // is inserted beside it.
    graph.DrawAt(*editor, 0, X(0.5), Y(0.9), X(0.5));
    ASSERT_EQ(Env().Count(), 3);
    EXPECT_NEAR(P(1).Y, 0.9, 0.01);

    Env().SnapToGridX = false;
    graph.DrawAt(*editor, 0, X(0.25), Y(0.4), X(0.25));  // empty range: a point is inserted
    ASSERT_EQ(Env().Count(), 4);
    EXPECT_NEAR(P(1).Y, 0.4, 0.01);
    // Drawing does not grab the point it inserts, unlike a double click.
    EXPECT_EQ(graph.Pointers[0].HitIndex, -1);
}

TEST_F(EnvelopeGraphTest, RectangleSelectionWithAndWithoutShift) {
    SetPoints({{0, 0.5}, {0.3, 0.5}, {0.6, 0.5}, {1, 0.5}});
    for (EnvelopePoint* p : Env().Points) p->Flags &= ~audio::Proportional;
    P(0).Flags |= audio::Selected;
    const int32_t top = Y(0.9), bottom = Y(0.1);
    Send(InputEvent::kLeftDown, X(0.2), top);
    EXPECT_EQ(graph.Pointers[0].Kind, YEnvelopeGraph::SelectRect);
    // Without Shift the old selection is dropped at the press, before the rectangle has any size.
    EXPECT_FALSE(P(0).Has(audio::Selected));
    Send(InputEvent::kMove, X(0.4), bottom);
    Send(InputEvent::kLeftUp, X(0.4), bottom);
    EXPECT_EQ(Env().CountSelectedPoints(), 1);
    EXPECT_TRUE(P(1).Has(audio::Selected));

    // With Shift the selection is kept: point 1 lies outside this second rectangle and must stay
    // selected next to point 2.
    Send(InputEvent::kLeftDown, X(0.5), top, InputEvent::kShift);
    Send(InputEvent::kMove, X(0.7), bottom, InputEvent::kShift);
    Send(InputEvent::kLeftUp, X(0.7), bottom, InputEvent::kShift);
    EXPECT_TRUE(P(1).Has(audio::Selected));
    EXPECT_TRUE(P(2).Has(audio::Selected));
}

// The keys act on release; 0x41 is A and 0x2E is Delete. A plain A, or Delete with nothing
// selected, is not taken and returns 0.
TEST_F(EnvelopeGraphTest, KeysSelectAllAndDelete) {
    SetPoints({{0, 0}, {0.5, 0.5}, {1, 0}});
    EXPECT_EQ(Offer(InputEvent::kKeyUp, 0, 0, 0, 0x41), 0);
    EXPECT_EQ(Offer(InputEvent::kKeyUp, 0, 0, 0, 0x2E), 0);
    EXPECT_EQ(Offer(InputEvent::kKeyUp, 0, 0, InputEvent::kCtrl, 0x41), 1);
    EXPECT_EQ(Env().CountSelectedPoints(), 3);
    // A point fixed in x survives the deletion, so one of the three selected points is left.
    P(0).Flags |= audio::FixedX;
    EXPECT_EQ(Offer(InputEvent::kKeyUp, 0, 0, 0, 0x2E), 1);
    EXPECT_EQ(Env().Count(), 1);
}

TEST_F(EnvelopeGraphTest, FineDragWarpsBackUnlessRefused) {
    SetPoints({{0, 0.5}, {0.5, 0.5}, {1, 0.5}});
    for (const bool refused : {false, true}) {
        headless->SetWarpRefused(refused);
        // Read anew in each round, since the first one leaves the point 0.01 further right.
        const double before = P(1).X;
        const int32_t x = X(before), y = Y(0.5);
        Send(InputEvent::kLeftDown, x, y);
        Send(InputEvent::kMove, x + 100, y, InputEvent::kShift);
        // With Shift a pixel counts 1e-4 of the range, so 100 pixels move the point by 0.01.
        EXPECT_NEAR(P(1).X, before + 100 * 1e-4, 1e-9);
        EXPECT_TRUE(graph.Pointers[0].Fine);
        EXPECT_EQ(graph.GetCursor(x, y), 13);
        // Normally the pointer is put back to where the drag began and the reference stays there.
        // If the warp is refused, the pointer really is 100 pixels further, and the reference must
        // follow or the next move would count that distance again.
        EXPECT_EQ(graph.Pointers[0].RefX, refused ? x + 100 : x);
        // Losing the focus ends the drag without a release, and the cursor of the fine drag goes
        // with it.
        Offer(InputEvent::kFocusLost, 0, 0);
        EXPECT_EQ(graph.Pointers[0].HitIndex, -1);
        EXPECT_NE(graph.GetCursor(x, y), 13);
        Send(InputEvent::kLeftUp, x, y);
    }
}

// A point dragged right across a point fixed in both axes stops just before it, plain and fine,
// and the list stays in x order (the fixed point does not jump back in front of it).
TEST_F(EnvelopeGraphTest, DragAcrossAFixedPointKeepsTheOrder) {
    for (const uint8_t mods : {uint8_t{0}, uint8_t{InputEvent::kShift}}) {
        SetPoints({{0, 0.5}, {0.1, 0.2}, {1 / 255.0, 0.3}, {1, 0.5}});
        // The points are given out of order. Sorting puts 1/255 at index 1, so the flags on the
        // next line fix that point and not the one at 0.1.
        Env().SortPoints();  // (0.1, 0.2) last but one
        P(1).Flags |= audio::FixedX | audio::FixedY;
        const int32_t x = X(P(0).X), y = Y(P(0).Y);
        Send(InputEvent::kLeftDown, x, y);
        Send(InputEvent::kMove, x + 60, y, mods);
        Send(InputEvent::kLeftUp, x + 60, y);
        // Compared exactly, because a fixed point must not change even by rounding.
        EXPECT_EQ(P(1).X, 1 / 255.0);
        EXPECT_LT(P(0).X, P(1).X);
        for (int32_t i = 1; i < Env().Count(); ++i) EXPECT_LE(P(i - 1).X, P(i).X) << i;
    }
}

// Cursor 9 belongs to a point, 4 to a curvature circle, 12 to a smoothing controller, 6 to drawing
// mode and 0 to empty space.
TEST_F(EnvelopeGraphTest, CursorsByWhatLiesUnderThePointer) {
    SetPoints({{0, 0.2}, {0.5, 0.8}, {1, 0.2}});
    double cx = 0, cy = 0;
    graph.GetCurvatureCircle(0, cx, cy);
    EXPECT_EQ(graph.GetCursor(X(0.5), Y(0.8)), 9);
    EXPECT_EQ(graph.GetCursor(X(cx), Y(cy)), 4);
    EXPECT_EQ(graph.GetCursor(X(0.5) + 40, Y(0.8)), 0);  // no smoothing yet: only the point's own reach
    P(1).SmoothX1 = 1;                                   // lock-sides: both sides
    EXPECT_EQ(graph.GetCursor(X(0.5) + 40, Y(0.8)), 12);
    EXPECT_EQ(graph.GetCursor(X(0.5) - 40, Y(0.8)), 12);
    EXPECT_EQ(graph.GetCursor(X(0.5), Y(0.1)), 0);
    P(1).Flags |= audio::Locked;
    EXPECT_NE(graph.GetCursor(X(0.5), Y(0.8)), 9);
    Env().Mode = audio::ModeDrawing;
    // The same place gave 0 above; in drawing mode the pen cursor does not depend on what lies
    // below.
    EXPECT_EQ(graph.GetCursor(X(0.5), Y(0.1)), 6);
}

// Four releases cover the choice of targets. A point outside any selection is the only target;
// empty space without a selection gives all points and the global items. A selected point stands
// for the whole selection. In drawing mode the selection is used too, but the global items are
// offered even over a point.
TEST_F(EnvelopeGraphTest, RightReleaseGivesTheMenuItsTargets) {
    SetPoints({{0, 0.2}, {0.5, 0.8}, {1, 0.2}});
    Send(InputEvent::kRightUp, X(0.5), Y(0.8));
    Send(InputEvent::kRightUp, X(0.25), Y(0.05));
    P(0).Flags |= audio::Selected;
    P(1).Flags |= audio::Selected;
    Send(InputEvent::kRightUp, X(0.5), Y(0.8));
    Env().Mode = audio::ModeDrawing;
    Send(InputEvent::kRightUp, X(0.5), Y(0.8));
    ASSERT_EQ(menus.calls.size(), 4u);
    EXPECT_EQ(menus.calls[0].points, (EnvelopePointList{&P(1)}));
    EXPECT_FALSE(menus.calls[0].withGlobalItems);
    EXPECT_EQ(menus.calls[1].points, (EnvelopePointList{&P(0), &P(1), &P(2)}));
    EXPECT_TRUE(menus.calls[1].withGlobalItems);
    EXPECT_EQ(menus.calls[2].points, (EnvelopePointList{&P(0), &P(1)}));
    EXPECT_FALSE(menus.calls[2].withGlobalItems);
    EXPECT_EQ(menus.calls[3].points, (EnvelopePointList{&P(0), &P(1)}));
    EXPECT_TRUE(menus.calls[3].withGlobalItems);
    // Ctrl with the right button erases, so its release must not open a menu.
    EXPECT_EQ(Offer(InputEvent::kRightUp, X(0.5), Y(0.8), InputEvent::kCtrl), 0);
}

TEST_F(EnvelopeGraphTest, TouchPointersReachTwiceAsFar) {
    SetPoints({{0, 0.5}, {0.5, 0.5}, {1, 0.5}});
    // Two pixels beyond the reach of the mouse, yet inside the doubled reach for touch.
    const int32_t x = X(0.5) + editor->ScaleLength(6) + 2, y = Y(0.5);
    EXPECT_EQ(graph.HitPoint(*editor, false, x, y), -1);
    EXPECT_EQ(graph.HitPoint(*editor, true, x, y), 1);
    // The last argument is the pointer number. The press is kept in slot 3, and the move below
    // must carry the same number to drag the point.
    EXPECT_EQ(Offer(InputEvent::kLeftDown, x, y, 0, 0, 0, 3), 1);
    EXPECT_EQ(graph.Pointers[3].Kind, YEnvelopeGraph::MovePoint);
    EXPECT_EQ(graph.Pointers[3].HitIndex, 1);
    EXPECT_EQ(graph.Pointers[0].HitIndex, -1);  // the mouse's state is its own
    Offer(InputEvent::kMove, x, Y(0.7), 0, 0, 0, 3);
    EXPECT_NEAR(P(1).Y, 0.7, 0.01);
}

TEST_F(EnvelopeGraphTest, AnOwedChangeIsRaisedAtTheRelease) {
    SetPoints({{0, 0.5}, {0.5, 0.5}, {1, 0.5}});
    graph.ReportEachChange = false;
    ChangeCounter counter;
    Env().Changed.Connect(&counter, &ChangeCounter::On);
    Send(InputEvent::kLeftDown, X(0.5), Y(0.5));
    Send(InputEvent::kMove, X(0.5), Y(0.6));
    Send(InputEvent::kMove, X(0.5), Y(0.7));
    EXPECT_TRUE(counter.indices.empty());
    Send(InputEvent::kLeftUp, X(0.5), Y(0.7));
    // Two moves end in one event, raised at the release with index -1 for the whole envelope.
    EXPECT_EQ(counter.indices, (std::vector<int32_t>{-1}));
}

TEST_F(EnvelopeGraphTest, InfoTextsOfTheRunningDrag) {
    SetPoints({{0, 0.5}, {0.5, 0.5}, {1, 0.5}});
    YBitmap bitmap(YPixelSize{400, 300});
    markuptest::TestStyle style;
    markuptest::TestDrawer drawer(style, bitmap);
    // The text depends on x, so the result tells which of the three points the graph passed in.
    graph.PointTextFunction = [](const YEnvelopeGraph&, const EnvelopePoint& p) {
        return YString(p.X < 0.25 ? "first" : p.X < 0.75 ? "middle" : "last");
    };
    Send(InputEvent::kLeftDown, X(0.5), Y(0.5));
    // Emptied after the press, so the text checked below must have been written by Paint().
    editor->infoText = YString();
    graph.Paint(drawer);
    EXPECT_EQ(ToNative(editor->infoText), "middle");
    Send(InputEvent::kLeftUp, X(0.5), Y(0.5));

    P(1).SmoothX1 = 0.5;
    P(1).SmoothX2 = 0.5;
    // Just past the reach of the point itself but still within its smoothing area, so the press
    // takes the right side of the controller. Its value 0.5 is shown as 50.0%.
    Send(InputEvent::kLeftDown, X(0.5) + editor->ScaleLength(8) + 2, Y(0.5));
    ASSERT_EQ(graph.Pointers[0].Kind, YEnvelopeGraph::SmoothRight);
    graph.Paint(drawer);
    EXPECT_EQ(ToNative(editor->infoText), "50.0%");
    Send(InputEvent::kLeftUp, X(0.5), Y(0.5));

    // The drag state is filled in directly instead of pressing on a line. The line from index 1
    // ends at index 2, so A is "middle" and B is "last".
    graph.Pointers[0].HitIndex = 1;
    graph.Pointers[0].Kind = YEnvelopeGraph::MoveLine;
    graph.Paint(drawer);
    EXPECT_EQ(ToNative(editor->infoText), "A = middle\nB = last");
    // Lets go again, so that no drag is left running when the test ends.
    graph.Pointers[0].HitIndex = -1;
}

TEST_F(EnvelopeGraphTest, DocumentationGoesThroughTheMenuFactory) {
    SetPoints({{0, 0.5}, {1, 0.5}});
    graph.WriteDocumentation(nullptr);
    ASSERT_EQ(menus.documented.size(), 1u);
    // Nothing is selected, so the factory gets all points, as the context menu does.
    EXPECT_EQ(menus.documented[0].points, (EnvelopePointList{&P(0), &P(1)}));
}

}  // namespace
}  // namespace veltrane::editors
