/*
 * Derives shades from packed colours, paints block backgrounds with them and stacks child blocks
 * vertically. A container's Layout makes its children store their heights, and PaintChildren later
 * adds up those heights to place them, so painting without a fresh layout misplaces blocks. The
 * paint state travels down the tree: PaintBackground returns the state that the children are
 * painted with. Sums run in 64 bits and are capped on return.
 */
#include "gui/markup/stml_block.h"

#include <algorithm>

#include "graphics/drawer/drawer.h"

namespace veltrane::inline gui {

namespace stml {
namespace {
// Alpha stays in its top byte unshifted, so Pack only has to OR it back. ScaleTo needs `hi` to be
// the highest channel and not 0; a target up to 255 then keeps every channel within its byte.
struct Rgb {
    uint32_t r, g, b, a;
    explicit Rgb(uint32_t c) : r((c >> 16) & 0xFF), g((c >> 8) & 0xFF), b(c & 0xFF), a(c & 0xFF000000u) {}
    uint32_t Highest() const { return std::max({r, g, b}); }
    uint32_t Pack() const { return a | r << 16 | g << 8 | b; }
    void ScaleTo(uint32_t target, uint32_t hi) {
        r = r * target / hi;
        g = g * target / hi;
        b = b * target / hi;
    }
};
}  // namespace

// 0xFF402010 has the highest channel 64 and becomes 0xFFFF7F3F; 0xFF80C0FF is light and becomes
// 0xFF000000.
uint32_t ContrastColor(uint32_t colour) {
    Rgb c(colour);
    const uint32_t hi = c.Highest();
    if (hi >= 128) return colour & 0xFF000000u;
    if (hi == 0) return colour | 0x00FFFFFFu;
    c.ScaleTo(255, hi);
    return c.Pack();
}

uint32_t ShadedColor(uint32_t colour) {
    Rgb c(colour);
    const uint32_t hi = c.Highest();
    // Black has no channel to scale, and ScaleTo would divide by zero.
    if (hi == 0) return (colour & 0xFF000000u) | 0x101010u;
    // Scaling all channels by one ratio keeps their proportions: 0xFF804020 goes from 128 to 112
    // and gives 0xFF70381C.
    c.ScaleTo(hi <= 127 ? hi + 16 : hi - 16, hi);
    return c.Pack();
}

uint32_t ScaleAlpha(uint32_t colour, uint32_t factor) {
    // The +1 makes factor 255 keep the alpha unchanged: (255 + 1) * 255 >> 8 is 255. Factors must
    // stay below 256, since 256 would wrap a full alpha to 0.
    const uint32_t a = (((colour >> 24) + 1) * factor) >> 8;
    return (colour & 0x00FFFFFFu) | (a & 0xFF) << 24;
}
}  // namespace stml

// The first match wins: invert (which skips the border), then fillAlpha, then an own fill with
// non-zero alpha. With neither fill the border is still drawn and the state passes through.
uint32_t StmlBlock::PaintBackground(const StmlContext& context, const YPixelRect& area, uint32_t state,
                                    int32_t borderWidth, uint8_t borderAlpha) const {
    YDrawer& drawer = *context.drawer;
    const bool inverted = (state & 0xFF) != 0;
    YPixelRect rect = area;
    uint32_t c = 0;
    uint32_t result = state;
    if (invert) {
        const uint32_t text = drawer.GetStdColor(0);
        c = stml::ScaleAlpha(inverted ? stml::Complement(text) : text, 255);
        // Flips the low byte, so an inverted block inside another inverted block is back at state
        // 0.
        result = (state & ~0xFFu) | (inverted ? 0u : 1u);
    } else {
        if (borderWidth > 0) {
            const uint32_t text = drawer.GetStdColor(0);
            const uint32_t border = stml::ScaleAlpha(inverted ? stml::Complement(text) : text, borderAlpha);
            // Draws the border as one-pixel rings from the outside in; what remains of `rect` is
            // the area the fill uses.
            for (int32_t i = 0; i < borderWidth && !rect.IsEmpty(); ++i) {
                YPixelRect outline = rect;
                drawer.Rectangle(outline, border, BlendMode::AlphaBlend);
                ++rect.left, ++rect.top, --rect.right, --rect.bottom;
            }
        }
        if (fillAlpha != 0) {
            const uint32_t text = drawer.GetStdColor(0);
            c = stml::ScaleAlpha(inverted ? stml::Complement(text) : text, fillAlpha);
        } else if ((fill >> 24) != 0) {
            c = inverted ? stml::ContrastColor(fill) : fill;
            result = 0;
        } else {
            return state;
        }
    }
    if (rect.IsEmpty()) return result;
    const uint32_t shaded = stml::ShadedColor(c);
    // Rows 0 to 9 split into 0 to 4 and 5 to 9, so no row is blended twice. A single row has mid
    // equal to bottom and gets the upper part only.
    const int32_t mid = static_cast<int32_t>((static_cast<int64_t>(rect.top) + rect.bottom) / 2);
    YPixelRect upper{rect.left, rect.top, rect.right, mid};
    drawer.FillRectangleGradient(upper, c, shaded, 0, BlendMode::AlphaBlend);
    if (mid < rect.bottom) {
        YPixelRect lower{rect.left, mid + 1, rect.right, rect.bottom};
        drawer.FillRectangleGradient(lower, shaded, c, 0, BlendMode::AlphaBlend);
    }
    return result;
}

StmlContainer::StmlContainer(const StmlContainer& other) : StmlBlock(other) {
    children.reserve(other.children.size());
    // Clone is virtual, so each copy keeps its child's concrete type.
    for (const auto& child : other.children) children.push_back(child->Clone());
}

std::unique_ptr<StmlBlock> StmlContainer::Clone() const { return std::make_unique<StmlContainer>(*this); }

int32_t StmlContainer::Layout(const StmlContext& context, YPixelSize size) {
    int64_t used = 0;
    for (auto& child : children) {
        // Each child is offered what the ones before it left, which turns negative once they
        // overflow. With height 100 and children returning 60, 30 and 50, the offers are 100, 40
        // and 10, and the container stores 100, not 140.
        const int64_t left = std::max<int64_t>(static_cast<int64_t>(size.height) - used, INT32_MIN);
        used += child->Layout(context, {size.width, static_cast<int32_t>(left)});
    }
    height = static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(used, size.height), INT32_MIN, INT32_MAX));
    return height;
}

int32_t StmlContainer::HeightForWidth(const StmlContext& context, int32_t width, int32_t& widest) {
    int64_t sum = 0;
    widest = 0;
    for (auto& child : children) {
        int32_t w = 0;
        sum += child->HeightForWidth(context, width, w);
        widest = std::max(widest, w);
    }
    return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

int32_t StmlContainer::MinWidth(const StmlContext& context) {
    int32_t widest = 0;
    for (auto& child : children) widest = std::max(widest, child->MinWidth(context));
    return widest;
}

int32_t StmlContainer::MinHeight(const StmlContext& context) {
    int64_t sum = 0;
    for (auto& child : children) sum += child->MinHeight(context);
    return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

void StmlContainer::Paint(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) {
    const uint32_t state = PaintBackground(context, rect, paintState, 0, 255);
    PaintChildren(context, rect.left, rect.top, rect.right, state);
}

void StmlContainer::PaintChildren(const StmlContext& context, int32_t left, int32_t top, int32_t right, uint32_t state) {
    int64_t y = top;
    for (auto& child : children) {
        // The bottom row is inclusive, so a child of height 0 gets a rectangle ending one row
        // above its top.
        const int64_t bottom = y + child->height - 1;
        if (y > INT32_MAX || bottom > INT32_MAX) break;
        child->Paint(context, {left, static_cast<int32_t>(y), right, static_cast<int32_t>(bottom)}, state);
        y += child->height;
    }
}

bool StmlContainer::IsMultiLine() const {
    return std::any_of(children.begin(), children.end(), [](const auto& child) { return child->IsMultiLine(); });
}

}  // namespace veltrane::inline gui
