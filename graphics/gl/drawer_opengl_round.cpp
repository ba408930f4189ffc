// The OpenGL drawer's round rectangles and circles: outlines as line loops through a quarter-circle
// table, small fills from anti-aliased masks made once per radius, large fills as geometry.
#include <algorithm>
#include <cmath>

#include "core/base/exception.h"
#include "graphics/gl/drawer_opengl.h"
#include "graphics/gl/gl_api.h"

namespace veltrane::inline graphics {

namespace {

// The largest radius drawn from a mask. Radius r uses entry r - 1 of cornerMasks_ or circleMasks_,
// so both need at least this many entries.
constexpr int32_t kMaskRadii = 64;

/// The rectangle in order and the radius that fits it: at most half of its width and height.
int32_t FittedRadius(YPixelRect& rect, int32_t radius) {
    if (rect.right < rect.left) std::swap(rect.left, rect.right);
    if (rect.bottom < rect.top) std::swap(rect.top, rect.bottom);
    // A side of 10 pixels allows a radius of 4, as does one of 9. This keeps left + radius from
    // passing right - radius, on which the strips and outlines below rely. A side of 1 gives 0,
    // and a negative radius stays negative; callers treat both as no rounding.
    const int64_t side = std::min(int64_t{rect.right} - rect.left + 1, int64_t{rect.bottom} - rect.top + 1);
    return static_cast<int32_t>(std::min<int64_t>(radius, (side - 1) / 2));
}

/// Points of one quarter circle of the radius: one per pixel of radius, up to the cap.
int32_t ArcCount(int32_t radius) { return std::min(radius, YDrawerOpenGL::kMaxArcPoints); }

}  // namespace

// Fills arcA_ and arcB_ with the points strictly inside the quarter; callers add its ends
// themselves. Two points lie at 30 and 60 degrees. For a radius of 10 the first is (5, 8.66) from
// the centre, or in offset form (1.34, 5) from the sides of the corner's box.
void YDrawerOpenGL::MakeQuarterArc(double radius, int32_t count, bool offsetForm) {
    arcA_.resize(static_cast<size_t>(count));
    arcB_.resize(static_cast<size_t>(count));
    const double step = (M_PI / 2) / (count + 1);
    for (int32_t i = 0; i < count; ++i) {
        const double theta = (i + 1) * step;
        const double s = std::sin(theta) * radius, c = std::cos(theta) * radius;
        if (offsetForm) {
            arcA_[i] = radius - c;
            arcB_[i] = radius - s;
        } else {
            arcA_[i] = s;
            arcB_[i] = c;
        }
    }
}

void YDrawerOpenGL::RoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::RoundRectangle", [&] {
        // In order, with a radius that fits, as the software outline: the loop never crosses itself.
        YPixelRect box = rect;
        const int32_t n = FittedRadius(box, radius);
        if (n < 1) {
            Rectangle(box, colour, mode);
            return;
        }
        BeginImmediate();
        SetGLColour(colour);
        SetGLBlendMode(mode);
        glLineWidth(1);
        const int32_t count = ArcCount(n);
        MakeQuarterArc(n, count, true);
        const double l = box.left, t = box.top, r = box.right, b = box.bottom;
        vertices_.clear();
        auto add = [this](double x, double y) { PushVertex(x, y); };
        // The loop runs along the top, down the right side, back along the bottom and up the left.
        // arcA_ grows while arcB_ shrinks, so swapping their roles at each corner keeps the points
        // in order. GL_LINE_LOOP joins the last to the first.
        add(l + n, t);
        add(r - n, t);
        for (int32_t i = 0; i < count; ++i) add(r - arcB_[i], t + arcA_[i]);
        add(r, t + n);
        add(r, b - n);
        for (int32_t i = 0; i < count; ++i) add(r - arcA_[i], b - arcB_[i]);
        add(r - n, b);
        add(l + n, b);
        for (int32_t i = 0; i < count; ++i) add(l + arcB_[i], b - arcA_[i]);
        add(l, b - n);
        add(l, t + n);
        for (int32_t i = 0; i < count; ++i) add(l + arcA_[i], t + arcB_[i]);
        glVertexPointer(2, GL_FLOAT, 0, vertices_.data());
        DrawArrays(GL_LINE_LOOP, 0, static_cast<GLsizei>(vertices_.size() / 2));
    });
}

void YDrawerOpenGL::FillRoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::FillRoundRectangle", [&] {
        YPixelRect box = rect;
        const int32_t n = FittedRadius(box, radius);
        if (n < 1) {
            FillRectangle(box, colour, mode);
            return;
        }
        const int32_t l = box.left, t = box.top, r = box.right, b = box.bottom;
        if (n <= kMaskRadii) {
            YAlphaMask& corners = cornerMasks_[n - 1];
            // A width of 0 marks a mask not made yet. It is drawn once at full coverage, and the
            // colour comes in only when it is painted, so one mask serves all colours.
            if (corners.Width() == 0) {
                corners.SetSize({2 * n, 2 * n});
                corners.Fill(0);
                corners.FillRoundRect({0, 0, 2 * n - 1, 2 * n - 1}, n, 255);
            }
            // Each corner takes its own quarter of the mask: for a radius of 4 the mask is 8 by 8
            // and the lower right quarter starts at (4, 4). The four come one after another as
            // they share a texture and can be held back together.
            AlphaMask({l, t, l + n - 1, t + n - 1}, corners, {0, 0}, colour, mode);
            AlphaMask({l, b - n + 1, l + n - 1, b}, corners, {0, n}, colour, mode);
            AlphaMask({r - n + 1, t, r, t + n - 1}, corners, {n, 0}, colour, mode);
            AlphaMask({r - n + 1, b - n + 1, r, b}, corners, {n, n}, colour, mode);
            // The three rectangles and the corners never overlap, so a translucent colour is not
            // blended twice. For 0..9 with radius 4, the top is columns 4..5 of rows 0..3 and the
            // middle is rows 4..5 at full width.
            YPixelRect top{l + n, t, r - n, t + n - 1}, bottom{l + n, b - n + 1, r - n, b}, middle{l, t + n, r, b - n};
            FillRectangle(top, colour, mode);
            FillRectangle(bottom, colour, mode);
            FillRectangle(middle, colour, mode);
            return;
        }
        BeginImmediate();
        SetGLColour(colour);
        SetGLBlendMode(mode);
        const int32_t count = ArcCount(n);
        MakeQuarterArc(n, count, true);
        // Moved out by half a pixel so that the fill covers the border pixels whole, where the
        // outline runs through their centres.
        const double lo = l - 0.5, to = t - 0.5, ro = r + 0.5, bo = b + 0.5;
        vertices_.clear();
        auto add = [this](double x, double y) { PushVertex(x, y); };
        add(lo, to + n);
        add(lo, bo - n);
        // Each step adds an upper and a lower vertex at the same x, moving from left to right, so
        // the strip fills the shape in upright slices.
        for (int32_t i = 0; i < count; ++i) {
            add(lo + arcA_[i], to + arcB_[i]);
            add(lo + arcA_[i], bo - arcB_[i]);
        }
        for (int32_t i = 0; i < count; ++i) {
            add(ro - arcB_[i], to + arcA_[i]);
            add(ro - arcB_[i], bo - arcA_[i]);
        }
        add(ro, to + n);
        add(ro, bo - n);
        glVertexPointer(2, GL_FLOAT, 0, vertices_.data());
        DrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(vertices_.size() / 2));
    });
}

void YDrawerOpenGL::Circle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::Circle", [&] {
        if (radius < 1) {
            SetPixel(centre, colour);
            return;
        }
        BeginImmediate();
        SetGLColour(colour);
        SetGLBlendMode(mode);
        glLineWidth(1);
        const int32_t count = ArcCount(radius);
        // Plain offsets from the centre. The quarters leave out their ends, so the top, right,
        // bottom and left points are added by hand between them.
        MakeQuarterArc(radius, count, false);
        const double cx = centre.x, cy = centre.y, n = radius;
        vertices_.clear();
        auto add = [this](double x, double y) { PushVertex(x, y); };
        add(cx, cy - n);
        for (int32_t i = 0; i < count; ++i) add(cx + arcA_[i], cy - arcB_[i]);
        add(cx + n, cy);
        for (int32_t i = 0; i < count; ++i) add(cx + arcB_[i], cy + arcA_[i]);
        add(cx, cy + n);
        for (int32_t i = 0; i < count; ++i) add(cx - arcA_[i], cy + arcB_[i]);
        add(cx - n, cy);
        for (int32_t i = 0; i < count; ++i) add(cx - arcB_[i], cy - arcA_[i]);
        glVertexPointer(2, GL_FLOAT, 0, vertices_.data());
        DrawArrays(GL_LINE_LOOP, 0, static_cast<GLsizei>(vertices_.size() / 2));
    });
}

void YDrawerOpenGL::FillCircle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::FillCircle", [&] {
        if (radius <= 0) {
            SetPixel(centre, colour);
            return;
        }
        if (radius <= kMaskRadii) {
            YAlphaMask& disc = circleMasks_[radius - 1];
            if (disc.Width() == 0) {
                // The odd size gives the disc a middle pixel: radius 3 makes 7 by 7 with its
                // centre at (3, 3), the same size as the rectangle it is painted on.
                disc.SetSize({2 * radius + 1, 2 * radius + 1});
                disc.Fill(0);
                disc.FillCircle({radius, radius}, radius, 255);
            }
            AlphaMask({centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius}, disc, {0, 0}, colour,
                      mode);
            return;
        }
        BeginImmediate();
        SetGLColour(colour);
        SetGLBlendMode(mode);
        // For radius 100 the solid part ends at 99.5 and the fringe at 100.5. Scaling an inner
        // point by grow, about 1.01, gives the outer one on the same ray.
        const double inner = radius - 0.5, outer = radius + 0.5, grow = outer / inner;
        const int32_t count = ArcCount(radius);
        MakeQuarterArc(inner, count, false);
        const double cx = centre.x, cy = centre.y;
        // The inner ring and the outer ring interleaved, each closed by its first point again.
        vertices_.clear();
        auto pair = [&](double dx, double dy, double scale) {
            PushVertex(cx + dx, cy + dy);
            PushVertex(cx + dx * scale, cy + dy * scale);
        };
        pair(0, -inner, grow);
        for (int32_t i = 0; i < count; ++i) pair(arcA_[i], -arcB_[i], grow);
        pair(inner, 0, grow);
        for (int32_t i = 0; i < count; ++i) pair(arcB_[i], arcA_[i], grow);
        pair(0, inner, grow);
        for (int32_t i = 0; i < count; ++i) pair(-arcA_[i], arcB_[i], grow);
        pair(-inner, 0, grow);
        for (int32_t i = 0; i < count; ++i) pair(-arcB_[i], -arcA_[i], grow);
        pair(0, -inner, grow);
        const GLsizei ring = static_cast<GLsizei>(vertices_.size() / 2);
        // A stride of 16 bytes, four floats, steps over the outer vertex of each pair, so the
        // polygon sees the inner ring alone. The count drops the last pair, which repeats the
        // first, as a polygon closes itself.
        glVertexPointer(2, GL_FLOAT, 16, vertices_.data());
        DrawArrays(GL_POLYGON, 0, ring / 2 - 1);
        colours_.resize(static_cast<size_t>(ring) * 4);
        const auto red = static_cast<uint8_t>(colour >> 16), green = static_cast<uint8_t>(colour >> 8),
                   blue = static_cast<uint8_t>(colour), alpha = static_cast<uint8_t>(colour >> 24);
        for (GLsizei i = 0; i < ring; ++i) {
            uint8_t* c = &colours_[static_cast<size_t>(i) * 4];
            c[0] = red;
            c[1] = green;
            c[2] = blue;
            c[3] = (i & 1) == 0 ? alpha : 0;  // the outer ring fades out
        }
        glEnableClientState(GL_COLOR_ARRAY);
        // Back to tightly packed vertices, so that the strip zigzags between the two rings; here
        // the repeated first pair is needed to close the fringe.
        glVertexPointer(2, GL_FLOAT, 0, vertices_.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours_.data());
        DrawArrays(GL_TRIANGLE_STRIP, 0, ring);
        glDisableClientState(GL_COLOR_ARRAY);
    });
}

}  // namespace veltrane::inline graphics
