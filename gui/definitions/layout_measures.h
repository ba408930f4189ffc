#pragma once
// What every layout asks of the controls it places: shown and plastic state, ratios (a negative
// ratio counts as 0), plastic extents, the spacing and scale of the layout's style, and the
// accumulator steps of a strip taken at one side. GUI thread.

#include <cstdint>

#include "gui/control/control.h"
#include "gui/control/layout.h"

namespace veltrane::inline gui {

class YStyleInstance;

namespace layout {

inline bool Shown(const YControl& control) { return control.IsVisible(); }
inline bool Plastic(const YControl& control) { return control.plasticX || control.plasticY; }
inline int32_t RatioX(const YControl& control) { return control.layoutRatioX > 0 ? control.layoutRatioX : 0; }
inline int32_t RatioY(const YControl& control) { return control.layoutRatioY > 0 ? control.layoutRatioY : 0; }
/// Bit 0 width, bit 1 height.
inline uint8_t ResizableAxes(const YControl& control) {
    return static_cast<uint8_t>((control.resizableWidth ? 1 : 0) | (control.resizableHeight ? 2 : 0));
}

/// The outer extent on the other axis of a plastic control whose outer extent on `axis` (0 x,
/// 1 y) is `extent`: the control's plastic-size service between the style's frames.
int32_t PlasticExtent(YControl& control, int32_t axis, int32_t extent);

/// The style of the window of the layout's first control; null for a layout without controls.
YStyleInstance* LayoutStyle(const YLayout& layout);
/// The larger of 0 and the style metric `metric` (4 "DefLayoutSpace", 5 "DefGridLayoutSpace")
/// plus the layout's own spacing; without controls the larger of 0 and the own spacing alone.
int32_t Gap(const YLayout& layout, int32_t metric = 4);
/// An unscaled size in pixels of the layout's style (unchanged without controls).
int32_t Scaled(const YLayout& layout, int32_t size);

/// a * b / c without overflow, truncated toward zero and saturated to 32 bits; 0 when c is 0.
int32_t MulDiv(int64_t a, int64_t b, int64_t c);

/// The empty area a layout hands on when it used everything.
inline YPixelRect EmptyArea() { return {0, 0, -1, -1}; }

/// A strip of `thickness` taken at one side of the area: `used` grows by it and the gap;
/// `restMin` shrinks by them, and what it falls below 0 (up to the gap) becomes the gap on the
/// strip's side (`sideGap`), which the control base gives back when nothing else needs the room.
/// The gaps across the strip are 0.
void TakeStrip(int32_t thickness, int32_t gap, int32_t& used, int32_t& restMin, int32_t& sideGap, int32_t& crossGap1,
               int32_t& crossGap2);

/// Reads an integer attribute into `value` when the element has it.
bool ReadInt(YXmlNode& element, const char* name, int32_t& value);
bool ReadBool(YXmlNode& element, const char* name, bool& value);

}  // namespace layout

}  // namespace veltrane::inline gui
