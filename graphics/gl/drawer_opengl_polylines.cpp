// The OpenGL drawer's polylines through points of doubles and its graphs: thin lines as line
// strips, thick ones as a solid core between two one-pixel fringes that fade to clear, graphs as
// one triangle strip down to the base line or between two curves.
#include <algorithm>
#include <cmath>

#include "core/base/exception.h"
#include "graphics/colour/graph_fill_colors.h"
#include "graphics/gl/drawer_opengl.h"
#include "graphics/gl/gl_api.h"
#include "kernels/kernels.h"

namespace veltrane::inline graphics {

namespace {

/// Bytes R, G, B, A of a colour 0xAARRGGBB, with the alpha given.
void PutColour(uint8_t* at, uint32_t colour, uint8_t alpha) {
    // Stored byte by byte, so the order in memory is the one GL reads on any machine. The alpha
    // held in the colour itself is ignored; callers pass the one they want.
    at[0] = static_cast<uint8_t>(colour >> 16);
    at[1] = static_cast<uint8_t>(colour >> 8);
    at[2] = static_cast<uint8_t>(colour);
    at[3] = alpha;
}

void PutFloats(std::vector<float>& array, size_t vertex, double x, double y) {
    array[vertex * 2] = static_cast<float>(x);
    array[vertex * 2 + 1] = static_cast<float>(y);
}

}  // namespace

// Leaves one normal per point in normals_, scaled to the length. At least two points are needed,
// since entry 0 is copied from entry 1; the callers return earlier for fewer.
void YDrawerOpenGL::ComputePolylineNormals(const SmallArray16& points, double length) {
    namespace k = veltrane::kernels;
    const int32_t n = points.Count();
    normals_.resize(static_cast<size_t>(n) * 2);
    double* N = normals_.data();
    // Entry i holds the segment that ends at point i. No segment ends at point 0, so it borrows
    // the first one below.
    for (int32_t i = 1; i < n; ++i) {
        N[2 * i] = points[i].x - points[i - 1].x;
        N[2 * i + 1] = points[i].y - points[i - 1].y;
    }
    k::NormalizeVectors2D(N + 2, N + 2, n - 1);
    N[0] = N[2];
    N[1] = N[3];
    k::PerpendicularVectors2D(N, N, n);
    // Works in place because i goes upwards: entry i + 1 is still the plain normal of the next
    // segment when it is read. Normals (0, 1) and (1, 0) add up to (1, 1), scaled back to unit
    // length afterwards. The last point keeps the normal of its own segment.
    for (int32_t i = 1; i <= n - 2; ++i) {
        const double sx = N[2 * i] + N[2 * i + 2], sy = N[2 * i + 1] + N[2 * i + 3];
        if (std::fabs(sx) + std::fabs(sy) > 0.5) {  // else the path doubles back: keep the first normal
            N[2 * i] = sx;
            N[2 * i + 1] = sy;
        }
    }
    if (n > 2) k::NormalizeVectors2D(N + 2, N + 2, n - 2);
    if (std::fabs(length - 1.0) >= 1e-10) {
        for (double& v : normals_) v *= length;
    }
}

void YDrawerOpenGL::VerticesOf(const SmallArray16& points, const YPixelPoint& offset) {
    vertices_.resize(static_cast<size_t>(points.Count()) * 2);
    for (int32_t i = 0; i < points.Count(); ++i) {
        PutFloats(vertices_, static_cast<size_t>(i), points[i].x + offset.x, points[i].y + offset.y);
    }
}

// The caller fills colours_ with four bytes for each vertex and enables GL_COLOR_ARRAY first. GL
// gets pointers into the vectors, so neither may be resized between these calls and the draw.
void YDrawerOpenGL::DrawColouredStrip(const std::vector<float>& array, int32_t count) {
    glVertexPointer(2, GL_FLOAT, 0, array.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours_.data());
    DrawArrays(GL_TRIANGLE_STRIP, 0, count);
}

void YDrawerOpenGL::PolyLineF(const SmallArray16& points, const LinePaint& paint, const YPixelPoint& offset) {
    ExceptionGuard("YDrawerOpenGL::PolyLineF", [&] {
        const int32_t n = points.Count();
        if (n < 2) return;  // two points draw their segment, as in the software drawer
        BeginImmediate();
        if (paint.width <= 1) {
            SetGLColour(paint.colour);
            SetGLBlendMode(paint.mode);
            glLineWidth(1);
            VerticesOf(points, offset);
            glVertexPointer(2, GL_FLOAT, 0, vertices_.data());
            DrawArrays(GL_LINE_STRIP, 0, n);
            return;
        }
        SetGLBlendMode(paint.mode);
        // For a width of 5 the core reaches 2 pixels to each side of the path, and f = 1.5 takes
        // the fringe from there out to 3. The width is above 1 here, so h is positive and the
        // division below holds.
        const double h = paint.width * 0.5 - 0.5;
        ComputePolylineNormals(points, h);
        const double f = (1 + h) / h;
        const size_t count = static_cast<size_t>(n) * 2;
        vertices_.resize(count * 2);
        colours_.resize(count * 4);
        // Even vertices lie on the clear outer edge and odd ones on the core's edge. Both sides of
        // the line share this pattern, so the colours are filled once.
        for (size_t i = 0; i < count; ++i) PutColour(&colours_[i * 4], paint.colour, (i & 1) ? paint.colour >> 24 : 0);
        glEnableClientState(GL_COLOR_ARRAY);
        for (const double side : {1.0, -1.0}) {
            for (int32_t i = 0; i < n; ++i) {
                const double x = points[i].x + offset.x, y = points[i].y + offset.y;
                const double nx = normals_[2 * i] * side, ny = normals_[2 * i + 1] * side;
                PutFloats(vertices_, 2 * i, x + nx * f, y + ny * f);
                PutFloats(vertices_, 2 * i + 1, x + nx, y + ny);
            }
            DrawColouredStrip(vertices_, static_cast<int32_t>(count));
        }
        glDisableClientState(GL_COLOR_ARRAY);
        // The core's edges are the very points where the fringes have full alpha, so the three
        // strips meet without a gap.
        for (int32_t i = 0; i < n; ++i) {
            const double x = points[i].x + offset.x, y = points[i].y + offset.y;
            PutFloats(vertices_, 2 * i, x + normals_[2 * i], y + normals_[2 * i + 1]);
            PutFloats(vertices_, 2 * i + 1, x - normals_[2 * i], y - normals_[2 * i + 1]);
        }
        // Set again because GL leaves the current colour undefined after a draw with the colour
        // array enabled.
        SetGLColour(paint.colour);
        glVertexPointer(2, GL_FLOAT, 0, vertices_.data());
        DrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(count));
    });
}

void YDrawerOpenGL::PaintHorizontalPolyLine(const SmallArray16& points, const LinePaint& paint,
                                            const YPixelPoint& offset) {
    if (paint.width <= 1) {
        PolyLineF(points, paint, offset);
        return;
    }
    ExceptionGuard("YDrawerOpenGL::PaintHorizontalPolyLine", [&] {
        const int32_t n = points.Count();
        if (n < 2) return;
        BeginImmediate();
        SetGLColour(paint.colour);
        SetGLBlendMode(paint.mode);
        // The band is measured straight up and down instead of along the normal: a width of 3
        // gives one pixel above and one below each point.
        const float h = static_cast<float>(paint.width) * 0.5f - 0.5f;
        const size_t count = static_cast<size_t>(n) * 2;
        vertices_.resize(count * 2);
        for (int32_t i = 0; i < n; ++i) {
            const double x = points[i].x + offset.x, y = points[i].y + offset.y;
            PutFloats(vertices_, 2 * i, x, y - h);
            PutFloats(vertices_, 2 * i + 1, x, y + h);
        }
        // One point per pixel column: the bands are joined across steep slopes, width - 1 passes
        // in turn backwards and forwards (fmin and fmax pass over a NaN neighbour).
        if (points[1].x == points[0].x + 1) {
            float* v = vertices_.data();
            // Each point takes four floats, x and y of the top and then x and y of the bottom,
            // hence the offsets 1 and 3.
            auto top = [v](int32_t k) -> float& { return v[4 * k + 1]; };
            auto bottom = [v](int32_t k) -> float& { return v[4 * k + 3]; };
            // Width 3 makes two passes. Bands 9..11 and 19..21 side by side become 9..11 and 9..21
            // after the first, and both 9..21 after the second.
            for (int32_t pass = 0; pass < paint.width - 1; ++pass) {
                if (pass % 2 == 0) {
                    // Runs towards the start so that column k - 1 is still unchanged when it is
                    // read. In the other direction one extreme would spread along the whole line
                    // in a single pass instead of by one column.
                    for (int32_t k = n - 1; k >= 1; --k) {
                        const float a = top(k - 1), b = bottom(k - 1);
                        top(k) = std::fmin(top(k), std::fmin(a, b));
                        bottom(k) = std::fmax(bottom(k), std::fmax(a, b));
                    }
                } else {
                    for (int32_t k = 0; k <= n - 2; ++k) {
                        const float a = top(k + 1), b = bottom(k + 1);
                        top(k) = std::fmin(top(k), std::fmin(a, b));
                        bottom(k) = std::fmax(bottom(k), std::fmax(a, b));
                    }
                }
            }
        }
        ComputePolylineNormals(points, 1.0);
        // The fringes go into a second array because the band in vertices_ is still needed, both
        // for the other fringe and for the core drawn last.
        vertices2_.resize(count * 2);
        colours_.resize(count * 4);
        for (size_t i = 0; i < count; ++i) PutColour(&colours_[i * 4], paint.colour, (i & 1) ? 0 : paint.colour >> 24);
        glEnableClientState(GL_COLOR_ARRAY);
        for (const int32_t edge : {0, 1}) {  // the upper fringe, then the lower one
            const double side = edge == 0 ? -1.0 : 1.0;
            for (int32_t i = 0; i < n; ++i) {
                // Edge 0 picks the top vertex of the point and edge 1 the bottom one. Here the
                // even vertices carry the full alpha and the odd ones are clear, the reverse of
                // PolyLineF.
                const double x = vertices_[4 * i + 2 * edge], y = vertices_[4 * i + 2 * edge + 1];
                PutFloats(vertices2_, 2 * i, x, y);
                PutFloats(vertices2_, 2 * i + 1, x + side * normals_[2 * i], y + side * normals_[2 * i + 1]);
            }
            DrawColouredStrip(vertices2_, static_cast<int32_t>(count));
        }
        glDisableClientState(GL_COLOR_ARRAY);
        SetGLColour(paint.colour);
        glVertexPointer(2, GL_FLOAT, 0, vertices_.data());
        DrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(count));
    });
}

void YDrawerOpenGL::PaintHorizontalGraph(SmallArray16& points, int32_t baseline, const GraphFillColors& colours,
                                         BlendMode mode, const YPixelPoint& offset) {
    ExceptionGuard("YDrawerOpenGL::PaintHorizontalGraph", [&] {
        const int32_t n = points.Count();
        if (n < 2) return;
        BeginImmediate();
        SetGLColour(colours.GetBaseColor(0.0));
        SetGLBlendMode(mode);
        // Added in 64 bits, so a base line near the end of the int32 range does not overflow with
        // the offset.
        const float base = static_cast<float>(static_cast<int64_t>(baseline) + offset.y);
        const size_t count = static_cast<size_t>(n) * 2;
        vertices_.resize(count * 2);
        colours_.resize(count * 4);
        const bool uniform = colours.IsUniform();
        // Positions run from 0 to (n - 1) / n: four points take their colours at 0, 0.25, 0.5 and
        // 0.75.
        const float step = 1.0f / static_cast<float>(n);
        for (int32_t i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) * step;
            const double x = points[i].x + offset.x;
            PutFloats(vertices_, 2 * i, x, points[i].y + offset.y);
            PutFloats(vertices_, 2 * i + 1, x, base);
            const uint32_t curve = colours.GetCurveColor(t);
            // The base line takes the base colour at the same position (or the curve's, uniform).
            const uint32_t below = uniform ? curve : colours.GetBaseColor(t);
            // Eight bytes per point, four for the vertex on the curve and four for the one on the
            // base line, in the order in which the vertices were put.
            PutColour(&colours_[8 * static_cast<size_t>(i)], curve, static_cast<uint8_t>(curve >> 24));
            PutColour(&colours_[8 * static_cast<size_t>(i) + 4], below, static_cast<uint8_t>(below >> 24));
        }
        glEnableClientState(GL_COLOR_ARRAY);
        DrawColouredStrip(vertices_, static_cast<int32_t>(count));
        glDisableClientState(GL_COLOR_ARRAY);
    });
}

void YDrawerOpenGL::PaintHorizontalIntervalGraph(SmallArray16& upper, const SmallArray16& lower, uint32_t colour,
                                                 BlendMode mode, const YPixelPoint& offset) {
    ExceptionGuard("YDrawerOpenGL::PaintHorizontalIntervalGraph", [&] {
        const int32_t n = std::min(upper.Count(), lower.Count());  // pairs only as far as both go
        if (n < 2) return;
        BeginImmediate();
        SetGLColour(colour);
        SetGLBlendMode(mode);
        vertices_.resize(static_cast<size_t>(n) * 4);
        // Points are paired by index, not by x, and each keeps its own x, so the strip has upright
        // edges only where the two curves share their positions.
        for (int32_t i = 0; i < n; ++i) {
            PutFloats(vertices_, 2 * i, upper[i].x + offset.x, upper[i].y + offset.y);
            PutFloats(vertices_, 2 * i + 1, lower[i].x + offset.x, lower[i].y + offset.y);
        }
        glVertexPointer(2, GL_FLOAT, 0, vertices_.data());
        DrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
    });
}

}  // namespace veltrane::inline graphics
