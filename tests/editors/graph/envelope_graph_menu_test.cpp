/*
 * Checks the menu that changes envelope points from the graph: its title and buttons for different
 * targets, and the handlers that move, mirror, randomize, clear, reshape and lock points. Most
 * tests set up points, open the menu on chosen indexes and call a handler directly, then read the
 * points and the number of change events. Locked and fixed points run through many of the tests,
 * since the handlers must pass over them. Tools and the step sequencer go through replaceable
 * global hooks, and one test drives the whole path from a right click through a modal run. The
 * last tests cover the mode value's texts and the pixel routines behind the curve icons.
 */
#include "editors/graph/envelope_graph_menu.h"

#include <gtest/gtest.h>

#include "core/events/command.h"
#include "core/events/event_queue.h"
#include "core/random.h"
#include "gui/control/documentation_generator.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static.h"
#include "gui/widgets/values/selector.h"
#include "tests/editors/graph/envelope_graph_test.h"
#include "tests/editors/graph/envelope_listener.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

using audio::EnvelopePoint;

// Searches depth first, the root included, and returns the first match or null. Buttons are found
// too, because they pass the cast to YStatic; callers cast the result back to YButton.
YControl* FindByCaption(YControl& root, const char* caption) {
    auto* text = dynamic_cast<YStatic*>(&root);
    if (text != nullptr && widgettest::CaptionText(*text->GetCaptionRef()) == YString(caption)) return &root;
    for (YControl* child : root.Children())
        if (YControl* found = FindByCaption(*child, caption)) return found;
    return nullptr;
}

// Unlike FindByCaption this doesn't test the root itself. A child is tested before its own
// children.
YControl* FindNamed(YControl& root, const char* name) {
    for (YControl* child : root.Children()) {
        if (child->Name() == YString(name)) return child;
        if (YControl* found = FindNamed(*child, name)) return found;
    }
    return nullptr;
}

class EnvelopeMenuTest : public EnvelopeGraphTest {
protected:
    EnvelopeMenuTest() {
        Env().Lock = &lock;
        listener.lock = &lock;
        Env().Changed.Connect(&listener, &EnvelopeListener::OnEnvelope);
    }
    // The lock belongs to this class and is destroyed before the base fixture, so the envelope
    // must let go of it here.
    ~EnvelopeMenuTest() override { Env().Lock = nullptr; }
    // Turns indexes into point addresses at the time of the call. A later change in the order of
    // the points doesn't alter which points are listed.
    std::unique_ptr<YEnvelopeGraphMenu> Open(std::vector<int32_t> indexes, bool global = true) {
        list.clear();
        for (int32_t i : indexes) list.push_back(&P(i));
        return std::make_unique<YEnvelopeGraphMenu>(*editor, graph, YPixelPoint{100, 100}, list, global);
    }
    EnvelopePointList list;
    YRecursiveLock lock;
    EnvelopeListener listener;
    // A reference, so it follows the listener's counter. A test that needs an earlier count has to
    // copy it into a plain variable.
    const int32_t& changes = listener.envelopeChanges;
    YEventArgs32B click;
    YEventArgs24 change;
};

TEST_F(EnvelopeMenuTest, TitlesAndButtonsFollowTheTargets) {
    SetPoints({{0, 0}, {0.25, 0.5}, {0.5, 1}, {0.75, 0.5}, {1, 0}});
    // The envelope has five points: five targets count as all, one gives the singular title, three
    // give their number. Distributing needs points between two ends, so a single target doesn't
    // offer it.
    struct Case {
        std::vector<int32_t> targets;
        const char* title;
        bool distribute, randomize;
    } cases[] = {{{0, 1, 2, 3, 4}, "Properties of all points", true, true},
                 {{2}, "Point properties", false, true},
                 {{1, 2, 3}, "Properties of 3 points", true, true},
                 {{}, "Properties of 0 points", false, false}};
    for (const Case& c : cases) {
        auto menu = Open(c.targets);
        EXPECT_EQ(menu->GetCaption(), YString(c.title));
        EXPECT_EQ(FindByCaption(*menu, "Distribute points") != nullptr, c.distribute) << c.title;
        EXPECT_EQ(FindByCaption(*menu, "Randomize") != nullptr, c.randomize) << c.title;
        EXPECT_EQ(FindByCaption(*menu, "Clear points") != nullptr, !c.targets.empty()) << c.title;
        // With targets there are two panels of point controls, without any there are none. The
        // step sequencer and the CSV export are offered in both cases.
        EXPECT_EQ(menu->PointControls.size(), c.targets.empty() ? 0u : 2u);
        EXPECT_NE(FindByCaption(*menu, "Step sequencer"), nullptr);
        EXPECT_NE(FindByCaption(*menu, "Export CSV"), nullptr);
        if (c.targets.empty()) {
            EXPECT_EQ(menu->LockedBox->State(), 1);  // 0 of 0 locked
        }
    }
}

TEST_F(EnvelopeMenuTest, BellsDisablesThePanelsAndMinMaxPointsDisableButtons) {
    SetPoints({{0, 0}, {0.5, 1}, {1, 0}});
    Env().Mode = audio::ModeBells;
    // With three points both limits are reached at once: one more would pass MaxPoints and one
    // less would fall below MinPoints, so inserting and clearing are both disabled.
    graph.MaxPoints = 3;
    graph.MinPoints = 3;
    // The second target gets another type, so the selector check below can tell whose type is
    // shown.
    P(1).Type = audio::PointStairs;
    auto menu = Open({0, 1});
    EXPECT_FALSE(menu->PointControls[0]->IsEnabled());
    EXPECT_FALSE(FindByCaption(*menu, "Insert points")->IsEnabled());
    EXPECT_FALSE(FindByCaption(*menu, "Clear points")->IsEnabled());
    EXPECT_EQ(menu->TypeSelector->Selected(), audio::PointMode2);  // the first target's type
    menu->ModeSelector->selection.Set(0);
    menu->OnGlobalChange(change);
    EXPECT_EQ(Env().Mode, audio::ModeNormal);
    EXPECT_TRUE(menu->PointControls[0]->IsEnabled());
    EXPECT_TRUE(menu->PointControls[1]->IsEnabled());
}

TEST_F(EnvelopeMenuTest, DistributeMovesTheMiddlePointsButNotLockedOnes) {
    SetPoints({{0, 0}, {0.1, 0}, {0.7, 0}, {1, 0}});
    auto menu = Open({0, 1, 2, 3});
    menu->OnDistribute(click);
    // The outer points stay at 0 and 1 and the others are spread evenly between them: four points
    // make three gaps of 1/3.
    EXPECT_NEAR(P(1).X, 1.0 / 3, 1e-12);
    EXPECT_NEAR(P(2).X, 2.0 / 3, 1e-12);
    EXPECT_EQ(changes, 1);
    SetPoints({{0, 0}, {0.1, 0}, {0.7, 0}, {1, 0}});
    P(1).Flags |= audio::Locked;
    menu = Open({0, 1, 2, 3});
    menu->OnDistribute(click);
    // The locked point keeps its X but still takes up a slot. The next one goes to 2/3, not to
    // 0.55, the middle between 0.1 and 1.
    EXPECT_DOUBLE_EQ(P(1).X, 0.1);
    EXPECT_NEAR(P(2).X, 2.0 / 3, 1e-12);
}

TEST_F(EnvelopeMenuTest, MirrorXWithFixedEndsAndMirrorY) {
    SetPoints({{0, 0.1}, {0.25, 0.5}, {1, 0.9}});
    P(0).Flags |= audio::FixedX;
    P(2).Flags |= audio::FixedX;
    auto menu = Open({0, 1, 2});
    // The free point goes from 0.25 to 1 - 0.25 = 0.75. The ends may not move in X, so they
    // exchange their Y values instead, 0.1 against 0.9, and the shape is still mirrored.
    menu->OnInvertX(click);
    EXPECT_DOUBLE_EQ(P(0).X, 0);
    EXPECT_DOUBLE_EQ(P(1).X, 0.75);
    EXPECT_DOUBLE_EQ(P(2).X, 1);
    EXPECT_DOUBLE_EQ(P(0).Y, 0.9);
    EXPECT_DOUBLE_EQ(P(2).Y, 0.1);

    SetPoints({{0.2, 0.2}, {0.4, 0.3}, {0.6, 0.4}});
    P(1).Flags |= audio::FixedY;
    P(2).Flags |= audio::Locked;
    menu = Open({0, 1, 2});
    menu->OnInvertY(click);
    // On the range 0 to 1 the free point goes from 0.2 to 1 - 0.2 = 0.8, while FixedY and Locked
    // each hold their point's Y.
    EXPECT_DOUBLE_EQ(P(0).Y, 0.8);
    EXPECT_DOUBLE_EQ(P(1).Y, 0.3);
    EXPECT_DOUBLE_EQ(P(2).Y, 0.4);
    // Mirroring in X can change the order of the points, so the locked one is followed by its
    // address and not by its index.
    EnvelopePoint* locked = &P(2);
    menu->OnInvertX(click);  // the locked point stays
    EXPECT_DOUBLE_EQ(locked->X, 0.6);
    EXPECT_DOUBLE_EQ(locked->Y, 0.4);
}

TEST_F(EnvelopeMenuTest, RandomizeStaysInRangeAndSkipsFixedAndLocked) {
    SetPoints({{0, 0.0}, {0.3, 1.0}, {0.6, 0.5}, {1, 0.5}});
    P(2).Flags |= audio::FixedY;
    P(3).Flags |= audio::Locked;
    auto menu = Open({0});
    // A fixed seed makes the run repeatable, and twenty rounds give a value outside the range more
    // chances to show up.
    SetRandomState(12345);
    for (int32_t run = 0; run < 20; ++run) menu->OnRandomize(click);
    for (int32_t i = 0; i < Env().Count(); ++i) {
        EXPECT_GE(P(i).Y, 0.0);
        EXPECT_LE(P(i).Y, 1.0);
    }
    EXPECT_DOUBLE_EQ(P(2).Y, 0.5);
    EXPECT_DOUBLE_EQ(P(3).Y, 0.5);
    EXPECT_EQ(changes, 20);
}

TEST_F(EnvelopeMenuTest, ClearPointsKeepsFixedAndLockedAndNotifies) {
    SetPoints({{0, 0}, {0.2, 0}, {0.4, 0}, {0.6, 0}, {1, 0}});
    P(0).Flags |= audio::FixedX;
    P(2).Flags |= audio::Locked;
    P(4).Flags |= audio::FixedY;
    auto menu = Open({0, 1, 2, 3, 4});
    // This point is on the stack, so clearing must not delete it.
    EnvelopePoint stranger(0.5, 0.5, 0);  // listed but not in the envelope
    list.push_back(&stranger);
    menu->OnClearPoints(click);
    // The points at 0.2 and 0.6 carry no flag and go. FixedX, Locked and FixedY each protect one
    // of the three that stay.
    ASSERT_EQ(Env().Count(), 3);
    EXPECT_DOUBLE_EQ(P(0).X, 0);
    EXPECT_DOUBLE_EQ(P(1).X, 0.4);
    EXPECT_DOUBLE_EQ(P(2).X, 1);
    EXPECT_EQ(changes, 1);
}

// Clear points deletes exactly the listed points that are free to go, whatever the list's order,
// and keeps the others in the envelope's order.
TEST_F(EnvelopeMenuTest, ClearPointsTakesOnlyListedPointsInAnyListOrder) {
    struct Case {
        std::vector<int32_t> listed;
        std::vector<double> keptX;
    };
    // Index 2 at X 0.2 is fixed and index 5 at 0.6 is locked, so both survive being listed. In the
    // second row 0.4, 0.1 and 0.3 go, which leaves 0, 0.2 and 0.6. The last row would delete a
    // point twice if repeats weren't caught.
    const Case cases[] = {{{1, 3}, {0, 0.2, 0.4, 0.6}},      // part of the envelope, in order
                          {{4, 1, 3, 2}, {0, 0.2, 0.6}},     // out of order
                          {{0, 4, 5, 1}, {0.2, 0.3, 0.6}},   // in order, then out of order
                          {{3, 3, 1}, {0, 0.2, 0.4, 0.6}}};  // a point listed twice
    for (const Case& c : cases) {
        SetPoints({{0, 0}, {0.1, 0}, {0.2, 0}, {0.3, 0}, {0.4, 0}, {0.6, 0}});
        P(2).Flags |= audio::FixedX;
        P(5).Flags |= audio::Locked;
        std::vector<double> keptX;
        auto menu = Open(c.listed);
        menu->OnClearPoints(click);
        for (int32_t i = 0; i < Env().Count(); ++i) keptX.push_back(P(i).X);
        EXPECT_EQ(keptX, c.keptX) << c.listed.size();
    }
}

TEST_F(EnvelopeMenuTest, CurvatureAndSmoothingHandlersLeaveLockedPoints) {
    SetPoints({{0, 0}, {0.5, 1}, {1, 0}});
    for (int32_t i = 0; i < 3; ++i) {
        // Values other than zero, so that the clearing handlers have something to clear and the
        // locked point shows that it was passed over.
        P(i).Curvature = 0.5, P(i).CurvatureX = 0.2, P(i).SmoothX1 = 0.1, P(i).SmoothX2 = 0.1;
    }
    P(2).Flags |= audio::Locked;
    auto menu = Open({0, 1, 2});
    menu->TypeSelector->selection.Set(audio::PointStairs);
    // Carries the selector's type over to the targets. The calls that follow then clear curvature
    // and smoothing but leave that type in place.
    menu->OnCurvatureChange(change);
    menu->OnClearCurvature(click);
    menu->OnClearSmoothing(click);
    menu->FasterSmoothingSwitch->value[0] = 1;
    menu->OnSmoothnessCheckChange(click);
    menu->LockSidesSwitch->value[0] = 0;
    menu->OnLockSidesChange(click);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(P(i).Type, audio::PointStairs);
        EXPECT_EQ(P(i).Curvature, 0.0);
        EXPECT_EQ(P(i).CurvatureX, 0.0);
        EXPECT_EQ(P(i).SmoothX1, 0.0);
        EXPECT_EQ(P(i).SmoothingType, 1);
        EXPECT_FALSE(P(i).Has(audio::LockSides));
    }
    EXPECT_EQ(P(2).Type, audio::PointMode2);
    EXPECT_EQ(P(2).Curvature, 0.5);
    EXPECT_EQ(P(2).SmoothX1, 0.1);
    // Points start with LockSides set, so the flag that is still here shows that the locked point
    // was skipped.
    EXPECT_TRUE(P(2).Has(audio::LockSides));
    // One change for each of the five handlers called above, not one for each point.
    EXPECT_EQ(changes, 5);
    EXPECT_TRUE(listener.lockFree);
    EXPECT_EQ(listener.lastSender, static_cast<void*>(&graph));
    EXPECT_EQ(listener.lastIndex, -1);
}

TEST_F(EnvelopeMenuTest, LockBoxAndPresetSnapSwitches) {
    SetPoints({{0, 0}, {1, 0}});
    auto menu = Open({0, 1});
    menu->LockedBox->SetChecked(YCell::Given(1));
    menu->OnLockChange(change);
    EXPECT_TRUE(P(0).Has(audio::Locked));
    EXPECT_TRUE(P(1).Has(audio::Locked));
    // A preset set the envelope's switches: the boxes follow it.
    Env().SnapToGridX = true;
    Env().Mode = audio::ModeBells;
    YEventArgs24 loaded;
    // The event is raised by hand in place of a real load. The handler must read the envelope into
    // the boxes; if it wrote the boxes back, SnapToGridX would be lost, as its box was still
    // unchecked.
    menu->Presets.PresetLoaded.ExecuteImmediately(loaded);
    EXPECT_TRUE(Env().SnapToGridX);
    EXPECT_EQ(menu->SnapXBox->State(), 1);
    EXPECT_EQ(Env().Mode, audio::ModeBells);
    EXPECT_FALSE(menu->PointControls[0]->IsEnabled());
    // A box change writes the envelope.
    menu->SnapYBox->SetChecked(YCell::Given(1));
    // Here the direction is the other way round: the box was set first and the handler copies it
    // into the envelope.
    menu->OnGlobalChange(change);
    EXPECT_TRUE(Env().SnapToGridY);
}

TEST_F(EnvelopeMenuTest, SnapRowsAndUnits) {
    // Icon 93 marks the row of the current value and 92 another row. With 16 the last row is
    // marked, with 0 it is the first, Disable.
    auto rows = YEnvelopeGraphMenu::SnapRows(16);
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[0].text, YString("Disable"));
    EXPECT_EQ(rows[0].icon, 92);
    EXPECT_EQ(rows.back().icon, 93);
    EXPECT_EQ(YEnvelopeGraphMenu::SnapRows(0)[0].icon, 93);
    SetPoints({{0, 0}, {1, 0}});
    auto menu = Open({0, 1});
    YEventArgs32B pressed;
    // The name of the pressed button selects the axis. SnapY sets SnapAxis to 1, and
    // OnSnapUnitsChosen then writes OverrideUnitsY, so the press has to come before the choice.
    pressed.sender = FindNamed(*menu, "SnapY");
    ASSERT_NE(pressed.sender, nullptr);
    menu->OnSnapButton(pressed);
    EXPECT_EQ(menu->SnapAxis, 1);
    menu->OnSnapUnitsChosen(16);
    EXPECT_EQ(Env().OverrideUnitsY, 16);
    menu->OnSnapUnitsChosen(0);
    EXPECT_EQ(Env().OverrideUnitsY, 0);
}

TEST_F(EnvelopeMenuTest, StepSequencerRebuildsStairsThroughTheHook) {
    SetPoints({{0, 0}, {1, 0}});
    P(0).Flags |= audio::FixedX;
    auto menu = Open({0, 1});
    int32_t firstCount = 0;
    // Stands in for the dialog. It receives a count of 8, asks for 4 steps through the same
    // reference, fills in their values and returns 1 to accept.
    SetEnvelopeStepSequencerRunner([&](YControl&, int32_t& count, double* values, double, double, double) {
        firstCount = count;
        count = 4;
        for (int32_t i = 0; i < 4; ++i) values[i] = 0.1 * (i + 1);
        return 1;
    });
    menu->OnStepSequencer(click);
    EXPECT_EQ(firstCount, 8);
    // Four steps need five points, 0.25 apart. The fifth closes the last step and so repeats the Y
    // value of the fourth.
    ASSERT_EQ(Env().Count(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(P(i).X, 0.25 * i);
        EXPECT_EQ(P(i).Type, audio::PointStairs);
    }
    EXPECT_DOUBLE_EQ(P(4).Y, P(3).Y);
    EXPECT_TRUE(P(0).Has(audio::FixedX));
    EXPECT_FALSE(P(4).Has(audio::FixedX));
    // Cancelled: nothing changes.
    SetEnvelopeStepSequencerRunner([](YControl&, int32_t&, double*, double, double, double) { return 2; });
    const int32_t before = changes;
    menu->OnStepSequencer(click);
    EXPECT_EQ(Env().Count(), 5);
    EXPECT_EQ(changes, before);
    SetEnvelopeStepSequencerRunner(nullptr);
}

TEST_F(EnvelopeMenuTest, ToolsCallTheRegisteredHandler) {
    SetPoints({{0, 0}, {1, 0}});
    auto menu = Open({0, 1});
    SetEnvelopeMenuToolHandler(EnvelopeMenuTool::ExportCsv, nullptr);  // the start-up installs the real one
    menu->OnTool(EnvelopeMenuTool::ExportCsv);                         // none registered: swallowed by the guard
    int32_t calls = 0;
    // The handler is kept globally and holds a reference to the local counter, so it has to be
    // removed again before this test ends.
    SetEnvelopeMenuToolHandler(EnvelopeMenuTool::ImportCsv, [&](YEnvelopeGraphMenu&) { ++calls; });
    menu->OnTool(EnvelopeMenuTool::ImportCsv);
    EXPECT_EQ(calls, 1);
    SetEnvelopeMenuToolHandler(EnvelopeMenuTool::ImportCsv, nullptr);
}

TEST_F(EnvelopeMenuTest, RightClickRunsTheInstalledMenu) {
    InstallEnvelopeGraphMenu();
    SetPoints({{0, 0.2}, {0.5, 0.5}, {1, 0.9}});
    int32_t runs = 0;
    YString title;
    // Called in place of the modal loop, so the test can act as the user while the menu is open.
    // Windows other than the menu are passed over.
    system->SetModalRunHook([&](veltrane::platform::display::WindowId id) {
        auto record = system->Find(id);
        auto* menu = record != nullptr ? dynamic_cast<YEnvelopeGraphMenu*>(record->client) : nullptr;
        if (menu == nullptr) return;
        ++runs;
        title = menu->GetCaption();
        for (const char* caption : {"Mirror Y", "Close"}) {
            // Handles all waiting messages first, so that the menu has settled before the button's
            // position is read.
            while (system->PumpMessages() > 0) {
            }
            auto* button = dynamic_cast<YButton*>(FindByCaption(*menu, caption));
            // ASSERT_NE returns from the lambda only; the test body goes on after it.
            ASSERT_NE(button, nullptr) << caption;
            button->Click({button->WindowPosition().x + 1, button->WindowPosition().y + 1});
            GlobalEventQueue().ExecutePending();  // the click is posted
        }
    });
    // A right click on empty space: every point is a target.
    Send(InputEvent::kRightDown, X(0.25), Y(0.9));
    Send(InputEvent::kRightUp, X(0.25), Y(0.9));
    // The hook refers to locals of this test and must not outlive them.
    system->SetModalRunHook(nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(title, YString("Properties of all points"));
    // Mirror Y turned 0.2 into 1 - 0.2 = 0.8 and 0.9 into 0.1. Close adds no second change.
    EXPECT_NEAR(P(0).Y, 0.8, 1e-12);
    EXPECT_NEAR(P(2).Y, 0.1, 1e-12);
    EXPECT_EQ(changes, 1);
}

TEST_F(EnvelopeMenuTest, DocumentationWritesTheMenuWithItsHelp) {
    InstallEnvelopeGraphMenu();
    SetPoints({{0, 0}, {1, 1}});
    DocumentationWriter writer;
    // The graph writes its menu's texts along with its own, which needs the menu to be installed
    // first.
    graph.WriteDocumentation(&writer);
    const std::string& body = writer.Body();
    EXPECT_NE(body.find("Envelope graph menu"), std::string::npos);
    EXPECT_NE(body.find("Insert point"), std::string::npos);
    EXPECT_NE(body.find("Faster smoothing"), std::string::npos);
}

TEST(EnvelopeModeValue, NamesAndPositions) {
    int32_t mode = 0;
    YValueEnvelopeMode value(&mode);
    // Case counts when a text is read: "bells" sets 2 but "Bells" is refused, although that is how
    // the mode is shown below.
    EXPECT_TRUE(value.SetFromText(YString("bells")));
    EXPECT_EQ(mode, 2);
    EXPECT_FALSE(value.SetFromText(YString("Bells")));
    EXPECT_TRUE(value.SetFromText(YString("Fast")));
    EXPECT_EQ(mode, 0);
    // The range 0 to 1 is cut into three equal parts, and a border belongs to the upper one: 1/3
    // is already Drawing. Three times 0.5 is 1.5, the second part; position 1 would start a fourth
    // part and is kept in the last.
    const std::pair<double, const char*> positions[] = {{0, "Normal"},    {1.0 / 3 - 0.01, "Normal"}, {1.0 / 3, "Drawing"},
                                                        {0.5, "Drawing"}, {5.0 / 6, "Bells"},         {1, "Bells"}};
    for (const auto& [x, name] : positions) EXPECT_EQ(value.NormalisedToText(x), YString(name)) << x;
}

TEST(MaskRoutines, LineAndDiscPixels) {
    YAlphaMask mask;
    mask.SetSize({48, 48});
    mask.Fill(0);
    MaskAddLine(mask, {3, 45}, {4, 44}, 255);
    int32_t changed = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x) changed += mask.Row(y)[x] != 0;
    // One diagonal step covers a whole block of two by two pixels, because the line also colours
    // the neighbours beside its path.
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(mask.Row(45)[3], 255);
    EXPECT_NE(mask.Row(44)[3], 0);
    EXPECT_NE(mask.Row(44)[4], 0);
    EXPECT_NE(mask.Row(45)[4], 0);

    mask.Fill(0);
    MaskAddLine(mask, {5, 10}, {20, 10}, 255);
    // A level line on row 10 must not spill over to the row below it.
    for (int32_t x = 0; x < 48; ++x) EXPECT_EQ(mask.Row(11)[x], 0);

    mask.Fill(0);
    MaskAddDisc(mask, 10, 10, 2, 255);
    EXPECT_EQ(mask.Row(10)[10], 255);
    // Column 7 is three pixels from the centre, beyond the radius of 2, and so is row 13 in the
    // next check.
    EXPECT_EQ(mask.Row(10)[7], 0);
    EXPECT_EQ(mask.Row(13)[10], 0);
    EXPECT_EQ(mask.Row(8)[8], 0);  // dy = -2 spans dx -1..1
    EXPECT_NE(mask.Row(8)[9], 0);
    EXPECT_NE(mask.Row(9)[8], 0);  // dy = -1 spans dx -2..2

    mask.Fill(0);
    MaskAddDisc(mask, 10, 10, 0, 255);  // below 1: nothing
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x) ASSERT_EQ(mask.Row(y)[x], 0);
}

TEST(MaskRoutines, StairsIconOutline) {
    CurveTypeIcon icon;
    icon.Draw(audio::PointStairs);
    // Rows count downwards, so the stairs climb from row 45 at the left to row 3 at the right,
    // where the pen stops at (45, 3).
    EXPECT_EQ(icon.penX, 45);
    EXPECT_EQ(icon.penY, 3);
    EXPECT_NE(icon.mask.Row(45)[8], 0);  // the bottom step
    EXPECT_NE(icon.mask.Row(3)[40], 0);  // the top step
    EXPECT_EQ(icon.mask.Row(10)[8], 0);  // nothing above the first step
}

}  // namespace
}  // namespace veltrane::editors
