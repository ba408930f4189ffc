/*
 * Copies text calls into a list and then passes them on to the base drawer, so tests can check
 * texts beside the shapes the base collects.
 */
#pragma once
// The mark-up test drawer for graph editor tests, also keeping the texts it was asked to draw.

#include <string>
#include <vector>

#include "core/text/utf8_codec.h"
#include "tests/gui/markup/markup_test_drawer.h"

using namespace veltrane;

namespace veltrane::editors {

class RecordingDrawer : public markuptest::TestDrawer {
public:
    using TestDrawer::TestDrawer;
    struct TextCall {
        YPixelRect rect;
        std::string text;
        uint8_t flags;
        uint32_t colour;
    };
    void AlignedTextOut(YFont& font, const YPixelRect& rect, const YString& text, uint8_t flags, uint32_t colour,
                        BlendMode mode) override {
        texts.push_back({rect, ToNative(text), flags, colour});
        TestDrawer::AlignedTextOut(font, rect, text, flags, colour, mode);
    }
    using YDrawer::AlignedTextOut;
    // Filled rectangles in drawing order, so a test can match them to steps by index. The result
    // is a copy and outlives the drawer.
    std::vector<markuptest::ShapeCall> Fills() const {
        std::vector<markuptest::ShapeCall> out;
        for (const markuptest::ShapeCall& call : calls) {
            if (call.operation == "FillRectangle") out.push_back(call);
        }
        return out;
    }
    std::vector<TextCall> texts;
};

}  // namespace veltrane::editors
