#pragma once
// The procedural frames and backgrounds a style paints with YDrawer::PaintShape: a rectangle
// with a fill (plain or gradient) and a border whose corners are square, round, rounded by
// quarter discs or cut off at 45 degrees, or a border on chosen sides only. Values.

#include <cstdint>

#include "graphics/bitmap/image_memory.h"
#include "graphics/drawer/drawer_layouts.h"
#include "graphics/kernels/blend_mode.h"

namespace veltrane::inline graphics {

/// How the border of a shape is drawn; the style reads it by the names of CornerTypeNames (gui).
enum class CornerType : int32_t {
    Normal = 0,              // square frame
    Round = 1,               // round rectangle of the corner size
    RoundExterior = 2,       // square frame with quarter discs of the border width outside
    RoundLeftLine = 3,       // left bar only
    RoundRightLine = 4,      // right bar only
    RoundLeftRightLine = 5,  // left and right bars
    RoundTopLine = 6,        // top bar only
    RoundBottomLine = 7,     // bottom bar only
    RoundTopBottomLine = 8,  // top and bottom bars
    Triangle = 9,            // frame with the corners cut off by the corner size
    TriangleExterior = 10,   // top and bottom edges cut at 45 degrees toward the sides
};

struct StyleShape {
    YPixelRect rect;  // inclusive
    BlendMode borderMode = BlendMode::AlphaBlend;
    BlendMode fillMode = BlendMode::AlphaBlend;
    int32_t borderWidth = 0;
    int32_t cornerSize = 0;     // the radius of Round, the cut of Triangle
    uint32_t borderColour = 0;  // 0xAARRGGBB; alpha 0 hides the border
    uint32_t fillColour = 0;    // alpha 0 hides the fill
    uint32_t fillColour2 = 0;   // when it differs from fillColour the fill is a gradient to it
    GradientType gradient = GradientType::Vertical;
    CornerType corner = CornerType::Normal;
};

}  // namespace veltrane::inline graphics
