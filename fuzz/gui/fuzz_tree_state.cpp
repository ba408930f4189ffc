// Tree definitions and window-state nodes built from the input (both come from files a user can
// write): byte pairs add "item" or "selected" children, step back up, switch from the definition
// to the state, or set one of the attributes the tree reads to a telling value. The tree reads
// the definition, loads the state, saves it and loads what it saved. Only YException may come
// out; afterwards the current item must be a row, the root or none, and every row reachable.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "gui/control/control.h"
#include "gui/startup/gui_services.h"
#include "gui/widgets/lists/tree_control.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

const char* const kAttributes[] = {"text",     "id",       "check",      "hascheckbox", "enabled",        "open",
                                   "selected", "showroot", "checkboxes", "itemheight",  "minvisiblerows", "alignment"};
const char* const kValues[] = {"0", "1", "2",        "3", "7", "255", "-1",    "-2147483648",
                               "A", "a", "\xC3\x84", "B", "",  "yes", "1e308", "nan"};
constexpr int32_t kMaxDepth = 64;

template <class T, size_t N>
const T& Pick(const T (&list)[N], uint8_t byte) {
    return list[byte % N];
}

/// The rows must hold only items below the root, each once in its place, and the current item
/// must be one of them, none, or the root (which a definition may select while hiding it).
void CheckInvariants(const YTreeControlBase& tree) {
    const YTreeItem* current = tree.Current();
    if (current != nullptr && current != tree.Root() && tree.RowOf(current) < 0) std::abort();
    for (int32_t i = 0; i < tree.RowCount(); ++i) {
        const YTreeItem* item = tree.Rows()[static_cast<size_t>(i)];
        if (tree.RowOf(item) != i) std::abort();
        if (item != tree.Root() && !item->IsBelow(tree.Root())) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool services = (InstallGuiServices(), true);
    (void)services;
    if (size > 4096) return 0;
    YXmlNode definition{YString("treecontrol")};
    YXmlNode state{YString("state")};
    YXmlNode* top = &definition;
    YXmlNode* current = top;
    int32_t depth = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        switch (op % 8) {
            case 0:
            case 1:
                if (depth < kMaxDepth) {
                    current = current->AddChild(YString(op % 8 == 1 && (arg & 3) == 0 ? "selected" : "item"));
                    ++depth;
                }
                break;
            case 2:
                if (current != top) {
                    current = current->Parent();
                    --depth;
                }
                break;
            case 3:
                top = current = &state;
                depth = 0;
                break;
            default: {
                YVariant value;
                value.SetText(YString(Pick(kValues, static_cast<uint8_t>(op + arg))));
                current->SetAttribute(YHashedName::FromLiteral(Pick(kAttributes, arg)), value);
                break;
            }
        }
    }
    YPlainControl root(nullptr, YString("root"));
    auto* tree = new YTreeControl(&root, YString("tree"));
    try {
        tree->ReadXml(definition);
        tree->Actualise();
        CheckInvariants(*tree);
        tree->LoadState(state);
        tree->Actualise();
        CheckInvariants(*tree);
        YXmlNode saved{YString("saved")};
        tree->SaveState(saved);
        tree->LoadState(saved);
        tree->Actualise();
        CheckInvariants(*tree);
    } catch (const YException&) {
    }
    return 0;
}
