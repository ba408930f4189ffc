/*
 * Feeds a paragraph's runs to the text layout one position at a time and uses that layout to
 * measure and paint. Each measuring or painting call that needs the layout builds a StmlRunSource;
 * the layout asks it for characters, fonts and box sizes. The source steps from run to run in
 * AtEnd and SetPosition, and LoadRun then refreshes font, colour and highlight. Paint reads colour
 * and highlight from that same source after each glyph, so it relies on the source still standing
 * at the run the glyph came from.
 */
#include "gui/markup/stml_paragraph.h"

#include <algorithm>
#include <climits>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/drawer/drawer.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "gui/markup/stml_boxes.h"

namespace veltrane::inline gui {

namespace stml {
int32_t LineHeight(const YFont& font) { return font.Face() ? font.Face()->LineHeight() : 0; }
}  // namespace stml

// The box sits in a unique_ptr, so the copy is written out by hand. A field added to StmlRun has
// to be added here too, or copies silently get its default.
StmlRun::StmlRun(const StmlRun& other)
    : object(other.object ? other.object->CloneBox() : nullptr),
      text(other.text),
      fontIndex(other.fontIndex),
      colorIndex(other.colorIndex),
      color(other.color),
      alpha(other.alpha),
      highlight(other.highlight) {}

// Defined here because the header only forward-declares StmlBox, and the unique_ptr needs the full
// type to delete it.
StmlRun::~StmlRun() = default;

// ---- the run source ----

StmlRunSource::StmlRunSource(const StmlContext& context, const StmlParagraph& paragraph)
    : context_(context), paragraph_(paragraph) {
    LoadRun();
}

// Null for an empty paragraph, where SetPosition leaves runIndex_ at -1.
const StmlRun* StmlRunSource::CurrentRun() const {
    const auto& runs = paragraph_.runs;
    return runIndex_ >= 0 && runIndex_ < static_cast<int32_t>(runs.size()) ? runs[runIndex_].get() : nullptr;
}

// Without a run the old style stays. A box run takes over only its highlight, so font and colour
// remain those of the text run loaded before it.
void StmlRunSource::LoadRun() {
    const StmlRun* run = CurrentRun();
    if (!run) return;
    highlight_ = run->highlight;
    if (run->object) return;
    YDrawer& drawer = *context_.drawer;
    const uint32_t base = stml::ScaleAlpha(run->colorIndex == -1 ? context_.color : drawer.GetStdColor(run->colorIndex),
                                           run->alpha);
    // A run colour with a non-zero alpha byte gives the hue, while the base colour gives the
    // brightness. If the adjusted colour is 0xFF804000 and the brightest base channel is 200, hi
    // is 128 and the result is r 200, g 100, b 0.
    if ((run->color >> 24) != 0) {
        const uint32_t o = drawer.AdjustColor(stml::ScaleAlpha(run->color, run->alpha));
        const uint32_t v = std::max({(base >> 16) & 0xFF, (base >> 8) & 0xFF, base & 0xFF});
        uint32_t r = (o >> 16) & 0xFF, g = (o >> 8) & 0xFF, b = o & 0xFF;
        const uint32_t hi = std::max({r, g, b});
        // Black has no hue to scale and would divide by zero, so it becomes a grey of the base's
        // brightness.
        if (hi == 0) {
            r = g = b = v;
        } else {
            r = r * v / hi, g = g * v / hi, b = b * v / hi;
        }
        color_ = (o & 0xFF000000u) | r << 16 | g << 8 | b;
    } else {
        color_ = base;
    }
    font_ = &drawer.GetStdFont(run->fontIndex == -1 ? context_.fontIndex : run->fontIndex);
}

// Not a plain query: when the current run is used up, it moves on to the next run with text and
// loads its style. At the real end the run index stays and position_ becomes INT32_MAX, so that
// later reads give blanks.
bool StmlRunSource::AtEnd() {
    const StmlRun* run = CurrentRun();
    if (run && position_ < run->text.Length()) return false;
    const auto count = static_cast<int32_t>(paragraph_.runs.size());
    for (int32_t next = runIndex_ + 1; next < count; ++next) {
        if (paragraph_.runs[next]->text.Length() > 0) {
            runIndex_ = next;
            position_ = 0;
            LoadRun();
            return false;
        }
    }
    position_ = INT32_MAX;
    return true;
}

// A missing run counts as a character, so the layout goes to NextChar and gets its blank.
bool StmlRunSource::IsCharacter() {
    const StmlRun* run = CurrentRun();
    return !run || !run->object;
}

const YFont* StmlRunSource::NextChar(char16_t& code) {
    const StmlRun* run = CurrentRun();
    if (!run || position_ >= run->text.Length()) {
        code = u' ';  // read past the runs: a blank, never the memory beyond
        return font_;
    }
    code = run->text.CharAt(position_++);
    return font_;
}

// A box takes up one position, like a character, so this call also steps past it.
void StmlRunSource::GetObjectSize(int32_t& width, int32_t& height) {
    width = height = 0;
    const StmlRun* run = CurrentRun();
    if (run && run->object) {
        const YPixelSize size = run->object->NaturalSize(context_);
        width = size.width;
        height = size.height;
    }
    // The end marker must not be incremented, as that would overflow.
    if (position_ < INT32_MAX) ++position_;
}

// The index counts through the texts of all runs joined together; negative values count as 0. With
// run lengths 3, 0 and 4, index 5 leaves 2 after the first run, passes the empty one and lands at
// position 2 of the third.
void StmlRunSource::SetPosition(int32_t index) {
    const auto count = static_cast<int32_t>(paragraph_.runs.size());
    int32_t rest = std::max(index, 0);
    runIndex_ = 0;
    for (; runIndex_ < count; ++runIndex_) {
        const int32_t length = paragraph_.runs[runIndex_]->text.Length();
        // An index on a boundary stays at the end of the earlier run; index 3 with a first run of
        // length 3 gives position 3 there. The next AtEnd call moves on to the following run.
        if (rest <= length) break;
        rest -= length;
    }
    if (runIndex_ >= count) {  // past the end: the end of the last run
        runIndex_ = count - 1;
        rest = count > 0 ? paragraph_.runs[runIndex_]->text.Length() : 0;
    }
    position_ = rest;
    LoadRun();
}

// ---- the paragraph ----

StmlParagraph::StmlParagraph(const StmlParagraph& other) : StmlBlock(other), flags(other.flags) {
    runs.reserve(other.runs.size());
    for (const auto& run : other.runs) runs.push_back(std::make_unique<StmlRun>(*run));
}

std::unique_ptr<StmlBlock> StmlParagraph::Clone() const { return std::make_unique<StmlParagraph>(*this); }

int32_t StmlParagraph::OrFirstLineHeight(const StmlContext& context, int32_t textHeight) const {
    if (textHeight != 0 || runs.empty()) return textHeight;
    return stml::LineHeight(context.drawer->GetStdFont(runs.front()->fontIndex));
}

// The layout takes inclusive edges, so a width of 100 becomes a right edge of 99. The subtraction
// is done in 64 bits because an extent of INT32_MIN would overflow.
int32_t StmlParagraph::Layout(const StmlContext& context, YPixelSize size) {
    StmlRunSource source(context, *this);
    const auto last = [](int32_t extent) {
        return static_cast<int32_t>(std::max<int64_t>(int64_t{extent} - 1, INT32_MIN));
    };
    TextLayout layout({0, 0, last(size.width), last(size.height)}, source, flags);
    height = OrFirstLineHeight(context, layout.TotalHeight());
    return height;
}

int32_t StmlParagraph::HeightForWidth(const StmlContext& context, int32_t width, int32_t& widest) {
    StmlRunSource source(context, *this);
    widest = 0;
    return OrFirstLineHeight(context, TextLayout::MeasureWrapped(source, width, &widest, flags));
}

int32_t StmlParagraph::MinWidth(const StmlContext& context) {
    StmlRunSource source(context, *this);
    return TextLayout::GetMinimumWidth(source, flags);
}

// Takes the tallest font line among the runs, with no wrapping, so no width is needed.
int32_t StmlParagraph::MinHeight(const StmlContext& context) {
    int32_t highest = 0;
    for (const auto& run : runs) highest = std::max(highest, stml::LineHeight(context.drawer->GetStdFont(run->fontIndex)));
    return OrFirstLineHeight(context, highest);
}

void StmlParagraph::Paint(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) {
    YDrawer& drawer = *context.drawer;
    StmlRunSource source(context, *this);
    TextLayout layout(rect, source, flags);
    // This is the fill behind highlighted glyphs, complemented when the low byte of the paint
    // state asks for inversion.
    uint32_t text = drawer.GetStdColor(0);
    if ((paintState & 0xFF) != 0) {
        text = stml::Complement(text);
    } else {
        paintState = 0;
    }
    const uint32_t state = PaintBackground(context, rect, paintState, 0, 255);
    // The state that PaintBackground returns, not the one passed in, decides whether the glyphs
    // are inverted.
    const bool inverted = (state & 0xFF) != 0;
    GlyphPlacement glyph;
    while (layout.NextGlyph(glyph)) {
        const bool highlighted = source.Highlight();
        uint32_t colour = source.Color();
        if (highlighted) {
            YPixelRect box = glyph.cell;
            drawer.FillRectangle(box, text, BlendMode::AlphaBlend);
            // Highlight and inversion cancel out: a highlighted glyph in an inverted paragraph
            // keeps its own colour. The XOR passed to boxes below follows the same rule.
            if (!inverted) colour = stml::ContrastColor(colour);
        } else if (inverted) {
            colour = stml::ContrastColor(colour);
        }
        if (glyph.isObject) {
            const StmlRun* run = source.CurrentRun();
            if (run && run->object) {
                run->object->Paint(context, glyph.cell, (inverted ? 1u : 0u) ^ (highlighted ? 1u : 0u));
            }
        } else if (glyph.mask) {
            // Edges are inclusive: a mask 8 pixels wide at x 10 ends at 17.
            const YPixelRect to{glyph.maskX, glyph.maskY, glyph.maskX + glyph.mask->Width() - 1,
                                glyph.maskY + glyph.mask->Height() - 1};
            drawer.AlphaMask(to, *glyph.mask, {0, 0}, colour, BlendMode::AlphaBlend);
        }
    }
}

}  // namespace veltrane::inline gui
