#pragma once
// For the tree tests: a window with a style of fixed tree metrics that records the tree painters'
// calls, and trees read from definition texts.

#include <string>
#include <vector>

#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/widgets/lists/tree_control.h"
#include "tests/gui/definitions/definition_fixture.h"
#include "tests/gui/widgets/geometry_style.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace treetest {

/// Rows of 20 pixels, check boxes of 10; every tree painter call noted.
class TreeStyle : public widgettest::GeometryStyle {
public:
    int32_t GetStdMetric(int32_t index) override {
        if (index == 10) return 20;  // "DefaultTreeItemHeight"
        if (index == 11) return 10;  // "TreeItemCheckBoxSize"
        return GeometryStyle::GetStdMetric(index);
    }
    struct Line {
        YPixelPoint from, to;
    };
    struct Box {
        YPixelRect rect;
        int32_t x, y;
        bool open;
    };
    struct Background {
        YPixelRect rect;
        uint8_t itemFlags;
        bool selector;
        uint8_t drawerFlags;
    };
    void PaintTreeLine(YControl&, YDrawer&, YPixelPoint from, YPixelPoint to) override { lines.push_back({from, to}); }
    void PaintExpandBox(YControl&, YDrawer&, const YPixelRect& rect, int32_t x, int32_t y, bool open) override {
        boxes.push_back({rect, x, y, open});
    }
    void PaintItemCheckBox(YControl&, YDrawer&, uint32_t state, const YPixelRect& rect) override {
        checks.push_back({rect, static_cast<uint8_t>(state), false, 0});
    }
    void PaintItemBackground(YControl&, YDrawer& drawer, const YPixelRect& rect, uint8_t flags, bool selector) override {
        backgrounds.push_back({rect, flags, selector, drawer.GetStateFlags()});
    }
    void Forget() { lines.clear(), boxes.clear(), checks.clear(), backgrounds.clear(); }

    std::vector<Line> lines;
    std::vector<Box> boxes;
    std::vector<Background> checks;  // rect and check state
    std::vector<Background> backgrounds;
};

class TreeTest : public widgettest::WidgetTest {
protected:
    TreeTest() {
        window = MakeWindow(300, 200);
        window->SetStyle(&style);
    }
    ~TreeTest() override { root.reset(); }

    /// A tree read from the definition text, laid out over the window.
    YTreeControl* Read(const char* definition) {
        auto* tree = new YTreeControl(window, "tree");
        YXmlNode element;
        definitiontest::Parse(element, definition);
        tree->ReadXml(element);
        Place(tree);
        return tree;
    }
    void Place(YTreeControl* tree) {
        tree->SetPosition(0, 0);
        tree->SetSize(200, 100);
        tree->ArrangeTree();
    }
    static std::vector<std::string> RowTexts(const YTreeControlBase& tree) {
        std::vector<std::string> texts;
        for (const YTreeItem* item : tree.Rows()) texts.push_back(ToNative(item->Text()));
        return texts;
    }
    static std::string Text(const YTreeItem* item) { return item != nullptr ? ToNative(item->Text()) : "(null)"; }
    static void RunPosted() { GlobalEventQueue().ExecutePending(); }

    TreeStyle style;
    YControl* window = nullptr;
};

inline std::string Attribute(YXmlNode& node, const char* name) {
    YString out;
    node.GetAttributeText(out, YHashedName::FromLiteral(name), YString("-"));
    return ToNative(out);
}

/// The "item" children of a saved state as "id:open:check" texts, depth first with their
/// children in brackets.
inline std::string Saved(YXmlNode& node) {
    std::string out;
    for (YXmlNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (ToNative(child->Name()) != "item") continue;
        out += Attribute(*child, "id") + ":" + Attribute(*child, "open") + ":" + Attribute(*child, "check");
        const std::string inner = Saved(*child);
        if (!inner.empty()) out += "[" + inner + "]";
        out += " ";
    }
    return out;
}

/// Counts the tree's three events and notes the items of the item events.
class TreeEvents : public YEventReceiver {
public:
    explicit TreeEvents(YTreeControlBase& tree) {
        tree.OnSelectionChanged.Connect(this, &TreeEvents::Selection);
        tree.OnOpenChanged.Connect(this, &TreeEvents::Open);
        tree.OnCheckChanged.Connect(this, &TreeEvents::Check);
    }
    void Selection(YEventArgs24&) { ++selections; }
    void Open(YEventArgs32B& a) { opened.push_back(static_cast<YTreeItem*>(a.object)); }
    void Check(YEventArgs32B& a) { checked.push_back(static_cast<YTreeItem*>(a.object)); }

    int32_t selections = 0;
    std::vector<YTreeItem*> opened;
    std::vector<YTreeItem*> checked;
};

}  // namespace treetest
