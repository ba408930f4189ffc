#pragma once
// A window without a native window (flat style, scale 1) for layout and definition tests, and
// a parser for inline definitions.

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "gui/control/control.h"
#include "gui/definitions/layouts.h"
#include "io/streams/memory_stream.h"
#include "tests/support/flat_style.h"
#include "tests/xml/xml_test_util.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace definitiontest {

using xmltest::MessageOf;

/// Parses the definition text into `node`.
inline void Parse(YXmlNode& node, std::string_view text) {
    YMemoryStream stream;
    xmltest::Fill(stream, text);
    node.ParseText(stream);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::make_unique<YPlainControl>(nullptr, YString("root"));
        root_->SetRootContainer(true);
        window = new YPlainControl(root_.get(), YString("window"));
        window->SetStyle(&DefaultFlatStyle());
    }

    /// A child of `parent` with a minimal and a current size (ratios 100).
    YControl* Make(YControl* parent, const char* name, int32_t width, int32_t height) {
        auto* control = new YPlainControl(parent, YString(name));
        control->minClientSizeX = width;  // what a minimal-size pass will find again
        control->minClientSizeY = height;
        control->SetMinimalSize(width, height);
        control->SetSize(width, height);
        return control;
    }
    /// Where a control was placed, as (left, top, right, bottom) inside its parent.
    static YPixelRect Placed(const YControl* control) {
        const YPixelPoint at = control->ParentOffset();
        return {at.x, at.y, at.x + control->Width() - 1, at.y + control->Height() - 1};
    }

    std::unique_ptr<YPlainControl> root_;
    YControl* window = nullptr;
};

}  // namespace definitiontest

// In the rectangle's own namespace, where the test framework's printer looks for it.
namespace veltrane::inline graphics {
inline void PrintTo(const YPixelRect& r, std::ostream* out) {
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace veltrane::inline graphics
