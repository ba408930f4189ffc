// A lazily loading tree view driven by the input: window-state nodes (a file a user can write)
// built from byte pairs and loaded, and a stream of clicks, keys, wheel turns and tree
// operations (open, close, remove, reset, open all, save and load). The items' children come
// from a shape the input also chooses, with repeated, differently cased and accented names.
// Only YException may come out; after each step the current item must be a row, the root or
// none, and every row must be in the tree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "fuzz/gui/headless_gui.h"
#include "fuzz/gui/tree_fuzz_input.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/dialogs/tree_view.h"
#include "gui/style/plain_style.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

const char* const kNames[] = {"a", "A", "\xC3\x84", "b", "", "c", "a"};
constexpr int32_t kMaxLevel = 6;

/// Children follow from the seed and the item's place, so a reloaded item gets the same ones.
class FuzzItem : public YTreeItem {
public:
    FuzzItem(uint32_t seed, uint32_t place) : seed_(seed), place_(place) {
        loadMarks = 0;
        SetFlag(kOpen, false);
        SetText(YString::FromLatin1(kNames[Mix(place) % 7]));
    }
    void LoadChildren() {
        if (level >= kMaxLevel) return;
        const uint32_t count = Mix(place_ ^ 0x9e37u) % 5;
        for (uint32_t i = 0; i < count; ++i) AddChild(std::make_unique<FuzzItem>(seed_, place_ * 7 + i + 1));
    }
    bool IsLeaf() const { return level >= kMaxLevel || Mix(place_ ^ 0x9e37u) % 5 == 0; }
    void GetCaption(YCaptionRef& out, uint8_t) { out = caption; }

private:
    uint32_t Mix(uint32_t x) const {
        x ^= seed_;
        x *= 0x85ebca6bu;
        x ^= x >> 13;
        return x * 0xc2b2ae35u;
    }
    uint32_t seed_;
    uint32_t place_;
};

YTreeItem* RowItem(YTreeViewBase& tree, uint8_t arg) {
    if (tree.RowCount() == 0) return nullptr;
    return tree.Rows()[arg % static_cast<size_t>(tree.RowCount())];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 4096) return 0;
    InstallCaptionOnce();
    YXmlNode state{YString("state")};
    const size_t used = treefuzz::BuildState(state, data + 3, size - 3) + 3;
    treefuzz::Style style;
    style.rowMetric = data[2] % 24;
    HeadlessGui& gui = SharedHeadlessGui();
    HeadlessGui::Clearing clearing(gui);  // this input's windows go at its end
    auto* window = new YPlainControl(gui.root.get(), "window");
    window->SetStyle(&style);
    window->CreateWindow(nullptr, "fuzz", 10, 10, 240, 160);
    auto* tree = new YTreeView<FuzzItem>(window, YString("tree"));
    tree->SetTreeFlag(data[0] & 0x0E, true);
    tree->SetTreeFlag(YTreeControlBase::kShowRoot, (data[0] & 2) != 0);
    tree->itemChecks = (data[0] & 0x10) != 0;
    auto* top = new FuzzItem(data[1], 0);
    top->SetFlag(YTreeItem::kOpen, true);
    tree->SetRoot(top);
    try {
        tree->SetPosition(0, 0);
        tree->SetSize(200, 120);
        window->ArrangeTree();
        tree->LoadState(state);
        tree->Actualise();  // a selection waiting for row heights is settled by the rebuild
        treefuzz::CheckRows(*tree);
        for (size_t i = used; i + 2 < size; i += 3) {
            const uint8_t op = data[i], a = data[i + 1], b = data[i + 2];
            switch (op % 12) {
                case 0:
                case 1:
                case 2: {
                    InputEvent e = treefuzz::Event(a, b);
                    tree->OnEvent(e);
                    break;
                }
                case 3: tree->ToggleOpen(RowItem(*tree, a)); break;
                case 4: tree->ToggleCheck(RowItem(*tree, a)); break;
                case 5:
                    if (YTreeItem* item = RowItem(*tree, a); item != nullptr && (b & 7) != 0) tree->RemoveItem(item, true);
                    break;
                case 6: tree->ResetItems(RowItem(*tree, a)); break;
                case 7: tree->OpenAll(RowItem(*tree, a), (b & 1) != 0, (b & 2) != 0); break;
                case 8: tree->SetChildrenOpen(RowItem(*tree, a), (b & 1) != 0); break;
                case 9: tree->SelectRow(a, (b & 1) != 0); break;
                case 10: {
                    YXmlNode saved{YString("saved")};
                    tree->SaveState(saved);
                    tree->LoadState(saved);
                    break;
                }
                default: tree->EnsureVisible(RowItem(*tree, a)); break;
            }
            tree->Actualise();
            treefuzz::CheckRows(*tree);
        }
    } catch (const YException&) {
    }
    return 0;
}
