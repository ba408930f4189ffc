#pragma once
// Paragraphs of mark-up text: runs of text in one style each (or one inline box), laid out and
// painted by the text layout with the paragraph's alignment flags. Nothing is cached: every
// operation lays the runs out again on the stack.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/ystring.h"
#include "graphics/font/text_layout.h"
#include "gui/markup/stml_block.h"

namespace veltrane::inline graphics {
class YFont;
}

namespace veltrane::inline gui {

class StmlBox;

/// One stretch of text in one style, or (with an object) one inline box standing for one blank.
struct StmlRun {
    StmlRun() = default;
    /// Copies the style and text and clones the box.
    StmlRun(const StmlRun& other);
    StmlRun& operator=(const StmlRun&) = delete;
    ~StmlRun();

    std::unique_ptr<StmlBox> object;
    YString text;
    int32_t fontIndex = -1;
    int32_t colorIndex = -1;
    uint32_t color = 0;
    uint8_t alpha = 255;
    uint8_t highlight = 0;
};

class StmlParagraph : public StmlBlock {
public:
    StmlParagraph() = default;
    StmlParagraph(const StmlParagraph& other);

    std::unique_ptr<StmlBlock> Clone() const override;
    int32_t Layout(const StmlContext& context, YPixelSize size) override;
    int32_t HeightForWidth(const StmlContext& context, int32_t width, int32_t& widest) override;
    int32_t MinWidth(const StmlContext& context) override;
    int32_t MinHeight(const StmlContext& context) override;
    void Paint(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) override;
    bool IsMultiLine() const override { return (flags & kTextSingleLine) == 0; }

    std::vector<std::unique_ptr<StmlRun>> runs;
    uint8_t flags = 0;  // text-layout flags: 0 left, 1 centre, 2 right, 3 justify; 0x10 single line

private:
    /// The height, or the first run's line height when the text shows nothing.
    int32_t OrFirstLineHeight(const StmlContext& context, int32_t textHeight) const;
};

/// Reads a paragraph's runs for the text layout; built on the stack, owns nothing. Runs with
/// empty text are skipped.
class StmlRunSource final : public TextSource {
public:
    StmlRunSource(const StmlContext& context, const StmlParagraph& paragraph);

    bool AtEnd() override;
    bool IsCharacter() override;
    const YFont* NextChar(char16_t& code) override;
    void GetObjectSize(int32_t& width, int32_t& height) override;
    /// A position past the last run stops at the end of the last run.
    void SetPosition(int32_t index) override;

    const StmlRun* CurrentRun() const;
    uint32_t Color() const { return color_; }
    bool Highlight() const { return highlight_ != 0; }

private:
    void LoadRun();

    const StmlContext& context_;
    const StmlParagraph& paragraph_;
    int32_t position_ = 0;
    int32_t runIndex_ = 0;
    const YFont* font_ = nullptr;
    uint32_t color_ = 0xFFFFFFFF;
    uint8_t highlight_ = 0;
};

namespace stml {
/// The line height of a font (0 without a face).
int32_t LineHeight(const YFont& font);
}  // namespace stml

}  // namespace veltrane::inline gui
