/*
 * Builds a live graph editor around one envelope and drives it by two routes: Send injects an
 * event into the window, while Offer hands one straight to the graph and returns its answer. The
 * constructor installs the menu double first, then builds the editor and computes the graph area
 * last, because X and Y can only turn envelope values into usable pixels after that. Menu requests
 * from either route end up in the double's lists, where a test reads them.
 */
#pragma once
// The fixture of the envelope graph tests: a 400 by 300 editor in a headless window showing one
// envelope graph, a menu factory double that records what the menu would get, and helpers for
// points and pixels.

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "audio/envelope/envelope.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/graph_editor.h"
#include "graphics/font/font_library.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace veltrane::editors {

class RecordingMenuFactory : public EnvelopeMenuFactory {
public:
    // The list is copied but the points in it are only borrowed, so look at them before SetPoints
    // replaces the envelope's points.
    struct Call {
        std::vector<audio::EnvelopePoint*> points;
        bool withGlobalItems = false;
        YPixelPoint position;
    };
    void ShowMenu(YGraphEditor&, YEnvelopeGraph&, YPixelPoint position, EnvelopePointList& points,
                  bool withGlobalItems) override {
        calls.push_back({points, withGlobalItems, position});
    }
    void WriteDocumentation(YGraphEditor&, YEnvelopeGraph&, EnvelopePointList& points, void*) override {
        // The true and the empty position are fillers: this call receives neither.
        documented.push_back({points, true, {}});
    }
    std::vector<Call> calls;
    std::vector<Call> documented;
};

class EnvelopeGraphTest : public widgettest::WidgetTest {
protected:
    EnvelopeGraphTest() {
        AcquireFontLibrary();
        SetEnvelopeMenuFactory(&menus);
        window = MakeWindow(400, 300);
        editor = new YGraphEditor(window, "graph");
        editor->SetPosition(0, 0);
        editor->SetSize(400, 300);
        editor->Arrange();
        editor->AddGraph(graph, true);
        editor->UpdateGraphArea();
    }
    ~EnvelopeGraphTest() override {
        // The factory pointer is global and menus dies with the fixture, so it is cleared first.
        SetEnvelopeMenuFactory(nullptr);
        ReleaseFontLibrary();
    }

    audio::YEnvelope& Env() { return *graph.Envelope(); }
    // Appends in the order given without sorting, so pass ascending x values. The stamp is bumped
    // once, after the last point.
    void SetPoints(std::initializer_list<std::pair<double, double>> points) {
        audio::YEnvelope& e = Env();
        e.DeletePoints();
        for (const auto& [x, y] : points) e.AppendPoint(new audio::EnvelopePoint(x, y, 0.0));
        e.BumpStamp();
    }
    audio::EnvelopePoint& P(int32_t i) { return Env().Point(i); }
    // Pixels as the hit tests see them (truncated), in window coordinates (the editor is at 0, 0).
    int32_t X(double v) const { return static_cast<int32_t>(graph.XToPixel(v)); }
    int32_t Y(double v) const { return static_cast<int32_t>(graph.YToPixel(v)); }
    void Send(int32_t kind, int32_t x, int32_t y, uint8_t mods = 0, int32_t key = 0, int32_t wheel = 0) {
        Inject(window, kind, x, y, key, mods, wheel);
    }
    int32_t Offer(int32_t kind, int32_t x, int32_t y, uint8_t mods = 0, int32_t key = 0, int32_t wheel = 0,
                  int32_t pointer = 0) {
        InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.modifiers = mods;
        e.key = key;
        e.wheelDelta = wheel;
        e.pointer = pointer;
        return graph.OnMouseEvent(e);
    }

    RecordingMenuFactory menus;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    YEnvelopeGraph graph;
};

}  // namespace veltrane::editors
