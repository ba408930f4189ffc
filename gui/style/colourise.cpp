#include "gui/style/colourise.h"

#include "core/exception.h"

const NameTable<3>& ColorizationAlgorithmNames() {
    static const NameTable<3> table("Full brightness", "Linear brightness", "Brightness only saturated");
    return table;
}

uint32_t ColorizeSettings::ApplyMainColors(uint32_t colour, const YBaseStyle&, int32_t) const { return colour; }
uint32_t ColorizeSettings::ApplyMainColors(uint32_t colour, const uint32_t*, int32_t) const { return colour; }
uint32_t ColorizeSettings::ApplyControlColor(uint32_t colour, uint32_t, int32_t) const { return colour; }

void ReadColorizeSettings(ColorizeSettings& destination, YXmlNode&, const ColorizeSettings& defaults, const YString&) {
    destination = defaults;
}
int32_t ReadColorizationAlgorithm(YXmlNode&, const YString&, int32_t fallback) { return fallback; }
uint32_t ColorizeColor(uint32_t colour, uint32_t, bool, bool, int32_t) { return colour; }
void ReadImageAdjustments(ImageAdjustments& destination, YXmlNode&) { destination = ImageAdjustments(); }
bool AdjustImageContrast(YBitmap&, double, double) { return false; }
bool AdjustElementBitmap(YBitmap&, const ImageAdjustments&, const ColorizeSettings&, const uint32_t*) { return false; }
