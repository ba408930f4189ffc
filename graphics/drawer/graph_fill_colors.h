#pragma once
// The colours a drawer fills the area under a graph curve with: one at the curve, one at the
// base line. Drawers ask through the virtual operations, so a colour pair that changes along
// the position can take this one's place. Editors build it on the stack; a value, any thread.

#include <cstdint>

class GraphFillColors {
public:
    GraphFillColors(uint32_t curveColour, uint32_t baseColour) : curveColour_(curveColour), baseColour_(baseColour) {}

    /// True when both colours are the same 32-bit value, alpha included.
    virtual bool IsUniform() const;
    /// The curve colour (0xAARRGGBB) at a position from 0 to 1; this pair ignores the position.
    virtual uint32_t GetCurveColor(double position) const;
    /// The base colour at a position from 0 to 1; this pair ignores the position.
    virtual uint32_t GetBaseColor(double position) const;
    /// Each colour's alpha becomes its alpha times the factor, held within 0 to 255 and truncated.
    virtual void ScaleAlpha(float factor);

    /// Declared after the four operations so that they keep the first places of the table.
    virtual ~GraphFillColors() = default;

private:
    uint32_t curveColour_;
    uint32_t baseColour_;
};
