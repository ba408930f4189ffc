// The resource pack linked into the program's read-only data. The build generates it
// (tools/style_pack/make_style_pack.py) and passes its path in VELTRANE_STYLE_PACK_PATH.

#ifndef VELTRANE_STYLE_PACK_PATH
#error "VELTRANE_STYLE_PACK_PATH must name the generated resource pack"
#endif

namespace veltrane::inline xml {

__asm__(
    ".pushsection .rodata,\"a\",@progbits\n"
    ".balign 16\n"
    ".globl veltrane_embedded_pack\n"
    ".type veltrane_embedded_pack, @object\n"
    "veltrane_embedded_pack:\n"
    ".incbin \"" VELTRANE_STYLE_PACK_PATH
    "\"\n"
    ".globl veltrane_embedded_pack_end\n"
    "veltrane_embedded_pack_end:\n"
    ".byte 0\n"
    ".popsection\n");

}  // namespace veltrane::inline xml
