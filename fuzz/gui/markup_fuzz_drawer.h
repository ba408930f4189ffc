#pragma once
// What the mark-up fuzz target paints with: one font for every style font, square icons, fixed
// colours and metrics, and a bitmap drawer whose shape operations (which the software drawer
// does not draw yet) store a flat colour inside the target's clip.

#include <algorithm>
#include <limits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_services.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/font/font.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

class FuzzStyle : public YDrawerStyle {
public:
    FuzzStyle() {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        YMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Writing left the position at the end, so the stream is rewound before the font is read.
        // If the file could not be opened, the stream is empty.
        stream.Seek(0, 0);
        font_.SetFromMemory(stream, false, false, 11, 0);
        icon_.SetSize({7, 7});
        icon_.Fill(200);
        bitmap_.SetSize({9, 5});
    }
    YAlphaMask& GetStdIcon(int32_t, const YDrawerOwner*, uint8_t) override { return icon_; }
    YBitmap& GetStdBitmap(int32_t, const YDrawerOwner*, uint8_t) override { return bitmap_; }
    YFont& GetStdFont(int32_t, const YDrawerOwner*, uint8_t) override { return font_; }
    // The index is added to a base colour, so neighbouring indices differ: 5 gives 0xFF102035.
    uint32_t GetStdColor(int32_t index, const YDrawerOwner*, uint8_t) override { return 0xFF102030u + index; }
    uint32_t AdjustColor(uint32_t colour, const YDrawerOwner*, uint8_t) override { return colour; }
    int32_t GetStdMetric(int32_t index) override { return index; }
    // Saturates as the real style's scaling does: a length from outside may be anything.
    int32_t ScaleX(int32_t length) override {
        // Multiplied in 64 bits so that the product cannot overflow before the clamp: 2000000000
        // at scale 2 is 4000000000, which comes back as 2147483647.
        const int64_t scaled = static_cast<int64_t>(length) * scale;
        return static_cast<int32_t>(
            std::clamp<int64_t>(scaled, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    int32_t ScaleY(int32_t length) override { return ScaleX(length); }
    uint8_t TextShadowStrength() const override { return 0; }
    int32_t scale = 1;

private:
    YFont font_;
    YAlphaMask icon_;
    YBitmap bitmap_;
};

class FuzzDrawer : public YDrawerToYBitmap {
public:
    FuzzDrawer(YDrawerStyle& style, YBitmap& target) : YDrawerToYBitmap(&style) { SetTarget(&target); }
    void FillRectangle(YPixelRect& rect, uint32_t colour, BlendMode) override { Store(rect, colour); }
    void Rectangle(YPixelRect& rect, uint32_t colour, BlendMode) override { Store(rect, colour); }
    void FillRectangleGradient(YPixelRect& rect, uint32_t from, uint32_t, int32_t, BlendMode) override {
        Store(rect, from);
    }
    // Declaring this overload hides the base's others, which the using-declaration below brings
    // back.
    void StretchBlt(const YPixelRect& rect, const YBitmap&, const YPixelRect&, uint8_t, BlendMode) override {
        Store(rect, 0xFF000000);
    }
    using YDrawerToYBitmap::StretchBlt;

private:
    // Edges are inclusive: columns -5 to 3 against a clip of 0 to 9 store columns 0 to 3, and a
    // rectangle outside the clip stores nothing. The counters are 64-bit so that stepping past an
    // edge of 2147483647 cannot overflow.
    void Store(const YPixelRect& rect, uint32_t colour) {
        YBitmap& target = *Target();
        const YPixelRect& clip = target.ClipRect();
        for (int64_t y = std::max(rect.top, clip.top); y <= std::min(rect.bottom, clip.bottom); ++y)
            for (int64_t x = std::max(rect.left, clip.left); x <= std::min(rect.right, clip.right); ++x)
                target.Row(static_cast<int32_t>(y))[x] = colour | 0xFF000000u;
    }
};
