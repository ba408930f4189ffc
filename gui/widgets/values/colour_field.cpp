#include "gui/widgets/values/colour_field.h"

#include <algorithm>

#include "graphics/colour/colour.h"
#include "graphics/drawer/drawer.h"
#include "gui/window/input_event.h"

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
            case kHueStrip:
                colour = Hsv(component, 255, 255);
                break;
            case kSaturationStrip:
                colour = Hsv(hue, component, value);
                break;
            default:
                colour = Hsv(hue, saturation, component);
                break;
        }
        std::fill(strip.Row(row) + left, strip.Row(row) + right + 1, colour);
    }
    strip.MarkChanged();
}

void YColorField::RebuildSquare() {
    for (int32_t y = 0; y < kSquareSize; ++y) {
        uint32_t* row = square.Row(kSquareSize - 1 - y);
        const uint8_t cy = static_cast<uint8_t>(y);
        for (int32_t x = 0; x < kSquareSize; ++x) {
            const uint8_t cx = static_cast<uint8_t>(x);
            switch (mode) {
                case kHueStrip:
                    row[x] = Hsv(hue, cx, cy);
                    break;
                case kSaturationStrip:
                    row[x] = Hsv(cx, saturation, cy);
                    break;
                default:
                    row[x] = Hsv(cx, cy, value);
                    break;
            }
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
        case kHueStrip:
            return hue;
        case kSaturationStrip:
            return saturation;
        default:
            return value;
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

    drawer.BitBlt({left + kStripLeft, top, left + kStripLeft + kStripWidth - 1, top + kSquareSize - 1}, strip, {0, 0},
                  255, BlendMode::Copy);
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
            case kHueStrip:
                hue = t;
                break;
            case kSaturationStrip:
                saturation = t;
                break;
            default:
                value = t;
                break;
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
