/*
 * Defines the table that gives the name of a blend mode from its numeric value.
 */
#include "graphics/kernels/blend_mode.h"

namespace veltrane::inline graphics {

// The index is the enumerator's value, so the order here must follow BlendMode exactly:
// kBlendModeNames[13] is "Overlay" because Overlay is 13. A name inserted or moved shifts the ones
// after it. The array has a fixed size of 28, so one string too many fails to compile, but one too
// few compiles and leaves a null pointer in the last place. The closing entry sits at index
// kBlendModeCount and belongs to no mode. The header's extern declaration gives this const array
// external linkage.
const char* const kBlendModeNames[kBlendModeCount + 1] = {"None",
                                                          "AlphaBlend",
                                                          "Combine",
                                                          "Modulate",
                                                          "Screen",
                                                          "ModulateScreen",
                                                          "ScreenModulate",
                                                          "Color",
                                                          "ColorWithSaturation",
                                                          "ColorMulSaturation",
                                                          "CopyS",
                                                          "CopyV",
                                                          "Copy",
                                                          "Overlay",
                                                          "Invert",
                                                          "Add",
                                                          "Subtract",
                                                          "Average",
                                                          "Min",
                                                          "Max",
                                                          "Lighten",
                                                          "Darken",
                                                          "Difference",
                                                          "IncContrast",
                                                          "DecContrast",
                                                          "LightenByContrast",
                                                          "DarkenByContrast",
                                                          ""};

}  // namespace veltrane::inline graphics
