#pragma once
// The colour pair with which graphs fill the area under their curve: one colour at the curve,
// one at the base line. The drawers ask through the virtual operations, so a pair that varies
// along the position (a gradient) can stand in its place.

#include <cstdint>

namespace veltrane::inline graphics {

class GraphFillColors {
public:
    GraphFillColors(uint32_t curveColor, uint32_t baseColor) : CurveColor(curveColor), BaseColor(baseColor) {}

    /// True when both colours are equal, alpha included.
    virtual bool IsUniform() const { return CurveColor == BaseColor; }
    /// The colour at the curve for a position 0..1.
    virtual uint32_t GetCurveColor(double /*position*/) const { return CurveColor; }
    /// The colour at the base line for a position 0..1.
    virtual uint32_t GetBaseColor(double /*position*/) const { return BaseColor; }
    /// Each alpha byte becomes trunc(min(255, max(0, alpha * factor))).
    virtual void ScaleAlpha(double factor);
    /// Declared after the four operations so that they keep the first places of the table.
    virtual ~GraphFillColors() = default;

    uint32_t CurveColor;  // 0xAARRGGBB
    uint32_t BaseColor;
};

}  // namespace veltrane::inline graphics
