/*
 * Lays out a text in two passes over its source. The constructor first walks every line to count
 * them and sum their heights, because middle and bottom alignment need the total before the first
 * line gets its place. It then rewinds, and NextGlyph has StartLine break each wrapped line a
 * second time just before its items are placed. Both passes share the line fields, so a line's
 * results last only until the next one is measured. The static functions build short-lived layouts
 * and read their totals.
 */
#include "graphics/font/text_layout.h"

#include <algorithm>
#include <climits>

#include "core/base/saturate.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"

namespace veltrane::inline graphics {

namespace {

// Edges are inclusive, so a box from 0 to this value measures 0x7ffffffe, which still fits
// int32_t.
constexpr int32_t kUnlimited = 0x7ffffffd;
// A box from 0 to here is 0x7fffffff tall, the largest int32_t.
constexpr int32_t kTallest = 0x7ffffffe;

bool HasFace(const YFont* font) { return font && font->Face(); }

}  // namespace

TextLayout::TextLayout(const YPixelRect& box, TextSource& source, uint8_t flags)
    : source_(&source), box_(box), flags_(flags) {
    // Left 0 and right 99 give a width of 100. The difference is formed in 64 bits because it can
    // exceed int32_t.
    boxWidth_ = Clamp32(static_cast<int64_t>(box.right) - box.left + 1);
    boxHeight_ = Clamp32(static_cast<int64_t>(box.bottom) - box.top + 1);
    if (flags_ & kTextSingleLine) {
        lineCount_ = 1;
        position_ = 0;
        source_->SetPosition(0);
        MeasureSingleLine();
        totalHeight_ = lineHeight_;
        widestLine_ = lineWidth_;
    } else {
        position_ = 0;
        source_->SetPosition(0);
        int64_t total = 0;
        int32_t consumed = 0;
        int32_t lastHeight = 0, lastAdvance = 0;
        for (;;) {
            BreakLine(boxWidth_);
            // Only an exhausted source consumes nothing; otherwise BreakLine takes at least one
            // item, so the loop ends. A line feed at the very end of the text therefore adds no
            // empty line after it.
            if (charactersConsumed_ == 0) break;
            ++lineCount_;
            total += lineAdvance_;
            widestLine_ = std::max(widestLine_, lineWidth_);
            lastHeight = lineHeight_;
            lastAdvance = lineAdvance_;
            consumed += charactersConsumed_;
            position_ = consumed;
            source_->SetPosition(consumed);
        }
        // The last line counts with its height, not its advance, so the spacing below it stays out
        // of the total. Three lines of height 12 and advance 15 give 45 + 12 - 15 = 42.
        totalHeight_ = Clamp32(total + lastHeight - lastAdvance);
    }
    int32_t offset = 0;
    if (flags_ & kTextMiddle) {
        // A text taller than the box starts at the top edge instead of above it. Box height 100
        // and total 41 give an offset of 29.
        offset = std::max(0, Clamp32((static_cast<int64_t>(boxHeight_) - totalHeight_) / 2));
    } else if (flags_ & kTextBottom) {
        offset = std::max(0, Clamp32(static_cast<int64_t>(boxHeight_) - totalHeight_));
    }
    nextLineTop_ = Clamp32(static_cast<int64_t>(box_.top) + offset);
    consumedBefore_ = 0;
    currentLine_ = 0;
    // The first line is already placed when the constructor returns; NextGlyph relies on this and
    // starts by emitting items.
    StartLine();
}

// glyphsLeft_ is left out because both measuring functions set it when they finish.
void TextLayout::ResetLine() {
    blanksLeft_ = charactersConsumed_ = 0;
    paragraphEnd_ = textEnd_ = 0;
    extraPerCharacter_ = justificationRemainder_ = 0;
    lineAscent_ = lineWidth_ = lineHeight_ = lineAdvance_ = lineFaceHeight_ = 0;
}

// The font must have a face, which the callers check with HasFace. Maxima over the line put mixed
// fonts on one baseline, at the largest ascent. Inline objects never touch lineFaceHeight_, so 0
// there marks a line without text metrics.
void TextLayout::UpdateLineMetrics(const YFont& font) {
    const YFontFace& face = *font.Face();
    lineHeight_ = std::max(lineHeight_, face.LineHeight());
    lineAdvance_ = std::max(lineAdvance_, face.LineHeight() + font.verticalSpace);
    lineFaceHeight_ = std::max(lineFaceHeight_, face.LineHeight());
    lineAscent_ = std::max(lineAscent_, face.Ascent());
}

// Takes items while they fit and remembers the state at the last character of code 32 or less,
// then falls back to that state on overflow. position_ and the source must both stand at the
// line's first item. The source is left wherever reading stopped, so callers set its position
// again.
void TextLayout::BreakLine(int32_t maximumWidth) {
    ResetLine();
    const int32_t lineStart = position_;
    int32_t n = 0, breakCount = 0;
    // Widths in 1/64 pixel: the line is as wide as the pixels its advances cover.
    const int64_t limit = static_cast<int64_t>(maximumWidth) * 64;
    int64_t w = 0;
    int64_t savedWidth = 0;
    int32_t savedAscent = 0, savedHeight = 0, savedAdvance = 0, savedFaceHeight = 0;
    if (source_->AtEnd()) {
        paragraphEnd_ = textEnd_ = 1;
    } else {
        for (;;) {
            if (source_->IsCharacter()) {
                char16_t code = 0;
                const YFont* font = source_->NextChar(code);
                if (!HasFace(font)) {
                    ++n;
                } else {
                    UpdateLineMetrics(*font);
                    bool measure = true;
                    if (code <= 32) {
                        // Saved before the blank's own advance is added, so a line that breaks
                        // here is not widened by it. The blank's font has already counted towards
                        // the saved heights.
                        savedWidth = w;
                        savedAscent = lineAscent_;
                        savedHeight = lineHeight_;
                        savedAdvance = lineAdvance_;
                        savedFaceHeight = lineFaceHeight_;
                        // The break character is consumed with its line but not placed. In "ab cd"
                        // the blank has n = 2, so breaking there consumes 3 items and places 2.
                        breakCount = n + 1;
                        if (code == 9 || code == 32) {
                            ++blanksLeft_;
                        } else if (code == 10) {
                            // Leaving before the AtEnd test keeps textEnd_ at 0, so even a final
                            // line feed takes the break branch below and is not placed.
                            paragraphEnd_ = 1;
                            break;
                        } else {
                            // Other control characters count as items and as break places but take
                            // no width.
                            ++n;
                            measure = false;
                        }
                    }
                    if (measure) {
                        // A blank that no longer fits stops the line here too, after its break has
                        // been recorded, so the line ends at that very blank.
                        const int64_t widened = w + font->Advance64(code);
                        // The first character of a line is taken even when the box is narrower,
                        // so that the rest of the text is still laid out.
                        if (widened > limit && w > 0) break;
                        w = widened;
                        ++n;
                    }
                }
            } else {
                int32_t objectWidth = 0, objectHeight = 0;
                source_->GetObjectSize(objectWidth, objectHeight);
                const int64_t object = static_cast<int64_t>(objectWidth) * 64;
                // An object is no break place of its own. When it overflows, the line falls back
                // to the last break, or ends right before the object if there is none.
                if (w + object > limit && w > 0) break;
                // An object wider than the box at the start of a line counts as exactly the box
                // width: 150 pixels in a box of 100 enter as 6400.
                w = w <= 0 && object > limit ? limit : w + object;
                lineHeight_ = std::max(lineHeight_, objectHeight);
                ++n;
                // GetObjectSize does not move the source, so the object is passed by its absolute
                // index.
                source_->SetPosition(lineStart + n);
            }
            if (source_->AtEnd()) {
                paragraphEnd_ = textEnd_ = 1;
                break;
            }
        }
    }
    // The end of the text keeps everything read, trailing blanks included. Without a break place a
    // long word is cut between characters: if four letters of "abcdef" fit, n = 4 and the rest
    // goes to the next line.
    if (textEnd_ || breakCount == 0) {
        glyphsLeft_ = charactersConsumed_ = n;
        lineWidth_ = PixelsCovered(w);
    } else {
        glyphsLeft_ = breakCount - 1;
        charactersConsumed_ = breakCount;
        // A blank that ends the line was counted but is not placed, so it must not take a share of
        // the justification.
        --blanksLeft_;
        lineWidth_ = PixelsCovered(savedWidth);
        lineAscent_ = savedAscent;
        lineHeight_ = savedHeight;
        lineAdvance_ = savedAdvance;
        lineFaceHeight_ = savedFaceHeight;
    }
    // With no font on the line the baseline goes to its lowest pixel row: an object 20 high gives
    // an ascent of 19.
    if (lineFaceHeight_ == 0) lineAscent_ = lineHeight_ - 1;
}

// Reads up to a line feed or the end of the text, whatever the box width. It runs once, in the
// constructor, and StartLine uses the fields it leaves.
void TextLayout::MeasureSingleLine() {
    ResetLine();
    int32_t n = 0;
    int64_t w = 0;
    char16_t lastCode = 0;
    bool atLineFeed = false;
    if (source_->AtEnd()) {
        paragraphEnd_ = textEnd_ = 1;
    } else {
        for (;;) {
            if (source_->IsCharacter()) {
                char16_t code = 0;
                const YFont* font = source_->NextChar(code);
                lastCode = code;
                if (HasFace(font)) {
                    UpdateLineMetrics(*font);
                    if (code == 10) {
                        paragraphEnd_ = 1;
                        atLineFeed = true;
                        break;
                    }
                    if (code > 32 || code == 9 || code == 32) {
                        if (code == 9 || code == 32) ++blanksLeft_;
                        w += font->Advance64(code);
                    }
                }
                ++n;
            } else {
                int32_t objectWidth = 0, objectHeight = 0;
                source_->GetObjectSize(objectWidth, objectHeight);
                w += static_cast<int64_t>(objectWidth) * 64;
                lineHeight_ = std::max(lineHeight_, objectHeight);
                lineAdvance_ = std::max(lineAdvance_, objectHeight);
                lastCode = 0;
                ++n;
                source_->SetPosition(n);
            }
            if (source_->AtEnd()) {
                paragraphEnd_ = textEnd_ = 1;
                break;
            }
        }
    }
    // One trailing blank or control character is not placed, though its advance stays in the
    // width. An object resets lastCode to 0 and so is never dropped; a line feed that ended the
    // loop was not counted in n.
    if (!atLineFeed && n > 0 && lastCode >= 1 && lastCode <= 32) --n;
    glyphsLeft_ = charactersConsumed_ = n;
    lineWidth_ = PixelsCovered(w);
    if (lineFaceHeight_ == 0) lineAscent_ = lineHeight_ - 1;
}

// Breaks the line at consumedBefore_ with the same width as the first pass, so the breaks agree
// with lineCount_, then sets the pen. Breaking reads ahead, hence the second rewind at the end.
void TextLayout::StartLine() {
    position_ = consumedBefore_;
    source_->SetPosition(consumedBefore_);
    if (!(flags_ & kTextSingleLine)) BreakLine(boxWidth_);
    if (charactersConsumed_ == 0) return;
    const int32_t lineFirst = consumedBefore_;
    consumedBefore_ += charactersConsumed_;
    penY_ = nextLineTop_;
    // kTextJustify is the centre and right bits together, so the whole mask is compared, and
    // before either bit is tested alone.
    if ((flags_ & kTextJustify) == kTextJustify) {
        penX64_ = static_cast<int64_t>(box_.left) * 64;
        // The last line of a paragraph or of the text keeps its natural spacing.
        if (!paragraphEnd_ && !textEnd_ && !(flags_ & kTextSingleLine)) {
            const int32_t c = charactersConsumed_;
            const int64_t room = static_cast<int64_t>(boxWidth_) - lineWidth_;
            // Whole pixels go behind each item and the rest is left for the blanks. A room of 17
            // with c = 6 gives 3 per item and a remainder of 2.
            extraPerCharacter_ = c < 2 ? 0 : Clamp32(room / (c - 1));
            justificationRemainder_ = Clamp32(room - static_cast<int64_t>(extraPerCharacter_) * (c - 1));
        }
    } else {
        const int64_t room = static_cast<int64_t>(boxWidth_) - lineWidth_;
        // Odd room rounds up, so 5 spare pixels shift a centred line by 3. A single line wider
        // than the box has negative room and begins left of it.
        const int64_t offset = (flags_ & kTextCentre) ? (room + 1) >> 1 : (flags_ & kTextRight) ? room : 0;
        penX64_ = (box_.left + offset) * 64;
    }
    position_ = lineFirst;
    source_->SetPosition(lineFirst);
    nextLineTop_ = Clamp32(static_cast<int64_t>(nextLineTop_) + lineAdvance_);
}

bool TextLayout::NextGlyphInLine(GlyphPlacement& placement) {
    int64_t advance = 0;  // 1/64 pixel
    int32_t step = 0;
    for (;;) {
        if (source_->AtEnd()) return false;
        if (glyphsLeft_ <= 0) return false;
        --glyphsLeft_;
        if (!source_->IsCharacter()) {
            int32_t objectWidth = 0, objectHeight = 0;
            source_->GetObjectSize(objectWidth, objectHeight);
            source_->SetPosition(++position_);
            advance = static_cast<int64_t>(objectWidth) * 64;
            placement.isObject = 1;
            placement.mask = nullptr;
            currentGlyph_ = nullptr;
            break;
        }
        char16_t code = 0;
        const YFont* font = source_->NextChar(code);
        ++position_;
        placement.isObject = 0;
        if (!HasFace(font)) {
            // The advance stays 0, so the cell is empty: its right edge lies one pixel left of its
            // left edge.
            placement.mask = nullptr;
            break;
        }
        if (code < 32 && code != 9) {
            currentGlyph_ = nullptr;
            continue;  // control characters are consumed without a placement
        }
        const YGlyph* glyph = font->Face()->GetGlyph(font->GlyphCode(code));
        currentGlyph_ = glyph;
        if (glyph->mask) {
            placement.maskX = PixelsRounded(penX64_) + glyph->left;
            // penY_ plus the ascent is the baseline, and the glyph's top counts upwards from it.
            // Pen 10, ascent 12, top 9 and no shift give row 13.
            placement.maskY = penY_ + lineAscent_ - (glyph->top + font->verticalShift);
            placement.mask = glyph->mask.get();
        } else {
            placement.mask = nullptr;
        }
        advance = font->Advance64(code);
        step = glyph->advanceY;
        if ((code == 9 || code == 32) && blanksLeft_ > 0) {
            // Dividing what remains by the blanks that remain spends the remainder exactly: 7
            // pixels over 3 blanks go out as 2, 2 and 3.
            const int32_t share = justificationRemainder_ / blanksLeft_;
            advance += static_cast<int64_t>(share) * 64;
            justificationRemainder_ -= share;
            --blanksLeft_;
        }
        break;
    }
    // The pen keeps the fractions of the advances; a cell runs from the nearest pixel of its
    // start to the nearest pixel of its end.
    const int32_t left = PixelsRounded(penX64_);
    // A pen at 10.75 with an advance of 5.5 gives columns 11 to 15, and without extra spacing the
    // next cell starts at 16, so neighbours neither overlap nor leave gaps.
    placement.cell = YPixelRect{left, penY_, PixelsRounded(penX64_ + advance) - 1, penY_ + lineHeight_ - 1};
    penX64_ += advance + static_cast<int64_t>(extraPerCharacter_) * 64;
    penY_ += step;
    return true;
}

bool TextLayout::NextGlyph(GlyphPlacement& placement) {
    while (currentLine_ < lineCount_) {
        if (NextGlyphInLine(placement)) return true;
        // nextLineTop_ already belongs to the line after the current one, so this test comes
        // before that line is broken.
        if (nextLineTop_ > box_.bottom) return false;
        StartLine();
        ++currentLine_;
    }
    return false;
}

int32_t TextLayout::MeasureWrapped(TextSource& source, int32_t width, int32_t* widestLine, uint8_t flags) {
    TextLayout layout(YPixelRect{0, 0, width - 1, kTallest}, source, flags);
    if (widestLine) *widestLine = layout.widestLine_;
    return layout.totalHeight_;
}

int32_t TextLayout::GetWidestWord(TextSource& source) {
    source.SetPosition(0);
    int64_t widest = 0, word = 0;
    for (int32_t position = 0; !source.AtEnd();) {
        if (!source.IsCharacter()) {
            int32_t objectWidth = 0, objectHeight = 0;
            source.GetObjectSize(objectWidth, objectHeight);
            word += static_cast<int64_t>(objectWidth) * 64;
            source.SetPosition(++position);
            continue;
        }
        char16_t code = 0;
        const YFont* font = source.NextChar(code);
        ++position;
        // A character without a face adds no width and does not end the word either.
        if (!HasFace(font)) continue;
        if (code <= 32) {
            widest = std::max(widest, word);
            word = 0;
        } else {
            word += font->Advance64(code);
        }
    }
    // The last word has no blank behind it, so it is compared here.
    return PixelsCovered(std::max(widest, word));
}

int32_t TextLayout::GetMinimumWidth(TextSource& source, uint8_t flags) {
    if (!(flags & kTextSingleLine)) return GetWidestWord(source);
    return TextLayout(YPixelRect{0, 0, kUnlimited, kUnlimited}, source, flags).widestLine_;
}

// Bisects between the widest word and the width of the unwrapped text. If even the unwrapped text
// is too tall, high never moves and that full width is returned.
int32_t TextLayout::GetWidthForHeight(TextSource& source, int32_t height, uint8_t flags) {
    if (flags & kTextSingleLine) return TextLayout(YPixelRect{0, 0, kUnlimited, kUnlimited}, source, 0).widestLine_;
    int32_t low = GetWidestWord(source);
    int32_t high = TextLayout(YPixelRect{0, 0, kUnlimited, kTallest}, source, 0).widestLine_;
    while (high - low > 1) {
        const int32_t middle = low + (high - low) / 2;
        TextLayout layout(YPixelRect{0, 0, middle - 1, kTallest}, source, 0);
        if (layout.totalHeight_ > height) {
            low = middle;
        } else {
            // A character wider than the box widens its line; never let that stop the search.
            high = std::min(layout.widestLine_, middle);
        }
    }
    return high;
}

}  // namespace veltrane::inline graphics
