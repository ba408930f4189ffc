// Anti-aliased filled round rectangles and discs in an alpha mask: the OpenGL drawer renders its
// corner and disc masks with them once per radius.
#include <algorithm>
#include <cmath>

#include "graphics/bitmap/alpha_mask.h"

namespace veltrane::inline graphics {

namespace {

/// Writes into the mask inside its clip only.
struct MaskWriter {
    YAlphaMask& mask;
    // Coordinates stay 64-bit until the clip test has passed, so shapes reaching past the int32
    // range are cut instead of wrapping.
    void Put(int64_t x, int64_t y, uint8_t value) const {
        const YPixelRect& clip = mask.ClipRect();
        if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) return;
        mask.Row(static_cast<int32_t>(y))[x] = value;
    }
    // Both ends are inclusive. A run that is empty, or becomes empty by clipping, writes nothing.
    void Run(int64_t y, int64_t first, int64_t last, uint8_t value) const {
        const YPixelRect& clip = mask.ClipRect();
        if (y < clip.top || y > clip.bottom) return;
        first = std::max<int64_t>(first, clip.left);
        last = std::min<int64_t>(last, clip.right);
        if (first <= last)
            std::fill(mask.Row(static_cast<int32_t>(y)) + first, mask.Row(static_cast<int32_t>(y)) + last + 1, value);
    }
};

/// The value of an edge pixel at (dx, dy) from its arc's centre, for radius w and value v.
uint8_t EdgeValue(float w, float dx, float dy, uint8_t v) {
    // Coverage is full up to distance w and fades to nothing at w + 1. For w = 10, distance 10.5
    // and v = 255, coverage 0.5 rounds to 128 and the result is 256 x 128 >> 8 = 128.
    const float c = std::clamp(w - std::sqrt(dx * dx + dy * dy) + 1.0f, 0.0f, 1.0f);
    return static_cast<uint8_t>(((v + 1) * std::lrintf(c * 255.0f)) >> 8);
}

}  // namespace

void YAlphaMask::FillRoundRect(const YPixelRect& rect, int32_t radius, uint8_t value) {
    if (Bytes() == nullptr) return;
    const MaskWriter out{*this};
    const int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // The radius is cut to what the rectangle can hold: edges 0..20 allow at most 10.
    const int64_t w = std::min<int64_t>({(r - l) / 2, (b - t) / 2, radius});
    // Same formula as EdgeValue at full coverage, so solid runs and fully covered edge pixels
    // match.
    const auto full = static_cast<uint8_t>(((value + 1) * 255) >> 8);
    // The upper and lower bands stop one column before r - w, because the right-hand arcs start at
    // that column. For edges 0..20 and radius 5 they cover columns 5..14, and the middle band
    // covers rows 5..14 in full width.
    for (int64_t y = t; y <= t + w - 1; ++y) out.Run(y, l + w, r - w - 1, full);
    for (int64_t y = b - w; y <= b; ++y) out.Run(y, l + w, r - w - 1, full);
    for (int64_t y = t + w; y <= b - w - 1; ++y) out.Run(y, l, r, full);
    // Without a radius the bands above fill everything but the bottom right pixel.
    if (w < 1) {
        out.Put(r, b, full);
        return;
    }
    const int64_t cl = l + w, cr = r - w, ct = t + w, cb = b - w;
    const auto fw = static_cast<float>(w);
    // How many columns an arc extends from its centre column in the row dy away. For radius 5, dy
    // = 5 gives 3 and dy = 1 gives 5.
    const auto reach = [&](float dy) {
        return static_cast<int64_t>(std::sqrt(fw * fw - (dy - 0.5f) * (dy - 0.5f)) + 0.99f);
    };
    const int64_t kEdge = reach(fw);
    // The outermost rows only graze the arcs, so each of their arc pixels gets its own coverage.
    for (const int64_t y : {t, b}) {
        for (int64_t x = cl - kEdge; x <= cl - 1; ++x) out.Put(x, y, EdgeValue(fw, static_cast<float>(x - cl), fw, value));
        for (int64_t x = cr; x <= cr + kEdge; ++x) out.Put(x, y, EdgeValue(fw, static_cast<float>(x - cr), fw, value));
    }
    // Further in, a row needs blending just at its outermost pixel on each side; the pixels
    // between are solid.
    auto arcRow = [&](int64_t y, int64_t dy) {
        const int64_t k = reach(static_cast<float>(dy));
        const uint8_t edge = EdgeValue(fw, static_cast<float>(k), static_cast<float>(dy), value);
        out.Put(cl - k, y, edge);
        out.Run(y, cl - k + 1, cl - 1, full);
        out.Run(y, cr, cr + k - 1, full);
        out.Put(cr + k, y, edge);
    };
    for (int64_t y = t + 1; y <= t + w - 1; ++y) arcRow(y, ct - y);
    // Starts at dy = 0, since the lower band already includes row b - w but not its ends.
    for (int64_t y = b - w; y <= b - 1; ++y) arcRow(y, y - cb);
    MarkChanged();
}

void YAlphaMask::FillCircle(YPixelPoint centre, int32_t radius, uint8_t value) {
    if (Bytes() == nullptr || radius < 0) return;
    const YPixelRect clip = ClipRect();
    const int64_t cx = centre.x, cy = centre.y, r = radius;
    if (cx + r < clip.left || cx - r > clip.right || cy + r < clip.top || cy - r > clip.bottom) return;
    const MaskWriter out{*this};
    const auto full = static_cast<uint8_t>(((value + 1) * 255) >> 8);
    const auto fr = static_cast<float>(r);
    for (int64_t dy = std::max(-r, clip.top - cy); dy <= std::min(r, clip.bottom - cy); ++dy) {
        // Measured half a pixel nearer the centre, which widens the row: for radius 5, dy = 5
        // gives k = 2.
        const double d = static_cast<double>(std::llabs(dy)) - 0.5;
        const auto k = static_cast<int64_t>(std::sqrt(static_cast<float>(static_cast<double>(r) * r - d * d)) + 0.5f);
        // An end cut by the clip still goes through EdgeValue, which yields full coverage inside
        // the disc, so no false edge appears there.
        const int64_t xl = std::max(-k, clip.left - cx), xr = std::min(k, clip.right - cx);
        if (xr < xl) continue;
        const auto fy = static_cast<float>(dy);
        out.Put(cx + xl, cy + dy, EdgeValue(fr, static_cast<float>(xl), fy, value));
        out.Run(cy + dy, cx + xl + 1, cx + xr - 1, full);
        if (xr > xl) out.Put(cx + xr, cy + dy, EdgeValue(fr, static_cast<float>(xr), fy, value));
    }
    MarkChanged();
}

}  // namespace veltrane::inline graphics
