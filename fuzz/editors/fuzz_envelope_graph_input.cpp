// Random gestures on a random envelope in a headless graph editor: presses, moves, releases and
// double clicks of any button with any modifiers, the wheel, keys and focus loss, from the mouse
// and from touch pointers 1 to 15. Nothing may crash; the points must stay sorted, finite and in
// the envelope's range, and a locked point never moves.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "audio/envelope/envelope.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/graph_editor.h"
#include "fuzz/editors/graph_editor_window.h"
#include "fuzz/gui/headless_gui.h"
#include "gui/style/plain_style.h"
#include "gui/window/input_event.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

namespace {

using veltrane::audio::EnvelopePoint;
using veltrane::audio::YEnvelope;
using veltrane::platform::display::ServerEvent;

void Check(bool ok) {
    if (!ok) std::abort();
}

// The map holds the starting position of each point that was locked at the start. Points no longer
// in the envelope are not looked up, and one whose lock has been cleared may move.
void CheckPoints(const YEnvelope& e, const std::map<const EnvelopePoint*, std::pair<double, double>>& locked) {
    for (int32_t i = 0; i < e.Count(); ++i) {
        const EnvelopePoint& p = e.Point(i);
        Check(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.CurvatureX) && std::isfinite(p.Curvature) &&
              std::isfinite(p.SmoothX1) && std::isfinite(p.SmoothX2));
        Check(p.X >= e.MinX && p.X <= e.MaxX && p.Y >= e.MinY && p.Y <= e.MaxY);
        // Equal X values are allowed, so points may stand above one another.
        if (i > 0) Check(e.Point(i - 1).X <= p.X);
        const auto found = locked.find(&p);
        if (found != locked.end() && p.Has(veltrane::audio::Locked))
            Check(found->second.first == p.X && found->second.second == p.Y);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    UseGraphFuzzerDefaults(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The lower bound covers the four setup bytes and keeps size - 4 from wrapping round.
    if (size < 4 || size > 1024) return 0;  // 24 points and 130 gestures at most
    HeadlessGui& gui = SharedHeadlessGui();
    // Held for the whole run: the graph and the editor input are declared later, so they are
    // destroyed before the lock is released.
    ScopedLock hold(gui.guiLock);
    veltrane::editors::YEnvelopeGraph graph;
    GraphEditorInput input(gui);  // after the graph, which leaves the editor when it goes
    YPlainControl* window = input.Window();
    veltrane::editors::YGraphEditor* editor = input.Editor();

    // The envelope: its range, mode and snapping, then up to 24 points of 4 bytes.
    YEnvelope& e = *graph.Envelope();
    e.DeletePoints();
    // The division is a whole-number one, so MaxX is 1, 2, 3 or 4. With data[0] = 200, MinY is -2
    // and MaxX is 4.
    e.MinY = -static_cast<double>(data[0] % 3);
    e.MaxX = 1.0 + data[0] / 64;
    e.Mode = data[1] % 3;
    e.SnapToGridX = (data[1] & 0x10) != 0;
    e.SnapToGridY = (data[1] & 0x20) != 0;
    graph.ReportEachChange = (data[1] & 0x40) == 0;
    graph.MinPoints = data[2] % 4;
    // MaxPoints is at least MinPoints + 2, but the starting points are not held to it: data[2] = 0
    // allows 2 points, while up to 24 may be loaded below.
    graph.MaxPoints = 2 + data[2] % 40;
    // Takes the points whose four bytes are complete: 10 input bytes leave room for one, whatever
    // data[3] asks for.
    const size_t points = std::min<size_t>(data[3] % 25, (size - 4) / 4);
    size_t at = 4;
    for (size_t i = 0; i < points; ++i, at += 4) {
        // Bytes 0 and 255 land on the ends of the range, so points right on the border are tried.
        auto* p = new EnvelopePoint(e.MinX + (e.MaxX - e.MinX) * data[at] / 255.0,
                                    e.MinY + (e.MaxY - e.MinY) * data[at + 1] / 255.0, 0.0);
        // The mask keeps bit 0x20 clear. The upper four bits of this byte serve SmoothX2 as well,
        // so flags and smoothing vary together.
        p->Flags = data[at + 2] & 0xDF;
        p->Type = data[at + 3] % veltrane::audio::kPointTypeCount;
        p->SmoothX1 = (data[at + 3] >> 4) / 15.0;
        p->SmoothX2 = (data[at + 2] >> 4) / 15.0;
        e.AppendPoint(p);
    }
    // The input gives points in any order, while CheckPoints demands rising X from the start.
    e.SortPoints();
    e.BumpStamp();
    editor->AddGraph(graph, true);
    editor->UpdateGraphArea();
    // Taken after sorting and before the first gesture; a point locked later on is not tracked.
    std::map<const EnvelopePoint*, std::pair<double, double>> locked;
    for (EnvelopePoint* p : e.Points)
        if (p->Has(veltrane::audio::Locked)) locked[p] = {p->X, p->Y};
    CheckPoints(e, locked);

    // The repeated 9 makes that kind come up in 4 of 14 values.
    static const int32_t kKinds[] = {0, 1, 2, 3, 4, 5, 6, 9, 9, 9, 9, 10, 14, 17};
    // Each gesture takes seven bytes, starting where the points ended; an incomplete rest is
    // ignored.
    for (; at + 7 <= size; at += 7) {
        const uint8_t* p = data + at;
        const int32_t kind = kKinds[p[0] % 14];
        // x runs from -136 to 374 and y from -48 to 207, so negative positions occur too.
        const int32_t x = static_cast<int8_t>(p[1]) * 2 + 120;
        const int32_t y = static_cast<int8_t>(p[2]) + 80;
        const int32_t pointer = p[6] % 16;
        // p[6] chooses the route: 0x80 goes through the headless server and the window system,
        // while 0x00 and 0x83 go straight to the graph, as pointers 0 and 3.
        if (pointer == 0 && (p[6] & 0x80) != 0) {
            ServerEvent event;
            event.window = window->Native()->handle;
            event.kind = kind;
            event.x = x;
            event.y = y;
            event.modifiers = p[3] & 0x77;
            event.wheel = static_cast<int8_t>(p[4]) * 8;
            event.key = (p[5] & 1) != 0 ? 0x41 : 0x2E;
            gui.headless.Inject(event);
            // Pumps until no message is left, so the check below sees the gesture's full effect.
            while (gui.system.PumpMessages() > 0) {
            }
        } else {
            InputEvent event;
            event.kind = kind;
            event.x = x;
            event.y = y;
            event.modifiers = p[3] & 0x77;
            event.wheelDelta = static_cast<int8_t>(p[4]) * 8;
            event.key = (p[5] & 1) != 0 ? 0x41 : 0x2E;
            event.pointer = pointer;
            graph.OnMouseEvent(event);
        }
        // Checking after each gesture pins a broken rule to the gesture that caused it.
        CheckPoints(e, locked);
    }
    window->UpdateWindow();
    CheckPoints(e, locked);
    return 0;
}
