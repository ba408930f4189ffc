// Random gestures into a headless graph editor holding a position mark and a value graph: presses,
// moves, releases, double clicks, the wheel and arrow keys with any modifiers, and window
// resizes. Nothing may crash, and the view must stay finite and within 0..1 with its start
// below its end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "audio/buffer/audio_sample.h"
#include "editors/graph/graph_editor.h"
#include "editors/graph/position_mark.h"
#include "editors/graph/value_graph.h"
#include "fuzz/editors/graph_editor_window.h"
#include "fuzz/gui/headless_gui.h"
#include "gui/style/plain_style.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::ServerEvent;

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckView(const veltrane::editors::YGraphEditor& editor) {
    const double v[] = {editor.viewMinX.Get(), editor.viewMaxX.Get(), editor.viewMinY.Get(), editor.viewMaxY.Get()};
    for (double x : v) Check(std::isfinite(x) && x >= -1e-9 && x <= 1.0 + 1e-9);
    Check(v[0] <= v[1] && v[2] <= v[3]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    UseGraphFuzzerDefaults(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;  // 170 gestures at most
    HeadlessGui& gui = SharedHeadlessGui();
    ScopedLock hold(gui.guiLock);
    double position = 0.5;
    audio::AudioSample sample;
    sample.Create(1, 48000.0, 64, true);
    veltrane::editors::YPositionMark mark;
    veltrane::editors::YValueGraph values;
    values.sample = &sample;
    GraphEditorInput input(gui);  // after the graph objects, which leave the editor when they go
    YPlainControl* window = input.Window();
    veltrane::editors::YGraphEditor* editor = input.Editor();
    mark.position = &position;
    mark.name = YString("Start");
    editor->AddGraph(mark, true);
    editor->AddGraph(values, false);

    for (size_t at = 0; at + 6 <= size; at += 6) {
        const uint8_t* p = data + at;
        if (p[0] == 0xFF) {  // a resize, down to nothing
            editor->SetSize(p[1], p[2]);
            editor->Arrange();
            continue;
        }
        static const int32_t kKinds[] = {0, 1, 3, 4, 6, 7, 9, 9, 9, 10, 13, 14};
        ServerEvent e;
        e.window = window->Native()->handle;
        e.kind = kKinds[p[0] % 12];
        e.x = static_cast<int8_t>(p[1]) * 2 + 120;
        e.y = static_cast<int8_t>(p[2]) + 80;
        e.modifiers = p[3] & 0x77;
        e.wheel = static_cast<int8_t>(p[4]) * 8;
        e.key = 37 + p[5] % 4;
        gui.headless.Inject(e);
        while (gui.system.PumpMessages() > 0) {
        }
        CheckView(*editor);
        Check(std::isfinite(position) && position >= 0.0 && position <= 1.0);
    }
    window->UpdateWindow();
    CheckView(*editor);
    return 0;
}
