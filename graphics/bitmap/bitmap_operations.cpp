// Fills, rectangle copies, resized copies and whole-image transforms of YBitmap.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "graphics/bitmap/stretch_mapping.h"
#include "graphics/colour/colour.h"

namespace veltrane::inline graphics {

namespace {

// Index 0 is blue, 1 green, 2 red and 3 alpha, because the 0xAARRGGBB value lies little-endian in
// memory. The result aliases the caller's variable, so writes go straight into it.
uint8_t* Bytes(uint32_t* colour) { return reinterpret_cast<uint8_t*>(colour); }

/// lround of a scaled setting, held where the arithmetic cannot overflow; beyond that range every
/// channel saturates the same way.
int64_t ScaledSetting(double value) {
    // The bounds fit even a 32-bit long, which lround returns on Windows. NaN has to be caught
    // before lround, which has no defined result for it. A setting of 0.5 gives 127.5 and rounds
    // to 128.
    const double scaled = std::clamp(value * 255.0, -16777216.0, 16777216.0);
    return std::isnan(scaled) ? 0 : std::lround(scaled);
}

uint8_t ClampByte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

}  // namespace

// In palette form ColourData hands out the 256 entries, so the index rows stay as they are and
// every index then shows the same colour.
void YBitmap::Fill(uint32_t colour) {
    int64_t count;
    uint32_t* data = ColourData(count);
    if (!data) return;
    std::fill_n(data, count, colour);
    MarkChanged();
}

void YBitmap::FillRect(YPixelRect& rect, uint32_t colour) {
    // The caller's rectangle comes back clipped even when there are no 32-bit pixels to fill. Its
    // right and bottom edges are inclusive, hence the + 1 and the <= below.
    if (IntersectClip(rect) || !pixels_) return;
    for (int32_t y = rect.top; y <= rect.bottom; ++y) std::fill(Row(y) + rect.left, Row(y) + rect.right + 1, colour);
    MarkChanged();
}

void YBitmap::CopyRect(YPixelRect rect, const YBitmap& source, YPixelPoint sourcePoint) {
    if (ClipBlitRect(rect, source, sourcePoint) || !pixels_ || !source.pixels_) return;
    const size_t bytes = static_cast<size_t>(rect.right - rect.left + 1) * 4;
    for (int32_t y = rect.top; y <= rect.bottom; ++y)
        std::memmove(Row(y) + rect.left, source.Row(sourcePoint.y + (y - rect.top)) + sourcePoint.x, bytes);
    MarkChanged();
}

void YBitmap::SetAlpha(uint8_t alpha) {
    RecolourEach([alpha](uint8_t* p) { p[3] = alpha; });
}

// y1 and y2 may come in either order and both ends are painted, as far as the clip rectangle
// allows.
void YBitmap::BlendVerticalSpan(int32_t x, int32_t y1, int32_t y2, uint32_t colour) {
    if (!pixels_ || x < clip_.left || x > clip_.right) return;
    const int32_t top = std::max(std::min(y1, y2), clip_.top);
    const int32_t bottom = std::min(std::max(y1, y2), clip_.bottom);
    if (bottom < top) return;
    const uint32_t a = colour >> 24;
    // For alphas 0 to 255 this comes out as a itself: 128 gives 32895 >> 8 = 128, and 255 gives
    // 65280 >> 8 = 255.
    const uint32_t o = (a * 255 + 255) >> 8;
    for (int32_t y = top; y <= bottom; ++y) {
        uint32_t& pixel = Row(y)[x];
        const uint32_t pixelAlpha = pixel >> 24;
        // A fully transparent pixel takes the colour unmixed; blending would pull in whatever
        // colour is stored under its zero alpha.
        if (pixelAlpha == 0) {
            pixel = (colour & 0x00FFFFFFu) | o << 24;
            continue;
        }
        uint32_t result = std::min<uint32_t>(o + pixelAlpha, 255) << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t p = (pixel >> shift) & 0xFF, c = (colour >> shift) & 0xFF;
            // The shift divides by 256, not 255, so the two ends are handled apart: a channel of
            // 255 at full alpha would otherwise drop to 254. In between, p = 200, c = 100, o = 128
            // gives (25400 + 12800) >> 8 = 149.
            const uint32_t channel = a == 255 ? c : a == 0 ? p : (p * (255 - o) + c * o) >> 8;
            result |= channel << shift;
        }
        pixel = result;
    }
    MarkChanged();
}

void YBitmap::CopyHalfSize(const YBitmap& source) {
    // Sizing this bitmap would replace the very pixels being read, so a self-copy works from a
    // deep copy.
    if (&source == this) {
        const YBitmap copy(source);
        CopyHalfSize(copy);
        return;
    }
    // Odd sides round down: a 5 x 5 source gives 2 x 2, and its last column and row are not read.
    // A side of 1 gives 0, and then nothing is sampled.
    const YPixelSize size{source.width_ / 2, source.height_ / 2};
    const bool sample = source.width_ > 1 && source.height_ > 1;
    if (source.paletteForm_) {
        SetPaletteSize(size);
        if (!palette_ || !source.palette_) return;
        std::memcpy(palette_->entries, source.palette_->entries, sizeof(palette_->entries));
        // Indices cannot be averaged like colours, so each target pixel takes the top-left index
        // of its 2 x 2 block and the palette carries over unchanged.
        if (sample)
            for (int32_t y = 0; y < size.height; ++y)
                for (int32_t x = 0; x < size.width; ++x)
                    palette_->indices[static_cast<int64_t>(y) * size.width + x] =
                        source.palette_->indices[static_cast<int64_t>(2 * y) * source.width_ + 2 * x];
        return;
    }
    SetSize(size);
    if (!pixels_ || !source.pixels_ || !sample) return;
    for (int32_t y = 0; y < size.height; ++y) {
        const auto* upper = reinterpret_cast<const uint8_t*>(source.Row(2 * y));
        const auto* lower = reinterpret_cast<const uint8_t*>(source.Row(2 * y + 1));
        auto* out = reinterpret_cast<uint8_t*>(Row(y));
        for (int32_t x = 0; x < size.width; ++x) {
            const uint8_t* p[4] = {upper + 8 * x, upper + 8 * x + 4, lower + 8 * x, lower + 8 * x + 4};
            const uint32_t alphaSum = p[0][3] + p[1][3] + p[2][3] + p[3][3];
            uint8_t* o = out + 4 * x;
            if (alphaSum == 4 * 255) {
                for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((p[0][c] + p[1][c] + p[2][c] + p[3][c]) >> 2);
                o[3] = 255;
            } else if (alphaSum == 0) {
                // No alpha means no weights, and the branch below would divide by zero; the
                // top-left pixel's colour stands in.
                for (int c = 0; c < 3; ++c) o[c] = p[0][c];
                o[3] = 0;
            } else {
                // Colours are weighted by alpha so that transparent pixels do not tint the result.
                // One opaque pixel of channel value 200 beside three transparent ones keeps 200,
                // and the alpha becomes 255 >> 2 = 63.
                for (int c = 0; c < 3; ++c)
                    o[c] = static_cast<uint8_t>(
                        (p[0][c] * p[0][3] + p[1][c] * p[1][3] + p[2][c] * p[2][3] + p[3][c] * p[3][3]) / alphaSum);
                o[3] = static_cast<uint8_t>(alphaSum >> 2);
            }
        }
    }
    MarkChanged();
}

void YBitmap::CopyResized(const YBitmap& source, YPixelSize size, int32_t filter) {
    if (&source == this) {
        Resize(size, filter);
        return;
    }
    // The shortcut compares with the source's size: a reused target must still get the
    // source at the requested size.
    if (size == source.Size()) {
        // CopyFrom expects an empty bitmap, so the old storage has to go first.
        Clear();
        CopyFrom(source);
    } else if (size.width == source.width_ / 2 && size.height == source.height_ / 2) {
        // Exact halving ignores the filter and keeps a palette source in palette form, whereas the
        // general branch below produces 32-bit pixels.
        CopyHalfSize(source);
    } else {
        SetSize(size);
        if (pixels_) {
            // A target wider than its source is raised from nearest to bilinear; bicubic stays.
            // Only the widths decide this.
            if (source.width_ < size.width && filter < kBicubic) filter = kBilinear;
            YPixelRect rect{0, 0, width_ - 1, height_ - 1};
            StretchCopy(*this, rect, source, 0.0f, 0.0f, static_cast<float>(source.width_ - 1),
                        static_cast<float>(source.height_ - 1), 0xFFFFFFFFu, filter);
        }
    }
    MarkChanged();
}

void YBitmap::Resize(YPixelSize size, int32_t filter) {
    if (size == Size()) return;
    // The result is built in a temporary because this bitmap is the source. If an allocation
    // throws, the content here is still untouched, since the storage changes hands last.
    YBitmap resized;
    resized.CopyResized(*this, size, filter);
    TakeStorage(resized);
}

void YBitmap::FlipVertical() {
    if (IsEmpty()) return;
    if (paletteForm_) {
        std::vector<uint8_t> row(static_cast<size_t>(width_));
        // Rows are swapped in pairs from the outside in; with an odd height the middle row stays
        // where it is.
        for (int32_t y = 0; y < height_ / 2; ++y) {
            uint8_t* a = palette_->indices + static_cast<int64_t>(y) * width_;
            uint8_t* b = palette_->indices + static_cast<int64_t>(height_ - 1 - y) * width_;
            std::memcpy(row.data(), a, row.size());
            std::memcpy(a, b, row.size());
            std::memcpy(b, row.data(), row.size());
        }
    } else {
        for (int32_t y = 0; y < height_ / 2; ++y) std::swap_ranges(Row(y), Row(y) + width_, Row(height_ - 1 - y));
    }
    MarkChanged();
}

void YBitmap::RotateClockwise() {
    if (IsEmpty()) return;
    YBitmap rotated;
    const YPixelSize size{height_, width_};
    if (paletteForm_) {
        rotated.SetPaletteSize(size);
        std::memcpy(rotated.palette_->entries, palette_->entries, sizeof(palette_->entries));
        // Pixel (x, y) moves to column height - 1 - y of row x, and rows of the result are height_
        // long. In a 3 x 2 image the top-left pixel lands in column 1 of row 0, the new top-right
        // corner.
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x)
                rotated.palette_->indices[static_cast<int64_t>(x) * height_ + (height_ - 1 - y)] =
                    palette_->indices[static_cast<int64_t>(y) * width_ + x];
    } else {
        rotated.SetSize(size);
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x) rotated.Row(x)[height_ - 1 - y] = Row(y)[x];
    }
    TakeStorage(rotated);
}

void YBitmap::InvertColors() {
    RecolourEach([](uint8_t* p) {
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(255 - p[c]);
    });
}

void YBitmap::InvertValue() {
    RecolourEach([](uint8_t* p) {
        const uint32_t top = std::max({p[0], p[1], p[2]});
        // Scaling all three channels by the same ratio turns the largest into 255 - top and
        // roughly keeps the hue: (50, 100, 200) becomes (13, 27, 55). Black has no ratio to scale
        // by and becomes white. Alpha is not touched.
        for (int c = 0; c < 3; ++c) p[c] = top == 0 ? 255 : static_cast<uint8_t>(p[c] * (255 - top) / top);
    });
}

void YBitmap::BleedTransparentColors() {
    if (!pixels_ || paletteForm_) return;
    // The marker has zero alpha and means "no colour assigned yet". It overwrites whatever colour
    // transparent pixels held, and it remains everywhere if the image has no visible pixel to seed
    // from.
    constexpr uint32_t kMarker = 0x00FF0000u;
    const int64_t total = static_cast<int64_t>(width_) * height_;
    for (int64_t i = 0; i < total; ++i)
        if ((pixels_[i] >> 24) == 0) pixels_[i] = kMarker;

    // Seed pass: transparent pixels next to visible ones take the most opaque neighbour's colour.
    std::vector<int64_t> work;
    for (int32_t x = 0; x < width_; ++x) {
        for (int32_t y = 0; y < height_; ++y) {
            uint32_t& pixel = Row(y)[x];
            if ((pixel >> 24) != 0) continue;
            uint32_t best = 0, bestAlpha = 0;
            for (int32_t dx = -1; dx <= 1; ++dx)
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                    const uint32_t neighbour = Row(ny)[nx];
                    // Pixels already seeded still have zero alpha, so they cannot win here and the
                    // scan order does not let seeds feed one another. Among equal alphas the first
                    // neighbour met is kept.
                    if ((neighbour >> 24) > bestAlpha) {
                        bestAlpha = neighbour >> 24;
                        best = neighbour;
                    }
                }
            if (bestAlpha == 0) continue;
            uint32_t colour = best & 0x00FFFFFFu;
            if (colour == kMarker) colour = 0x00FE0000u;  // never mistaken for the marker
            pixel = colour;
            work.push_back(static_cast<int64_t>(y) * width_ + x);
        }
    }
    // Spread pass: the colours move outward through the marked pixels.
    for (size_t i = 0; i < work.size() && static_cast<int64_t>(i) < total; ++i) {
        const int32_t x = static_cast<int32_t>(work[i] % width_), y = static_cast<int32_t>(work[i] / width_);
        const uint32_t value = pixels_[work[i]];
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy) {
                const int32_t nx = x + dx, ny = y + dy;
                if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                uint32_t& neighbour = Row(ny)[nx];
                if (neighbour != kMarker) continue;
                neighbour = value;
                work.push_back(static_cast<int64_t>(ny) * width_ + nx);
            }
    }
}

void YBitmap::AdjustContrastBrightness(double contrast, double brightness) {
    const int64_t c = ScaledSetting(contrast), d = ScaledSetting(brightness);
    if (c == 255 && d == 0) return;
    RecolourEach([c, d](uint8_t* p) {
        // Contrast pivots on 127, and 255 stands for a factor of 1. With contrast 2 and no
        // brightness, 100 becomes 510 * -27 / 255 + 127 = 73, while 200 reaches 273 and is held at
        // 255.
        for (int k = 0; k < 3; ++k) p[k] = ClampByte(c * (p[k] - 127) / 255 + d + 127);
    });
}

void YBitmap::AdjustHsv(double hueShift, double saturation, double value) {
    const int64_t dh = ScaledSetting(hueShift), ds = ScaledSetting(saturation), dv = ScaledSetting(value);
    if (dh == 0 && ds == 0 && dv == 0) return;
    RecolourEach([dh, ds, dv](uint8_t* p) {
        uint8_t h, s, v;
        RgbToHsv(p, h, s, v);
        // Hue is circular, and the second modulo repairs C++'s negative remainders: 10 - 30 = -20
        // wraps to 236. Saturation is scaled by (ds + 256) / 256, so grey stays grey and ds = -128
        // halves it; value is simply shifted.
        HsvToRgb(p, static_cast<uint8_t>(((h + dh) % 256 + 256) % 256), ClampByte((ds + 256) * s / 256),
                 ClampByte(dv + v));
    });
}

void YBitmap::ScaleSaturation(int32_t offset, float factor) {
    RecolourEach([offset, factor](uint8_t* p) {
        uint8_t h, s, v;
        RgbToHsv(p, h, s, v);
        // The factor applies before the offset: saturation 100 with factor 1.5 and offset 10 gives
        // 160. The sum is 64-bit so that a large offset cannot overflow before the clamp below.
        const int64_t scaled = int64_t{offset} + stretch_detail::TruncClamped(static_cast<float>(s) * factor);
        HsvToRgb(p, h, scaled > 254 ? 255 : scaled <= 0 ? 0 : static_cast<uint8_t>(scaled), v);
    });
}

void YBitmap::Colorize(const ColorizeSetting& setting) {
    if (!setting.enabled) return;
    const uint32_t strength = setting.colour >> 24;
    // With zero strength and neutral adjustments the bitmap is left unmarked, and this holds for
    // shiftValue too.
    if (strength == 0 && std::fabs(setting.brightness) < 1e-10 && std::fabs(setting.contrast - 1.0) < 1e-10 &&
        std::fabs(setting.saturation) < 1e-10 && std::fabs(setting.hue) < 1e-10)
        return;
    uint32_t target = setting.colour;
    uint8_t hue, colourSaturation, colourValue;
    // The colour's hue and saturation are the same for the whole image, so they are worked out
    // once, outside the loop.
    RgbToHsv(Bytes(&target), hue, colourSaturation, colourValue);
    RecolourEach([&](uint8_t* p) {
        if (setting.shiftValue) {
            uint32_t colour = setting.colour;  // scratch for ColorizePixel
            ColorizePixel(p, Bytes(&colour), setting.keepSaturation, true, setting.valueMode);
            return;
        }
        uint32_t result = 0;
        // When set, the pixel gets the hue and saturation of the setting's colour and keeps only
        // its own value, the largest channel. Otherwise just the hue is replaced.
        if (setting.keepSaturation) {
            HsvToRgb(Bytes(&result), hue, colourSaturation, std::max({p[0], p[1], p[2]}));
        } else {
            uint8_t h, s, v;
            RgbToHsv(p, h, s, v);
            HsvToRgb(Bytes(&result), hue, s, v);
        }
        const uint8_t* r = Bytes(&result);
        for (int c = 0; c < 3; ++c)
            p[c] = strength == 255 ? r[c]
                   : strength == 0 ? p[c]
                                   : static_cast<uint8_t>((p[c] * (255 - strength) + r[c] * strength) >> 8);
    });
    // These run on the already recoloured pixels, contrast first and HSV second; each returns
    // early when its settings round to neutral.
    AdjustContrastBrightness(setting.contrast, setting.brightness);
    AdjustHsv(setting.hue, setting.saturation, 0.0);
}

}  // namespace veltrane::inline graphics
