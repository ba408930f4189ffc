#pragma once
// The declarative forms the styles describe bitmaps and backgrounds with: bitmap layouts and
// gradient types, each with its names table in value order ended by an empty entry.

#include <cstdint>

namespace veltrane::inline graphics {

/// How a bitmap fills a rectangle. Any value with bit 2 set draws nothing.
enum class BitmapLayout : uint8_t {
    Stretch = 0,   // StretchBlt: scaled to the rectangle
    HPattern = 1,  // StretchBltV: repeated along x, scaled along y
    VPattern = 2,  // StretchBltH: repeated along y, scaled along x
    Pattern = 3,   // PatBlt: repeated along x and y
    Disabled = 4,
};
extern const char* const kBitmapLayoutNames[6];

/// The two-colour gradients of a style.
enum class GradientType : int32_t {
    Vertical = 0,
    VerticalInverted = 1,
    VerticalDouble = 2,
    VerticalDoubleInverted = 3,
    Horizontal = 4,
    HorizontalInverted = 5,
    HorizontalDouble = 6,
    HorizontalDoubleInverted = 7,
};
extern const char* const kGradientTypeNames[9];

}  // namespace veltrane::inline graphics
