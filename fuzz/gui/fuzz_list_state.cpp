// A list box of random rows (texts that repeat, differ by case or accent, or are empty; random
// check, enabled and selected states) and random settings (multiple selection, check boxes,
// movable rows, columns, row heights down to 0) loads a random window-state node (the state file
// is user-writable), then takes random input through a headless window: presses and double-clicks
// with Shift and Ctrl, drags, releases, the wheel, keys, activation changes, ended drag-and-drops,
// refreshes and paints. No crash; after every step the current row, the anchor, the drag rows and
// every reported move lie inside the rows (an empty list keeps row 0 current).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/containers/hashed_name.h"
#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "fuzz/gui/headless_gui.h"
#include "fuzz/gui/input_limit.h"
#include "gui/caption/caption.h"
#include "gui/style/plain_style.h"
#include "gui/widgets/lists/list_box.h"
#include "io/text/variant.h"
#include "platform/display/headless_server.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::ServerEvent;

const char16_t* const kTexts[] = {u"Alpha", u"alpha", u"\u00C1lpha", u"Beta", u"", u"beta ", u"Gamma", u"x"};
const char* const kNumbers[] = {"0", "1", "2", "3", "-1", "255", "65538", "", "x", "7"};
const int32_t kKeys[] = {13, 27, 33, 34, 35, 36, 37, 38, 39, 40, 46, 65, 32, 9};

YString TextOf(uint8_t byte) {
    const std::u16string_view text = kTexts[byte % (sizeof(kTexts) / sizeof(kTexts[0]))];
    return YString::FromUtf16(text);
}

/// Row and check-box sizes taken from the input; nothing painted.
class FuzzStyle : public YPlainStyle {
public:
    int32_t GetStdMetric(int32_t index) override { return index == 8 ? rowMetric : index == 9 ? checkMetric : 0; }
    int32_t rowMetric = 0;
    int32_t checkMetric = 0;
};

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More(size_t n) const { return at + n <= size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

bool Inside(int32_t index, int32_t count) { return index >= 0 && index < count; }

/// Checks every index the list box reports against the rows.
class Watch : public YEventReceiver {
public:
    explicit Watch(YListBox& box) : list(box) {
        box.OnItemMoved.Connect(this, &Watch::Indices);
        box.OnItemsReordered.Connect(this, &Watch::Indices);
        box.OnCheckChanged.Connect(this, &Watch::Item);
        box.OnSelectionChanged.Connect(this, &Watch::Selection);
    }
    void Indices(YEventArgs32B& args) {
        int32_t first = 0, second = 0;
        YListBox::UnpackIndices(args, first, second);
        if (!Inside(first, list.ItemCount()) || !Inside(second, list.ItemCount())) std::abort();
    }
    void Item(YEventArgs32B& args) {
        if (list.itemSource->IndexOf(static_cast<YListItemBase*>(args.object)) < 0) std::abort();
    }
    void Selection(YEventArgs24&) { Check(); }
    void Check() const {
        const int32_t n = list.ItemCount();
        if (n == 0) {
            if (list.CurrentIndex() != 0) std::abort();
            return;
        }
        if (!Inside(list.CurrentIndex(), n)) std::abort();
        if (!Inside(list.anchorIndex, n)) std::abort();
        if (list.dragStartIndex != -1 && !Inside(list.dragStartIndex, n)) std::abort();
        if (list.dragStartIndex >= 0 && !Inside(list.dragCurrentIndex, n)) std::abort();
    }
    YListBox& list;
};

void BuildState(Bytes& in, YXmlNode& state) {
    const int32_t ops = in.Next() % 24;
    YXmlNode* item = nullptr;
    for (int32_t i = 0; i < ops && in.More(2); ++i) {
        const uint8_t op = in.Next(), arg = in.Next();
        YVariant value;
        switch (op % 5) {
            case 0:
                value.SetText(TextOf(arg));
                state.SetAttribute(YHashedName::FromLiteral("selected"), value);
                break;
            case 1: item = state.AddChild(YString(arg & 1 ? "item" : "Item")); break;
            case 2:
                if (item == nullptr) break;
                value.SetText(TextOf(arg));
                item->SetAttribute(YHashedName::FromLiteral("id"), value);
                break;
            default:
                if (item == nullptr) break;
                value.SetText(YString(kNumbers[arg % (sizeof(kNumbers) / sizeof(kNumbers[0]))]));
                item->SetAttribute(op % 5 == 3 ? YHashedName::FromLiteral("check") : YHashedName::FromLiteral("selected"),
                                   value);
                break;
        }
    }
}

// The headless GUI and its window, built once: each input gets a fresh list box in it.
struct Stage {
    Stage() {
        InstallCaptionOnce();
        window = new YPlainControl(gui.root.get(), "window");
        window->SetStyle(&style);
        window->closeOnEscape = false;
        window->CreateWindow(nullptr, "fuzz", 10, 10, 240, 160);
        window->ShowWindow();
    }
    FuzzStyle style;
    HeadlessGui gui;
    YPlainControl* window = nullptr;
};

}  // namespace

// Rows, a state and four bytes an event: a kilobyte reaches what the longest inputs do. A list
// of 2,000 rows costs many times one of a few.
VELTRANE_FUZZ_MAX_LEN_BY_SPEED(1024)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || size > 4096) return 0;
    static Stage& stage = *new Stage;  // never destroyed: the GUI statics outlive every run
    Bytes in{data, size};
    FuzzStyle& style = stage.style;
    HeadlessGui& gui = stage.gui;
    YControl* window = stage.window;

    // Settings, then the rows.
    const uint8_t flags = in.Next();
    style.rowMetric = in.Next() % 24;
    style.checkMetric = in.Next() % 16;
    auto* list = new YStringListBox(window, "list");
    list->multiSelect = (flags & 1) != 0;
    list->itemChecks = (flags & 2) != 0;
    list->itemMovable = (flags & 4) != 0;
    list->selectOnMove = (flags & 8) != 0;
    list->skipDisabled = (flags & 16) != 0;
    list->keepOneSelected = (flags & 32) != 0;
    list->itemHeightInPixels = (flags & 64) != 0;
    list->itemHeight = (flags & 128) != 0 ? in.Next() % 32 : 0;
    list->columnCount = 1 + in.Next() % 4;
    const uint8_t rowByte = in.Next();
    const int32_t rows = rowByte >= 250 ? 2000 : rowByte % 40;
    for (int32_t i = 0; i < rows; ++i) {
        const uint8_t b = i < 64 ? in.Next() : static_cast<uint8_t>(i * 37);
        auto* row = new YListItem(TextOf(b));
        row->SetCheck(b >> 6);
        row->SetEnabled((b & 8) == 0 ? 1 : 0);
        row->SetSelected((b & 16) != 0 ? 1 : 0);
        row->SetHasCheckBox((b & 32) == 0 ? 1 : 0);
        list->Items().Add(row);
    }
    list->SetPosition(4, 4);
    list->SetSize(200, 120);
    list->ArrangeTree();
    list->SetFocus();
    auto watch = std::make_unique<Watch>(*list);
    ScopedLock hold(gui.guiLock);

    YXmlNode state{YString("state")};
    BuildState(in, state);
    try {
        list->LoadState(state);
    } catch (const YException&) {
    }
    GlobalEventQueue().ExecutePending();
    watch->Check();

    const uint64_t handle = window->Native()->handle;
    while (in.More(4)) {
        const uint8_t op = in.Next(), x = in.Next(), y = in.Next(), extra = in.Next();
        ServerEvent e;
        e.window = handle;
        e.x = x % 220;
        e.y = y % 140;
        e.modifiers = extra & (InputEvent::kCtrl | InputEvent::kShift | InputEvent::kAlt);
        switch (op % 12) {
            case 0: e.kind = InputEvent::kLeftDown; break;
            case 1: e.kind = InputEvent::kLeftDoubleClick; break;
            case 2:
            case 3: e.kind = InputEvent::kMove; break;
            case 4: e.kind = InputEvent::kLeftUp; break;
            case 5: e.kind = (extra & 1) != 0 ? InputEvent::kRightDown : InputEvent::kRightUp; break;
            case 6:
                e.kind = InputEvent::kWheel;
                e.wheel = static_cast<int8_t>(extra) * 15;
                break;
            case 7:
            case 8:
                e.kind = (extra & 0x80) != 0 ? InputEvent::kKeyUp : InputEvent::kKeyDown;
                e.key = kKeys[x % (sizeof(kKeys) / sizeof(kKeys[0]))];
                break;
            case 9: {
                InputEvent activation;
                activation.kind = InputEvent::kActivation;
                YControl::SendEvent(list, activation);
                e.kind = -1;
                break;
            }
            case 10:
                list->DragFinished(nullptr, nullptr, {e.x, e.y}, (extra & 1) != 0);
                e.kind = -1;
                break;
            default:
                if ((extra & 1) != 0) list->Actualise();
                else window->UpdateWindow();
                e.kind = -1;
                break;
        }
        if (e.kind >= 0) {
            gui.headless.Inject(e);
            while (gui.system.PumpMessages() > 0) {
            }
        }
        GlobalEventQueue().ExecutePending();
        watch->Check();
    }
    // The window stays for the next input, with no mouse button held and no list in it.
    for (const int32_t kind : {InputEvent::kLeftUp, InputEvent::kRightUp}) {
        ServerEvent e;
        e.window = handle;
        e.kind = kind;
        gui.headless.Inject(e);
    }
    while (gui.system.PumpMessages() > 0) {
    }
    watch.reset();
    delete list;
    GlobalEventQueue().ExecutePending();
    return 0;
}
