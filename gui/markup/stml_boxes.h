#pragma once
// The non-text blocks of mark-up text: images (from the document's image table, standard icons
// or standard bitmaps), horizontal rules, rectangles and level indicators. A box sizes itself by
// its natural size and its width and height dimensions and is placed in its rectangle by its
// alignment. Boxes own nothing.

#include <cstdint>
#include <memory>

#include "graphics/kernels/blend_mode.h"
#include "gui/markup/stml_block.h"

namespace veltrane::inline graphics {
class YAlphaMask;
}

namespace veltrane::inline gui {

class StmlBox : public StmlBlock {
public:
    /// A copy of the box of its own class.
    virtual std::unique_ptr<StmlBox> CloneBox() const = 0;
    std::unique_ptr<StmlBlock> Clone() const override { return CloneBox(); }
    int32_t Layout(const StmlContext& context, YPixelSize size) override;
    int32_t HeightForWidth(const StmlContext& context, int32_t width, int32_t& widest) override;
    int32_t MinWidth(const StmlContext& context) override;
    int32_t MinHeight(const StmlContext& context) override;
    void Paint(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) override;
    bool IsMultiLine() const override { return false; }

    /// The size of the content before the dimensions and the alignment apply.
    virtual YPixelSize NaturalSize(const StmlContext& context) = 0;
    /// Paints the content into the rectangle the box was placed in.
    virtual void PaintContent(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) = 0;

    StmlDimension width;
    StmlDimension height;
    int32_t align = 0;   // 0 left, 1 centre, 2 right
    int32_t valign = 1;  // 0 top, 1 centre, 2 bottom
};

template <class Derived>
class StmlBoxOf : public StmlBox {
public:
    std::unique_ptr<StmlBox> CloneBox() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

class StmlImage : public StmlBoxOf<StmlImage> {
public:
    static constexpr int32_t kNone = -1;  // an img without id, number, icon or bitmap: empty
    static constexpr int32_t kTableImage = 0;
    static constexpr int32_t kStdIcon = 1;
    static constexpr int32_t kStdBitmap = 2;

    YPixelSize NaturalSize(const StmlContext& context) override;
    void PaintContent(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) override;

    int32_t kind = kNone;
    int32_t id = 0;
};

class StmlLine : public StmlBoxOf<StmlLine> {
public:
    StmlLine() { width = {StmlDimension::kPercent, 100, 0}; }
    YPixelSize NaturalSize(const StmlContext& context) override;
    void PaintContent(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) override;

    int32_t size = 1;
    int32_t colorIndex = 1;  // shape
    uint8_t alpha = 200;
    int32_t hspace = 6;
    int32_t vspace = 6;
};

class StmlRectangle : public StmlBoxOf<StmlRectangle> {
public:
    YPixelSize NaturalSize(const StmlContext&) override { return {1, 1}; }
    void PaintContent(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) override;

    uint32_t color = 0xFFFF0000;
    uint32_t borderColor = 0x00FFFFFF;
};

class StmlIndicator : public StmlBoxOf<StmlIndicator> {
public:
    YPixelSize NaturalSize(const StmlContext&) override { return {1, 1}; }
    /// With max equal to min (or values that are not numbers) only the frame is drawn.
    void PaintContent(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) override;

    uint32_t color = 0xFFFF0000;
    uint32_t borderColor = 0xFF000000;
    double value = 0;
    double min = 0;
    double max = 1;
    double middle = 0;
};

}  // namespace veltrane::inline gui
