#pragma once
// Text layout: a text source delivers characters (each with the YFont of its run) and inline
// objects; TextLayout breaks them into lines that fit a box, aligns the lines and the block and
// hands out one glyph placement after another. Lengths are whole pixels; a character's width is
// (glyph advance + letter spacing) / 64, truncated toward zero.
//
// A TextLayout lives on its user's stack for one pass over a source that outlives it; it owns
// nothing. Any thread, as long as the fonts' faces stay alive.

#include <cstdint>

#include "core/base/ystring.h"
#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline graphics {

class YAlphaMask;
class YFont;
struct YGlyph;

/// Where the characters and inline objects of a text come from.
class TextSource {
public:
    virtual ~TextSource() = default;
    /// True when no character or object is left.
    virtual bool AtEnd() = 0;
    /// True when the next item is a character, false for an inline object.
    virtual bool IsCharacter() = 0;
    /// The next character's code and the font of its run (may be null); moves past it.
    virtual const YFont* NextChar(char16_t& code) = 0;
    /// The size of the inline object at the position; the caller moves past it with SetPosition.
    virtual void GetObjectSize(int32_t& width, int32_t& height) = 0;
    /// The index of the next item.
    virtual void SetPosition(int32_t index) = 0;
};

/// One text in one font: UTF-16 as stored, 8-bit text as Latin-1.
class StringTextSource final : public TextSource {
public:
    StringTextSource(const YString& text, const YFont* font) : text_(text), font_(font) {}
    bool AtEnd() override { return position_ >= text_.Length(); }
    bool IsCharacter() override { return true; }
    const YFont* NextChar(char16_t& code) override {
        code = text_.CharAt(position_++);
        return font_;
    }
    void GetObjectSize(int32_t& width, int32_t& height) override { width = height = 0; }
    void SetPosition(int32_t index) override { position_ = index; }

private:
    YString text_;
    const YFont* font_;
    int32_t position_ = 0;
};

/// Layout flags.
enum TextLayoutFlags : uint8_t {
    kTextCentre = 0x01,
    kTextRight = 0x02,
    kTextJustify = 0x03,
    kTextBottom = 0x04,
    kTextMiddle = 0x08,
    kTextSingleLine = 0x10,
};

/// One item placed by TextLayout::NextGlyph.
struct GlyphPlacement {
    uint8_t isObject = 0;
    int32_t maskX = 0;  // where the glyph mask's top-left pixel goes (with a mask only)
    int32_t maskY = 0;
    const YAlphaMask* mask = nullptr;  // owned by the glyph record
    YPixelRect cell;                   // the inclusive box the item takes on its line
};

class TextLayout {
public:
    /// Measures all lines in the box (inclusive edges) and places the first one.
    TextLayout(const YPixelRect& box, TextSource& source, uint8_t flags);

    /// The next placement; false at the end of the text or once a line would start below the
    /// box (the first line is always placed).
    bool NextGlyph(GlyphPlacement& placement);

    /// The total height of the text wrapped at the width; `widestLine` (may be null) gets the
    /// widest line.
    static int32_t MeasureWrapped(TextSource& source, int32_t width, int32_t* widestLine, uint8_t flags);
    /// The narrowest width the text can take: its widest word, or in single-line mode its width.
    static int32_t GetMinimumWidth(TextSource& source, uint8_t flags);
    /// The narrowest width at which the wrapped text is no taller than the height.
    static int32_t GetWidthForHeight(TextSource& source, int32_t height, uint8_t flags);
    /// The widest run of items between characters of code 32 or less.
    static int32_t GetWidestWord(TextSource& source);

    int32_t TotalHeight() const { return totalHeight_; }
    int32_t WidestLine() const { return widestLine_; }
    int32_t LineCount() const { return lineCount_; }
    /// The glyph of the last placement, or null.
    const YGlyph* CurrentGlyph() const { return currentGlyph_; }

private:
    void ResetLine();
    void UpdateLineMetrics(const YFont& font);
    void BreakLine(int32_t maximumWidth);
    void MeasureSingleLine();
    void StartLine();
    bool NextGlyphInLine(GlyphPlacement& placement);

    int64_t penX64_ = 0;  // 1/64 pixel
    int32_t penY_ = 0;
    int32_t lineAscent_ = -1, lineWidth_ = 0, lineHeight_ = 0, lineAdvance_ = 0, lineFaceHeight_ = 0;
    int32_t glyphsLeft_ = -1, charactersConsumed_ = 0;
    uint8_t paragraphEnd_ = 0, textEnd_ = 0;
    const YGlyph* currentGlyph_ = nullptr;
    TextSource* source_;
    int32_t blanksLeft_ = 0, justificationRemainder_ = 0, extraPerCharacter_ = 0;
    YPixelRect box_;
    int32_t nextLineTop_ = 0;
    int32_t boxWidth_ = 0, boxHeight_ = 0;
    int32_t consumedBefore_ = 0;
    int32_t totalHeight_ = 0, widestLine_ = 0;
    int32_t lineCount_ = 0, currentLine_ = 0;
    uint8_t flags_ = 0;
    int32_t position_ = 0;  // the source's position, kept to move past inline objects
};

}  // namespace veltrane::inline graphics
