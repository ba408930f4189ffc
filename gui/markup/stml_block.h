#pragma once
// The block model of mark-up text: the record every block operation takes, the block interface,
// the block base with its background painting and the vertical container. A document is
// measured, laid out and painted on one thread at a time (the GUI thread); no lock.
// Rectangles are inclusive (width = right - left + 1); colours are 0xAARRGGBB.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline graphics {
class YDrawer;
}

namespace veltrane::inline gui {

class StmlDocument;

/// What the caller of a block operation builds on its stack.
struct StmlContext {
    StmlDocument* document = nullptr;  // resolves images given by id; may be null
    YDrawer* drawer = nullptr;         // drawing, scaling and style questions
    int32_t fontIndex = 0;             // the standard font of runs whose font index is -1
    uint32_t color = 0;                // the colour of runs whose colour index is -1, icons, masks
};

/// A length as mark-up writes it. Kind 0 with number 0 means not given.
struct StmlDimension {
    static constexpr int32_t kPixels = 0;
    static constexpr int32_t kPercent = 1;
    static constexpr int32_t kMetric = 2;
    int32_t kind = kPixels;
    int32_t number = 0;  // pixels before scaling, or percent
    int32_t named = 0;   // index in StdMetricNames
    bool IsGiven() const { return number != 0 || kind == kMetric; }
};

namespace stml {
/// The colour of opposite lightness: a dark colour scaled up to full brightness (black gives
/// white), a light one black. Alpha is kept.
uint32_t ContrastColor(uint32_t colour);
/// The colour 16 steps lighter (dark colours) or darker (light ones), black giving grey 16.
uint32_t ShadedColor(uint32_t colour);
/// Red, green and blue complemented.
inline uint32_t Complement(uint32_t colour) { return colour ^ 0x00FFFFFFu; }
/// The colour's alpha A replaced by ((A + 1) * factor) >> 8.
uint32_t ScaleAlpha(uint32_t colour, uint32_t factor);
/// The width of an inclusive extent, 0 when it is empty or overflows.
inline int32_t Extent(int32_t low, int32_t high) {
    const int64_t n = static_cast<int64_t>(high) - low + 1;
    return n > 0 && n <= INT32_MAX ? static_cast<int32_t>(n) : 0;
}
}  // namespace stml

/// Every block of a mark-up document. Layout must run before Paint: painting places children by
/// the heights the last Layout stored.
class StmlBlock {
public:
    StmlBlock() = default;
    StmlBlock(const StmlBlock&) = default;
    StmlBlock& operator=(const StmlBlock&) = delete;
    virtual ~StmlBlock() = default;

    virtual std::unique_ptr<StmlBlock> Clone() const = 0;
    /// Lays the block out in the available size, stores the height and returns it.
    virtual int32_t Layout(const StmlContext& context, YPixelSize size) = 0;
    /// The height needed at the width; `widest` gets the widest line with the block's insets.
    virtual int32_t HeightForWidth(const StmlContext& context, int32_t width, int32_t& widest) = 0;
    virtual int32_t MinWidth(const StmlContext& context) = 0;
    /// The height with every paragraph on one line.
    virtual int32_t MinHeight(const StmlContext& context) = 0;
    /// Paints into the rectangle whose height is that of the last Layout. Only the low byte of
    /// the state is read: non-zero means the block stands on an inverted background.
    virtual void Paint(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) = 0;
    virtual bool IsMultiLine() const = 0;

    /// Paints the block's background (invert, border, fill alpha or fill) and returns the state
    /// for its content.
    uint32_t PaintBackground(const StmlContext& context, const YPixelRect& rect, uint32_t state, int32_t borderWidth,
                             uint8_t borderAlpha) const;

    int32_t height = 0;
    uint8_t invert = 0;
    uint8_t fillAlpha = 0;
    uint32_t fill = 0x00FFFFFF;
};

using StmlBlockList = std::vector<std::unique_ptr<StmlBlock>>;

/// Blocks one below the other; owns its children.
class StmlContainer : public StmlBlock {
public:
    StmlContainer() = default;
    /// The block fields and a clone of every child.
    StmlContainer(const StmlContainer& other);

    std::unique_ptr<StmlBlock> Clone() const override;
    int32_t Layout(const StmlContext& context, YPixelSize size) override;
    int32_t HeightForWidth(const StmlContext& context, int32_t width, int32_t& widest) override;
    int32_t MinWidth(const StmlContext& context) override;
    int32_t MinHeight(const StmlContext& context) override;
    void Paint(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) override;
    bool IsMultiLine() const override;

    StmlBlockList children;

protected:
    /// The children one below the other from `top`, each in its laid-out height.
    void PaintChildren(const StmlContext& context, int32_t left, int32_t top, int32_t right, uint32_t state);
};

}  // namespace veltrane::inline gui
