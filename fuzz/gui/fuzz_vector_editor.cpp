// A vector editor reads a random "value" from a GUI definition and random "x" and "y" from a
// window-state node (both files are user-writable), then takes random presses, drags and releases
// through a headless window and paints. No crash; the vector stays finite and of length 0 or 1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "fuzz/gui/headless_gui.h"
#include "fuzz/gui/input_limit.h"
#include "gui/style/plain_style.h"
#include "gui/widgets/values/vector_editor.h"
#include "io/text/variant.h"
#include "platform/display/headless_server.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::ServerEvent;

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More(size_t n) const { return at + n <= size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
    /// A text of up to 24 bytes from the input, mostly number characters.
    YString Text() {
        static const char kChars[] = "0123456789.,;-+eEnaifx ";
        std::u16string text;
        const int32_t n = Next() % 25;
        for (int32_t i = 0; i < n && at < size; ++i) {
            const uint8_t b = Next();
            text.push_back(b < 200 ? static_cast<char16_t>(kChars[b % (sizeof(kChars) - 1)]) : static_cast<char16_t>(b));
        }
        return YString::FromUtf16(text);
    }
};

void SetText(YXmlNode& node, const char* name, const YString& text) {
    YVariant value;
    value.SetText(text);
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

void Check(const YVector2DEditor& editor) {
    const Vector2D v = editor.GetVector();
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) std::abort();
    const double length = std::hypot(v.x, v.y);
    if (length != 0 && std::fabs(length - 1) > 1e-9) std::abort();
}

// The shown window the editor sits in, with its style, built once: building, showing and closing
// a window per input cost more than most inputs. The editor goes at each input's end.
struct Stage {
    Stage() : gui(SharedHeadlessGui()) {
        window = new YPlainControl(gui.root.get(), "window");
        window->SetStyle(&style);
        window->CreateWindow(nullptr, "fuzz", 10, 10, 120, 120);
        window->ShowWindow();
        kept = std::make_unique<KeptWindow>(gui, *window);
    }
    YPlainStyle style;
    HeadlessGui& gui;
    YPlainControl* window = nullptr;
    std::unique_ptr<KeptWindow> kept;
};

}  // namespace

// Three bytes a pointer event after the texts: a few hundred reach what thousands do.
VELTRANE_FUZZ_MAX_LEN(512)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 2048) return 0;
    static Stage& stage = *new Stage;  // never destroyed: the GUI statics outlive every run
    Bytes in{data, size};
    HeadlessGui& gui = stage.gui;
    YPlainControl* window = stage.window;
    KeptWindow::Input clearing(*stage.kept);  // this input's editor goes at its end
    auto* editor = new YVector2DEditor(window, "vector");
    editor->flags = in.Next() & 1;
    editor->SetPosition(8, 8);
    editor->SetSize(1 + in.Next() % 80, 1 + in.Next() % 80);
    editor->ArrangeTree();
    ScopedLock hold(gui.guiLock);

    try {
        YXmlNode element{YString("vector2deditor")};
        SetText(element, "value", in.Text());
        editor->ReadXml(element);
        Check(*editor);
        YXmlNode state{YString("state")};
        if (in.Next() & 1) SetText(state, "x", in.Text());
        if (in.Next() & 1) SetText(state, "y", in.Text());
        editor->LoadState(state);
        Check(*editor);
    } catch (const YException&) {
    }

    const uint64_t handle = window->Native()->handle;
    while (in.More(3)) {
        const uint8_t op = in.Next(), x = in.Next(), y = in.Next();
        ServerEvent e;
        e.window = handle;
        e.x = x % 120;
        e.y = y % 120;
        const int32_t kinds[] = {InputEvent::kLeftDown, InputEvent::kMove, InputEvent::kMove, InputEvent::kLeftUp};
        if (op % 5 == 4) {
            window->UpdateWindow();
        } else {
            e.kind = kinds[op % 5];
            gui.headless.Inject(e);
            while (gui.system.PumpMessages() > 0) {
            }
        }
        GlobalEventQueue().ExecutePending();
        Check(*editor);
    }
    return 0;
}
