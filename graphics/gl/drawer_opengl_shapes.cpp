// The OpenGL drawer's text, lines, rectangles, triangles and polygons, clipped by the scissor and
// blended by the mode's factors: filled and gradient rectangles are held-back quads, text the
// glyphs' alpha masks, the rest immediate-mode primitives.
#include <algorithm>
#include <cmath>

#include "core/base/exception.h"
#include "graphics/font/font.h"
#include "graphics/font/text_layout.h"
#include "graphics/gl/drawer_opengl.h"
#include "graphics/gl/gl_api.h"
#include "graphics/gl/opengl_texture.h"

namespace veltrane::inline graphics {

namespace {

// Widths below 1 are raised to 1, because glLineWidth reports an error for zero or negative values
// and keeps the old width.
void SetLineWidth(int32_t width) { glLineWidth(static_cast<GLfloat>(std::max(width, 1))); }

// Works in place on the caller's rectangle. Each axis is swapped on its own, so {30, 5, 10, 25}
// becomes {10, 5, 30, 25}; a rectangle already in order is left alone.
void NormaliseGlRect(YPixelRect& rect) {
    if (rect.right < rect.left) std::swap(rect.left, rect.right);
    if (rect.bottom < rect.top) std::swap(rect.top, rect.bottom);
}

/// The unit vector from a to b, zero for equal points.
void UnitVector(const YPixelPoint& a, const YPixelPoint& b, double& x, double& y) {
    // The cast comes before the subtraction, so far-apart points cannot overflow int32_t.
    x = static_cast<double>(b.x) - a.x;
    y = static_cast<double>(b.y) - a.y;
    const double length = std::sqrt(x * x + y * y);
    if (length > 0) {
        x /= length;
        y /= length;
    }
}

}  // namespace

// Lays the text out in rect and draws it glyph by glyph: small glyphs come from the shared atlas
// through GlyphFromAtlas, the others go to AlphaMask with the mask's own texture. A font without a
// face draws nothing.
void YDrawerOpenGL::AlignedTextOut(YFont& font, const YPixelRect& rect, const YString& text, uint8_t flags,
                                   uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::AlignedTextOut", [&] {
        if (font.Face() == nullptr) return;
        // Declared before source and layout, so it outlives both while glyphs are being fetched.
        const YString copy = text;
        StringTextSource source(copy, &font);
        TextLayout layout(rect, source, flags);
        GlyphPlacement glyph;
        while (layout.NextGlyph(glyph)) {
            // Glyphs without pixels draw nothing, but the layout has already moved past them.
            if (!glyph.mask || !glyph.mask->Bytes()) continue;
            // Right and bottom are inclusive, hence the -1: a mask 8 wide at maskX 5 covers 5 to
            // 12.
            const YPixelRect block{glyph.maskX, glyph.maskY, glyph.maskX + glyph.mask->Width() - 1,
                                   glyph.maskY + glyph.mask->Height() - 1};
            // False means the atlas could not take the glyph and nothing was drawn; true also
            // covers a glyph wholly outside the clip, which must not be drawn a second time.
            if (!GlyphFromAtlas(block, *glyph.mask, colour, mode)) AlphaMask(block, *glyph.mask, {0, 0}, colour, mode);
        }
    });
}

// Adds one point to a strip that stays open between calls. stripCount_ is the state: zero means
// the next point begins a new strip, and LineToF() without arguments must be called to end it.
// Until then only calls that OpenGL allows between begin and end may be made.
template <class Emit>
void YDrawerOpenGL::StripPoint(const LinePaint& paint, Emit&& vertex) {
    if (stripCount_ == 0) {
        BeginImmediate();
        SetGLColour(paint.colour);
        SetGLBlendMode(paint.mode);
        SetLineWidth(paint.width);
        Begin(GL_LINE_STRIP);
    } else {
        // Blend factors and line width cannot be changed inside an open primitive, but the colour
        // can, and OpenGL blends it along the segment between two points.
        SetGLColour(paint.colour);  // every point its own colour; width and mode are the first's
    }
    vertex();
    ++stripCount_;
}

// Unlike StripPoint, this begins and ends its primitive in one call and leaves stripCount_ alone.
// The callback must emit vertices in pairs, since GL_LINES ignores an unpaired last one.
template <class Emit>
void YDrawerOpenGL::Segment(const LinePaint& paint, Emit&& vertices) {
    BeginImmediate();
    SetGLColour(paint.colour);
    SetGLBlendMode(paint.mode);
    SetLineWidth(paint.width);
    Begin(GL_LINES);
    vertices();
    glEnd();
}

void YDrawerOpenGL::LineTo(YPixelPoint point, const LinePaint& paint) {
    ExceptionGuard("YDrawerOpenGL::LineTo", [&] { StripPoint(paint, [&] { glVertex2i(point.x, point.y); }); });
}

void YDrawerOpenGL::LineToF(YPointF point, const LinePaint& paint) {
    ExceptionGuard("YDrawerOpenGL::LineToF", [&] {
        StripPoint(paint, [&] { glVertex2f(static_cast<float>(point.x), static_cast<float>(point.y)); });
    });
}

// Ends the strip that LineTo or LineToF(point) began; the next point then starts afresh with its
// own width and mode.
void YDrawerOpenGL::LineToF() {
    ExceptionGuard("YDrawerOpenGL::LineToF", [&] {
        if (stripCount_ == 0) return;  // no strip open: nothing to end
        stripCount_ = 0;
        glEnd();
    });
}

void YDrawerOpenGL::Line(YPixelPoint from, YPixelPoint to, const LinePaint& paint) {
    ExceptionGuard("YDrawerOpenGL::Line", [&] {
        Segment(paint, [&] {
            glVertex2i(from.x, from.y);
            glVertex2i(to.x, to.y);
        });
    });
}

void YDrawerOpenGL::LineToF(YPointF from, YPointF to, const LinePaint& paint) {
    ExceptionGuard("YDrawerOpenGL::LineToF", [&] {
        Segment(paint, [&] {
            glVertex2f(static_cast<float>(from.x), static_cast<float>(from.y));
            glVertex2f(static_cast<float>(to.x), static_cast<float>(to.y));
        });
    });
}

// Draws the outline only. The caller's rect comes back normalised, as it is taken by reference.
void YDrawerOpenGL::Rectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::Rectangle", [&] {
        BeginImmediate();
        SetGLColour(colour);
        SetGLBlendMode(mode);
        NormaliseGlRect(rect);
        // Set explicitly because the width is OpenGL state that an earlier line may have left
        // wider.
        glLineWidth(1);
        // The loop joins the last corner to the first by itself, so four vertices give all four
        // sides.
        Begin(GL_LINE_LOOP);
        glVertex2i(rect.left, rect.top);
        glVertex2i(rect.right, rect.top);
        glVertex2i(rect.right, rect.bottom);
        glVertex2i(rect.left, rect.bottom);
        glEnd();
    });
}

// Queues an untextured quad with the same colour at all corners. The caller's rect comes back
// normalised.
void YDrawerOpenGL::FillRectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::FillRectangle", [&] {
        ApplyClip();
        NormaliseGlRect(rect);
        // The edges are inclusive pixels, so each side moves out by half a pixel: left 10 and
        // right 19 become 9.5 and 19.5, exactly ten pixels wide. Without this the last column and
        // row would be lost.
        const float l = static_cast<float>(rect.left - 0.5), r = static_cast<float>(rect.right + 0.5);
        const float t = static_cast<float>(rect.top - 0.5), b = static_cast<float>(rect.bottom + 0.5);
        QueueQuad(0, nullptr, 0, mode, {l, t, r, t, r, b, l, b}, nullptr, {colour, colour, colour, colour});
    });
}

void YDrawerOpenGL::FillRectangleGradient(YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction,
                                          BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::FillRectangleGradient", [&] {
        // A reversed rectangle is put in order, as the software drawer does, not dropped.
        NormaliseGlRect(rect);
        // Applied before the quad is queued, since the quad may be drawn only later.
        ApplyClip();
        const float l = static_cast<float>(rect.left - 0.5), r = static_cast<float>(rect.right + 0.5);
        const float t = static_cast<float>(rect.top - 0.5), b = static_cast<float>(rect.bottom + 0.5);
        // The corners in the order the quad always had, `from` on the first two.
        if (direction == 1) {
            // Direction 1 runs from left to right: the corners start down the left side, so both
            // left ones take `from` and both right ones `to`.
            QueueQuad(0, nullptr, 0, mode, {l, t, l, b, r, b, r, t}, nullptr, {from, from, to, to});
        } else {
            // Any other direction runs from top to bottom, with `from` on the two top corners.
            QueueQuad(0, nullptr, 0, mode, {l, t, r, t, r, b, l, b}, nullptr, {from, from, to, to});
        }
    });
}

void YDrawerOpenGL::FillTriangle(const YPixelPoint& a, const YPixelPoint& b, const YPixelPoint& c, uint32_t colour,
                                 BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::FillTriangle", [&] {
        BeginImmediate();
        SetGLColour(colour);
        SetGLBlendMode(mode);
        // Each corner moves half a pixel outwards along the bisector of its outer angle.
        double abx, aby, bcx, bcy, cax, cay;
        // For (0,0), (10,0), (0,10) the unit vectors are (1,0), (-0.71,0.71) and (0,-1). Corner a
        // then moves to (-0.5,-0.5) and b to about (10.85,-0.35). Coinciding corners give a zero
        // vector, so there is no division by zero.
        UnitVector(a, b, abx, aby);
        UnitVector(b, c, bcx, bcy);
        UnitVector(c, a, cax, cay);
        Begin(GL_TRIANGLES);
        glVertex2f(static_cast<float>(a.x + 0.5 * (cax - abx)), static_cast<float>(a.y + 0.5 * (cay - aby)));
        glVertex2f(static_cast<float>(b.x + 0.5 * (abx - bcx)), static_cast<float>(b.y + 0.5 * (aby - bcy)));
        glVertex2f(static_cast<float>(c.x + 0.5 * (bcx - cax)), static_cast<float>(c.y + 0.5 * (bcy - cay)));
        glEnd();
    });
}

// Draws an open line through the points, each shifted by offset; the last point is not joined to
// the first.
void YDrawerOpenGL::PolyLine(const InlinePointArray32& points, const LinePaint& paint, const YPixelPoint& offset) {
    ExceptionGuard("YDrawerOpenGL::PolyLine", [&] {
        if (points.Count() < 2) return;  // two points draw their segment, as in the software drawer
        BeginImmediate();
        SetGLColour(paint.colour);
        SetGLBlendMode(paint.mode);
        SetLineWidth(paint.width);
        Begin(GL_LINE_STRIP);
        for (int32_t i = 0; i < points.Count(); ++i) glVertex2i(points[i].x + offset.x, points[i].y + offset.y);
        glEnd();
    });
}

// GL_POLYGON is defined for convex outlines only, so the points must go round a convex shape in
// order. OpenGL closes the outline itself.
void YDrawerOpenGL::FillPolygon(const InlinePointArray32& points, uint32_t colour, BlendMode mode,
                                const YPixelPoint& offset) {
    ExceptionGuard("YDrawerOpenGL::FillPolygon", [&] {
        if (points.Count() < 3) return;  // three points fill their triangle
        BeginImmediate();
        SetGLColour(colour);
        SetGLBlendMode(mode);
        Begin(GL_POLYGON);
        for (int32_t i = 0; i < points.Count(); ++i) glVertex2i(points[i].x + offset.x, points[i].y + offset.y);
        glEnd();
    });
}

void YDrawerOpenGL::FillPolygon(const SmallArray16& points, uint32_t colour, BlendMode mode, const YPixelPoint& offset) {
    ExceptionGuard("YDrawerOpenGL::FillPolygon", [&] {
        if (points.Count() < 3) return;
        BeginImmediate();
        SetGLColour(colour);
        SetGLBlendMode(mode);
        Begin(GL_POLYGON);
        for (int32_t i = 0; i < points.Count(); ++i) {
            // The offset is added before the narrowing to float.
            glVertex2f(static_cast<float>(offset.x + points[i].x), static_cast<float>(offset.y + points[i].y));
        }
        glEnd();
    });
}

// Draws a glyph as a quad cut from one shared texture, so that glyphs in a row need no texture
// change between them. Returns false, with nothing drawn, when the caller must use AlphaMask
// instead: an empty mask, a side above 64, or a texture that is not available.
bool YDrawerOpenGL::GlyphFromAtlas(const YPixelRect& rect, const YAlphaMask& mask, uint32_t colour, BlendMode mode) {
    const int32_t w = mask.Width(), h = mask.Height();
    if (w > 64 || h > 64 || w <= 0 || h <= 0) return false;
    const YPixelRect clip = clip_;
    // Both rectangles are inclusive, so sharing a single pixel column or row still counts as
    // overlap.
    if (std::max(rect.left, clip.left) > std::min(rect.right, clip.right) ||
        std::max(rect.top, clip.top) > std::min(rect.bottom, clip.bottom)) {
        return true;  // outside the clip: nothing, as AlphaMask
    }
    // The mask's own texture stays as it was: other drawing of the mask uses it, and its upload
    // serial tells when the glyph's pixels changed.
    const YOpenGLTexture* own = YOpenGLTexture::GetAlphaMask(mask);
    if (own == nullptr || !own->IsUploaded()) return false;
    // The atlas is made on first use. Held quads are flushed first, because the setup below
    // changes the texture binding.
    if (atlasTexture_ == 0) {
        Flush();
        GLuint name = 0;
        glGenTextures(1, &name);
        if (name == 0) return false;
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A null pointer only reserves the storage; the texels are undefined until a glyph is
        // copied in, and quads read only the places written.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kAtlasSide, kAtlasSide, 0, GL_ALPHA, GL_UNSIGNED_BYTE, nullptr);
        // One texel per pixel at texel centres: nearest gives the mask's own values.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The binding was made directly, so the drawer's record of the bound texture is brought
        // into line.
        glTexture_ = name;
        atlasTexture_ = name;
        atlasX_ = atlasY_ = atlasShelf_ = 0;
        atlasPlaces_.clear();
    }
    auto found = atlasPlaces_.find(own);
    // Upload serials are not reused, so this catches changed pixels and also a new descriptor that
    // happens to sit at a deleted one's address.
    if (found == atlasPlaces_.end() || found->second.serial != own->UploadSerial()) {
        // Glyphs fill shelves from left to right with a gap of one texel. If the tallest glyph on
        // the shelf at y 0 is 12 high, the next shelf starts at y 13.
        if (atlasX_ + w + 1 > kAtlasSide) {
            atlasX_ = 0;
            atlasY_ += atlasShelf_ + 1;
            atlasShelf_ = 0;
        }
        if (atlasY_ + h + 1 > kAtlasSide) {
            // Full: every place is given up and the atlas fills again from the top.
            Flush();
            atlasX_ = atlasY_ = atlasShelf_ = 0;
            atlasPlaces_.clear();
        }
        Flush();  // the quads held may read the atlas
        UseTexture(atlasTexture_);
        // Mask rows are packed bytes. With an alignment of 4, a glyph 7 wide would be read with
        // rows 8 bytes apart and come out slanted.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, atlasX_, atlasY_, w, h, GL_ALPHA, GL_UNSIGNED_BYTE, mask.Row(0));
        // A changed glyph gets a new place and its old one stays unused until the atlas starts
        // over.
        found = atlasPlaces_.insert_or_assign(own, AtlasPlace{own->UploadSerial(), atlasX_, atlasY_}).first;
        atlasX_ += w + 1;
        atlasShelf_ = std::max(atlasShelf_, h);
    }
    ApplyClip();
    // The quad is exactly w by h pixels for w by h texels. With rect.left 5 and the place at x 20,
    // pixel 5 lies half a pixel inside the left edge and so reads at 20.5, the centre of texel 20.
    const float l = static_cast<float>(rect.left - 0.5), r = static_cast<float>(rect.left + w - 0.5);
    const float t = static_cast<float>(rect.top - 0.5), b = static_cast<float>(rect.top + h - 0.5);
    constexpr float kUnit = 1.0f / kAtlasSide;
    const float u0 = static_cast<float>(found->second.x) * kUnit, u1 = static_cast<float>(found->second.x + w) * kUnit;
    const float v0 = static_cast<float>(found->second.y) * kUnit, v1 = static_cast<float>(found->second.y + h) * kUnit;
    const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    QueueQuad(atlasTexture_, nullptr, GL_NEAREST, mode, {l, t, r, t, r, b, l, b}, uv, {colour, colour, colour, colour});
    return true;
}

}  // namespace veltrane::inline graphics
