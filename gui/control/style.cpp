/*
 * Supplies neutral defaults that a concrete style overrides where it differs, such as scale 1,
 * zero borders and unchanged colours. The functions towards the end answer the control base's
 * interfaces by forwarding to the style's own virtuals, so overriding GetDefaultLayoutBorder,
 * AddBorders, GetScale or Clone also changes LayoutBorder, Frame, Scale or Duplicate. The only
 * state touched is the owner module and the folder override.
 */
#include "gui/control/style.h"

#include "core/base/exception.h"
#include "gui/control/control.h"
#include "xml/module/module.h"

namespace veltrane::inline gui {

YStyle::~YStyle() = default;

YStyleInstance& YStyle::GetScaledInstance(YControl*) { return *this; }

YString YStyle::GetStylesFolder() {
    if (stylesFolderOverride.Length() > 0) return stylesFolderOverride;
    return YModule::GetDataPath_Global("YStyles");
}

void YStyle::ListStyles(YArray<YString>&) {}
void YStyle::ApplySettings(YXmlNode*) {}
void YStyle::SaveSettings(YXmlNode&) {}
// False even for null settings, where YControlStyle's version answers true, so a style without its
// own override never reports a match.
bool YStyle::HasSameSettings(const YXmlNode*) const { return false; }
std::unique_ptr<YStyle> YStyle::Clone() { YException::NotImplemented("Clone style"); }
void YStyle::ReadDefinition(YModule* module) { owner = module; }
YControl* YStyle::CreateSettingsPanel(YControl*) { return nullptr; }
uint32_t YStyle::GetInactiveOverlayColor() { return 0; }
uint8_t YStyle::GetTextShadowAlpha(const YControl& control) { return ShadowAlphaFor(control.ContentType()); }
// GetTextShadowAlpha and TextShadowFor both end here, so overriding this one function keeps their
// answers in agreement.
uint8_t YStyle::ShadowAlphaFor(int32_t) const { return 255; }
YPixelPoint YStyle::GetDefaultLayoutBorder(const YControl&) { return {0, 0}; }
double YStyle::GetScale() { return 1.0; }
void YStyle::PrepareControl(YControl&) {}
void YStyle::NotifyReserved() {}
YPixelPoint YStyle::GetContentInsets(const YControl&) { return {0, 0}; }
uint32_t YStyle::GetValueControlColor(YControl&) { return 0; }
uint32_t YStyle::GetSelectorColor(YControl&) { return 0; }
uint32_t YStyle::GetBarMeterColor(YControl&) { return 0; }
uint32_t YStyle::AdjustColor(uint32_t colour, const YDrawerOwner*, uint8_t) { return colour; }

std::unique_ptr<YControlStyle> YStyle::Duplicate() const { return const_cast<YStyle*>(this)->Clone(); }

uint8_t YStyle::TextShadowFor(int32_t contentType) { return ShadowAlphaFor(contentType); }

int32_t YStyle::LayoutBorder(const YControl& control, int32_t axis) {
    const YPixelPoint border = GetDefaultLayoutBorder(control);
    return axis == 0 ? border.x : border.y;
}

int32_t YStyle::MinimalLayoutBorder(int32_t) { return 0; }

// With an inner size of 0 the result is the borders alone; axis 0 asks for the horizontal extent,
// any other value for the vertical.
int32_t YStyle::Frame(const YControl& control, int32_t axis) { return AddBorders(control, axis != 0, 0); }

double YStyle::Scale() const { return const_cast<YStyle*>(this)->GetScale(); }

}  // namespace veltrane::inline gui
