#pragma once
// The per-mode loops behind the lookups of graphics/kernels/shape_kernels.h, one template per
// family. Their instantiations for modes 1 to 13 and 14 to 26 are built in separate sources
// (line_kernels_low/high.cpp for the lines, area_kernels_low/high.cpp for spans and circles).
// The circles' coverages depend on each single-precision step being rounded on its own: every
// multiplication and addition there is a statement of its own, so no compiler fuses them (clang
// contracts only within one expression, g++ only for a target with fused multiply-add).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "graphics/kernels/blend_rules.h"
#include "graphics/kernels/shape_kernels.h"

namespace veltrane::inline graphics {

namespace shape_detail {

inline bool InClip(const YPixelRect& clip, int64_t x, int64_t y) {
    return x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
}

/// The colour at effective alpha a over a run of pixels. AlphaBlend mixes red and blue in one
/// 32-bit product and green in another, exactly as the per-channel rule does.
template <BlendMode M>
inline void ColourRun(uint32_t* p, int64_t count, const uint32_t colour, uint32_t a) {
    if constexpr (M == BlendMode::Copy) {
        std::fill(p, p + count, (colour & 0x00FFFFFFu) | a << 24);
    } else if constexpr (M == BlendMode::AlphaBlend) {
        if (a == 0) return;
        const uint32_t rgb = colour & 0x00FFFFFFu;
        if (a == 255) {
            for (int64_t i = 0; i < count; ++i) p[i] = (p[i] & 0xFF000000u) | rgb;
            return;
        }
        const uint32_t keep = 255 - a, redBlue = (colour & 0x00FF00FFu) * a, green = (colour & 0x0000FF00u) * a;
        for (int64_t i = 0; i < count; ++i) {
            const uint32_t d = p[i];
            const uint32_t rb = (((d & 0x00FF00FFu) * keep + redBlue) >> 8) & 0x00FF00FFu;
            const uint32_t g = (((d & 0x0000FF00u) * keep + green) >> 8) & 0x0000FF00u;
            p[i] = (d & 0xFF000000u) | rb | g;
        }
    } else {
        const auto* c = reinterpret_cast<const uint8_t*>(&colour);
        auto* bytes = reinterpret_cast<uint8_t*>(p);
        for (int64_t i = 0; i < count; ++i) BlendRule<M>::Apply(bytes + 4 * i, c, a);
    }
}

/// The colour at a coverage on one pixel that the caller has clipped.
template <BlendMode M>
inline void Plot(YBitmap& target, int32_t x, int32_t y, const uint8_t* colour, uint32_t coverage) {
    BlendColor<M>(reinterpret_cast<uint8_t*>(target.Row(y) + x), colour, coverage);
}

template <BlendMode M>
inline void PlotClipped(YBitmap& target, const YPixelRect& clip, int64_t x, int64_t y, const uint8_t* colour,
                        uint32_t coverage) {
    if (InClip(clip, x, y)) Plot<M>(target, static_cast<int32_t>(x), static_cast<int32_t>(y), colour, coverage);
}

// ---- Integer line ----

/// Walks the major axis from `major` to `majorEnd`, plotting the pixel nearest the line and its
/// neighbour across the minor axis at the fractional coverage; `plot` takes (major, minor).
template <class PlotAt>
inline void WalkMajorAxis(int32_t& major, int32_t& minor, int32_t majorEnd, int32_t majorLength, int32_t minorLength,
                          int32_t majorStep, int32_t minorStep, PlotAt&& plot) {
    int64_t e = -majorLength;
    while (major != majorEnd) {
        const auto f = static_cast<int32_t>(((majorLength + e) * 256) / (2 * int64_t{majorLength}));
        const int32_t af = f < 0 ? -f : f;
        plot(major, minor, static_cast<uint32_t>(255 - af));
        if (f != 0) plot(major, int64_t{minor} + (f > 0 ? minorStep : -minorStep), static_cast<uint32_t>(af));
        e += 2 * int64_t{minorLength};
        if (e >= 0) {
            e -= 2 * int64_t{majorLength};
            minor += minorStep;
        }
        major += majorStep;
    }
}

template <BlendMode M>
struct IntegerLine {
    static void Run(YBitmap& target, YPixelPoint from, YPixelPoint to, const uint32_t& colour) {
        const YPixelRect clip = target.ClipRect();
        if (!ClipLineToRect(clip, from, to)) return;
        const uint8_t* c = reinterpret_cast<const uint8_t*>(&colour);
        // Both ends lie inside the clip now, so the differences fit in int32.
        int32_t x = from.x, y = from.y;
        const int32_t dx = to.x - x, dy = to.y - y;
        const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        const int32_t sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
        if (adx > ady) {
            WalkMajorAxis(x, y, to.x, adx, ady, sx, sy != 0 ? sy : 1, [&](int64_t u, int64_t v, uint32_t coverage) {
                PlotClipped<M>(target, clip, u, v, c, coverage);
            });
        } else if (y != to.y) {
            WalkMajorAxis(y, x, to.y, ady, adx, sy, sx != 0 ? sx : 1, [&](int64_t u, int64_t v, uint32_t coverage) {
                PlotClipped<M>(target, clip, v, u, c, coverage);
            });
        }
        PlotClipped<M>(target, clip, x, y, c, 255);
    }
};

// ---- Float line ----

/// One sample spread over the 2 x 2 pixels around it.
template <BlendMode M>
inline void Splat(YBitmap& target, const YPixelRect& clip, double px, double py, const uint8_t* colour) {
    const auto ix = static_cast<int32_t>(px), iy = static_cast<int32_t>(py);
    const int32_t fx = std::clamp(static_cast<int32_t>((px - ix) * 255.0), 0, 255);
    const int32_t fy = std::clamp(static_cast<int32_t>((py - iy) * 255.0), 0, 255);
    const int32_t weights[4] = {(fx + 1) * fy, (fx + 1) * (255 - fy), (256 - fx) * fy, (256 - fx) * (255 - fy)};
    const int64_t xs[4] = {int64_t{ix} + 1, int64_t{ix} + 1, ix, ix};
    const int64_t ys[4] = {int64_t{iy} + 1, iy, int64_t{iy} + 1, iy};
    for (int i = 0; i < 4; ++i) {
        const auto coverage = static_cast<uint32_t>(weights[i] >> 8);
        if (coverage != 0) PlotClipped<M>(target, clip, xs[i], ys[i], colour, coverage);
    }
}

/// The single-precision 1.2e-38 widened: the walks' end tolerance.
inline constexpr double kWalkTolerance = static_cast<double>(1.2e-38f);

template <BlendMode M>
struct FloatLine {
    static void Run(YBitmap& target, YPointF& from, YPointF& to, const uint32_t& colour) {
        if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y)) return;
        const YPixelRect clip = target.ClipRect();
        const YRectF rect{static_cast<double>(clip.left), static_cast<double>(clip.top), static_cast<double>(clip.right),
                          static_cast<double>(clip.bottom)};
        if (!ClipLineF(rect, from, to)) return;
        // Far-off ends can leave rounding noise or infinities in the cut; the samples must be
        // convertible to int32.
        constexpr double kLimit = 1073741824.0;
        for (const double v : {from.x, from.y, to.x, to.y})
            if (!(v > -kLimit && v < kLimit)) return;
        const uint8_t* c = reinterpret_cast<const uint8_t*>(&colour);
        const double dx = to.x - from.x, dy = to.y - from.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        double ux = 1.0, uy = 0.0;
        if (len != 0) {
            const double inverse = 1.0 / len;
            ux = dx * inverse;
            uy = dy * inverse;
        }
        if (len != 0 && std::fabs(ux) < 0.001) {
            YPointF p = from;
            double stepX = ux, stepY = uy, limit = to.y;
            if (from.y > to.y) {
                p = to;
                stepX = -ux;
                stepY = -uy;
                limit = from.y;
            }
            while (p.y <= limit + kWalkTolerance) {
                Splat<M>(target, clip, p.x, p.y, c);
                p.x += stepX;
                p.y += stepY;
            }
            return;
        }
        YPointF p = from;
        while (p.x <= to.x + kWalkTolerance) {
            Splat<M>(target, clip, p.x, p.y, c);
            p.x += ux;
            p.y += uy;
        }
    }
};

// ---- Polygon spans ----

/// An edge on the active list: its record and its x on the current row in 16.16, in 64 bits.
struct ActiveEdge {
    int64_t x;
    const PolygonEdge* edge;
};

/// x of the edge on row y in 16.16, recomputed from the endpoints (exact on both end rows).
inline int64_t EdgeXAt(const PolygonEdge& e, int64_t y) {
    const int64_t dx = int64_t{e.bottomX} - e.topX, rows = y - e.topY, height = int64_t{e.bottomY} - e.topY;
    if (dx >= -65535 && dx <= 65535 && rows <= INT32_MAX) return int64_t{e.topX} * 65536 + dx * rows * 65536 / height;
    return int64_t{e.topX} * 65536 + static_cast<int64_t>(static_cast<__int128>(dx) * rows * 65536 / height);
}

/// The scan conversion shared by every mode; `paint` gets each row's spans, already clipped.
template <class Paint>
void ScanEdges(const YPixelRect& clip, AlignedArray<PolygonEdge>& edges, Paint&& paint) {
    const int32_t count = edges.Count();
    if (count <= 0) return;
    SortEdgesByStartRow(edges);
    if (clip.IsEmpty()) return;
    const PolygonEdge* list = edges.Items();
    std::vector<ActiveEdge> active;
    int32_t next = 0;
    int64_t y = list[0].topY;
    while (true) {
        // Rows above the clip are never painted: jump to the clip's top at once.
        if (y < clip.top) y = clip.top;
        if (y > clip.bottom) break;
        std::erase_if(active, [y](const ActiveEdge& a) { return a.edge->bottomY < y; });
        for (; next < count && list[next].topY <= y; ++next)
            if (list[next].bottomY >= y) active.push_back({0, &list[next]});
        if (active.empty()) {
            if (next >= count) break;
            y = list[next].topY;  // a further path below an empty row
            continue;
        }
        for (ActiveEdge& a : active) a.x = EdgeXAt(*a.edge, y);
        // Insertion keeps the sort stable without allocating: already active edges stay ahead
        // of the new ones where x is equal, and the list is nearly in order from the row above.
        for (std::size_t i = 1; i < active.size(); ++i) {
            const ActiveEdge moving = active[i];
            std::size_t j = i;
            for (; j > 0 && active[j - 1].x > moving.x; --j) active[j] = active[j - 1];
            active[j] = moving;
        }
        const auto weight = [y](const PolygonEdge& e) {
            return (y > e.topY && y < e.bottomY) ? 2 * e.direction : e.direction;
        };
        int64_t leftBound = clip.left;
        const auto n = static_cast<int32_t>(active.size());
        for (int32_t k = 0; k < n;) {
            const int64_t start = std::max(leftBound, (active[k].x + 65535) >> 16);
            leftBound = start;
            if (start > clip.right) break;
            int64_t sum = weight(*active[k].edge);
            int32_t c = k;
            while (sum != 0 && ++c < n) sum += weight(*active[c].edge);
            if (c >= n) break;  // a path that does not close: the rest of the row stays as it is
            int64_t end = active[c].x >> 16;
            if (end >= clip.left) {
                end = std::max(std::min<int64_t>(end, clip.right), start);
                paint(static_cast<int32_t>(y), static_cast<int32_t>(start), static_cast<int32_t>(end));
                leftBound = end + 1;
            }
            k = c + 1;
        }
        ++y;
    }
}

template <BlendMode M>
struct EdgeSpans {
    static void Run(YBitmap& target, AlignedArray<PolygonEdge>& edges, const uint32_t& colour) {
        const uint8_t* c = reinterpret_cast<const uint8_t*>(&colour);
        const uint32_t a = blend::CoverageAlpha(c[3], 255);
        ScanEdges(target.ClipRect(), edges, [&](int32_t y, int32_t first, int32_t last) {
            ColourRun<M>(target.Row(y) + first, int64_t{last} - first + 1, colour, a);
        });
    }
};

// ---- Circles ----

/// Whether the square around the centre can be drawn at all: radius 0 to 46340 and its four
/// sides inside int32.
inline bool CircleInRange(YPixelPoint centre, int32_t r) {
    if (r < 0 || r > 46340) return false;
    const auto inside = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    return inside(int64_t{centre.x} - r) && inside(int64_t{centre.x} + r) && inside(int64_t{centre.y} - r) &&
           inside(int64_t{centre.y} + r);
}

inline bool CircleMissesClip(const YPixelRect& clip, YPixelPoint centre, int32_t r) {
    return int64_t{centre.x} - r > clip.right || int64_t{centre.x} + r < clip.left ||
           int64_t{centre.y} - r > clip.bottom || int64_t{centre.y} + r < clip.top;
}

/// One step of the anti-aliased arc of radius r (1 or more): k is the distance, in whole pixels
/// from the centre, of the first pixel beyond the arc at offset i along the other axis, and
/// `coverage` that pixel's share (its inner neighbour has the rest). Single precision throughout,
/// the product formed in 64 bits.
inline void ArcStepAt(int64_t r, int64_t i, int64_t& k, uint32_t& coverage) {
    const float height = std::sqrt(static_cast<float>((r + i) * (r - i)));
    k = static_cast<int64_t>(height + 1.0f);
    const float f = std::fabs(static_cast<float>(k) - height);
    float scaled = f * -255.0f;
    scaled = scaled + 255.0f;
    coverage = static_cast<uint32_t>(static_cast<int32_t>(scaled));
}

/// The last step of the arc of radius r (1 or more): the first i with i + 1 >= k. k never grows
/// with i, so the steps before it are exactly the ordinary ones.
inline int64_t FinalArcStep(int64_t r) {
    int64_t low = 1, high = r;  // k(r) is 1: the step r is always final
    while (low < high) {
        const int64_t mid = low + (high - low) / 2;
        int64_t k;
        uint32_t c;
        ArcStepAt(r, mid, k, c);
        if (mid + 1 >= k) high = mid;
        else low = mid + 1;
    }
    return low;
}

/// The arc pixels of steps `from` to `to` (cut to 1 .. final) of the eight octants of radius r,
/// as offsets from the centre with their coverages: per step the outer pixels (i, k) of the
/// octants next to the horizontal axis, mirrored (k, i), then the inner ones (i, k - 1) and
/// (k - 1, i); the final step gives only what no step before gave. The four axis pixels are the
/// caller's. Each pixel is visited once over all steps.
template <class Visit>
void ArcOctants(int64_t r, int64_t from, int64_t to, int64_t final, Visit&& visit) {
    from = std::max<int64_t>(from, 1);
    to = std::min(to, final);
    for (int64_t i = from; i <= to; ++i) {
        int64_t k;
        uint32_t c;
        ArcStepAt(r, i, k, c);
        const uint32_t inner = 255 - c;
        if (i < final) {
            visit(i, k, c), visit(i, -k, c), visit(-i, k, c), visit(-i, -k, c);
            visit(k, i, c), visit(k, -i, c), visit(-k, i, c), visit(-k, -i, c);
            visit(i, k - 1, inner), visit(i, -k + 1, inner), visit(-i, k - 1, inner), visit(-i, -k + 1, inner);
            visit(k - 1, i, inner), visit(k - 1, -i, inner), visit(-k + 1, i, inner), visit(-k + 1, -i, inner);
            continue;
        }
        if (i < k) {
            visit(i, k, c), visit(i, -k, c), visit(-i, k, c), visit(-i, -k, c);
            visit(k, i, c), visit(k, -i, c), visit(-k, i, c), visit(-k, -i, c);
            visit(i, k - 1, inner), visit(i, -k + 1, inner), visit(-i, k - 1, inner), visit(-i, -k + 1, inner);
            continue;
        }
        // Where a rounded square root makes k fall by two at the last step, its outer pixels are
        // the step before's inner ones: they are left out.
        int64_t previous = -1;
        uint32_t unused;
        if (i > 1) ArcStepAt(r, i - 1, previous, unused);
        if (!(previous - 1 == i && k == i - 1)) visit(i, k, c), visit(i, -k, c), visit(-i, k, c), visit(-i, -k, c);
    }
}

/// The outline's visits as offsets from the centre with their coverages, in drawing order. Each
/// pixel is visited once: radius 0 gives the centre alone.
template <class Visit>
void CircleOutline(int32_t r, Visit&& visit) {
    if (r == 0) {
        visit(0, 0, 255u);
        return;
    }
    visit(0, r, 255u);
    visit(0, -r, 255u);
    visit(r, 0, 255u);
    visit(-r, 0, 255u);
    const auto narrow = [&](int64_t u, int64_t v, uint32_t c) {
        visit(static_cast<int32_t>(u), static_cast<int32_t>(v), c);
    };
    ArcOctants(r, 1, r, FinalArcStep(r), narrow);
}

template <BlendMode M>
struct CircleLoop {
    static void Run(YBitmap& target, YPixelPoint centre, int32_t r, const uint32_t& colour) {
        const YPixelRect clip = target.ClipRect();
        if (!CircleInRange(centre, r) || CircleMissesClip(clip, centre, r)) return;
        const uint8_t* c = reinterpret_cast<const uint8_t*>(&colour);
        CircleOutline(r, [&](int32_t u, int32_t v, uint32_t coverage) {
            PlotClipped<M>(target, clip, int64_t{centre.x} + u, int64_t{centre.y} + v, c, coverage);
        });
    }
};

/// Coverage of the disc's pixel at offsets (u, v), in single precision as the rim tables expect.
inline uint32_t DiscCoverage(int32_t r, int64_t u, int64_t v) {
    const float distance = std::sqrt(static_cast<float>(u * u + v * v));
    float c = static_cast<float>(r) - distance;
    c = c + 1.0f;
    c = std::max(std::min(c, 1.0f), 0.0f);
    return static_cast<uint32_t>(std::nearbyint(c * 255.0f));
}

/// Half width of the disc's row v.
inline int32_t DiscHalfWidth(double r2, int64_t v) {
    const double offset = static_cast<double>(static_cast<float>(v < 0 ? -v : v)) - 0.5;
    const auto difference = static_cast<float>(r2 - offset * offset);
    if (difference < 0) return -1;
    return static_cast<int32_t>(std::sqrt(difference) + 0.5f);
}

template <BlendMode M>
struct FillCircleLoop {
    static void Run(YBitmap& target, YPixelPoint centre, int32_t r, const uint32_t& colour) {
        const YPixelRect clip = target.ClipRect();
        if (!CircleInRange(centre, r) || CircleMissesClip(clip, centre, r)) return;
        const uint8_t* c = reinterpret_cast<const uint8_t*>(&colour);
        const auto r2 = static_cast<double>(r * r);
        const int64_t first = std::max<int64_t>(-r, int64_t{clip.top} - centre.y);
        const int64_t last = std::min<int64_t>(r, int64_t{clip.bottom} - centre.y);
        for (int64_t v = first; v <= last; ++v) {
            const int32_t h = DiscHalfWidth(r2, v);
            if (h < 0) continue;
            const int64_t a = std::max<int64_t>(-h, int64_t{clip.left} - centre.x);
            const int64_t b = std::min<int64_t>(h, int64_t{clip.right} - centre.x);
            if (a > b) continue;
            uint8_t* row = reinterpret_cast<uint8_t*>(target.Row(static_cast<int32_t>(centre.y + v)));
            uint8_t* at = row + 4 * (centre.x + a);
            const bool full = v == last || (v == first && first < 0);
            if (full) {
                for (int64_t u = a; u <= b; ++u, at += 4) BlendColor<M>(at, c, DiscCoverage(r, u, v));
                continue;
            }
            BlendColor<M>(at, c, DiscCoverage(r, a, v));
            if (b > a) {
                const uint32_t alpha = blend::CoverageAlpha(c[3], 255);
                at += 4;
                for (int64_t u = a + 1; u < b; ++u, at += 4) BlendRule<M>::Apply(at, c, alpha);
                BlendColor<M>(at, c, DiscCoverage(r, b, v));
            }
        }
    }
};

// ---- Tables ----

struct LineKernels {
    IntegerLineKernel line;
    FloatLineKernel lineF;
};

struct AreaKernels {
    SpanFillKernel spans;
    CircleKernel circle;
    CircleKernel fillCircle;
};

template <int32_t First, std::size_t... I>
constexpr std::array<LineKernels, sizeof...(I)> LineKernelsFrom(std::index_sequence<I...>) {
    return {LineKernels{&IntegerLine<static_cast<BlendMode>(First + I)>::Run,
                        &FloatLine<static_cast<BlendMode>(First + I)>::Run}...};
}

template <int32_t First, std::size_t... I>
constexpr std::array<AreaKernels, sizeof...(I)> AreaKernelsFrom(std::index_sequence<I...>) {
    return {AreaKernels{&EdgeSpans<static_cast<BlendMode>(First + I)>::Run,
                        &CircleLoop<static_cast<BlendMode>(First + I)>::Run,
                        &FillCircleLoop<static_cast<BlendMode>(First + I)>::Run}...};
}

constexpr int32_t kFirstHighMode = 14;
extern const std::array<LineKernels, kFirstHighMode - 1> kLowLineKernels;
extern const std::array<LineKernels, kBlendModeCount - kFirstHighMode> kHighLineKernels;
extern const std::array<AreaKernels, kFirstHighMode - 1> kLowAreaKernels;
extern const std::array<AreaKernels, kBlendModeCount - kFirstHighMode> kHighAreaKernels;

}  // namespace shape_detail

}  // namespace veltrane::inline graphics
