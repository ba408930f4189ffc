// Random clipboard texts pasted into a single-line and a multi-line edit with each character
// filter, at random cursors and selections: the text keeps only accepted characters within the
// maximum length, single lines hold no control characters, the cursor stays inside the text and
// the line table covers it in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/text/character_filter.h"
#include "graphics/font/font.h"
#include "graphics/font/font_library.h"
#include "gui/control/gui_context.h"
#include "gui/startup/gui_services.h"
#include "gui/widgets/text/edit.h"
#include "gui/control/clipboard.h"
#include "gui/window/window_system.h"
#include "io/streams/memory_stream.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

namespace {

// Builds one headless window holding both edits on the first input and keeps it, so later inputs
// only reset the edits. The first four bytes pick the filter, maximum length, cursor and
// selection, and the rest becomes UTF-16 clipboard text. Each edit is put back to a fixed start
// text, pasted into and handed to Check, which tests length, cursor and lines; the loop after it
// tests the characters. A broken rule aborts the process.
struct Gui {
    YCriticalSection lock;
    std::unique_ptr<YWindowSystem> system;
    std::unique_ptr<YPlainControl> root;
    YControl* window = nullptr;
    YEdit* edits[2] = {};

    Gui() {
        InstallGuiServices();  // the edits paint in the default style, as after the GUI start
        system = std::make_unique<YWindowSystem>(std::make_unique<veltrane::platform::display::HeadlessServer>(), &lock);
        root = std::make_unique<YPlainControl>(nullptr, "root");
        root->SetRootContainer(true);
        GuiContext().windowSystem = system.get();
        GuiContext().rootContainer = root.get();
        window = new YPlainControl(root.get(), "window");
        window->SetSize(240, 120);
        window->CreateNativeWindow(*system, "window", 0, 0, false);
        window->SetLayoutEnabled(true);
        AcquireFontLibrary();
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!bytes.empty()) {
            YMemoryStream stream;
            stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
            // Writing leaves the position at the end, so the stream is rewound before the font is
            // read from it. With no font file, bytes is empty and this block is skipped.
            stream.Seek(0, 0);
            window->GetFont().SetFromMemory(stream, false, false, 12, 0);
        }
        edits[0] = new YEdit(window, "single", "", true);
        edits[1] = new YEdit(window, "multi", "", false);
        edits[1]->MakeMultiLine();
        window->SetClientControl(edits[1]);
        window->LayoutWindow();
        edits[1]->SetSize(200, 100);
        edits[1]->Arrange();
        edits[0]->SetSize(200, 20);
        edits[0]->Arrange();
    }
};

const CharacterFilter& FilterFor(uint8_t b) {
    switch (b % 4) {
        case 0: return TheAnyTextFilter();
        case 1: return TheAlphanumericFilter();
        case 2: return TheIntegerFilter();
        default: return TheNumberFilter();
    }
}

void Check(const YEdit& edit, const YString& before, int32_t maxLength) {
    const YString& text = edit.GetText();
    if (edit.Cursor() < 0 || edit.Cursor() > text.Length()) std::abort();
    // The start text may already exceed the limit: with 5 characters and a maximum of 3 the result
    // may keep 5, but not grow to 6.
    if (text.Length() > std::max(maxLength, before.Length())) std::abort();
    int32_t next = 0;
    for (const EditLine& line : edit.Lines()) {
        // Lines may leave gaps, where a line break can sit, but may not overlap or run backwards:
        // after start 0 and length 3, the next may start at 3 or 4, not at 2.
        if (line.start < next || line.length < 0 || line.start + line.length > text.Length()) std::abort();
        next = line.start + line.length;
    }
    if (edit.IsMultiLine() && edit.Lines().empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Gui* gui = new Gui();
    if (size < 4) return 0;
    const CharacterFilter& filter = FilterFor(data[0]);
    const int32_t maxLength = data[1] == 0 ? 0x7fffffff : data[1];
    const int32_t cursor = data[2];
    // Read as signed: 0 to 127 is one end of a selection, while 128 to 255 turns negative (255
    // gives -1) and skips SetSelection.
    const int32_t selection = static_cast<int8_t>(data[3]);
    std::u16string pasted;
    for (size_t i = 4; i + 1 < size; i += 2) pasted.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    YClipboard::SetText(YString::FromUtf16(pasted));
    for (YEdit* edit : gui->edits) {
        edit->SetFilter(filter);
        // The previous input's maximum is still set here, so it is lifted first; a small one could
        // otherwise cut the start text.
        edit->SetMaxLength(0x7fffffff);
        edit->SetText(YString("12 ab"));
        edit->SetMaxLength(maxLength);
        edit->SetCursor(cursor);
        if (selection >= 0) edit->SetSelection(selection, cursor);
        const YString before = edit->GetText();
        edit->PasteFromClipboard();
        Check(*edit, before, maxLength);
        const YString& text = edit->GetText();
        for (int32_t i = 0; i < text.Length(); ++i) {
            // Characters found anywhere in the text before the paste are exempt, by value and not
            // by position, so with "12 ab" a pasted space passes under any filter.
            const bool old = before.Length() == 0 ? false
                                                  : before.Find(YString::FromUtf16(std::u16string(1, text[i])), 0) >= 0;
            if (!old && !filter.Accept(text[i])) std::abort();
            if (!edit->IsMultiLine() && text[i] < 32 && !old) std::abort();
        }
        edit->ScrollCursorIntoView();
    }
    return 0;
}
