// The tab set's readers of outside input: a GUI definition ("tabset" with its "item" children and
// their caption attributes) and a saved window state ("selected" and whatever else a state file
// holds). Byte pairs build both: an opcode picks the node to add to or leave, an argument picks
// a name and a value from lists of telling ones. The tab set reads the definition, gets pages for
// some of its tabs, loads the state, is measured, laid out, driven with keys and saved again.
// Only YException may come out.

#include <cstddef>
#include <cstdint>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/startup/gui_services.h"
#include "gui/widgets/containers/tab_set.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

const char* const kElements[] = {"item", "ITEM", "tabset", "state", "page0", "other"};
const char* const kAttributes[] = {"selected",
                                   "fitallbuttons",
                                   "text",
                                   "stml",
                                   "icon",
                                   "bitmap",
                                   "font",
                                   "alignment",
                                   "borderx",
                                   "bordery",
                                   "spacebetweentextandbitmap",
                                   "collapsed",
                                   "enablesavestate",
                                   "id",
                                   "visible",
                                   "layoutratiox"};
const char* const kValues[] = {"0",     "1",       "2",           "-1",  "3",          "2147483647",       "-2147483648",
                               "yes",   "",        "99999999999", "1.5", "<b>Tab</b>", "<table><tr><td>x", "left",
                               "close", "-100000", "100000",      "nan"};

template <class T, size_t N>
const T& Pick(const T (&list)[N], uint8_t byte) {
    return list[byte % N];
}

void SetText(YXmlNode& node, const char* name, const char* text) {
    YVariant value;
    value.SetText(YString(text));
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    static const bool installed = (InstallCaption(), InstallGuiServices(), true);
    (void)installed;

    YXmlNode definition{YString("tabset")};
    YXmlNode state{YString("state")};
    YXmlNode* current = &definition;
    int depth = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        if (op < 16) {
            current = &state;  // from here on the pairs write the state
            depth = 0;
        } else if (op < 80 && depth < 8) {
            current = current->AddChild(YString(Pick(kElements, arg)));
            ++depth;
        } else if (op < 104 && current->Parent() != nullptr) {
            current = current->Parent();
            --depth;
        } else {
            SetText(*current, Pick(kAttributes, arg), Pick(kValues, static_cast<uint8_t>(op + arg)));
        }
    }

    YPlainControl root(nullptr, YString("root"));
    root.SetRootContainer(true);
    auto* window = new YPlainControl(&root, YString("window"));
    try {
        auto* tabs = new YTabSet(window, YString("tabs"), size > 0 && (data[0] & 1) != 0);
        tabs->mode |= YTabSet::kPopOut;
        tabs->ReadXml(definition);
        for (int32_t i = 0; i < tabs->TabCount(); i += 2) tabs->Tab(i)->page = new YPlainControl(tabs, YString());
        tabs->LoadState(state);
        window->SetSize(size > 2 ? data[2] * 2 : 0, 40);
        window->SetLayoutEnabled(true);
        window->LayoutWindow();
        for (int32_t key : {37, 39, 39, 37}) {
            InputEvent event;
            event.kind = InputEvent::kKeyDown;
            event.key = key;
            YControl::SendEvent(tabs, event);
        }
        for (int32_t i = -1; i <= tabs->TabCount(); ++i) {
            tabs->GetTabRect(i);
            tabs->ScrollIntoView(i);
        }
        YXmlNode saved{YString("state")};
        tabs->SaveState(saved);
        tabs->LoadState(saved);
    } catch (const YException&) {
        // Malformed mark-up and attributes are the definitions' own errors.
    }
    return 0;
}
