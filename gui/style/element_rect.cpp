#include "gui/style/element_rect.h"

int32_t BlendModeNames::Find(const YString&) { return -1; }
void BlendModeNames::Build() {}

void ReadElementRectangle(ElementRectangle& destination, YXmlNode&, const YBaseStyle&, const ElementRectangle& defaults) {
    destination = defaults;
}
int32_t ReadGradientType(YXmlNode&, const YString&, int32_t fallback) { return fallback; }
int32_t ReadCornerType(YXmlNode&, const YString&, int32_t fallback) { return fallback; }
int32_t ReadInversion(YXmlNode&, const YString&, int32_t fallback) { return fallback; }
uint32_t InvertColorValue(uint32_t colour) { return colour; }
uint32_t GradientEndColor(uint32_t fill, int32_t) { return fill; }
StyleShape MakeElementShape(const ElementRectangle&, const YPixelRect& rect, uint32_t, uint32_t, uint8_t, bool) {
    StyleShape shape;
    shape.rect = rect;
    return shape;
}
void PaintElementRectangle(YDrawer&, const ElementRectangle&, const YPixelRect&, uint32_t, uint32_t, uint8_t, bool) {}
