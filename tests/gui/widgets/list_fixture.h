#pragma once
// For the list tests: the plain style at a chosen "Resize" with the four row sizes a test sets
// (its fonts have no face, so a font's line height is 0 and the sizes decide), a fixture whose
// window uses it, and definition nodes built from attribute lists.

#include <initializer_list>
#include <utility>

#include "core/containers/hashed_name.h"
#include "graphics/font/font.h"
#include "gui/caption/caption.h"
#include "gui/style/plain_style.h"
#include "io/text/variant.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/style/style_test_util.h"
#include "tests/gui/style/textured_test_util.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace listtest {

class RowSizeStyle : public YPlainStyle {
public:
    /// Loads the minimal package with "Resize" at the scale.
    void UseScale(double resize) { texturedtest::Load(*this, texturedtest::Minimal(resize)); }
    int32_t GetStdMetric(int32_t index) override {
        if (index >= 8 && index <= 11) return sizes[index - 8];
        return YPlainStyle::GetStdMetric(index);
    }
    YFont& GetStdFont(int32_t, const YDrawerOwner*, uint8_t) override { return faceless; }
    YFont faceless;
    // "DefaultListBoxItemHeight", "ListBoxItemCheckBoxSize", "DefaultTreeItemHeight",
    // "TreeItemCheckBoxSize".
    int32_t sizes[4] = {0, 0, 0, 0};
};

/// A shown 300 x 200 window with the row-size style at scale 1 and the GUI's caption.
class ListTest : public styletest::StyleTest, public controltest::GuiFixture {
protected:
    ListTest() {
        InstallCaption();
        style.UseScale(1.0);
        window = MakeWindow(300, 200);
        window->SetStyle(&style);
    }
    ~ListTest() override {
        root.reset();  // the windows go before their style
        SetCaptionFactory(nullptr);
    }

    RowSizeStyle style;
    YControl* window = nullptr;
};

inline void SetAttributes(YXmlNode& node, std::initializer_list<std::pair<const char*, const char*>> attributes) {
    for (const auto& [name, value] : attributes) {
        YVariant v;
        v.SetText(YString(value));
        YHashedName hashed;
        hashed.Set(YString(name));
        node.SetAttribute(hashed, v);
    }
}

inline YString Attribute(YXmlNode& node, const char* name) {
    YString text;
    YHashedName hashed;
    hashed.Set(YString(name));
    return node.GetAttributeText(text, hashed, YString("(none)"));
}

}  // namespace listtest
