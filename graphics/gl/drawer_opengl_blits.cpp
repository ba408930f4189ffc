// The OpenGL drawer's blits: one textured quad each, from the texture cache, held back with the
// quads before it of the same texture, filter and mode; arcs are fans of their own.
#include <algorithm>
#include <cmath>

#include "core/base/exception.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/gl/drawer_opengl.h"
#include "graphics/gl/gl_api.h"
#include "graphics/gl/opengl_texture.h"

namespace veltrane::inline graphics {

namespace {

// White under the given alpha: 0x80 gives 0x80FFFFFF. The alpha is widened to unsigned 32 bits
// before the shift, since 255 shifted by 24 does not fit a signed int.
uint32_t AlphaColour(uint8_t alpha) { return uint32_t{alpha} << 24 | 0xFFFFFFu; }

/// Nearest-neighbour for a sharp texture magnified in both directions, else bilinear. A blit of
/// one texel per pixel from a texture that holds the image unresampled also samples nearest: every
/// pixel centre meets a texel centre, so the pixels are the same and the driver's work is less.
int32_t FilterOf(const YOpenGLTexture& texture, bool magnifiedBoth, bool oneToOne = false) {
    // An image 100 pixels wide in a texture of 128 has a scale of 0.78125, and 0.78125 * 128 is
    // 100 again, so it counts as unresampled. An image shrunk into its texture fails the
    // comparison.
    const bool unresampled = texture.UScale() * texture.TextureWidth() == texture.ImageWidth() &&
                             texture.VScale() * texture.TextureHeight() == texture.ImageHeight();
    return (texture.IsSharp() && magnifiedBoth) || (oneToOne && unresampled) ? GL_NEAREST : GL_LINEAR;
}

// Both rectangles include their last pixel, so the + 1 can be left out on both sides. The 64-bit
// differences hold even for coordinates at opposite ends of the int32 range.
bool OneToOne(const YPixelRect& d, const YPixelRect& s) {
    return int64_t{s.right} - s.left == int64_t{d.right} - d.left &&
           int64_t{s.bottom} - s.top == int64_t{d.bottom} - d.top;
}

// Strict in both directions: a stretch along one axis alone does not count, so even a sharp
// texture is then sampled bilinearly.
bool Magnifies(const YPixelRect& d, const YPixelRect& s) {
    return int64_t{s.right} - s.left < int64_t{d.right} - d.left && int64_t{s.bottom} - s.top < int64_t{d.bottom} - d.top;
}

/// Texture coordinates per image pixel.
struct TexelScale {
    explicit TexelScale(const YOpenGLTexture& t) : su(t.UScale() / t.ImageWidth()), sv(t.VScale() / t.ImageHeight()) {}
    float U(double x) const { return static_cast<float>(x * su); }
    float V(double y) const { return static_cast<float>(y * sv); }
    double su, sv;
};

/// Cuts a one-to-one blit to the source that exists: a negative source position moves the
/// destination's start instead, the end stops at the source's extent. False when nothing remains.
bool CutToSource(int32_t& first, int32_t& last, int32_t& source, int32_t extent) {
    // With first 10, last 19, source -3 and extent 5, the start moves to 13, the source to 0 and
    // the end to 13 + 5 - 1 = 17. On false the caller's values stay as they were.
    int64_t f = first, l = last, s = source;
    if (s < 0) {
        f -= s;
        s = 0;
    }
    // A source position at or past the extent, or an extent of 0, brings the end below the start
    // here, which the next test turns away.
    l = std::min<int64_t>(l, f + extent - 1 - s);
    if (l < f) return false;
    first = static_cast<int32_t>(f);
    last = static_cast<int32_t>(l);
    source = static_cast<int32_t>(s);
    return true;
}

/// The table of arc edge points: texture fraction and position offset of octant ends.
struct OctantEnd {
    double x, y, ox, oy;
};
// Entry k is where octant k ends, going from the middle of the bottom side by the left, top and
// right sides: entry 0 is the lower left corner, entry 1 the middle of the left side. The order
// must match the octant numbers in StretchBltArc.
constexpr OctantEnd kOctantEnds[8] = {{0, 1, -0.5, 0.5}, {0, 0.5, -0.5, 0}, {0, 0, -0.5, -0.5}, {0.5, 0, 0, -0.5},
                                      {1, 0, 0.5, -0.5}, {1, 0.5, 0.5, 0},  {1, 1, 0.5, 0.5},   {0.5, 1, 0, 0.5}};

}  // namespace

void YDrawerOpenGL::PaintGLTexture(const YPixelRect& d, const YPixelRect& s, const YOpenGLTexture* texture,
                                   BlendMode mode) {
    if (texture == nullptr) return;
    // Pixel centres lie on whole coordinates and the rectangle includes its last pixel, so 10..19
    // becomes a quad from 9.5 to 19.5, ten pixels wide.
    PaintTexturedQuad({d.left - 0.5, d.top - 0.5, d.right + 0.5, d.bottom + 0.5}, s, *texture, mode, Magnifies(d, s),
                      OneToOne(d, s));
}

void YDrawerOpenGL::PaintGLTexture(const YRectF& d, const YPixelRect& s, const YOpenGLTexture* texture, BlendMode mode) {
    if (texture == nullptr) return;
    const bool magnified = d.right - d.left > s.right - s.left + 1.0 && d.bottom - d.top > s.bottom - s.top + 1.0;
    PaintTexturedQuad({d.left - 0.5, d.top - 0.5, d.right + 0.5, d.bottom + 0.5}, s, *texture, mode, magnified, false);
}

// The colour is not a parameter: the quad takes quadColour_, so each blit must set that member
// before it gets here, or it paints with the colour of the blit before.
void YDrawerOpenGL::PaintTexturedQuad(const YRectF& quad, const YPixelRect& s, const YOpenGLTexture& texture,
                                      BlendMode mode, bool magnifiedBoth, bool oneToOne) {
    ExceptionGuard("YDrawerOpenGL::PaintGLTexture", [&] {
        ApplyClip();
        const TexelScale t(texture);
        const auto l = static_cast<float>(quad.left), r = static_cast<float>(quad.right);
        const auto top = static_cast<float>(quad.top), b = static_cast<float>(quad.bottom);
        // The + 1.0 reaches the far edge of the last source pixel: a source of 0..9 spans U(0) to
        // U(10). As a double it also keeps the sum from overflowing.
        const float u0 = t.U(s.left), u1 = t.U(s.right + 1.0), v0 = t.V(s.top), v1 = t.V(s.bottom + 1.0);
        const float corners[8] = {l, top, r, top, r, b, l, b};
        const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
        const uint32_t c = quadColour_;
        QueueQuad(texture.Name(), &texture, FilterOf(texture, magnifiedBoth, oneToOne), mode, corners, uv, {c, c, c, c});
    });
}

void YDrawerOpenGL::PatBlt(const YPixelRect& rect, const YBitmap& pattern, const YPixelRect& patternRect, uint8_t alpha,
                           BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::PatBlt", [&] {
        // The texel rectangle has the size of the destination, so one pattern pixel falls on one
        // screen pixel. A destination 30 wide over a pattern 8 wide runs through it 3.75 times.
        RepeatedBlt(rect, {0, 0, rect.right - rect.left, rect.bottom - rect.top}, pattern, patternRect, alpha, mode);
    });
}

void YDrawerOpenGL::BitBlt(const YPixelRect& rect, const YBitmap& source, YPixelPoint sourcePoint, uint8_t alpha,
                           BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::BitBlt", [&] {
        YPixelRect d = rect;
        if (!CutToSource(d.left, d.right, sourcePoint.x, source.Width()) ||
            !CutToSource(d.top, d.bottom, sourcePoint.y, source.Height())) {
            return;
        }
        // Built after both cuts, so the source has exactly the size of the destination and
        // PaintGLTexture finds the blit one to one.
        YPixelRect s{sourcePoint.x, sourcePoint.y, sourcePoint.x + (d.right - d.left), sourcePoint.y + (d.bottom - d.top)};
        quadColour_ = AlphaColour(alpha);
        const YOpenGLTexture* texture = YOpenGLTexture::Get(source, s, false);
        PaintGLTexture(d, s, texture, mode);
    });
}

void YDrawerOpenGL::AlphaMask(const YPixelRect& rect, const YAlphaMask& mask, YPixelPoint maskPoint, uint32_t colour,
                              BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::AlphaMask", [&] {
        const YPixelRect clip = clip_;
        // Both rectangles include their ends, so they miss each other only when the later start is
        // past the earlier end: 10..19 against a clip from 20 is skipped, against one from 19 a
        // column remains. Leaving here spares fetching the mask's texture.
        if (std::max(rect.left, clip.left) > std::min(rect.right, clip.right) ||
            std::max(rect.top, clip.top) > std::min(rect.bottom, clip.bottom)) {
            return;
        }
        YPixelRect d = rect;
        if (!CutToSource(d.left, d.right, maskPoint.x, mask.Width()) ||
            !CutToSource(d.top, d.bottom, maskPoint.y, mask.Height())) {
            return;
        }
        const YPixelRect s{maskPoint.x, maskPoint.y, maskPoint.x + (d.right - d.left), maskPoint.y + (d.bottom - d.top)};
        quadColour_ = colour;
        PaintGLTexture(d, s, YOpenGLTexture::GetAlphaMask(mask), mode);
    });
}

void YDrawerOpenGL::StretchBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                               BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::StretchBlt", [&] {
        quadColour_ = AlphaColour(alpha);
        YPixelRect s = sourceRect;
        const YOpenGLTexture* texture = YOpenGLTexture::Get(source, s, false);
        // Painted from the same s that was handed to the texture cache, not from sourceRect, so
        // the fetch and the texture coordinates stay in step.
        PaintGLTexture(rect, s, texture, mode);
    });
}

void YDrawerOpenGL::StretchBlt(const YRectF& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                               BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::StretchBlt", [&] {
        quadColour_ = AlphaColour(alpha);
        YPixelRect s = sourceRect;
        const YOpenGLTexture* texture = YOpenGLTexture::Get(source, s, false);
        PaintGLTexture(rect, s, texture, mode);
    });
}

void YDrawerOpenGL::StretchBltH(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                                BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::StretchBltH", [&] {
        // The width comes from the source and the height from the destination, so the image
        // stretches across and repeats downwards. A 10 by 4 section on a 50 by 20 rectangle is
        // widened five times and laid five times below itself.
        RepeatedBlt(rect, {0, 0, sourceRect.right - sourceRect.left, rect.bottom - rect.top}, source, sourceRect, alpha,
                    mode);
    });
}

void YDrawerOpenGL::StretchBltV(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                                BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::StretchBltV", [&] {
        // The counterpart of StretchBltH: the source's height is stretched over the rectangle, and
        // its width repeats at one texel per pixel.
        RepeatedBlt(rect, {0, 0, rect.right - rect.left, sourceRect.bottom - sourceRect.top}, source, sourceRect, alpha,
                    mode);
    });
}

void YDrawerOpenGL::RepeatedBlt(const YPixelRect& rect, const YPixelRect& texels, const YBitmap& source,
                                const YPixelRect& sourceRect, uint8_t alpha, BlendMode mode) {
    quadColour_ = AlphaColour(alpha);
    YPixelRect s = sourceRect;
    // The texels count from 0 at the corner of the section, not of the whole source. There is no
    // guard here, as the callers run this inside their own.
    PaintGLTexture(rect, texels, YOpenGLTexture::Get(source, s, true), mode);
}

void YDrawerOpenGL::RotatedBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, float angle,
                               uint8_t alpha, BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::RotatedBlt", [&] {
        quadColour_ = AlphaColour(alpha);
        YPixelRect s = sourceRect;
        const YOpenGLTexture* texture = YOpenGLTexture::Get(source, s, false);
        if (texture == nullptr) return;
        ApplyClip();
        const double sn = std::sin(static_cast<double>(angle)), cs = std::cos(static_cast<double>(angle));
        // The centre of 10..19 is 14.5 and half its width is 5, so at angle 0 the quad covers 9.5
        // to 19.5 just as an unrotated blit does.
        const double cx = (rect.left + static_cast<double>(rect.right)) * 0.5;
        const double cy = (rect.top + static_cast<double>(rect.bottom)) * 0.5;
        const double hw = (static_cast<double>(rect.right) - rect.left + 1) * 0.5;
        const double hh = (static_cast<double>(rect.bottom) - rect.top + 1) * 0.5;
        const TexelScale t(*texture);
        float corners[8], uv[8];
        int32_t k = 0;
        // Writes the next corner and moves k on, so the four calls must go round the quad in
        // order. The angle is in radians; at a quarter turn the middle of the right side lands
        // above the centre, as the y term subtracts dx * sn.
        auto corner = [&](double u, double v, double dx, double dy) {
            uv[k] = t.U(u);
            uv[k + 1] = t.V(v);
            corners[k] = static_cast<float>(cx + dx * cs + dy * sn);
            corners[k + 1] = static_cast<float>(cy - dx * sn + dy * cs);
            k += 2;
        };
        corner(s.left, s.top, -hw, -hh);
        corner(s.right + 1.0, s.top, hw, -hh);
        corner(s.right + 1.0, s.bottom + 1.0, hw, hh);
        corner(s.left, s.bottom + 1.0, -hw, hh);
        const uint32_t c = quadColour_;
        QueueQuad(texture->Name(), texture, FilterOf(*texture, Magnifies(rect, s)), mode, corners, uv, {c, c, c, c});
    });
}

void YDrawerOpenGL::StretchBltArc(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect,
                                  double startAngle, double endAngle, uint8_t alpha, BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::StretchBltArc", [&] {
        quadColour_ = AlphaColour(alpha);
        YPixelRect s = sourceRect;
        const YOpenGLTexture* texture = YOpenGLTexture::Get(source, s, false);
        if (texture == nullptr) return;
        BeginImmediate();
        SetGLColour(quadColour_);
        SetGLBlendMode(mode);
        const double lo = std::min(startAngle, endAngle), hi = std::max(startAngle, endAngle);
        // Written as a negated >= so that a NaN angle leaves here too, along with two equal
        // angles, whose fan would have no area.
        if (!(std::fabs(lo - hi) >= 1e-10)) return;
        const TexelScale t(*texture);
        const float uL = t.U(s.left), uS = t.U(s.right + 1.0) - uL;
        const float vT = t.V(s.top), vS = t.V(s.bottom + 1.0) - vT;
        const double w = static_cast<double>(rect.right) - rect.left, h = static_cast<double>(rect.bottom) - rect.top;
        auto vertex = [&](double u, double v, double x, double y, double ox, double oy) {
            glTexCoord2f(static_cast<float>(u), static_cast<float>(v));
            glVertex2f(static_cast<float>(x) + static_cast<float>(ox), static_cast<float>(y) + static_cast<float>(oy));
        };
        // The factor is 4 / pi, so an angle of pi / 2 gives octant 2. The clamp comes before the
        // cast because converting a double outside the int32 range is undefined, and NaN, which
        // passes through a clamp, becomes 0.
        auto octant = [](double angle) {
            const double i = std::floor(angle * 1.2732395447351628);
            return i != i ? 0 : static_cast<int32_t>(std::clamp(i, -1.0, 8.0));
        };
        // The point where the ray of the angle leaves the rectangle.
        auto edge = [&](double angle, int32_t o) {
            double sn = std::sin(angle), cs = std::cos(angle);
            // Near a diagonal both become exactly 1 or -1, so the point falls right on the corner.
            // Elsewhere the division by the larger one makes that one 1 or -1 and puts the point
            // on a side of the square.
            if (std::fabs(std::fabs(sn) - std::fabs(cs)) < 1e-8) {
                sn = (sn > 0) - (sn < 0);
                cs = (cs > 0) - (cs < 0);
            } else if (std::fabs(cs) > std::fabs(sn)) {
                sn = sn / std::max(std::fabs(cs), 1e-10);
            } else {
                cs = cs / std::max(std::fabs(sn), 1e-10);
            }
            const double fs = 0.5 - 0.5 * sn, fc = 0.5 + 0.5 * cs;
            switch (o) {
                case 0:
                case 7: vertex(uL + uS * fs, vT + vS, rect.left + w * fs, rect.bottom, 0.5, 0.5); break;
                case 1:
                case 2: vertex(uL, vT + vS * fc, rect.left, rect.top + h * fc, -0.5, 0.5); break;
                case 3:
                case 4: vertex(uL + uS * fs, vT, rect.left + w * fs, rect.top, -0.5, -0.5); break;
                default: vertex(uL + uS, vT + vS * fc, rect.right, rect.top + h * fc, 0.5, -0.5); break;
            }
        };
        // Angles outside one turn are held to the first or last octant. A full turn, 0 to 2 pi,
        // starts in octant 0 and ends in octant 7, passing seven octant ends between.
        const int32_t i0 = std::clamp(octant(lo), 0, 7);
        const int32_t i1 = std::min(octant(hi), 7);
        const int32_t e1 = std::clamp(i1, 0, 7);
        // GL allows neither binding a texture nor setting its parameters between glBegin and
        // glEnd, so both are done before the fan starts.
        UseTexture(texture->Name());
        texture->SetFilter(FilterOf(*texture, Magnifies(rect, s)));
        Begin(GL_TRIANGLE_FAN);
        vertex(uL + uS * 0.5, vT + vS * 0.5, rect.left + w * 0.5, rect.top + h * 0.5, 0, 0);
        edge(lo, i0);
        // Without these points the fan would cut straight across the corners. From 0.1 to 2.0
        // radians the octants are 0 and 2, so entries 0 and 1 are added: the lower left corner and
        // the middle of the left side.
        for (int32_t k = i0; k < i1; ++k) {
            const OctantEnd& p = kOctantEnds[k];
            vertex(uL + uS * p.x, vT + vS * p.y, rect.left + w * p.x, rect.top + h * p.y, p.ox, p.oy);
        }
        edge(hi, e1);
        glEnd();
        UseTexture(0);
    });
}

}  // namespace veltrane::inline graphics
