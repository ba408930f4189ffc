#include "gui/widgets/values/colour_field.h"

#include <algorithm>

#include "graphics/colour/colour.h"
#include "graphics/drawer/drawer.h"
#include "gui/window/input_event.h"

namespace veltrane::inline gui {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Hsv(uint8_t hue, uint8_t saturation, uint8_t value) {
    uint32_t colour = kOpaque;
    HsvToRgb(reinterpret_cast<uint8_t*>(&colour), hue, saturation, value);
    return colour;
}

uint8_t Clamp255(int32_t v) { return static_cast<uint8_t>(std::min(std::max(v, 0), 255)); }

}  // namespace

YColorField::YColorField(YControl* parent, const YString& name) : YControl(parent, name) {
    tabStop = false;
    SetContentType(kNoBackground);
    RebuildStrip();
    RebuildSquare();
}

void YColorField::GetContentSize(int32_t& width, int32_t& height) {
    width = 312;
    height = 256;
}

void YColorField::RebuildStrip() {
    const YPixelRect& clip = strip.ClipRect();
    const int32_t left = std::max(clip.left, 0);
    const int32_t right = std::min({clip.right, kStripWidth - 1, strip.Width() - 1});
    for (int32_t c = 0; c < kSquareSize; ++c) {
        const int32_t row = kSquareSize - 1 - c;
        if (row < clip.top || row > clip.bottom || row >= strip.Height()) continue;
        const uint8_t component = static_cast<uint8_t>(c);
        uint32_t colour;
        switch (mode) {
            case kHueStrip: colour = Hsv(component, 255, 255); break;
            case kSaturationStrip: colour = Hsv(hue, component, value); break;
            default: colour = Hsv(hue, saturation, component); break;
        }
        std::fill(strip.Row(row) + left, strip.Row(row) + right + 1, colour);
    }
    strip.MarkChanged();
}

// The square is rebuilt a whole bitmap per drag step, so it is computed row by row with the
// arithmetic of HsvToRgb taken apart: with sector = hue * 6 >> 8 and f = hue * 6 & 255, a colour
// is made of the value v, p = (255 - s) * (v + 1) >> 8 and a middle level
// m = (255 - (k * (s + 1) >> 8)) * (v + 1) >> 8 with k = 255 - f in even sectors and f in odd
// ones; the sector decides which channel takes which (for s = 0 all three are v, the grey of
// HsvToRgb). Hue is constant along a column, and each sector a run of whole columns, so every
// run packs with fixed shifts. The tests compare every pixel with HsvToRgb.
namespace {

/// The colour of a sector's three levels.
template <int32_t kSector>
inline uint32_t Pack(uint32_t v, uint32_t p, uint32_t m) {
    uint32_t r, g, b;
    if constexpr (kSector == 0) r = v, g = m, b = p;
    else if constexpr (kSector == 1) r = m, g = v, b = p;
    else if constexpr (kSector == 2) r = p, g = v, b = m;
    else if constexpr (kSector == 3) r = p, g = m, b = v;
    else if constexpr (kSector == 4) r = m, g = p, b = v;
    else r = v, g = p, b = m;
    return kOpaque | r << 16 | g << 8 | b;
}

/// The middle level's k of a hue.
inline uint32_t MiddleFactor(int32_t hue) {
    const int32_t h6 = hue * 6;
    const int32_t f = h6 & 0xFF;
    return static_cast<uint32_t>(((h6 >> 8) & 1) == 0 ? 255 - f : f);
}

/// Columns from..to of a row whose hue runs with the column (square of modes 1 and 2): the
/// value and p are the row's, the middle level per column is middle[x] * (v + 1) >> 8.
template <int32_t kSector>
void HueRun(uint32_t* row, int32_t from, int32_t to, uint32_t v, uint32_t p, const uint32_t* middle) {
    const uint32_t v1 = v + 1;
    for (int32_t x = from; x < to; ++x) row[x] = Pack<kSector>(v, p, (middle[x] * v1) >> 8);
}

/// The first column of each hue sector and the end of the last.
constexpr int32_t kSectorStart[7] = {0, 43, 86, 128, 171, 214, 256};

void HueRow(uint32_t* row, uint32_t v, uint32_t p, const uint32_t* middle) {
    HueRun<0>(row, kSectorStart[0], kSectorStart[1], v, p, middle);
    HueRun<1>(row, kSectorStart[1], kSectorStart[2], v, p, middle);
    HueRun<2>(row, kSectorStart[2], kSectorStart[3], v, p, middle);
    HueRun<3>(row, kSectorStart[3], kSectorStart[4], v, p, middle);
    HueRun<4>(row, kSectorStart[4], kSectorStart[5], v, p, middle);
    HueRun<5>(row, kSectorStart[5], kSectorStart[6], v, p, middle);
}

/// The square of mode 0: one hue, saturation along the row, value per row.
template <int32_t kSector>
void SaturationValueSquare(YBitmap& square, uint32_t k) {
    uint32_t middle[256];
    for (uint32_t x = 0; x < 256; ++x) middle[x] = 255 - ((k * (x + 1)) >> 8);
    for (uint32_t y = 0; y < 256; ++y) {
        uint32_t* row = square.Row(static_cast<int32_t>(255 - y));
        const uint32_t v1 = y + 1;
        for (uint32_t x = 0; x < 256; ++x) row[x] = Pack<kSector>(y, ((255 - x) * v1) >> 8, (middle[x] * v1) >> 8);
    }
}

}  // namespace

void YColorField::RebuildSquare() {
    switch (mode) {
        case kHueStrip: {
            const uint32_t k = MiddleFactor(hue);
            switch ((hue * 6) >> 8) {
                case 0: SaturationValueSquare<0>(square, k); break;
                case 1: SaturationValueSquare<1>(square, k); break;
                case 2: SaturationValueSquare<2>(square, k); break;
                case 3: SaturationValueSquare<3>(square, k); break;
                case 4: SaturationValueSquare<4>(square, k); break;
                default: SaturationValueSquare<5>(square, k); break;
            }
            break;
        }
        case kSaturationStrip: {
            // Hue along the row at the field's saturation, value per row.
            const uint32_t s1 = saturation + 1u;
            uint32_t middle[256];
            for (int32_t x = 0; x < 256; ++x) middle[x] = 255 - ((MiddleFactor(x) * s1) >> 8);
            for (uint32_t y = 0; y < 256; ++y)
                HueRow(square.Row(static_cast<int32_t>(255 - y)), y, ((255u - saturation) * (y + 1)) >> 8, middle);
            break;
        }
        default: {
            // Hue along the row, saturation per row, at the field's value.
            const uint32_t v = value;
            uint32_t factor[256], middle[256];
            for (int32_t x = 0; x < 256; ++x) factor[x] = MiddleFactor(x);
            for (uint32_t y = 0; y < 256; ++y) {
                for (int32_t x = 0; x < 256; ++x) middle[x] = 255 - ((factor[x] * (y + 1)) >> 8);
                HueRow(square.Row(static_cast<int32_t>(255 - y)), v, ((255 - y) * (v + 1)) >> 8, middle);
            }
            break;
        }
    }
    square.MarkChanged();
}

void YColorField::SquareComponents(uint8_t& x, uint8_t& y) const {
    switch (mode) {
        case kHueStrip:
            x = saturation;
            y = value;
            break;
        case kSaturationStrip:
            x = hue;
            y = value;
            break;
        default:
            x = hue;
            y = saturation;
            break;
    }
}

uint8_t YColorField::StripComponent() const {
    switch (mode) {
        case kHueStrip: return hue;
        case kSaturationStrip: return saturation;
        default: return value;
    }
}

uint32_t YColorField::MarkerColour(uint32_t pixel) {
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    const bool bright = ((red * 19595 + green * 38469 + blue * 7471) >> 23) != 0;
    return (pixel & 0xFF000000u) | (bright ? 0x000000u : 0xFFFFFFu);
}

void YColorField::Paint(YDrawer& drawer) {
    const YPixelRect& client = ClientRect();
    const int32_t left = client.left, top = client.top;

    drawer.BitBlt({left, top, left + kSquareSize - 1, top + kSquareSize - 1}, square, {0, 0}, 255, BlendMode::Copy);
    uint8_t x = 0, y = 0;
    SquareComponents(x, y);
    const int32_t markerRow = kSquareSize - 1 - y;
    drawer.Circle({left + x, top + markerRow}, 4, MarkerColour(square.Pixel(x, markerRow)), BlendMode::AlphaBlend);

    drawer.BitBlt({left + kStripLeft, top, left + kStripLeft + kStripWidth - 1, top + kSquareSize - 1}, strip, {0, 0}, 255,
                  BlendMode::Copy);
    const int32_t stripRow = top + kSquareSize - 1 - StripComponent();
    LinePaint mark;
    mark.colour = drawer.GetStdColor(1);
    mark.width = 1;
    mark.mode = BlendMode::AlphaBlend;
    drawer.Line({left + 264, stripRow}, {left + 271, stripRow}, mark);
    drawer.Line({left + 296, stripRow}, {left + 304, stripRow}, mark);
}

bool YColorField::OnEvent(InputEvent& event) {
    if (event.kind != InputEvent::kLeftDown && event.kind != InputEvent::kMove) return YControl::OnEvent(event);
    if (!pressedLeft) return true;  // a move without the button
    Pick(event.x - WindowPosition().x, event.y - WindowPosition().y);
    return true;
}

void YColorField::Pick(int32_t px, int32_t py) {
    const uint8_t t = static_cast<uint8_t>(255 - Clamp255(py));
    if (px >= kStripPickFrom) {
        switch (mode) {
            case kHueStrip: hue = t; break;
            case kSaturationStrip: saturation = t; break;
            default: value = t; break;
        }
        RebuildSquare();
    } else {
        const uint8_t x = Clamp255(px);
        switch (mode) {
            case kHueStrip:
                saturation = x;
                value = t;
                break;
            case kSaturationStrip:
                hue = x;
                value = t;
                break;
            default:
                hue = x;
                saturation = t;
                break;
        }
        RebuildStrip();
    }
    Invalidate();
    PostOnChange();
}

}  // namespace veltrane::inline gui
