// The graph editor's painting: axis lines, labels and grid (from axis objects or an even
// division of the plot), reference and cursor lines, the info box and the zoom rectangle.
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/base/exception.h"
#include "core/base/lock.h"
#include "editors/graph/graph_axis.h"
#include "editors/graph/graph_editor.h"
#include "graphics/drawer/drawer.h"
#include "graphics/font/font.h"
#include "gui/caption/caption.h"
#include "gui/control/pixel_rects.h"

namespace veltrane::editors {

namespace {

constexpr int32_t kLabelFont = 3;
constexpr int32_t kGraphGridAlpha = 38;
constexpr int32_t kGraphGridSmallAlpha = 39;
constexpr int32_t kGraphUnitsAlpha = 40;

uint32_t AlphaOf(uint32_t c) { return c >> 24; }
// Replaces the alpha byte and keeps the colour channels. The cap at 255 matters because a larger
// alpha would lose its upper bits in the shift and come out nearly transparent.
uint32_t WithAlpha(uint32_t c, uint32_t a) { return (c & 0x00FFFFFFu) | (std::min<uint32_t>(a, 255) << 24); }

// Restores the drawer's clip rectangle on every way out.
class ClipScope {
public:
    explicit ClipScope(YDrawer& drawer) : drawer_(drawer), saved_(drawer.GetClipRect()) {}
    ~ClipScope() { drawer_.SetClipRect(saved_); }
    /// Clips to the intersection with the rectangle; false when nothing is left.
    bool Narrow(const YPixelRect& rect) {
        // Intersects with the rectangle saved at construction, not with the last narrowed one, so
        // drawing never escapes the caller's clip and a second call does not build on the first.
        // The clip is set even when the result is empty; callers skip drawing then.
        const YPixelRect clip = pixelrects::Intersect(saved_, rect);
        drawer_.SetClipRect(clip);
        return !clip.IsEmpty();
    }

private:
    YDrawer& drawer_;
    YPixelRect saved_;
};

void PaintText(YDrawer& drawer, YFont& font, YPixelRect rect, const YString& text, uint8_t flags, uint32_t colour) {
    drawer.AlignedTextOut(font, rect, text, flags, colour, BlendMode::AlphaBlend);
}

// Rectangle edges are inclusive throughout this painting code, so equal left and right, or equal
// top and bottom, give a line one pixel wide.
void Fill(YDrawer& drawer, YPixelRect rect, uint32_t colour) { drawer.FillRectangle(rect, colour, BlendMode::AlphaBlend); }

}  // namespace

// Picks a colour that stands out against the given one and keeps its alpha. A dark colour is
// scaled up until its largest channel is 255, which keeps the hue: 0xFF204060 has top 96 and
// becomes 0xFF55AAFF. When the largest channel is 128 or more, the result is black.
uint32_t ContrastColor(uint32_t c) {
    const uint32_t r = (c >> 16) & 0xFF;
    const uint32_t g = (c >> 8) & 0xFF;
    const uint32_t b = c & 0xFF;
    const uint32_t top = std::max({r, g, b});
    // Black has no channel proportions to scale and would divide by zero, so it maps straight to
    // white.
    if (top == 0) return (c & 0xFF000000u) | 0x00FFFFFFu;
    const uint32_t t = top < 128 ? 255 : 0;
    return (c & 0xFF000000u) | ((r * t / top) << 16) | ((g * t / top) << 8) | (b * t / top);
}

void PaintSelectionRectangle(YDrawer& drawer, const YPixelRect& rect, int32_t n) {
    // The two corners may arrive in any order, since a drag can run up or to the left; sorting
    // them gives a proper rectangle.
    YPixelRect r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                 std::max(rect.top, rect.bottom)};
    const uint32_t colour = drawer.GetStdColor(n);
    // The factor is written so that a fully opaque colour gives exactly 50: (255 * 50 + 50) / 256.
    // A more transparent style colour lowers the fill in proportion, while the outline is always
    // opaque.
    Fill(drawer, r, WithAlpha(colour, (AlphaOf(colour) * 50 + 50) / 256));
    drawer.Rectangle(r, WithAlpha(colour, 255), BlendMode::AlphaBlend);
}

void PaintTextBox(YDrawer& drawer, const YString& text, uint32_t& textColour, uint32_t boxColour, YFont& font,
                  const YPixelRect& rect) {
    // Zero alpha means that no text colour was chosen. The replacement is written back through the
    // reference, so the caller sees the colour that was used.
    if (AlphaOf(textColour) == 0) textColour = ContrastColor(drawer.GetStdColor(1));
    YPixelRect outline = rect;
    drawer.Rectangle(outline, boxColour, BlendMode::AlphaBlend);
    const YPixelRect inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    Fill(drawer, inner, WithAlpha(boxColour, (AlphaOf(boxColour) * 100 + 100) / 256));
    PaintText(drawer, font, {inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1}, text, 0, textColour);
}

void YGraphEditor::PaintInfoBox(YDrawer& drawer, const YString& text, uint32_t& colour, YPixelPoint position) {
    YFont& font = GetFont();
    const YPixelSize measured = font.MeasureText(text);
    // Four extra pixels per direction leave one for the outline and one for padding on either
    // side. PaintTextBox insets the text by the same two pixels, so the text rectangle ends up
    // exactly as large as the measured text.
    const int32_t w = measured.width + 4;
    const int32_t h = measured.height + 4;
    const YPixelRect& p = plotRect;
    // An x of 0x7FFFFFFF asks for placement beside the cursor with a scaled gap; any other
    // position is used as it is, with no gap.
    const bool automatic = position.x == 0x7FFFFFFF;
    const YPixelPoint at = automatic ? cursorPos : position;
    const int32_t d = automatic ? ScaleLength(20) : 0;
    int32_t top = std::max(at.y, p.top) + d;
    // A box that would pass the bottom flips to the other side of the point. With the plot's
    // bottom at 200, the point at 190, a gap of 20 and a height of 18, the top would be 210, so it
    // becomes 190 - 18 - 1 - 20 = 151. The outer maximum keeps a box that is too tall starting at
    // the plot's top. The horizontal placement works the same way.
    if (top + h > p.bottom) top = std::max(p.top, std::min(at.y, p.bottom) - h - 1 - d);
    int32_t left = std::max(at.x, p.left) + d;
    if (left + w > p.right) left = std::max(p.left, std::min(at.x, p.right) - w - 1 - d);
    const YPixelRect box{left, top, left + w - 1, top + h - 1};
    const uint32_t t = AlphaOf(colour) != 0 ? colour : ContrastColor(drawer.GetStdColor(1));
    colour = t;
    const uint32_t c = ContrastColor(t);
    // Weighted brightness of the contrast colour, used for all three channels so the box is a
    // neutral grey. The weights add up to 65535, so the result stays below 255 and fits its byte.
    const uint32_t g = (19595 * ((c >> 16) & 0xFF) + 38469 * ((c >> 8) & 0xFF) + 7471 * (c & 0xFF)) / 65536;
    const uint32_t boxColour = (t & 0xFF000000u) | (g << 16) | (g << 8) | g;
    uint32_t textColour = t;
    PaintTextBox(drawer, text, textColour, boxColour, font, box);
}

void YGraphEditor::Paint(YDrawer& drawer) {
    ExceptionGuard("Paint axes", [&] { PaintAll(drawer); });
}

void YGraphEditor::PaintAll(YDrawer& drawer) {
    const YPixelRect p = plotRect;
    // Without a plot area nothing is painted, and PaintEvent does not run either.
    if (p.IsEmpty()) return;
    {
        // Handlers run before the label and grid colours are read, so a colour they change already
        // applies to this paint.
        YEventArgs24 record;
        record.sender = static_cast<YControl*>(this);
        PaintEvent.ExecuteImmediately(record);
    }
    YFont& font = drawer.GetStdFont(kLabelFont);
    const uint32_t base = GetStyleColor(1);
    PaintColours colours;
    // A label colour with zero alpha falls back to the style colour, with an alpha taken from a
    // drawer metric and scaled by the style colour's own alpha; an opaque style colour leaves the
    // metric unchanged. The lower limit of 0 is needed because a negative metric would turn into a
    // huge unsigned number.
    colours.label = AlphaOf(labelColor) != 0
                        ? labelColor
                        : WithAlpha(base, static_cast<uint32_t>(std::max(0, drawer.GetStdMetric(kGraphUnitsAlpha))) *
                                              (AlphaOf(base) + 1) / 256);
    if (AlphaOf(gridColor) != 0) {
        colours.main = gridColor;
        // Subdivision lines get half the alpha of the main lines: 255 becomes 128.
        colours.sub = WithAlpha(gridColor, (AlphaOf(gridColor) + 1) / 2);
    } else {
        const uint32_t contrast = ContrastColor(base);
        colours.main = WithAlpha(contrast, static_cast<uint32_t>(std::max(0, drawer.GetStdMetric(kGraphGridAlpha))) *
                                               (AlphaOf(base) + 1) / 256);
        colours.sub = WithAlpha(contrast, static_cast<uint32_t>(std::max(0, drawer.GetStdMetric(kGraphGridSmallAlpha))) *
                                              (AlphaOf(base) + 1) / 256);
    }
    // Both spacings are used as divisors when labels and grid lines are counted, so they must be
    // at least 1.
    const int32_t sx = std::max(1, ScaleLength(xLabelSpacing));
    const int32_t sy = std::max(1, ScaleLength(yLabelSpacing));
    const YPixelRect client = ClientRect();

    if (HasOption(kAxisLines)) {
        Fill(drawer, {p.left, p.bottom, p.right, p.bottom}, colours.label);
        Fill(drawer, {p.left, p.top, p.left, p.bottom}, colours.label);
    }
    // The grid value lists are rebuilt by PaintAxisMarks on each paint. Main values go in first
    // and subdivision values after them, so the lists are out of order and the sorted flags must
    // be cleared along with them.
    xGrid.clear();
    yGrid.clear();
    xGridSorted = false;
    yGridSorted = false;

    {
        // One lock spans all three axes, so they are laid out under the same hold, and it is
        // released before any graph object paints. Without an AxisLock the axes are painted
        // unlocked.
        std::unique_ptr<ScopedLock> hold;
        if (AxisLock != nullptr) hold = std::make_unique<ScopedLock>(*AxisLock);
        PaintXAxis(drawer, font, colours, sx, sy, client);
        PaintYAxis(drawer, font, colours, sx, sy, client, false);
        PaintYAxis(drawer, font, colours, sx, sy, client, true);
    }

    // Reference lines.
    if (HasOption(kDiagonal) || HasOption(kAntiDiagonal)) {
        // The diagonals run between the normalised corners 0 and 1, which can lie far outside the
        // plot when the view is zoomed in, so they are clipped to it.
        ClipScope clip(drawer);
        if (clip.Narrow(p)) {
            const LinePaint paint{colours.main, 1, BlendMode::AlphaBlend};
            const int32_t x0 = TruncatePixel(NormToPixelX(0.0));
            const int32_t x1 = TruncatePixel(NormToPixelX(1.0));
            const int32_t y0 = TruncatePixel(NormToPixelY(0.0));
            const int32_t y1 = TruncatePixel(NormToPixelY(1.0));
            if (HasOption(kDiagonal)) drawer.Line({x0, y0}, {x1, y1}, paint);
            if (HasOption(kAntiDiagonal)) drawer.Line({x0, y1}, {x1, y0}, paint);
        }
    }

    // Clearing the text here means that whatever is found after the loop was set during this
    // paint. The cursor position is refreshed first too, because the info box and cursor lines
    // below depend on it.
    infoText = YString();
    cursorPos = GetCursorPosRelative();
    for (int32_t pass = 0; pass < 2; ++pass) {
        // Objects without bit 0x08 paint in the first pass and those with it in the second, above
        // them. Each pass runs from the last index down, so the object at index 0 ends up on top
        // of its pass. Objects with a layer control are left out because GraphLayerControl paints
        // them.
        for (int32_t i = graphs.Count() - 1; i >= 0; --i) {
            YGraphObjectBase* graph = graphs[i];
            const bool onTop = (graph->flags & 0x08) != 0;
            if ((graph->flags & 0x02) == 0 || onTop != (pass == 1) || graph->layerControl) continue;
            graph->Paint(drawer);
        }
    }

    const bool cursorInPlot = InPlot(cursorPos);
    if ((HasOption(kCursorVLine) || HasOption(kCursorHLine)) && cursorInPlot) {
        const uint32_t c = drawer.GetStdColor(1);
        const uint32_t colour = WithAlpha(c, (AlphaOf(c) * 80 + 80) / 256);
        if (HasOption(kCursorHLine)) Fill(drawer, {p.left, cursorPos.y, p.right, cursorPos.y}, colour);
        if (HasOption(kCursorVLine)) Fill(drawer, {cursorPos.x, p.top, cursorPos.x, p.bottom}, colour);
    }
    // A text supplied during the painting takes precedence over the position text, so at most one
    // info box appears.
    if (infoText.IsEmpty()) {
        if (HasOption(kPositionInfo) && cursorInPlot && PositionTextFunction != nullptr) {
            const double nx = PixelToNormX(cursorPos.x);
            const double ny = PixelToNormY(cursorPos.y);
            // Turns the normalised cursor position into axis units: with a range of 0 to 200, a
            // normalised 0.25 gives 50.
            const Point point{rangeMinX + (rangeMaxX - rangeMinX) * nx, rangeMinY + (rangeMaxY - rangeMinY) * ny};
            uint32_t colour = 0;
            PaintInfoBox(drawer, PositionTextFunction(*this, point), colour, {0x7FFFFFFF, 0x7FFFFFFF});
        }
    } else {
        PaintInfoBox(drawer, infoText, infoColor, infoPos);
    }
    if (HasOption(kZoomRectDragging)) {
        // The drag corners are kept in normalised coordinates and converted on each paint, so the
        // rectangle follows the current view mapping.
        const YPixelRect rect{static_cast<int32_t>(std::lround(NormToPixelX(dragX1))),
                              static_cast<int32_t>(std::lround(NormToPixelY(dragY1))),
                              static_cast<int32_t>(std::lround(NormToPixelX(dragX2))),
                              static_cast<int32_t>(std::lround(NormToPixelY(dragY2)))};
        PaintSelectionRectangle(drawer, rect, 4);
    }
}

void YGraphEditor::PaintAxisMarks(YDrawer& drawer, const AxisLayout& layout, const PaintColours& colours, int32_t which,
                                  bool labels, bool grid) {
    // which: 0 X axis, 1 left Y axis, 2 right Y axis.
    if (labels) {
        for (const AxisLabel& label : layout.labels) {
            YCaptionRef caption = label.caption;
            auto* shown = dynamic_cast<YCaption*>(&caption.Detach());
            // A label whose caption is of another kind is not drawn, but its grid line and value
            // are still handled below.
            if (shown == nullptr) continue;
            shown->colorIndex = -1;
            shown->color = colours.label;
            if (which == 1) shown->alignment = YCaption::kAlignRight;
            if (which == 2) {
                shown->fontIndex = kLabelFont;
                shown->alignment = YCaption::kAlignLeft;
            }
            YCaption::Paint(*shown, drawer, label.rect, nullptr, 255);
        }
    }
    if (!grid) return;
    const YPixelRect& p = plotRect;
    const bool vertical = which == 0;  // X positions give vertical lines
    std::vector<double>& list = vertical ? xGrid : yGrid;
    const auto line = [&](int32_t at, uint32_t colour) {
        if (vertical) Fill(drawer, {at, p.top, at, p.bottom}, colour);
        else Fill(drawer, {p.left, at, p.right, at}, colour);
    };
    const int32_t count = static_cast<int32_t>(layout.labels.size());
    // With axis lines shown, the first and last labels get no main grid line and add no value to
    // the list. Of five labels, only indexes 1 to 3 remain.
    const int32_t a = HasOption(kAxisLines) ? 1 : 0;
    for (int32_t i = a; i <= count - 1 - a; ++i) {
        line(TruncatePixel(layout.labels[static_cast<size_t>(i)].pixelPosition), colours.main);
        list.push_back(layout.labels[static_cast<size_t>(i)].value);
    }
    const int32_t s = vertical ? xSubdivisions : ySubdivisions;
    // Grid entries supplied by the axis replace the even subdivision entirely; the subdivision
    // count matters only when the axis gave none.
    if (layout.grid.empty()) {
        if (s <= 0) return;
        for (int32_t i = 0; i + 1 < count; ++i) {
            const AxisLabel& m1 = layout.labels[static_cast<size_t>(i)];
            const AxisLabel& m2 = layout.labels[static_cast<size_t>(i + 1)];
            const int64_t p1 = TruncatePixel(m1.pixelPosition);
            const int64_t p2 = TruncatePixel(m2.pixelPosition);
            // A count of s divides each gap into s parts with s - 1 lines: between pixels 100 and
            // 200, s = 4 draws at 125, 150 and 175. The values are interpolated by the same
            // fractions, and a count of 1 adds nothing.
            for (int32_t j = 1; j < s; ++j) {
                line(static_cast<int32_t>(j * (p2 - p1) / s + p1), colours.sub);
                list.push_back(m1.value + j * (m2.value - m1.value) / s);
            }
        }
    } else {
        for (const AxisGridEntry& entry : layout.grid) {
            line(TruncatePixel(entry.pixelPosition), colours.sub);
            list.push_back(entry.value);
        }
    }
}

void YGraphEditor::PaintXAxis(YDrawer& drawer, YFont& font, const PaintColours& colours, int32_t sx, int32_t sy,
                              const YPixelRect& client) {
    const YPixelRect& p = plotRect;
    GraphAxis* axis = XAxisOverride != nullptr ? XAxisOverride : XAxis;
    if (axis != nullptr) {
        AxisLayout layout;
        AxisLayoutOptions options;
        options.measureCaptions = HasOption(kShowXLabels);
        // A successful layout ends the method even if the clip leaves nothing to draw. With no
        // axis object, or when Layout returns false, the text function and even division below
        // take over; they add nothing to xGrid.
        if (axis->Layout(drawer, {p.left, p.bottom + 1, p.right, client.bottom}, GraphAxis::kHorizontal, layout, options,
                         viewMinX.Get(), viewMaxX.Get(), kLabelFont)) {
            ClipScope clip(drawer);
            if (clip.Narrow({p.left, p.top, p.right, client.bottom})) {
                PaintAxisMarks(drawer, layout, colours, 0, HasOption(kShowXLabels), HasOption(kVerticalGrid));
            }
            return;
        }
    }
    const int32_t width = p.right - p.left + 1;
    if (HasOption(kShowXLabels) && XTextFunction != nullptr) {
        const double x0 = rangeMinX + (rangeMaxX - rangeMinX) * viewMinX.Get();
        const double x1 = rangeMinX + (rangeMaxX - rangeMinX) * viewMaxX.Get();
        const YPixelRect row{p.left, p.bottom + 1, p.right, client.bottom};
        PaintText(drawer, font, row, XTextFunction(*this, x0), 0x18, colours.label);
        PaintText(drawer, font, row, XTextFunction(*this, x1), 0x1A, colours.label);
        // The row is divided into as many whole label spacings as fit, then stretched evenly. A
        // width of 500 and a spacing of 80 give n = 6, with inner labels at offsets 83, 166, 250,
        // 333 and 416. When n is 0 or 1 the loop does not run, which also avoids dividing by zero.
        const int32_t n = width / sx;
        for (int32_t i = 1; i < n; ++i) {
            const int32_t x = static_cast<int32_t>(static_cast<int64_t>(i) * width / n) + p.left;
            PaintText(drawer, font, {x - xLabelSpacing, p.bottom + 1, x + xLabelSpacing, client.bottom},
                      XTextFunction(*this, x0 + i * (x1 - x0) / n), 0x19, colours.label);
        }
    }
    if (HasOption(kVerticalGrid) && xSubdivisions > 0) {
        // When X labels are spaced at least twice as widely as Y labels, extra main lines go
        // between them to keep the grid cells closer to square. Spacings of 80 and 40 give k = 2,
        // so every second main line meets a label. The count is a multiple of the label count,
        // which keeps the two aligned.
        const int32_t k = std::max(1, sx / sy);
        const int64_t count = static_cast<int64_t>(k) * (width / sx) * xSubdivisions;
        for (int64_t i = 1; i < count; ++i) {
            const int32_t x = static_cast<int32_t>(i * width / count) + p.left;
            Fill(drawer, {x, p.top, x, p.bottom}, i % xSubdivisions == 0 ? colours.main : colours.sub);
        }
    }
}

void YGraphEditor::PaintYAxis(YDrawer& drawer, YFont& font, const PaintColours& colours, int32_t sx, int32_t sy,
                              const YPixelRect& client, bool secondary) {
    const YPixelRect& p = plotRect;
    GraphAxis* axis = secondary ? (SecondaryYAxisOverride != nullptr ? SecondaryYAxisOverride : SecondaryYAxis)
                                : (YAxisOverride != nullptr ? YAxisOverride : YAxis);
    const bool showLabels = HasOption(secondary ? kShowSecondaryYLabels : kShowYLabels);
    // Without the follow option the labels describe the whole range, 0 to 1, whatever the vertical
    // zoom.
    const bool follow = HasOption(secondary ? kSecondaryYLabelsFollowZoom : kYLabelsFollowZoom);
    const double from = follow ? viewMinY.Get() : 0.0;
    const double to = follow ? viewMaxY.Get() : 1.0;
    const YPixelRect band = secondary ? YPixelRect{p.right + 4, p.top, client.right, p.bottom}
                                      : YPixelRect{client.left, p.top, p.left - 4, p.bottom};
    if (axis != nullptr) {
        AxisLayout layout;
        AxisLayoutOptions options;
        // A secondary axis object always measures and paints its captions; kShowSecondaryYLabels
        // governs only the text function fallback further down.
        options.measureCaptions = secondary ? true : showLabels;
        if (axis->Layout(drawer, {band.left, band.top, band.right, band.bottom}, GraphAxis::kVertical, layout, options,
                         from, to, secondary ? -1 : kLabelFont)) {
            ClipScope clip(drawer);
            // The left axis needs the plot inside its clip because its grid lines cross it. The
            // secondary axis draws no grid, so its clip starts at the plot's right edge.
            const YPixelRect area = secondary ? YPixelRect{p.right, p.top, client.right, p.bottom}
                                              : YPixelRect{client.left, p.top, p.right, p.bottom};
            if (clip.Narrow(area)) {
                PaintAxisMarks(drawer, layout, colours, secondary ? 2 : 1, secondary || showLabels,
                               !secondary && HasOption(kHorizontalGrid));
            }
            return;
        }
    }
    const int32_t height = p.bottom - p.top + 1;
    ValueText text = secondary ? SecondaryYTextFunction : YTextFunction;
    if (showLabels && text != nullptr) {
        const double minimum = secondary ? secondaryMinY : rangeMinY;
        const double maximum = secondary ? secondaryMaxY : rangeMaxY;
        const double y0 = minimum + (maximum - minimum) * from;
        const double y1 = minimum + (maximum - minimum) * to;
        const uint8_t side = secondary ? 0x00 : 0x02;  // left or right aligned
        PaintText(drawer, font, band, text(*this, y0), static_cast<uint8_t>(0x14 | side), colours.label);
        PaintText(drawer, font, band, text(*this, y1), static_cast<uint8_t>(0x10 | side), colours.label);
        const int32_t n = height / sy;
        for (int32_t i = 1; i < n; ++i) {
            // Values grow upwards while pixel rows grow downwards, so the offset is taken from the
            // bottom: a height of 200 with n = 4 puts the first inner label 50 pixels above it.
            const int32_t y = p.bottom - static_cast<int32_t>(static_cast<int64_t>(i) * height / n);
            PaintText(drawer, font, {band.left, y - 10, band.right, y + 10}, text(*this, y0 + i * (y1 - y0) / n),
                      static_cast<uint8_t>(0x18 | side), colours.label);
        }
    }
    if (!secondary && HasOption(kHorizontalGrid) && ySubdivisions > 0) {
        // Mirrors the vertical grid with the spacings swapped, and only the left axis draws it, so
        // the plot never gets two sets of horizontal lines.
        const int32_t k = std::max(1, sy / sx);
        const int64_t count = static_cast<int64_t>(k) * (height / sy) * ySubdivisions;
        for (int64_t i = 1; i < count; ++i) {
            const int32_t y = p.bottom - static_cast<int32_t>(i * height / count);
            Fill(drawer, {p.left, y, p.right, y}, i % ySubdivisions == 0 ? colours.main : colours.sub);
        }
    }
}

}  // namespace veltrane::editors
