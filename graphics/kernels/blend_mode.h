#pragma once
// The 27 ways a drawing operation can change a destination pixel. Every drawing operation takes
// one; None and values outside 1 to 26 draw nothing.

#include <cstdint>

namespace veltrane::inline graphics {

enum class BlendMode : int32_t {
    None = 0,
    AlphaBlend = 1,
    Combine = 2,
    Modulate = 3,
    Screen = 4,
    ModulateScreen = 5,
    ScreenModulate = 6,
    Color = 7,
    ColorWithSaturation = 8,
    ColorMulSaturation = 9,
    CopyS = 10,
    CopyV = 11,
    Copy = 12,
    Overlay = 13,
    Invert = 14,
    Add = 15,
    Subtract = 16,
    Average = 17,
    Min = 18,
    Max = 19,
    Lighten = 20,
    Darken = 21,
    Difference = 22,
    IncContrast = 23,
    DecContrast = 24,
    LightenByContrast = 25,
    DarkenByContrast = 26,
};

constexpr int32_t kBlendModeCount = 27;

/// The enumerators' names in value order, then an empty entry (the style reader's table).
extern const char* const kBlendModeNames[kBlendModeCount + 1];

/// True for the modes that draw: 1 to 26.
constexpr bool IsDrawingMode(BlendMode mode) {
    return static_cast<int32_t>(mode) >= 1 && static_cast<int32_t>(mode) < kBlendModeCount;
}

}  // namespace veltrane::inline graphics
