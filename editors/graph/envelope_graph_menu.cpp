/*
 * Builds the modal menu that edits a graph's envelope and registers the factory that opens it. The
 * factory hands the menu a list of pointers to the target points; Build lays out controls in
 * sections, and the handlers change the envelope or those points under the envelope's lock, then
 * tell the graph and repaint. The step sequencer and the CSV, expression and audio tools are
 * callbacks kept in static slots, which must be set before their buttons can work. Point pointers
 * are shared with the envelope, so a handler that deletes or rearranges points must also refresh
 * or drop the list.
 */
#include "editors/graph/envelope_graph_menu.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "audio/envelope/point_pool.h"
#include "core/base/exception.h"
#include "core/random.h"
#include "core/base/format.h"
#include "core/events/command.h"
#include "core/base/lock.h"
#include "editors/graph/envelope_editor.h"
#include "editors/graph/graph_editor.h"
#include "gui/control/documentation_generator.h"
#include "gui/control/gui_context.h"
#include "gui/definitions/layouts.h"
#include "gui/markup/stml_document.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/labelled_control.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/menus/menu.h"
#include "gui/widgets/menus/menu_item.h"
#include "gui/widgets/values/selector.h"
#include "xml/module/library_subsystems.h"

namespace veltrane::editors {

using audio::EnvelopePoint;
using audio::YEnvelope;

// Indexed by the point's Type. BuildPointPanels adds the selector rows in this order and
// OnCurvatureChange writes the chosen row back as the type, so the first name always stands for
// type 0. The length is fixed by kPointTypeCount, so a forgotten name would leave a null entry at
// the end.
const char* const kPointTypeNames[audio::kPointTypeCount] = {"Mode 1",   "Mode 2",    "Mode 3",   "Free 1", "Double 1",
                                                             "Double 2", "Smooth 1",  "Smooth 2", "Stairs", "Pulses",
                                                             "Saw",      "Triangles", "Sines"};

namespace {

// Indexed by the envelope's Mode. The clamps to 0..2 in Build, OnGlobalChange and OnPresetApplied
// follow from these three entries and must grow with them.
const char* const kModeNames[3] = {"Normal", "Drawing", "Bells"};
constexpr int32_t kCaptionNormal = 2;
constexpr int32_t kFont4 = 4;

// A function-local static is constructed on first use, so the runner can be installed from another
// file's static initialiser whatever the initialisation order.
EnvelopeStepSequencerRunner& StepRunner() {
    static EnvelopeStepSequencerRunner runner;
    return runner;
}
// The mask keeps the index inside the four slots for whatever value is cast to the enum: 3 gives
// slot 3, while 4 would wrap to slot 0. A fifth tool therefore needs a larger array and another
// bound here and in ToolCaption.
EnvelopeMenuToolHandler& ToolHandler(EnvelopeMenuTool tool) {
    static EnvelopeMenuToolHandler handlers[4];
    return handlers[static_cast<int32_t>(tool) & 3];
}
// Serves as the button text in Build and as the feature name that OnTool reports when no handler
// is installed.
const char* ToolCaption(EnvelopeMenuTool tool) {
    static const char* const captions[4] = {"Export CSV", "Import CSV", "Expression evaluator", "Analyse audio"};
    return captions[static_cast<int32_t>(tool) & 3];
}

YCaptionRef Text(const char* text) { return YCaptionRef(YString(text), 24); }

YCaptionRef Markup(const YString& text) {
    auto document = std::make_shared<StmlDocument>();
    document->Parse(text);
    return YCaptionRef::FromDocument(document);
}

/// A button whose face is a bold title over a description line.
YButton* DescribedButton(YControl* parent, const char* name, const char* title, const char* description) {
    auto* button =
        new YButton(parent, YString(name),
                    Markup(YFormat("<p><b>{0}</b><p>{1}").AddText(YString(title)).AddText(YString(description)).text));
    return button;
}

// Adds an on/off item whose starting state is a single byte, 1 or 0. The panel takes over the
// command, and the returned reference points at the panel's item, so the addresses the menu keeps,
// such as LockSidesSwitch, are valid only while that panel holds it.
YCommand& AddSwitch(YControl& panel, const char* name, const char* caption, const char* help, bool on) {
    auto command = std::make_unique<YCommand>(YString(name), Text(caption), false,
                                              std::vector<uint8_t>{static_cast<uint8_t>(on ? 1 : 0)});
    command->flags |= YCommand::kSwitch;
    command->helpText = help;
    return panel.AddStateItem(std::move(command));
}

/// A borderless row of controls stacked from the left.
YPanel* Row(YControl& parent, YLayout& column) {
    auto* row = new YPanel(&parent, YString(), false);
    row->layoutRatioY = 0;
    AppendLayout<YStackLayout>(*row, YStackLayout::kHorizontal);
    column.AddControl(*row);
    return row;
}

// Expects a panel made by Row, because it places the button through the panel's first layout; a
// panel without any layout would make front() undefined.
YButton* AddButton(YPanel& row, const char* caption, const char* name, const char* help) {
    auto* button = new YButton(&row, YString(name), Text(caption));
    button->SetHelp(YString(help));
    row.Layouts().front()->AddControl(*button);
    return button;
}

bool Unlocked(const EnvelopePoint& p) { return !p.Has(audio::Locked); }

// How many points ahead Clear points asks for a point's record: the records lie wherever the
// point pool had free blocks, so each is a miss of its own, and asking early lets many be in flight.
constexpr int32_t kClearAhead = 16;

}  // namespace

// The list works on the caller's integer through the pointer, so that integer must outlive the
// value. In Build it is the Mode field of the envelope itself.
YValueEnvelopeMode::YValueEnvelopeMode(int32_t* mode) : YValueList(YString("value"), kModeNames, 3, 0, mode) {}

void SetEnvelopeStepSequencerRunner(EnvelopeStepSequencerRunner runner) { StepRunner() = std::move(runner); }
// A null pointer asks about the step sequencer, which is not one of the EnvelopeMenuTool values;
// otherwise the slot of the given tool is tested.
bool EnvelopeMenuServiceInstalled(const EnvelopeMenuTool* tool) {
    return tool == nullptr ? static_cast<bool>(StepRunner()) : static_cast<bool>(ToolHandler(*tool));
}
void SetEnvelopeMenuToolHandler(EnvelopeMenuTool tool, EnvelopeMenuToolHandler handler) {
    ToolHandler(tool) = std::move(handler);
}

// ---- Construction ----

YEnvelopeGraphMenu::YEnvelopeGraphMenu(YGraphEditor& editor, YEnvelopeGraph& graph, YPixelPoint position,
                                       EnvelopePointList& points, bool withGlobalItems)
    : YControl(GuiContext().rootContainer, YString("EnvelopeMenu")),
      Editor(&editor),
      Envelope(graph.Envelope()),
      Graph(&graph),
      Points(&points),
      Position(position) {
    // By now Envelope holds the graph's envelope, which is used without a null test from here on;
    // the factory turns away a graph that has none. Points keeps the address of the caller's list,
    // so that list must outlive the menu, and handlers refill or clear it in place.
    CreateWindow(&editor, YString(), 0, 0, 1, 1);
    Build(withGlobalItems);
}

YEnvelopeGraphMenu::~YEnvelopeGraphMenu() = default;

// Each section runs under its own ExceptionGuard, so one that fails costs its own controls and the
// rest are still built. This is why the handlers test control pointers for null before reading
// them. The order of the sections is the order in the vertical layout.
void YEnvelopeGraphMenu::Build(bool withGlobalItems) {
    static constexpr const char* kContext = "YEnvelopeGraphMenu::YEnvelopeGraphMenu";
    SetHelp(
        YString("<name>Envelope graph menu</name> provides additional features which are used to edit the graph. Open the "
                "menu using right mouse button in the graph. Please note that if you select some points in the graph, or "
                "click on a point for example, the menu will be different and will cover only those features related to "
                "the selected set of points."));
    YLayout* column = nullptr;
    const int32_t targets = static_cast<int32_t>(Points->size());
    ExceptionGuard(kContext, [&] {
        SetupEnvelopePresets(Presets, *Graph, this);
        Presets.CreateRandomButton(this, false, true);
        Presets.CreatePresetBar(this, 1, false, false, true);
        Presets.CreateClipboardButtons(this);
        // Loading a preset changes the envelope without going through the menu's controls, so it
        // needs its own handler to bring the two back in step.
        Presets.PresetLoaded.ConnectRecord(YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnPresetApplied));
    });
    ExceptionGuard(kContext, [&] {
        // The count decides the starting state of the Locked box, which is ticked when the locked
        // points are as many as the targets. With 2 of 3 locked it starts unticked.
        for (const EnvelopePoint* p : *Points)
            if (p->Has(audio::Locked)) ++LockedCount;
        // The test for the whole envelope comes first, so an envelope whose single point is the
        // target reads as all points, not as one point.
        if (targets == Envelope->Count()) SetCaption(YString("Properties of all points"), kCaptionNormal);
        else if (targets == 1) SetCaption(YString("Point properties"), kCaptionNormal);
        else SetCaption(YFormat("Properties of {0} points").AddText(YString::FromInt(targets)).text, kCaptionNormal);
        AddCloseButton();
        column = &AppendLayout<YStackLayout>(*this, YStackLayout::kVertical);
    });
    // The sections below add themselves to this layout, so without it there is nothing to build on
    // and the menu stays without them.
    if (column == nullptr) return;
    ExceptionGuard(kContext, [&] {
        auto* modePanel = new YPanel(this, YString(), false);
        modePanel->layoutRatioY = 0;
        column->AddControl(*modePanel);
        AppendLayout<YGridLayout>(*modePanel, 2);
        // The selector is bound directly to this field and has three rows, so a stored value
        // outside 0..2 is pulled into range before the selector sees it; 7 becomes 2.
        Envelope->Mode = std::clamp(Envelope->Mode, 0, 2);
        ModeSelector = new YSelector(modePanel, YString("Mode"), new YValueEnvelopeMode(&Envelope->Mode), true);
        ModeSelector->SetFont(kFont4);
        AddWithLabel(*modePanel, Text("Mode"), *ModeSelector);
        ModeSelector->OnChange.ConnectRecord(YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnGlobalChange));
    });
    ExceptionGuard(kContext, [&] {
        YPanel* row = Row(*this, *column);
        YLayout& line = *row->Layouts().front();
        LockedBox = new YCheckBox(row, YString("Locked"), Text("Locked"), YCell::Given(LockedCount == targets ? 1 : 0));
        LockedBox->SetHelp(
            YString("<name>Locked</name> switch makes the selected/all points locked, so they "
                    "cannot be moved or changed."));
        LockedBox->OnChange.ConnectRecord(YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnLockChange));
        line.AddControl(*LockedBox);
        // One row of data per axis, so both boxes are built by the same loop. The box field is the
        // address of the member that receives the finished check box.
        struct SnapSpec {
            YCheckBox** box;
            const char* caption;
            const char* name;
            const char* button;
            int32_t icon;
            bool on;
            const char* help;
        };
        const SnapSpec specs[2] =
            {{&SnapXBox, "Snap to grid X", "SnaptogridX", "SnapX", 56, Envelope->SnapToGridX,
              "<name>Snap to grid X</name> activates the snap to grid feature. Alternatively you can press "
              "<control>Alt</control> while dragging a point or selection."},
             {&SnapYBox, "Snap to grid Y", "SnaptogridY", "SnapY", 57, Envelope->SnapToGridY,
              "<name>Snap</name> button activates the snap to grid feature. Alternatively you can press "
              "<control>Alt</control> while dragging a point or selection."}};
        for (int32_t axis = 0; axis < 2; ++axis) {
            const SnapSpec& spec = specs[axis];
            // The member pointer is stored at the end of the loop body, after the handler is
            // connected. Until then OnGlobalChange finds no box for this axis and leaves the
            // envelope's switch as it is.
            auto* box = new YCheckBox(row, YString(spec.name), Text(spec.caption), YCell::Given(spec.on ? 1 : 0));
            box->SetHelp(YString(spec.help));
            box->OnChange.ConnectRecord(YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnGlobalChange));
            line.AddControl(*box);
            AppendLayout<YSideLayout>(*box, YSideLayout::kLeft);
            auto* button = new YButton(box, YString(spec.button), YCaptionRef::FromStdIcon(spec.icon, 1),
                                       YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnSnapButton));
            // The axis travels with the button under key 0: 0 for X and 1 for Y. OnSnapButton
            // reads it back, which lets both buttons share one handler.
            button->Attachments().InsertValue(0, axis);
            // The side layout was appended last, so back() is that one and not a layout the check
            // box may already have had.
            box->Layouts().back()->AddControl(*button);
            *spec.box = box;
        }
    });
    ExceptionGuard(kContext, [&] {
        YPanel* row = Row(*this, *column);
        if (withGlobalItems) {
            YButton* insert = AddButton(*row, "Insert points", "Insert",
                                        "<name>Insert point</name> button creates a point at mouse position.");
            insert->SetFont(kFont4);
            insert->clickEvent.ConnectRecord(YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnInsertPoints));
            // The limit is tested only when the menu is built, which is enough because
            // OnInsertPoints closes the menu after one insertion.
            insert->SetEnabled(Envelope->Count() < Graph->MaxPoints);
        }
        YButton* steps = AddButton(*row, "Step sequencer", "StepSequencer",
                                   "<name>Step sequencer</name> button generates the envelope from step sequencer.");
        steps->SetFont(kFont4);
        steps->clickEvent.ConnectRecord(YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnStepSequencer));
        if (targets > 0) {
            YButton* clear = AddButton(*row, "Clear points", "", "<name>Clear points</name> button deletes all points.");
            clear->SetFont(kFont4);
            clear->clickEvent.ConnectRecord(YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnClearPoints));
            // Clearing is offered only when the envelope holds more than the graph's minimum
            // number of points.
            clear->SetEnabled(Graph->MinPoints < Envelope->Count());
        }
    });
    ExceptionGuard(kContext, [&] {
        YPanel* row = Row(*this, *column);
        using Handler = void (YEnvelopeGraphMenu::*)(YEventArgs32B&);
        auto add = [&](const char* caption, const char* help, Handler handler) {
            YButton* button = AddButton(*row, caption, "", help);
            button->clickEvent.ConnectRecord(YEvent::MakeListener(this, handler));
        };
        // The outer two points are the fixed ends of the spacing, so with fewer than three there
        // is nothing to move.
        if (targets > 2)
            add("Distribute points", "<name>Distribute points</name> button makes all points equally spaced.",
                &YEnvelopeGraphMenu::OnDistribute);
        if (targets > 0) {
            add("Randomize", "<name>Randomize</name> button slightly modifies the Y coordinates.",
                &YEnvelopeGraphMenu::OnRandomize);
            add("Mirror X", "<name>Mirror X</name> button inverts the X coordinates of all points.",
                &YEnvelopeGraphMenu::OnInvertX);
            add("Mirror Y", "<name>Mirror Y</name> button inverts the Y coordinates of all points.",
                &YEnvelopeGraphMenu::OnInvertY);
        }
        // Indexed by tool number like the captions. The null entry belongs to the expression tool,
        // whose text is assembled in the loop because part of it comes from the library.
        const char* const helps[4] =
            {"<name>Export CSV</name> feature exports the graph to a CSV file. Each line holds the X and Y "
             "coordinates delimited by ';', for example:<p>0.275;0.2<p>0.438;0.5<p>0.775;0.67",
             "<name>Import CSV</name> feature imports the points from a selected CSV file. Each line holds the X and "
             "Y coordinates delimited by ';', for example:<p>0.275;0.2<p>0.438;0.5<p>0.775;0.67",
             nullptr,
             "<name>Analyse audio</name> feature analyses a portion of an audio file at set intervals, extracts its "
             "level envelope and builds the curve from it."};
        // The loop counter, the enum value, the help text, the caption and the handler chosen
        // below all rely on the same numbering: 0 export, 1 import, 2 expression, 3 audio
        // analysis. Reordering one means reordering them all.
        for (int32_t t = 0; t < 4; ++t) {
            const auto tool = static_cast<EnvelopeMenuTool>(t);
            YString help = helps[t] != nullptr ? YString(helps[t]) : YString();
            if (tool == EnvelopeMenuTool::Expression) {
                help = YString(
                    "<name>Expression evaluator</name> lets you generate points based on a mathematic formula. The "
                    "only input variable is 'x', so as an example you may write 'ln(x^3 + 1) - sin(x*x)'.<p><p>");
                help.Append(LibrarySubsystems::Instance().GetText(YString("F_Expressions")));
            }
            auto* button = new YButton(row, YString(), Text(ToolCaption(tool)));
            button->SetHelp(help);
            row->Layouts().front()->AddControl(*button);
            button->clickEvent.ConnectRecord(YEvent::MakeListener(this, t == 0   ? &YEnvelopeGraphMenu::OnExportCsv
                                                                        : t == 1 ? &YEnvelopeGraphMenu::OnImportCsv
                                                                        : t == 2 ? &YEnvelopeGraphMenu::OnExpression
                                                                                 : &YEnvelopeGraphMenu::OnAnalyseAudio));
        }
    });
    if (targets > 0) {
        ExceptionGuard(kContext, [&] { BuildPointPanels(); });
        // Panels are placed after the guard has finished, so if BuildPointPanels stops halfway,
        // those it had already recorded still get into the column.
        for (YControl* panel : PointControls) column->AddControl(*panel);
    }
    // Bells mode greys out the curvature and smoothing panels. OnGlobalChange repeats this when
    // the mode changes, so the two conditions must agree.
    SetEnabledAll(PointControls, Envelope->Mode != audio::ModeBells);
}

// Needs at least one target, because it reads the front of the list; Build calls it only then. The
// controls show the first point's settings on behalf of the whole list, while a change made in
// them is written to every unlocked target.
void YEnvelopeGraphMenu::BuildPointPanels() {
    const EnvelopePoint& first = *Points->front();
    // The width of the first mask stands for the whole set: zero means none has been drawn yet,
    // and then all are drawn together.
    if (TypeIcons[0].mask.Width() == 0)
        for (int32_t t = 0; t < audio::kPointTypeCount; ++t) TypeIcons[static_cast<size_t>(t)].Draw(t);

    auto* curvature = new YPanel(this, YString("Curvature"), true);
    curvature->SetCaption(YString("Curvature"), kCaptionNormal);
    curvature->layoutRatioY = 0;
    PointControls.push_back(curvature);
    YLayout& curvatureLine = AppendLayout<YStackLayout>(*curvature, YStackLayout::kVertical);
    TypeSelector = new YSelector(curvature, YString("Value"));
    for (int32_t t = 0; t < audio::kPointTypeCount; ++t)
        TypeSelector->AddItem(
            YCaptionRef::FromTextAndPicture(kPointTypeNames[t], &TypeIcons[static_cast<size_t>(t)].mask, 0));
    // The stored type is clamped because it is used as a row number, and a value past the last
    // type would name no row.
    TypeSelector->selection.Set(std::clamp(first.Type, 0, audio::kPointTypeCount - 1));
    TypeSelector->OnChange.ConnectRecord(YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnCurvatureChange));
    curvatureLine.AddControl(*TypeSelector);
    YButton* clearCurvature = DescribedButton(curvature, "Clear", "Clear curvature",
                                              "Sets the curvature to the default value, a straight line.");
    clearCurvature->clickEvent.ConnectRecord(YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnClearCurvature));
    curvatureLine.AddControl(*clearCurvature);
    IntegralCurvatureSwitch = &AddSwitch(
        *curvature, "IntegralCurvature", "Integral curvature",
        "<name>Integral curvature</name> makes the multi-curvature modes such as rectangles always have an integral "
        "number of items, e.g. 1, 2, 3, ... rectangles. If you disable this, it will be also possible to have for "
        "example 2.3 rectangles, which will however cause a discontinuity.",
        first.Has(audio::IntegralCurvature));
    IntegralCurvatureSwitch->OnExecute.ConnectRecord(YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnIntegralCurvature));

    auto* smoothing = new YPanel(this, YString("Smoothing"), true);
    smoothing->SetCaption(YString("Smoothing"), kCaptionNormal);
    smoothing->layoutRatioY = 0;
    PointControls.push_back(smoothing);
    YLayout& smoothingLine = AppendLayout<YStackLayout>(*smoothing, YStackLayout::kVertical);
    LockSidesSwitch = &AddSwitch(*smoothing, "LockSides", "Lock sides",
                                 "<name>Lock sides</name> makes the smoothing factor equal on both sides.",
                                 first.Has(audio::LockSides));
    LockSidesSwitch->OnExecute.ConnectRecord(YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnLockSidesChange));
    ProportionalSwitch = &AddSwitch(*smoothing, "Proportional", "Proportional",
                                    "<name>Proportional</name> makes the smoothing area size defined by the smaller side.",
                                    first.Has(audio::Proportional));
    ProportionalSwitch->OnExecute.ConnectRecord(YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnProportionalChange));
    // The envelope point stores this as a number, not a flag: anything other than 0 shows as on,
    // and OnSmoothnessCheckChange writes back 1 or 0.
    FasterSmoothingSwitch = &AddSwitch(
        *smoothing, "FasterSmoothness", "Faster smoothing",
        "<name>Faster smoothing</name> enables slightly faster algorithm, which can however often cause unnecessary "
        "curving.",
        first.SmoothingType != 0);
    FasterSmoothingSwitch->OnExecute.ConnectRecord(
        YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnSmoothnessCheckChange));
    YButton* clearSmoothing = DescribedButton(smoothing, "Clear", "Clear smoothing",
                                              "Sets the smoothing length to zero, thus smoothing is disabled.");
    clearSmoothing->clickEvent.ConnectRecord(YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnClearSmoothing));
    smoothingLine.AddControl(*clearSmoothing);
}

// ---- The common edit shape ----

template <class Edit>
void YEnvelopeGraphMenu::EditPoints(const char* context, Edit&& edit) {
    // The shared path for simple edits. The lock lives inside the guarded body, so it is released
    // whether the edit finishes or throws, and the result tells whether it ran to its end.
    const bool edited = ExceptionGuard(context, [&] {
        ScopedLock hold(Envelope->Lock, true, true);
        edit();
    });
    // Listeners are told after the lock has been released and only about a completed edit. An edit
    // that throws halfway keeps the changes made so far but sends no notification.
    if (edited) NotifyAndRepaint(context);
}

// Has a guard of its own, so a failing listener is reported under the caller's context and is kept
// apart from the edit, which is already in place.
void YEnvelopeGraphMenu::NotifyAndRepaint(const char* context) {
    ExceptionGuard(context, [&] {
        Graph->NotifyAllChanged();
        Editor->Invalidate();
    });
}

// Visits the targets in list order and passes over locked ones. It takes no lock itself, so it
// must be called inside an edit that holds the envelope's lock.
template <class Fn>
void YEnvelopeGraphMenu::ForUnlocked(Fn&& fn) {
    for (EnvelopePoint* p : *Points)
        if (Unlocked(*p)) fn(*p);
}

// ---- Global switches ----

void YEnvelopeGraphMenu::OnGlobalChange(YEventArgs24&) {
    // Copies the controls into the envelope, never the other way round. Code that changed the
    // envelope by itself must update the controls first, as OnPresetApplied does, or its change is
    // overwritten here.
    ExceptionGuard("YEnvelopeGraphMenu::OnGlobalChange", [&] {
        {
            ScopedLock hold(Envelope->Lock, true, true);
            // A control that was not built is skipped, so its envelope value survives instead of
            // being reset to a default.
            if (ModeSelector != nullptr) Envelope->Mode = std::clamp(ModeSelector->Selected(), 0, 2);
            if (SnapXBox != nullptr) Envelope->SnapToGridX = SnapXBox->State() != 0;
            if (SnapYBox != nullptr) Envelope->SnapToGridY = SnapYBox->State() != 0;
            Envelope->BumpStamp();
        }
        // The targets are gathered again because the caller may have altered the points: OnInvertX
        // swaps whole records, so what a listed pointer refers to is no longer the same point. The
        // type selector then follows the new first target.
        Graph->CollectTargetPoints(*Points);
        // The selector exists only if the menu was built with targets, and the fresh list may be
        // empty, so both are tested before front() is read.
        if (TypeSelector != nullptr && !Points->empty())
            TypeSelector->selection.Set(std::clamp(Points->front()->Type, 0, audio::kPointTypeCount - 1));
        SetEnabledAll(PointControls, Envelope->Mode != audio::ModeBells);
        Editor->Invalidate();
    });
}

void YEnvelopeGraphMenu::OnPresetApplied(YEventArgs24& args) {
    // The preset's switches win: the boxes and the mode selector take them first.
    ExceptionGuard("YEnvelopeGraphMenu::OnGlobalChange", [&] {
        ScopedLock hold(Envelope->Lock, true, false);
        if (SnapXBox != nullptr) SnapXBox->SetChecked(YCell::Given(Envelope->SnapToGridX ? 1 : 0));
        if (SnapYBox != nullptr) SnapYBox->SetChecked(YCell::Given(Envelope->SnapToGridY ? 1 : 0));
        if (ModeSelector != nullptr) ModeSelector->selection.Set(std::clamp(Envelope->Mode, 0, 2));
    });
    // Called after the lock above is released, since OnGlobalChange takes it itself. If a preset
    // turned Snap X on while the box was still off, this call alone would switch it off again; the
    // copy above prevents that.
    OnGlobalChange(args);
}

void YEnvelopeGraphMenu::OnLockChange(YEventArgs24&) {
    const bool on = LockedBox != nullptr && LockedBox->State() != 0;
    EditPoints("YEnvelopeGraphMenu::OnLockChange", [&] {
        // The one point edit that must reach locked points as well: going through ForUnlocked
        // would make it impossible to unlock them.
        for (EnvelopePoint* p : *Points) p->Flags = on ? (p->Flags | audio::Locked) : (p->Flags & ~audio::Locked);
    });
}

// Gives 15 rows: Disable with id 0, then 3 to 16, each with its number as id. The row equal to the
// current value gets icon 93 and the others 92.
std::vector<YEnvelopeGraphMenu::SnapRow> YEnvelopeGraphMenu::SnapRows(int32_t current) {
    std::vector<SnapRow> rows;
    rows.push_back({YString("Disable"), current == 0 ? 93 : 92, 0});
    for (int32_t n = 3; n <= 16; ++n) rows.push_back({YString::FromInt(n), current == n ? 93 : 92, n});
    return rows;
}

void YEnvelopeGraphMenu::OnSnapButton(YEventArgs32B& args) {
    auto* button = static_cast<YControl*>(args.sender);
    // The axis is kept in a member because the choice arrives later through OnSnapRowChosen, which
    // carries only the row id. A missing sender counts as X.
    SnapAxis = button != nullptr && button->Attachments().FindValue(0) != 0 ? 1 : 0;
    const int32_t current = SnapAxis == 1 ? Envelope->OverrideUnitsY : Envelope->OverrideUnitsX;
    auto* popup = new YPopupMenu(this, YString("Menu"));
    for (const SnapRow& row : SnapRows(current)) popup->AddItem(new YMenuItem(row.text, row.icon, row.id));
    popup->OnItemChosen.ConnectRecord(YEvent::MakeListener(this, &YEnvelopeGraphMenu::OnSnapRowChosen));
    popup->ShowAt(this);
    popup->ShowModalAsync();
}

void YEnvelopeGraphMenu::OnSnapRowChosen(YEventArgs24& args) { OnSnapUnitsChosen(static_cast<int32_t>(args.value)); }

void YEnvelopeGraphMenu::OnSnapUnitsChosen(int32_t id) {
    // Ids below 3 all mean no override: 0 and 2 both store 0, while 5 stores 5. This matches the
    // rows, which have no ids between 0 and 3.
    const int32_t units = id >= 3 ? id : 0;
    {
        ScopedLock hold(Envelope->Lock, true, true);
        (SnapAxis == 1 ? Envelope->OverrideUnitsY : Envelope->OverrideUnitsX) = units;
    }
    // The axes are refreshed after the lock's block has ended, so the graph picks up the new units
    // without this handler still holding the envelope.
    Graph->UpdateAxisOverrides(*Editor);
    Editor->Invalidate();
}

// ---- Point list edits ----

void YEnvelopeGraphMenu::OnInsertPoints(YEventArgs32B&) {
    // Uses the position handed over when the menu was opened, not where the mouse is at the time
    // of the click on the button.
    Graph->InsertPointAt(*Editor, 0, Position.x, Position.y, 0, false);
    // Pointer slot 0 goes back to its default state, so no drag is left pending in it once the
    // menu closes.
    Graph->Pointers[0] = YEnvelopeGraph::PointerDragState{};
    EndModal(1);
}

void YEnvelopeGraphMenu::OnStepSequencer(YEventArgs32B&) {
    ExceptionGuard("YEnvelopeGraphMenu::OnStepSequencer", [&] {
        // A negative count means the graph has never used the sequencer. It then starts with 8
        // steps, all at the fill base; later runs start from the values kept in the graph.
        if (Graph->StepCount < 0) {
            Graph->StepCount = 8;
            const double rest = static_cast<double>(static_cast<float>(Envelope->EnvelopeFillBase));
            std::fill(std::begin(Graph->StepValues), std::end(Graph->StepValues), rest);
        }
        const EnvelopeStepSequencerRunner& runner = StepRunner();
        if (!runner) YException::NotImplemented("StepSequencerEditor");
        // The runner edits the graph's count and values in place. Any result but 1 leaves the
        // envelope and the open menu alone, though what the runner wrote into the graph stays for
        // the next run.
        if (runner(*this, Graph->StepCount, Graph->StepValues, Envelope->MinY, Envelope->MaxY,
                   Envelope->EnvelopeFillBase) != 1)
            return;
        // Bounds the count the runner left behind. At least 2 steps are used, which also keeps the
        // division by n below away from zero.
        const int32_t n = std::clamp(Graph->StepCount, 2, 32);
        {
            ScopedLock hold(Envelope->Lock, true, true);
            // The end flags must be read before DeletePoints takes the records away. An empty
            // envelope gives 0 for both, and a single point counts as the first only.
            const uint32_t firstFlags = Envelope->Count() > 0 ? Envelope->Point(0).Flags : 0;
            const uint32_t lastFlags = Envelope->Count() > 1 ? Envelope->Point(Envelope->Count() - 1).Flags : 0;
            Envelope->DeletePoints();
            Envelope->BumpStamp();
            // Steps need one point more than their number, because the last one needs an end as
            // well as a start.
            Envelope->Points.SetCapacity(n + 1);
            for (int32_t i = 0; i <= n; ++i) {
                // With 4 steps over 0..1 the points lie at 0, 0.25, 0.5, 0.75 and 1, and take
                // values 0, 1, 2, 3 and 3: the closing point repeats the last step. The cast to
                // double matters, as integer division would give 0 for every point but the last.
                auto* p = new EnvelopePoint(Envelope->MinX + (Envelope->MaxX - Envelope->MinX) * (i / double(n)),
                                            Graph->StepValues[std::min(i, n - 1)], 0);
                p->Type = audio::PointStairs;
                Envelope->AppendPoint(p);
            }
            // Only the FixedX bit is passed on, so ends that were pinned horizontally stay pinned
            // while other old flags are dropped.
            auto carry = [](EnvelopePoint& p, uint32_t flags) {
                p.Flags = (p.Flags & ~audio::FixedX) | (flags & audio::FixedX);
            };
            carry(Envelope->Point(0), firstFlags);
            carry(Envelope->Point(n), lastFlags);
        }
        Graph->NotifyAllChanged();
        Editor->Invalidate();
        EndModal(1);
    });
}

void YEnvelopeGraphMenu::OnClearPoints(YEventArgs32B&) {
    // Deletes the targets that are neither fixed in X or Y nor locked, by compacting the
    // envelope's pointer array in place. Points outside the list are kept, and the order of the
    // survivors does not change.
    ExceptionGuard("YEnvelopeGraphMenu::OnClearPoints", [&] {
        bool deleted = false;
        {
            ScopedLock hold(Envelope->Lock, true, true);
            // The list is normally in the envelope's order, so one pass walks both: a point that
            // is the list's next entry is tested and deleted or kept there, reading each point
            // once (its record asked for kClearAhead points before). The list entries that pass
            // missed (a list out of order, or entries no longer in the envelope) are sorted, and
            // the points left are looked up in a second pass; only points still in the envelope
            // are read then.
            auto doomed = [](const EnvelopePoint& p) {
                return !p.Has(audio::FixedX) && !p.Has(audio::FixedY) && Unlocked(p);
            };
            const EnvelopePointList& list = *Points;
            audio::point_pool::Batch freed;  // the deleted points go back to the pool in one step
            EnvelopePoint** items = Envelope->Points.Items();
            int32_t count = Envelope->Count();
            int32_t kept = 0;
            size_t next = 0;
            for (int32_t i = 0; i < count; ++i) {
                // The bound keeps the look-ahead inside the array: with 20 points it runs for the
                // first four only. It is a hint and has no effect on the result.
                if (i + kClearAhead < count) __builtin_prefetch(items[i + kClearAhead], 1);
                EnvelopePoint* p = items[i];
                // With envelope A, B, C, D, list B, D and D locked, A is kept, B is freed, and C
                // and D move down, leaving A, C, D. The list index advances on a match even when
                // the point is kept.
                if (next < list.size() && list[next] == p) {
                    ++next;
                    if (doomed(*p)) {
                        freed.Add(p);
                        deleted = true;
                        continue;
                    }
                }
                items[kept++] = p;
            }
            // With list D, B over the same envelope, the first pass finds D and never meets B
            // afterwards. B is then the remainder, and the second pass removes it from the points
            // kept so far.
            if (next < list.size()) {
                std::vector<EnvelopePoint*> rest(list.begin() + static_cast<std::ptrdiff_t>(next), list.end());
                std::sort(rest.begin(), rest.end());
                // The second pass reads only the compacted part; slots beyond it still hold old
                // pointers, some of them to points already marked for freeing. Writing to kept is
                // possible in place because it never gets ahead of i.
                count = kept;
                kept = 0;
                for (int32_t i = 0; i < count; ++i) {
                    EnvelopePoint* p = items[i];
                    if (std::binary_search(rest.begin(), rest.end(), p) && doomed(*p)) {
                        freed.Add(p);
                        deleted = true;
                    } else {
                        items[kept++] = p;
                    }
                }
            }
            // The storage stays, as a vector's does when it erases: giving back most of a large
            // array cost as much as the pass (DeletePoints or a shrinking removal gives it back).
            Envelope->Points.Truncate(kept);
        }
        if (deleted) {
            // The list may still name deleted points, so it is emptied before the listeners run
            // and could follow a stale pointer.
            Points->clear();
            Graph->NotifyAllChanged();
        }
        Editor->Invalidate();
    });
    // Outside the guard, so the menu closes even when clearing failed or removed nothing.
    EndModal(1);
}

void YEnvelopeGraphMenu::OnDistribute(YEventArgs32B&) {
    EditPoints("YEnvelopeGraphMenu::OnDistribute", [&] {
        const size_t n = Points->size();
        if (n > 2) {
            const double first = Points->front()->X;
            // Dividing by n - 1 gives the gaps between n points. Four points from 0.1 to 0.7 get a
            // step of 0.2, so the inner two go to 0.3 and 0.5. The loop leaves out both ends.
            const double step = (Points->back()->X - first) / static_cast<double>(n - 1);
            for (size_t i = 1; i + 1 < n; ++i) {
                EnvelopePoint& p = *(*Points)[i];
                if (Unlocked(p)) p.X = first + static_cast<double>(i) * step;
            }
        }
        // Moved points may have passed points that were locked or not in the list, so the
        // envelope's order by X has to be restored.
        Envelope->SortPoints();
    });
}

void YEnvelopeGraphMenu::OnRandomize(YEventArgs32B&) {
    EditPoints("YEnvelopeGraphMenu::OnRandomize", [&] {
        // The largest shift is a tenth of the Y range: for 0..1 a point moves by at most 0.1 up or
        // down.
        const double amount = (Envelope->MaxY - Envelope->MinY) * 0.1;
        for (EnvelopePoint* p : Envelope->Points) {
            if (p->Has(audio::FixedY) || !Unlocked(*p)) continue;
            const uint32_t r = NextRandom32();
            // Maps the random number to -1..1: 0 gives -1 and the largest 32-bit value gives 1.
            // The factor 2.0 turns the sum into floating point, so r cannot overflow when doubled.
            p->Y += amount * (r * 2.0 / 4294967295.0 - 1.0);
        }
        Envelope->SortPoints();
        Envelope->RebuildPointCache();
    });
}

void YEnvelopeGraphMenu::OnInvertX(YEventArgs32B&) {
    static constexpr const char* kContext = "YEnvelopeGraphMenu::OnInvertX";
    // Does not use EditPoints, because OnGlobalChange has to run between the edit and the
    // notification, after the lock is released.
    const bool edited = ExceptionGuard(kContext, [&] {
        ScopedLock hold(Envelope->Lock, true, true);
        // Locked points stay where they are: the mirror runs over the others.
        std::vector<EnvelopePoint*> list;
        list.reserve(Points->size());
        for (EnvelopePoint* p : *Points)
            if (Unlocked(*p)) list.push_back(p);
        const size_t n = list.size();
        if (n >= 2) {
            // Swapping the contents of opposite records beforehand keeps the list ascending once X
            // is mirrored. On 0..1, points at 0.2 and 0.9 become 0.9 and 0.2, then 0.1 and 0.8. If
            // one of a pair is fixed, its free partner takes its X and so lands on the mirror
            // image of the fixed one. A middle point has no partner.
            for (size_t i = 0; i < n / 2; ++i) {
                EnvelopePoint& a = *list[i];
                EnvelopePoint& b = *list[n - 1 - i];
                const bool fa = a.Has(audio::FixedX), fb = b.Has(audio::FixedX);
                if (fa && !fb) b.X = a.X;
                else if (fb && !fa) a.X = b.X;
                else if (!fa && !fb) std::swap(a, b);
            }
        }
        // Reflects about the centre of the range, so MinX and MaxX change places; fixed points
        // keep their X.
        for (EnvelopePoint* p : list)
            if (!p->Has(audio::FixedX)) p->X = Envelope->MaxX - (p->X - Envelope->MinX);
        // When both ends are fixed they cannot trade places, so they trade heights instead, which
        // mirrors the shape at its borders.
        if (n > 1 && list.front()->Has(audio::FixedX) && list.back()->Has(audio::FixedX))
            std::swap(list.front()->Y, list.back()->Y);
        Envelope->SortPoints();
        Envelope->RebuildPointCache();
    });
    if (!edited) return;
    YEventArgs24 none;
    // Gathers the targets anew, since the records behind the pointers have changed contents, and
    // sets the type selector to match the new first point.
    OnGlobalChange(none);
    NotifyAndRepaint(kContext);
}

void YEnvelopeGraphMenu::OnInvertY(YEventArgs32B&) {
    EditPoints("YEnvelopeGraphMenu::OnInvertY", [&] {
        ForUnlocked([&](EnvelopePoint& p) {
            // Reflects about the middle of the Y range: on -1..1, a point at 0.5 goes to -0.5. X
            // is untouched, so no sorting is needed.
            if (!p.Has(audio::FixedY)) p.Y = Envelope->MaxY - (p.Y - Envelope->MinY);
        });
    });
}

// The common entry of the four tool buttons. An empty slot is reported as not implemented under
// the tool's caption, and the guard also covers whatever the handler throws. The handler gets the
// menu itself and decides what happens next.
void YEnvelopeGraphMenu::OnTool(EnvelopeMenuTool tool) {
    ExceptionGuard("YEnvelopeGraphMenu::OnTool", [&] {
        const EnvelopeMenuToolHandler& handler = ToolHandler(tool);
        if (!handler) YException::NotImplemented(ToolCaption(tool));
        handler(*this);
    });
}

void YEnvelopeGraphMenu::OnExportCsv(YEventArgs32B&) { OnTool(EnvelopeMenuTool::ExportCsv); }
void YEnvelopeGraphMenu::OnImportCsv(YEventArgs32B&) { OnTool(EnvelopeMenuTool::ImportCsv); }
void YEnvelopeGraphMenu::OnExpression(YEventArgs32B&) { OnTool(EnvelopeMenuTool::Expression); }
void YEnvelopeGraphMenu::OnAnalyseAudio(YEventArgs32B&) { OnTool(EnvelopeMenuTool::AnalyseAudio); }

// ---- Curvature and smoothing ----

void YEnvelopeGraphMenu::SetFlagOnList(const char* context, uint32_t flag, bool on) {
    // Sets or clears just the given bit, so the point's other flags survive. The four switch-like
    // handlers differ only in which bit or field they write.
    EditPoints(context,
               [&] { ForUnlocked([&](EnvelopePoint& p) { p.Flags = on ? (p.Flags | flag) : (p.Flags & ~flag); }); });
}

void YEnvelopeGraphMenu::OnCurvatureChange(YEventArgs24&) {
    // The row is read once, before the envelope is locked, and clamped so that having no selection
    // cannot store a type outside the table.
    const int32_t type = TypeSelector != nullptr ? std::clamp(TypeSelector->Selected(), 0, audio::kPointTypeCount - 1) : 0;
    EditPoints("YEnvelopeGraphMenu::OnCurvatureChange", [&] { ForUnlocked([&](EnvelopePoint& p) { p.Type = type; }); });
}

void YEnvelopeGraphMenu::OnClearCurvature(YEventArgs32B&) {
    EditPoints("YEnvelopeGraphMenu::OnClearCurvature",
               [&] { ForUnlocked([](EnvelopePoint& p) { p.CurvatureX = 0.0, p.Curvature = 0.0; }); });
}

void YEnvelopeGraphMenu::OnIntegralCurvature(YEventArgs32B&) {
    SetFlagOnList("YEnvelopeGraphMenu::OnIntegralCurvature", audio::IntegralCurvature,
                  IntegralCurvatureSwitch != nullptr && IntegralCurvatureSwitch->IsOn());
}

void YEnvelopeGraphMenu::OnLockSidesChange(YEventArgs32B&) {
    SetFlagOnList("YEnvelopeGraphMenu::OnLockSidesChange", audio::LockSides,
                  LockSidesSwitch != nullptr && LockSidesSwitch->IsOn());
}

void YEnvelopeGraphMenu::OnProportionalChange(YEventArgs32B&) {
    SetFlagOnList("YEnvelopeGraphMenu::OnProportionalChange", audio::Proportional,
                  ProportionalSwitch != nullptr && ProportionalSwitch->IsOn());
}

void YEnvelopeGraphMenu::OnSmoothnessCheckChange(YEventArgs32B&) {
    // A switch that was not built counts as off, so the points would get type 0.
    const int32_t type = FasterSmoothingSwitch != nullptr && FasterSmoothingSwitch->IsOn() ? 1 : 0;
    EditPoints("YEnvelopeGraphMenu::OnSmoothnessCheckChange",
               [&] { ForUnlocked([&](EnvelopePoint& p) { p.SmoothingType = type; }); });
}

void YEnvelopeGraphMenu::OnClearSmoothing(YEventArgs32B&) {
    // Both sides are cleared together, which also keeps them equal for points whose sides are
    // locked to each other.
    EditPoints("YEnvelopeGraphMenu::OnClearSmoothing",
               [&] { ForUnlocked([](EnvelopePoint& p) { p.SmoothX1 = 0.0, p.SmoothX2 = 0.0; }); });
}

// ---- The factory ----

namespace {

// Connects the graph to this menu through an interface, so the graph code can open it without
// depending on the menu class. It keeps no state, and one instance serves all graphs.
class GraphMenuFactory final : public EnvelopeMenuFactory {
public:
    void ShowMenu(YGraphEditor& editor, YEnvelopeGraph& graph, YPixelPoint position, EnvelopePointList& points,
                  bool withGlobalItems) override {
        // The menu's constructor reads the envelope at once, so a graph without one has to be
        // turned away before the menu is created.
        if (graph.Envelope() == nullptr) return;
        auto menu = std::make_unique<YEnvelopeGraphMenu>(editor, graph, position, points, withGlobalItems);
        // The menu is owned here and destroyed on return; the handlers that finish the job end the
        // modal run through EndModal.
        menu->RunModal();
    }
    void WriteDocumentation(YGraphEditor& editor, YEnvelopeGraph& graph, EnvelopePointList& points,
                            void* writer) override {
        if (graph.Envelope() == nullptr || writer == nullptr) return;
        // Builds a real menu but never runs it, so the documentation is taken from the same
        // controls and help texts the user sees. The global items are switched on to have Insert
        // points included; the position has no bearing on which controls are built.
        YEnvelopeGraphMenu menu(editor, graph, YPixelPoint{0, 0}, points, true);
        DocumentationGenerator::WriteSubWindow(menu, *static_cast<DocumentationWriter*>(writer), YString(), 0);
    }
};

}  // namespace

// Must run before a graph can open its menu. The factory is static because only its address is
// handed over, and so it has to stay alive after this call; calling again registers the same
// instance.
void InstallEnvelopeGraphMenu() {
    static GraphMenuFactory factory;
    SetEnvelopeMenuFactory(&factory);
}

}  // namespace veltrane::editors
