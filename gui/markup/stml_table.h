#pragma once
// Table rows and cells of mark-up text. A row lays its cells side by side: fixed widths, widths
// fitted to the content (autosize) and percentages, the cells without a width sharing what the
// others leave. A list item is a row of an autosize bullet cell and a content cell.

#include <cstdint>

#include "gui/markup/stml_block.h"

namespace veltrane::inline gui {

class StmlCell : public StmlContainer {
public:
    StmlCell() { widthSpec = {StmlDimension::kPercent, 0, 0}; }

    std::unique_ptr<StmlBlock> Clone() const override { return std::make_unique<StmlCell>(*this); }
    int32_t Layout(const StmlContext& context, YPixelSize size) override;
    int32_t HeightForWidth(const StmlContext& context, int32_t width, int32_t& widest) override;
    int32_t MinWidth(const StmlContext& context) override;
    int32_t MinHeight(const StmlContext& context) override;
    void Paint(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) override;

    /// 2 x scaled padding + 2 x scaled border.
    int32_t Inset(const StmlContext& context) const;
    bool IsPercentage() const { return widthSpec.kind == StmlDimension::kPercent && autosize == 0; }

    int32_t width = 0;  // computed by the row
    StmlDimension widthSpec;
    int16_t padding = 2;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int32_t valign = 0;  // 0 top, 1 centre, 2 bottom
    uint8_t autosize = 0;
};

class StmlRow : public StmlContainer {
public:
    std::unique_ptr<StmlBlock> Clone() const override { return std::make_unique<StmlRow>(*this); }
    int32_t Layout(const StmlContext& context, YPixelSize size) override;
    int32_t HeightForWidth(const StmlContext& context, int32_t width, int32_t& widest) override;
    int32_t MinWidth(const StmlContext& context) override;
    int32_t MinHeight(const StmlContext& context) override;
    void Paint(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) override;

    /// Sets the widths of the cells that take no percentage and returns their sum; shares the
    /// rest among the cells without a width by writing their percentages.
    int32_t ComputeCellWidths(const StmlContext& context);
    /// The cells (the children are always cells).
    StmlCell& Cell(size_t index) const { return static_cast<StmlCell&>(*children[index]); }

    StmlDimension heightSpec;
    int16_t padding = 0;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int16_t cellSpaces = 0;

private:
    /// Gives each percentage cell its share of `free`; never below 0.
    void SharePercentages(int64_t free);
    bool HasFixedHeight() const;
    int32_t FixedHeight(const StmlContext& context) const;
    int64_t Spaces() const;
};

}  // namespace veltrane::inline gui
