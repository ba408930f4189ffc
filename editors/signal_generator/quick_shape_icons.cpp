// The quick-shape pictures in the library's read-only data. The build draws them
// (tools/signal_generator_icons/make_quick_shapes.py) and passes the file's path in
// VELTRANE_QUICK_SHAPES_PATH: four little-endian uint32 sizes, then four zlib-compressed "MASK"
// streams (sine, triangle, rectangle, saw).
#include <cstdint>
#include <cstring>

#include "editors/signal_generator/signal_generator_editor.h"

#ifndef VELTRANE_QUICK_SHAPES_PATH
#error "VELTRANE_QUICK_SHAPES_PATH must name the drawn quick-shape pictures"
#endif

namespace veltrane::editors {

__asm__(
    ".pushsection .rodata,\"a\",@progbits\n"
    ".balign 16\n"
    ".globl veltrane_quick_shapes\n"
    ".hidden veltrane_quick_shapes\n"
    "veltrane_quick_shapes:\n"
    ".incbin \"" VELTRANE_QUICK_SHAPES_PATH
    "\"\n"
    ".globl veltrane_quick_shapes_end\n"
    ".hidden veltrane_quick_shapes_end\n"
    "veltrane_quick_shapes_end:\n"
    ".popsection\n");

extern "C" const uint8_t veltrane_quick_shapes[];
extern "C" const uint8_t veltrane_quick_shapes_end[];

void LoadQuickShapeMask(YAlphaMask& mask, int32_t index) {
    uint32_t sizes[4];
    std::memcpy(sizes, veltrane_quick_shapes, sizeof sizes);
    const uint8_t* data = veltrane_quick_shapes + sizeof sizes;
    for (int32_t i = 0; i < index; ++i) data += sizes[i];
    mask.LoadFromMemory(data, sizes[index], true);
    mask.SetSharp(true);
}

}  // namespace veltrane::editors
