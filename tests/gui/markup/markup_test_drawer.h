/*
 * Supplies the style, drawer and fixture that let mark-up painting be checked by pixel and by
 * call. The style makes each resource on first request and then hands out the same object. The
 * drawer logs a shape call first and draws second; the shapes it draws itself pass a colour
 * function to one shared fill loop, while BitBlt goes on to the base class. The fixture ties the
 * lifetimes together: library, style, bitmap and drawer are set up in that order and released in
 * reverse.
 */
#pragma once
// For mark-up and caption tests: a small style with real fonts (DejaVu through FreeType), fixed
// colours, icons and metrics, and a bitmap drawer that fills the shapes the software drawer does
// not draw yet (rectangles, outlines, gradients, stretched blits) with a plain alpha blend and
// records every shape call. The font library must be acquired while fonts are in use.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_services.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "graphics/font/font_library.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

namespace markuptest {

inline constexpr uint32_t kTextColour = 0xFF303030;  // dark grey
// The alpha is 0xC8, not opaque, so a test can see whether a painter scaled it.
inline constexpr uint32_t kShapeColour = 0xC8606060;

class TestStyle : public YDrawerStyle {
public:
    // Every index gets its own fully opaque square mask. The size is read only when the mask is
    // made, so a later change of iconSize does not affect an icon already requested.
    YAlphaMask& GetStdIcon(int32_t index, const YDrawerOwner*, uint8_t) override {
        auto& mask = icons_[index];
        if (!mask) {
            mask = std::make_unique<YAlphaMask>();
            mask->SetSize({iconSize, iconSize});
            mask->Fill(255);
        }
        return *mask;
    }
    // All indices share one 16 x 8 green bitmap; a width of zero means it has not been made yet.
    YBitmap& GetStdBitmap(int32_t, const YDrawerOwner*, uint8_t) override {
        if (bitmap_.Width() == 0) {
            bitmap_.SetSize({16, 8});
            bitmap_.Fill(0xFF00FF00);
        }
        return bitmap_;
    }
    YFont& GetStdFont(int32_t index, const YDrawerOwner*, uint8_t) override {
        // Indices outside the eight table entries fall back to font 0, which keeps the array
        // accesses below in range.
        if (index < 0 || index > 7) index = 0;
        auto& font = fonts_[index];
        if (!font) {
            static const char* const kFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                                 "DejaVuSans.ttf", "DejaVuSans.ttf",      "DejaVuSans.ttf",
                                                 "DejaVuSans.ttf", "DejaVuSans.ttf"};
            static const double kHeights[] = {12, 12, 12, 9, 16, 18, 20, 24};
            std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + kFiles[index], std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            YMemoryStream stream;
            stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
            // Writing left the position at the end, so the stream is rewound before the font reads
            // it.
            stream.Seek(0, 0);
            font = std::make_unique<YFont>();
            font->SetFromMemory(stream, false, false, kHeights[index], 0);
        }
        return *font;
    }
    // Index 0 is the text colour and 1 the shape colour; an index outside the table gives opaque
    // black.
    uint32_t GetStdColor(int32_t index, const YDrawerOwner*, uint8_t) override {
        static const uint32_t kColours[] = {kTextColour, kShapeColour, 0xFFC00000, 0xFF00C000, 0xFF0000C0};
        return index >= 0 && index < 5 ? kColours[index] : 0xFF000000;
    }
    uint32_t AdjustColor(uint32_t colour, const YDrawerOwner*, uint8_t) override { return colour; }
    // Each index yields a different value, 13 for index 3, so a mix-up of metrics shows in the
    // results.
    int32_t GetStdMetric(int32_t index) override { return 10 + index; }
    int32_t ScaleX(int32_t length) override { return length * scale; }
    int32_t ScaleY(int32_t length) override { return length * scale; }
    uint8_t TextShadowStrength() const override { return 0; }

    // Affects ScaleX and ScaleY only; metrics, icons and font heights stay as they are.
    int32_t scale = 1;
    int32_t iconSize = 20;

private:
    std::map<int32_t, std::unique_ptr<YAlphaMask>> icons_;
    std::unique_ptr<YFont> fonts_[8];
    YBitmap bitmap_;
};

/// One shape call the drawer received.
struct ShapeCall {
    std::string operation;
    YPixelRect rect;
    uint32_t colour = 0;
    // Set by gradients only, as their end colour; blits leave both colours at 0.
    uint32_t colour2 = 0;
};

// Calls are logged with the rectangle as passed in, before clipping, so a shape that changes no
// pixel still counts. The overrides that draw through Fill ignore the blend mode and always
// alpha-blend.
class TestDrawer : public YDrawerToYBitmap {
public:
    explicit TestDrawer(YDrawerStyle& style, YBitmap& target) : YDrawerToYBitmap(&style) { SetTarget(&target); }

    void FillRectangle(YPixelRect& rect, uint32_t colour, BlendMode) override {
        calls.push_back({"FillRectangle", rect, colour, 0});
        Fill(rect, [&](int32_t, int32_t) { return colour; });
    }
    void Rectangle(YPixelRect& rect, uint32_t colour, BlendMode) override {
        calls.push_back({"Rectangle", rect, colour, 0});
        Fill(rect, [&](int32_t x, int32_t y) {
            const bool edge = x == rect.left || x == rect.right || y == rect.top || y == rect.bottom;
            // Zero has no alpha, so Fill leaves the inside of the outline untouched.
            return edge ? colour : 0u;
        });
    }
    void FillRectangleGradient(YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction, BlendMode) override {
        calls.push_back({"FillRectangleGradient", rect, from, to});
        // The span is last minus first, not the pixel count, so the last pixel gets exactly the
        // end colour. Over ten pixels from 0 to 255, the one at offset 3 gets 255 * 3 / 9 = 85.
        const int64_t span = direction == 1 ? int64_t{rect.right} - rect.left : int64_t{rect.bottom} - rect.top;
        Fill(rect, [&](int32_t x, int32_t y) {
            const int64_t at = direction == 1 ? x - int64_t{rect.left} : y - int64_t{rect.top};
            uint32_t c = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // Signed values are needed because b - a is negative when a channel falls. The
                // loop covers alpha as well as the colours.
                const int64_t a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
                // A single-pixel span would divide by zero, so it takes the start colour.
                c |= static_cast<uint32_t>(span > 0 ? a + (b - a) * at / span : a) << shift;
            }
            return c;
        });
    }
    void StretchBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t,
                    BlendMode) override {
        calls.push_back({"StretchBlt", rect, 0, 0});
        const int64_t w = int64_t{rect.right} - rect.left + 1, h = int64_t{rect.bottom} - rect.top + 1;
        const int64_t sw = int64_t{sourceRect.right} - sourceRect.left + 1;
        const int64_t sh = int64_t{sourceRect.bottom} - sourceRect.top + 1;
        // Placed after the logging, so an empty stretch is still counted but never divides by
        // zero.
        if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
        Fill(rect, [&](int32_t x, int32_t y) {
            // Picks one source pixel without smoothing: with 10 source columns on 5 target
            // columns, offset 3 reads column 3 * 10 / 5 = 6.
            const int64_t sx = sourceRect.left + (x - int64_t{rect.left}) * sw / w;
            const int64_t sy = sourceRect.top + (y - int64_t{rect.top}) * sh / h;
            // Samples outside the source bitmap become transparent instead of being read.
            return sx >= 0 && sy >= 0 && sx < source.Width() && sy < source.Height()
                       ? source.Pixel(static_cast<int32_t>(sx), static_cast<int32_t>(sy))
                       : 0u;
        });
    }
    using YDrawerToYBitmap::StretchBlt;
    void BitBlt(const YPixelRect& rect, const YBitmap& source, YPixelPoint sourcePoint, uint8_t alpha,
                BlendMode mode) override {
        calls.push_back({"BitBlt", rect, 0, 0});
        YDrawerToYBitmap::BitBlt(rect, source, sourcePoint, alpha, mode);
    }
    using YDrawerToYBitmap::BitBlt;

    int32_t Count(const std::string& operation) const {
        int32_t n = 0;
        for (const auto& call : calls) n += call.operation == operation;
        return n;
    }

    std::vector<ShapeCall> calls;

private:
    // Alpha-blends the colour the function gives for each pixel inside the rectangle and the clip.
    template <class Colour>
    void Fill(const YPixelRect& rect, Colour&& colourAt) {
        YBitmap& target = *Target();
        const YPixelRect clip = target.ClipRect();
        // Both rectangles are inclusive. If they do not overlap, the first bound exceeds the last
        // and the loops do not run.
        const int64_t left = std::max<int64_t>(rect.left, clip.left), right = std::min<int64_t>(rect.right, clip.right);
        const int64_t top = std::max<int64_t>(rect.top, clip.top), bottom = std::min<int64_t>(rect.bottom, clip.bottom);
        for (int64_t y = top; y <= bottom; ++y) {
            for (int64_t x = left; x <= right; ++x) {
                // The function gets target coordinates, not offsets into the rectangle; callers
                // subtract the origin themselves.
                const uint32_t s = colourAt(static_cast<int32_t>(x), static_cast<int32_t>(y));
                const uint32_t a = s >> 24;
                if (a == 0) continue;
                uint32_t& d = target.Row(static_cast<int32_t>(y))[x];
                // Opaque colours are stored directly because the shift by 8 below loses a little:
                // 255 * 255 >> 8 is 254, not 255.
                if (a == 255) {
                    d = s;
                    continue;
                }
                uint32_t out = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t dc = (d >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
                    // Black at alpha 128 over a white channel gives 255 * 127 >> 8 = 126.
                    out |= ((dc * (255 - a) + sc * a) >> 8) << shift;
                }
                // The target keeps the larger of the two alphas, so drawing never makes a pixel
                // more transparent.
                d = out | (std::max(d >> 24, a) << 24);
            }
        }
    }
};

/// A 200 x 100 white bitmap, the test style and a drawer on it, with the font library held.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The library comes first because the style loads fonts on demand from here on.
        AcquireFontLibrary();
        style = std::make_unique<TestStyle>();
        bitmap = std::make_unique<YBitmap>(YPixelSize{200, 100});
        drawer = std::make_unique<TestDrawer>(*style, *bitmap);
    }
    void TearDown() override {
        // The drawer uses the style and the bitmap, so it goes first; the style's fonts must be
        // gone before the library is released.
        drawer.reset();
        bitmap.reset();
        style.reset();
        ReleaseFontLibrary();
    }
    /// The line height of the normal font.
    int32_t LineHeight() {
        const YFont& font = drawer->GetStdFont(0);
        // A font without a face gives 0 rather than a null dereference.
        return font.Face() ? font.Face()->LineHeight() : 0;
    }

    std::unique_ptr<TestStyle> style;
    std::unique_ptr<YBitmap> bitmap;
    std::unique_ptr<TestDrawer> drawer;
};

}  // namespace markuptest
