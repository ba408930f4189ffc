// The pictures of the point types in the menu's curvature selector, and the two anti-aliased
// drawing routines they use.

#include <algorithm>
#include <cmath>

#include "editors/graph/envelope_graph_menu.h"
#include "graphics/kernels/shape_kernels.h"

namespace veltrane::editors {

namespace {

// Renders the small preview picture of an envelope point type into a 48 by 48 alpha mask. Draw
// clears the mask, puts the pen at (3, 45) and moves it with LineTo, which strokes from the stored
// pen position and then advances it, so the order of calls shapes the picture. Lines and discs are
// split into per-pixel amounts that all go through one saturating, clipped add, so overlapping
// strokes brighten up to 255 and do not wrap. The clip's right and bottom edges count as inside.
void AddTo(YAlphaMask& mask, int32_t x, int32_t y, int32_t amount) {
    const YPixelRect& clip = mask.ClipRect();
    if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) return;
    uint8_t& pixel = mask.Row(y)[x];
    pixel = static_cast<uint8_t>(std::min(255, pixel + amount));
}

// The closed forms of the shapes the icons show.
double IconCurve(int32_t type, double t) {
    // Each shape starts at 0 for t = 0, which is where Draw leaves the pen, and reaches 1 at t =
    // 1.
    switch (type) {
        case 0: return t * t;
        case 1: return t * t * t * t;
        case 2: return std::pow(t, std::exp(2.7));
        // Here x = 2s - s * s, so 1 - t = (1 - s) squared, which gives s directly. For t = 0.75, s
        // is 0.5 and the result is 0.3 + 0.25 = 0.55.
        case 3: {  // the quadratic Bezier (0, 0), (1, 0.6), (1, 1) at x = t
            const double s = 1 - std::sqrt(std::max(0.0, 1 - t));
            return 1.2 * s * (1 - s) + s * s;
        }
        // Two quartic halves that meet at (0.5, 0.5) with the same slope: 3.7 in u on both sides.
        case 4: {
            if (t < 0.5) {
                const double u = 2 * t;
                return 0.5 * (0.9 * u * u * u * u + 0.1 * u);
            }
            const double u = 2 * t - 1;
            return 0.5 + 0.5 * (-0.9 * u * u * u * u + 3.6 * u * u * u - 5.4 * u * u + 3.7 * u);
        }
        case 5: return t < 0.5 ? 0.5 * std::pow(2 * t, 6.5788135) : 0.5 + 0.5 * std::pow(2 * t - 1, 0.3010300);
        default:  // the Hermite cubic through (0, 0) with slope 2 and (1, 1) with slope 3
            return ((3 * t - 4) * t + 2) * t;
    }
}

}  // namespace

// Walks the clipped line in steps of length 1 and spreads each sample over the four pixels around
// it. The general loop advances until x passes p1.x, so a line that is not near vertical must run
// left to right; the icon strokes all go rightward or straight up and down.
void MaskAddLine(YAlphaMask& mask, YPointF p0, YPointF p1, uint8_t intensity) {
    const YPixelRect& clip = mask.ClipRect();
    if (clip.IsEmpty()) return;
    const YRectF rect{static_cast<double>(clip.left), static_cast<double>(clip.top), static_cast<double>(clip.right),
                      static_cast<double>(clip.bottom)};
    if (!ClipLineF(rect, p0, p1)) return;
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    double ux = 1, uy = 0;
    if (len != 0) ux = dx / len, uy = dy / len;
    // With 256 for full intensity, the multiply and shift by 8 leave a weight unchanged.
    const int32_t a = intensity + 1;
    auto plot = [&](double x, double y) {
        const int32_t xi = static_cast<int32_t>(x), yi = static_cast<int32_t>(y);
        const int32_t fx = static_cast<int32_t>((x - xi) * 255), fy = static_cast<int32_t>((y - yi) * 255);
        // Bilinear weights that sum to 257 * 255 = 65535, about 255 after the shift. At x = 10.5,
        // y = 20 fx is 127 and fy is 0, so pixel 10 gets 128 and pixel 11 gets 127.
        const int32_t w[4] = {(fx + 1) * fy, (fx + 1) * (255 - fy), (256 - fx) * fy, (256 - fx) * (255 - fy)};
        const int32_t px[4] = {xi + 1, xi + 1, xi, xi};
        const int32_t py[4] = {yi + 1, yi, yi + 1, yi};
        for (int32_t k = 0; k < 4; ++k)
            if (w[k] >= 256) AddTo(mask, px[k], py[k], ((w[k] >> 8) * a) >> 8);
    };
    // Near vertical, x hardly moves and cannot end the loop, so y is the counter. A zero-length
    // line keeps the direction (1, 0) and takes the other branch, which plots one sample.
    if (len != 0 && std::fabs(ux) < 0.001) {
        const double y0 = std::min(p0.y, p1.y), y1 = std::max(p0.y, p1.y);
        double x = p0.x;
        for (double y = y0; y <= y1 + 1.2e-38; y += std::fabs(uy), x += ux) plot(x, y);
    } else {
        double x = p0.x, y = p0.y;
        for (; x <= p1.x + 1.2e-38; x += ux, y += uy) plot(x, y);
    }
}

void MaskAddDisc(YAlphaMask& mask, int32_t cx, int32_t cy, int32_t r, uint8_t intensity) {
    // Below a radius of 1 the half-width has no real value: nothing is drawn.
    if (r < 1) return;
    const YPixelRect& clip = mask.ClipRect();
    if (clip.IsEmpty()) return;
    if (cx + r < clip.left || cx - r > clip.right || cy + r < clip.top || cy - r > clip.bottom) return;
    const int32_t a = intensity + 1;
    const int32_t full = (a * 255) >> 8;
    auto cover = [&](int32_t dx, int32_t dy) {
        const float c = std::clamp(static_cast<float>(r) - std::sqrt(static_cast<float>(dx * dx + dy * dy)) + 1.0f, 0.0f,
                                   1.0f);
        return static_cast<int32_t>((a * std::lrintf(255.0f * c)) >> 8);
    };
    const int32_t dy0 = std::max(-r, clip.top - cy), dy1 = std::min(r, clip.bottom - cy);
    for (int32_t dy = dy0; dy <= dy1; ++dy) {
        // Measures half a pixel nearer the centre, so the root stays real for r >= 1. With r = 2
        // the rows are 3, 5, 5, 5 and 3 pixels wide.
        const double h = std::fabs(static_cast<double>(dy)) - 0.5;
        const double square = static_cast<double>(r) * r - h * h;
        const int32_t w = static_cast<int32_t>(std::sqrt(static_cast<float>(square)) + 0.5f);
        const int32_t from = std::max(-w, clip.left - cx), to = std::min(w, clip.right - cx);
        if (from > to) continue;
        // A row cut off by the clip may also count as an edge; that is harmless, because cover
        // returns the same value as full for pixels within the radius.
        const bool edgeRow = (dy == dy0 && dy0 < 0) || dy == dy1;
        for (int32_t dx = from; dx <= to; ++dx) {
            const bool edge = edgeRow || dx == from || dx == to;
            AddTo(mask, cx + dx, cy + dy, edge ? cover(dx, dy) : full);
        }
    }
}

void CurveTypeIcon::LineTo(double x, double y) {
    MaskAddLine(mask, {penX, penY}, {x, y}, 255);
    penX = x, penY = y;
}

void CurveTypeIcon::Draw(int32_t type) {
    mask.SetSize({48, 48});
    mask.Fill(0);
    penX = 3, penY = 45;
    if (type == audio::PointStairs) {
        for (const auto& [x, y] :
             {std::pair{13.5, 45.0}, {13.5, 31.14}, {24.0, 31.14}, {24.0, 17.28}, {34.5, 17.28}, {34.5, 3.0}, {45.0, 3.0}})
            LineTo(x, y);
        return;
    }
    if (type == audio::PointPulses) {
        for (const auto& [x, y] : {std::pair{3.0, 3.0},
                                   {13.5, 3.0},
                                   {13.5, 45.0},
                                   {24.0, 45.0},
                                   {24.0, 3.0},
                                   {34.5, 3.0},
                                   {34.5, 45.0},
                                   {45.0, 45.0},
                                   {45.0, 3.0}})
            LineTo(x, y);
        return;
    }
    int32_t dotY = 0;
    // Stops at x = 44, one step short of the box's right side. y is flipped: value 0 lies at 45
    // and value 1 at 3.
    for (int32_t k = 1; k <= 41; ++k) {
        const double t = k / 42.0;
        double g = 0;
        switch (type) {
            case 10: g = 3 * t - std::floor(3 * t); break;
            case 11: g = 1 - std::fabs(2 * (2.5 * t - std::floor(2.5 * t)) - 1); break;
            case 12: g = std::sin(5 * M_PI * t - M_PI / 2) / 2 + 0.5; break;
            default: g = IconCurve(type, t); break;
        }
        const double x = 3 + k, y = 45 - 42 * g;
        // Step 21 is t = 0.5 at x = 24, the column of the disc drawn below. For type 0 the value
        // is 0.25, so y is 34.5 and dotY 34.
        if (k == 21) dotY = static_cast<int32_t>(y);
        if (std::fabs(x - penX) <= 1e-10 && std::fabs(y - penY) <= 1e-10) continue;
        LineTo(x, y);
    }
    if (type == audio::PointMode3) LineTo(45, 3);
    if (type == audio::PointMode1 || type == audio::PointMode2 || type == audio::PointMode3 ||
        type == audio::PointDouble1 || type == audio::PointDouble2)
        MaskAddDisc(mask, 24, dotY, 2, 255);
    else if (type == audio::PointFree1) MaskAddDisc(mask, 45, 37, 2, 255);
}

}  // namespace veltrane::editors
