/*
 * Converts colours between bytes, hex text and HSV, tints pixels and fills a 256-entry palette.
 * Colour bytes lie in the order blue, green, red, alpha. Hue is a full circle in 0 to 255, not
 * degrees, and the arithmetic is all in integers, so a trip to HSV and back can be off by one.
 * ColorizePixel joins the two HSV conversions: it takes the hue from the colour and the brightness
 * from the pixel.
 */
#include "graphics/colour/colour.h"

#include <algorithm>

#include "core/base/format.h"

namespace veltrane::inline graphics {

namespace {

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// Saturation of the largest and smallest channel, as the HSV form has it.
int SaturationOf(int largest, int smallest) { return largest == smallest ? 0 : (largest - smallest) * 255 / largest; }

}  // namespace

YString& ColorToHexText(const uint8_t* colour, YString& text) {
    YFormat format("{0x;02}{1x;02}{2x;02}{3x;02}");
    // Handed over as red, green, blue, alpha, the order in which ColorFromHexText reads eight
    // digits.
    format.AddUInt64(colour[2]).AddUInt64(colour[1]).AddUInt64(colour[0]).AddUInt64(colour[3]);
    text = format.text;
    return text;
}

uint8_t* ColorFromHexText(uint8_t* colour, const YString& text) {
    uint64_t value = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const int digit = HexDigit(text.CharAt(i));
        // The first character that is no hex digit ends the number, and the digits before it
        // count.
        if (digit < 0) break;
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    // The choice goes by text length, not by digits read: "FF8000C0" gives red 255, green 128,
    // blue 0, alpha 192, while "FF8000" gives the same channels with alpha 255.
    if (text.Length() == 8) {
        colour[2] = static_cast<uint8_t>(value >> 24);
        colour[1] = static_cast<uint8_t>(value >> 16);
        colour[0] = static_cast<uint8_t>(value >> 8);
        colour[3] = static_cast<uint8_t>(value);
    } else {
        colour[2] = static_cast<uint8_t>(value >> 16);
        colour[1] = static_cast<uint8_t>(value >> 8);
        colour[0] = static_cast<uint8_t>(value);
        colour[3] = 255;
    }
    return colour;
}

void RgbToHsv(const uint8_t* colour, uint8_t& hue, uint8_t& saturation, uint8_t& value) {
    const int b = colour[0], g = colour[1], r = colour[2];
    const int largest = std::max({b, g, r});
    const int smallest = std::min({b, g, r});
    value = static_cast<uint8_t>(largest);
    // Greys leave early, since both divisions below would otherwise meet a zero for black or for
    // equal channels.
    if (largest == smallest) {
        hue = 0;
        saturation = 0;
        return;
    }
    const int d = largest - smallest;
    saturation = static_cast<uint8_t>(d * 255 / largest);
    int h;
    // Red, green and blue sit at 0, 85 and 170, with up to 42 either way. Magenta (red and blue
    // 255) gives -42, which the mask below wraps to 214.
    if (r == largest) h = (g - b) * 255 / (6 * d);
    else if (g == largest) h = 85 + (b - r) * 255 / (6 * d);
    else h = 170 + (r - g) * 255 / (6 * d);
    hue = static_cast<uint8_t>(h & 0xFF);
}

void HsvToRgb(uint8_t* colour, uint8_t hue, uint8_t saturation, uint8_t value) {
    const int s = saturation, v = value;
    if (s == 0) {
        colour[0] = colour[1] = colour[2] = value;
        return;
    }
    // The high bits pick one of six sectors and the low eight the place within it: hue 85 gives
    // 510, so sector 1 and 254.
    const int h6 = hue * 6;
    const int sector = h6 >> 8;
    const int f = h6 & 0xFF;
    const int p = ((255 - s) * (v + 1)) >> 8;
    int r, g, b;
    if ((sector & 1) == 0) {
        const int t = ((255 - (((255 - f) * (s + 1)) >> 8)) * (v + 1)) >> 8;
        if (sector == 0) {
            r = v, g = t, b = p;
        } else if (sector == 2) {
            r = p, g = v, b = t;
        } else {
            r = t, g = p, b = v;
        }
    } else {
        const int q = ((255 - ((f * (s + 1)) >> 8)) * (v + 1)) >> 8;
        if (sector == 1) {
            r = q, g = v, b = p;
        } else if (sector == 3) {
            r = p, g = q, b = v;
        } else {
            r = v, g = p, b = q;
        }
    }
    colour[0] = static_cast<uint8_t>(b);
    colour[1] = static_cast<uint8_t>(g);
    colour[2] = static_cast<uint8_t>(r);
}

// The colour is also the work space: its first three bytes hold the tinted shade afterwards, even
// at alpha 0, so a caller tinting several pixels must set it again for each.
void ColorizePixel(uint8_t* pixel, uint8_t* colour, bool useColourSaturation, bool shiftValue, int32_t valueMode) {
    const int pixelValue = std::max({pixel[0], pixel[1], pixel[2]});
    const int pixelSaturation = SaturationOf(pixelValue, std::min({pixel[0], pixel[1], pixel[2]}));
    uint8_t hue, colourSaturation, colourValue;
    RgbToHsv(colour, hue, colourSaturation, colourValue);

    const int saturation = useColourSaturation ? colourSaturation : ((pixelSaturation + 1) * colourSaturation) >> 8;
    int value = pixelValue;
    if (shiftValue) {
        const int vc = colourValue;
        switch (valueMode) {
            case 0:  // overlay
                // A colour value of 128 is neutral: pixel value 100 stays 100, while a colour
                // value of 64 darkens it to 50.
                value = vc < 128 ? ((2 * vc + 1) * (pixelValue + 1)) >> 8
                                 : 255 - (((511 - 2 * vc) * (256 - pixelValue)) >> 8);
                break;
            case 1:  // add
                // Clamping before taking away 128 keeps the result in 0 to 255: 200 and 100 give
                // 172.
                value = std::min(std::max(pixelValue + vc, 128), 383) - 128;
                break;
            case 2:  // weighted by saturation
                // A grey pixel has saturation 0 and so keeps its value.
                value = std::clamp(pixelValue + pixelSaturation * pixelSaturation * (vc - 128) / 32768, 0, 255);
                break;
            default: break;
        }
    }
    HsvToRgb(colour, hue, static_cast<uint8_t>(saturation), static_cast<uint8_t>(value));

    const int a = colour[3];
    if (a == 0) return;
    for (int i = 0; i < 3; ++i)
        pixel[i] = a == 255 ? colour[i] : static_cast<uint8_t>((pixel[i] * (255 - a) + colour[i] * a) >> 8);
}

void FillColorCubePalette(uint32_t* palette) {
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t g = 0; g < 6; ++g)
            for (uint32_t b = 0; b < 6; ++b)
                palette[36 * r + 6 * g + b] = 0xFF000000u | (51 * r) << 16 | (51 * g) << 8 | (51 * b);
    // The cube fills entries 0 to 215; the last 40 become opaque white.
    std::fill(palette + 216, palette + 256, 0xFFFFFFFFu);
}

}  // namespace veltrane::inline graphics
