// Menu definitions built from the input: every byte pair opens or closes an "item" element (or a
// stray element the reader skips) or sets one of the attributes menus and their rows read to one
// of a few telling values. A menu of a headless window reads it, measures itself, adds a
// separator and is deleted with its rows and submenus. Only YException may come out.

#include <cstddef>
#include <cstdint>

#include "core/base/exception.h"
#include "fuzz/gui/definition_bytes.h"
#include "fuzz/gui/headless_gui.h"
#include "fuzz/gui/input_limit.h"
#include "gui/caption/caption.h"
#include "gui/widgets/menus/menu.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

const char* const kElements[] = {"item", "item", "item", "separator", "unknown"};
const char* const kAttributes[] = {"text",         "icon",
                                   "id",           "columncount",
                                   "itemheight",   "itemchecks",
                                   "multiselect",  "minvisiblerows",
                                   "columnwidth",  "computecolumncount",
                                   "selectonmove", "itemmovable",
                                   "selected",     "checkboxes",
                                   "font",         "enabled",
                                   "help",         "visible"};
// Numbers stay within what a screen holds: the list settings multiply rows by sizes in 32 bits.
const char* const kValues[] = {"",    "0",    "1",    "-1",           "-1000",    "12.5",
                               "7",   "1000", "help", "HELP",         "nonsense", "<b>bold",
                               "a&b", "yes",  "2e3",  "downtriangle", "3",        "\xC3\xA9t\xC3\xA9"};

}  // namespace

// The definitions stay short: a menu of a few hundred pairs reaches what one of thousands does.
// Each nested item list is a popup window of its own, so inputs differ much in cost: libFuzzer
// shares its mutations out by the inputs' speed. A menu's input reaches some ten thousand
// features, and libFuzzer looks each one up among the rarest it keeps (a hundred by default),
// which cost as much as reading the menu; twenty rare ones find what a hundred do.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzlimit::DefaultFlag(argc, argv, "-max_len=", "512");
    fuzzlimit::DefaultFlag(argc, argv, "-entropic_scale_per_exec_time=", "1");
    fuzzlimit::DefaultFlag(argc, argv, "-entropic_number_of_rarest_features=", "20");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    InstallCaptionOnce();
    HeadlessGui& gui = SharedHeadlessGui();
    // The menus' opener, a window built once: building and closing one per input cost more than
    // reading most definitions. Its menus go at each input's end.
    static KeptWindow& kept = [&]() -> KeptWindow& {
        auto* window = new YPlainControl(gui.root.get(), YString("window"));
        window->SetSize(300, 200);
        window->CreateNativeWindow(gui.system, "window", 0, 0, true);
        return *new KeptWindow(gui, *window, false);  // never destroyed: the GUI statics outlive every run
    }();
    YXmlNode definition{YString("menu")};
    fuzzdefinition::Build(definition, data, size, kElements, kAttributes, kValues, 80, 112);
    KeptWindow::Input clearing(kept);  // this input's menus go at its end
    try {
        auto* menu = new YMenu(&kept.window, YString("Menu"));
        menu->ReadXml(definition);
        menu->AddSeparator();
        int32_t width = 0, height = 0;
        menu->GetContentSize(width, height);
        menu->ComputeMinimalSize();
    } catch (const YException&) {
        // Bad numbers in the definition are its own errors.
    }
    return 0;
}
