#pragma once
// What the tree fuzz targets share: a style of input-chosen row sizes, a window-state node built from byte pairs, an input event
// from two bytes, and the tree's row invariants.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/containers/hashed_name.h"
#include "gui/style/plain_style.h"
#include "gui/widgets/lists/tree_control.h"
#include "gui/window/input_event.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace treefuzz {

constexpr int32_t kMaxStateDepth = 48;

/// Row and check-box sizes from the input (0 included); nothing painted.
class Style : public YPlainStyle {
public:
    int32_t GetStdMetric(int32_t index) override { return index == 10 ? rowMetric : index == 11 ? 9 : 0; }
    int32_t rowMetric = 0;
};

/// The state node: pairs of bytes add "item" or "selected" children, step back up, or set an
/// "id", "open", "check" or "text" attribute; ends at a zero pair. Returns the bytes used.
inline size_t BuildState(YXmlNode& state, const uint8_t* data, size_t size) {
    static const char* const attributes[] = {"id", "open", "check", "text"};
    static const char* const values[] = {"0", "1", "2", "3", "-1", "a", "A", "\xC3\xA4", "", "b", "c", "99999999999"};
    YXmlNode* current = &state;
    int32_t depth = 0;
    size_t i = 0;
    for (; i + 1 < size; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        if (op == 0 && arg == 0) return i + 2;
        switch (op % 4) {
            case 0:
                if (depth < kMaxStateDepth) {
                    current = current->AddChild(YString((arg & 7) == 0 ? "selected" : "item"));
                    ++depth;
                }
                break;
            case 1:
                if (current != &state) {
                    current = current->Parent();
                    --depth;
                }
                break;
            default: {
                YVariant value;
                value.SetText(YString(values[(op / 4 + arg) % 12]));
                current->SetAttribute(YHashedName::FromLiteral(attributes[arg % 4]), value);
                break;
            }
        }
    }
    return i;
}

/// A press, double click, key or wheel turn over a 200 x 130 area.
inline InputEvent Event(uint8_t a, uint8_t b) {
    InputEvent e;
    const int32_t kinds[] = {InputEvent::kLeftDown, InputEvent::kLeftDoubleClick, InputEvent::kKeyDown, InputEvent::kKeyUp,
                             InputEvent::kWheel};
    e.kind = kinds[a % 5];
    e.x = b % 200;
    e.y = (a / 5) % 130;
    const int32_t keys[] = {13, 32, 33, 34, 35, 36, 38, 40, 65};
    e.key = keys[b % 9];
    e.wheelDelta = (b & 1) != 0 ? 120 : -120;
    return e;
}

/// The current item is a row, the root or none; every row knows its index and lies in the tree.
inline void CheckRows(const YTreeControlBase& tree) {
    const YTreeItem* current = tree.Current();
    const YTreeItem* root = tree.Root();
    if (current != nullptr && current != root && tree.RowOf(current) < 0) std::abort();
    for (int32_t i = 0; i < tree.RowCount(); ++i) {
        const YTreeItem* item = tree.Rows()[static_cast<size_t>(i)];
        if (tree.RowOf(item) != i) std::abort();
        if (item != root && !item->IsBelow(root)) std::abort();
    }
}

}  // namespace treefuzz
