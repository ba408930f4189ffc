// The value editors read GUI definitions and window-state nodes (both user-writable): a control
// picked by the first byte reads a random definition element, loads a random state node, lays
// out and paints headless. No crash; afterwards a selector's selection lies inside its items and a vector is finite.
// New value editors join by a row in kControls.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "fuzz/gui/definition_bytes.h"
#include "fuzz/gui/headless_gui.h"
#include "fuzz/gui/input_limit.h"
#include "gui/caption/caption.h"
#include "gui/values/numeric_value.h"
#include "gui/widgets/basic/color_button.h"
#include "gui/widgets/values/colour_field.h"
#include "gui/widgets/values/piano_keyboard.h"
#include "gui/widgets/values/selector.h"
#include "gui/widgets/values/vector_editor.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

const char* const kNames[] = {"item", "value", "maxvalue", "Value", "state", "x"};
const char* const kAttributes[] = {"selected", "name",  "text", "type",    "min",  "max",      "default",
                                   "color",    "value", "pos",  "columns", "help", "alignment"};
const char* const kValues[] = {"0",   "1",   "2",        "-1",  "99",     "2147483647", "-2147483648", "",
                               "x",   "nan", "1e308",    "-5",  "FF0000", "FF000080",   "3,4",         "0,0",
                               "int", "3;4", "12345678", "0.5", "GGGGGG", "inf"};

struct ControlRow {
    const char* name;
    YControl* (*make)(YControl* parent, uint8_t flags);
};

YControl* MakeSelector(YControl* parent, uint8_t flags) {
    YValue* value = (flags & 1) != 0 ? new YValueInt32(0, flags % 9, 1) : nullptr;
    auto* selector = new YSelector(parent, "selector", value, true, true);
    if ((flags & 2) != 0) selector->selectorFlags |= YSelector::kGrid;
    selector->columns = (flags >> 2) % 5;
    return selector;
}

YControl* MakePiano(YControl* parent, uint8_t flags) {
    auto* piano = new YPianoKeyboard(parent, "piano", static_cast<PianoScrollMode>(flags % 4));
    piano->noteCount = (flags >> 2) % 2 == 0 ? 128 : (flags >> 3) % 14;
    return piano;
}

YControl* MakeVector(YControl* parent, uint8_t flags) {
    auto* editor = new YVector2DEditor(parent, "vector");
    editor->flags = flags & 1;
    return editor;
}

YControl* MakeColourButton(YControl* parent, uint8_t) { return new YColorButton(parent, "colour"); }

YControl* MakeColourField(YControl* parent, uint8_t) { return new YColorField(parent, "field"); }

const ControlRow kControls[] = {{"selector", &MakeSelector},
                                {"piano", &MakePiano},
                                {"vector2deditor", &MakeVector},
                                {"colorbutton", &MakeColourButton},
                                {"colorfield", &MakeColourField}};

void Check(YControl* control) {
    if (auto* selector = dynamic_cast<YSelector*>(control)) {
        const int32_t n = selector->ItemCount();
        if (selector->Selected() < 0 || (n > 0 && selector->Selected() >= n) || (n == 0 && selector->Selected() != 0))
            std::abort();
    }
    if (auto* editor = dynamic_cast<YVector2DEditor*>(control)) {
        const Vector2D v = editor->GetVector();
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) std::abort();
    }
}

/// The shown window the editors sit in, built once: building, showing and closing a window per
/// input cost more than most inputs. Each input's editor goes at its end.
KeptWindow& Host() {
    static KeptWindow& kept = []() -> KeptWindow& {
        InstallCaptionOnce();
        HeadlessGui& gui = SharedHeadlessGui();
        auto* window = new YPlainControl(gui.root.get(), "window");
        window->CreateWindow(nullptr, "fuzz", 10, 10, 320, 160);
        window->ShowWindow();
        return *new KeptWindow(gui, *window, false);  // never destroyed: the GUI statics outlive every run
    }();
    return kept;
}

}  // namespace

// Two definitions of byte pairs: a few hundred pairs reach what thousands do.
VELTRANE_FUZZ_MAX_LEN(1024)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 4096) return 0;
    KeptWindow& host = Host();
    HeadlessGui& gui = host.gui;
    YControl* window = &host.window;
    KeptWindow::Input clearing(host);  // this input's editor goes at its end
    const ControlRow& row = fuzzdefinition::Pick(kControls, data[0]);
    YControl* control = row.make(window, data[1]);
    const size_t half = 2 + (size - 2) / 2;

    YXmlNode element{YString(row.name)};
    fuzzdefinition::Build(element, data + 2, half - 2, kNames, kAttributes, kValues, 64, 96);
    YXmlNode state{YString("state")};
    fuzzdefinition::Build(state, data + half, size - half, kNames, kAttributes, kValues, 32, 64);
    ScopedLock hold(gui.guiLock);
    try {
        control->ReadXml(element);
    } catch (const YException&) {
    }
    Check(control);
    try {
        control->LoadState(state);
    } catch (const YException&) {
    }
    Check(control);
    control->SetPosition(2, 2);
    control->SetSize(300, 120);
    window->LayoutWindow();
    control->ArrangeTree();
    window->UpdateWindow();
    GlobalEventQueue().ExecutePending();
    Check(control);
    return 0;
}
