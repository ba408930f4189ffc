// The OpenGL drawer's text, lines, rectangles and polygons.
#include <algorithm>

#include "core/exception.h"
#include "graphics/gl/drawer_opengl.h"
#include "graphics/gl/gl_api.h"

namespace {

void SetColour(uint32_t colour) {
    glColor4ub(static_cast<GLubyte>(colour >> 16), static_cast<GLubyte>(colour >> 8), static_cast<GLubyte>(colour),
               static_cast<GLubyte>(colour >> 24));
}

void Normalise(YPixelRect& rect) {
    if (rect.right < rect.left) std::swap(rect.left, rect.right);
    if (rect.bottom < rect.top) std::swap(rect.top, rect.bottom);
}

}  // namespace

void YDrawerOpenGL::FillRectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerOpenGL::FillRectangle", [&] {
        ApplyClip();
        SetColour(colour);
        SetGLBlendMode(mode);
        Normalise(rect);
        const float l = static_cast<float>(rect.left - 0.5), r = static_cast<float>(rect.right + 0.5);
        const float t = static_cast<float>(rect.top - 0.5), b = static_cast<float>(rect.bottom + 0.5);
        glBegin(GL_QUADS);
        glVertex2f(l, t);
        glVertex2f(r, t);
        glVertex2f(r, b);
        glVertex2f(l, b);
        glEnd();
    });
}

void YDrawerOpenGL::AlignedTextOut(YFont&, const YPixelRect&, const YString&, uint8_t, uint32_t, BlendMode) {
    YException::NotImplemented("YDrawerOpenGL::AlignedTextOut");
}
void YDrawerOpenGL::LineTo(YPixelPoint, const LinePaint&) { YException::NotImplemented("YDrawerOpenGL::LineTo"); }
void YDrawerOpenGL::Line(YPixelPoint, YPixelPoint, const LinePaint&) {
    YException::NotImplemented("YDrawerOpenGL::Line");
}
void YDrawerOpenGL::LineToF(YPointF, const LinePaint&) { YException::NotImplemented("YDrawerOpenGL::LineToF"); }
void YDrawerOpenGL::LineToF(YPointF, YPointF, const LinePaint&) {
    YException::NotImplemented("YDrawerOpenGL::LineToF");
}
void YDrawerOpenGL::LineToF() { YException::NotImplemented("YDrawerOpenGL::LineToF"); }
void YDrawerOpenGL::Rectangle(YPixelRect&, uint32_t, BlendMode) {
    YException::NotImplemented("YDrawerOpenGL::Rectangle");
}
void YDrawerOpenGL::FillRectangleGradient(YPixelRect&, uint32_t, uint32_t, int32_t, BlendMode) {
    YException::NotImplemented("YDrawerOpenGL::FillRectangleGradient");
}
void YDrawerOpenGL::RoundRectangle(const YPixelRect&, int32_t, uint32_t, BlendMode) {
    YException::NotImplemented("YDrawerOpenGL::RoundRectangle");
}
void YDrawerOpenGL::FillRoundRectangle(const YPixelRect&, int32_t, uint32_t, BlendMode) {
    YException::NotImplemented("YDrawerOpenGL::FillRoundRectangle");
}
void YDrawerOpenGL::Circle(YPixelPoint, int32_t, uint32_t, BlendMode) {
    YException::NotImplemented("YDrawerOpenGL::Circle");
}
void YDrawerOpenGL::FillCircle(YPixelPoint, int32_t, uint32_t, BlendMode) {
    YException::NotImplemented("YDrawerOpenGL::FillCircle");
}
void YDrawerOpenGL::FillTriangle(const YPixelPoint&, const YPixelPoint&, const YPixelPoint&, uint32_t, BlendMode) {
    YException::NotImplemented("YDrawerOpenGL::FillTriangle");
}
void YDrawerOpenGL::PolyLine(const InlinePointArray32&, const LinePaint&, const YPixelPoint&) {
    YException::NotImplemented("YDrawerOpenGL::PolyLine");
}
void YDrawerOpenGL::PolyLineF(const SmallArray16&, const LinePaint&, const YPixelPoint&) {
    YException::NotImplemented("YDrawerOpenGL::PolyLineF");
}
void YDrawerOpenGL::FillPolygon(const InlinePointArray32&, uint32_t, BlendMode, const YPixelPoint&) {
    YException::NotImplemented("YDrawerOpenGL::FillPolygon");
}
void YDrawerOpenGL::FillPolygon(const SmallArray16&, uint32_t, BlendMode, const YPixelPoint&) {
    YException::NotImplemented("YDrawerOpenGL::FillPolygon");
}
void YDrawerOpenGL::PaintHorizontalPolyLine(const SmallArray16&, const LinePaint&, const YPixelPoint&) {
    YException::NotImplemented("YDrawerOpenGL::PaintHorizontalPolyLine");
}
void YDrawerOpenGL::PaintHorizontalGraph(SmallArray16&, int32_t, const GraphFillColors&, BlendMode,
                                         const YPixelPoint&) {
    YException::NotImplemented("YDrawerOpenGL::PaintHorizontalGraph");
}
void YDrawerOpenGL::PaintHorizontalIntervalGraph(SmallArray16&, const SmallArray16&, uint32_t, BlendMode,
                                                 const YPixelPoint&) {
    YException::NotImplemented("YDrawerOpenGL::PaintHorizontalIntervalGraph");
}
