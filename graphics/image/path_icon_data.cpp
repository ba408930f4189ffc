// The built-in path pictures in the library's read-only data. The build draws them
// (tools/path_icons/make_path_icons.py) and passes their folder in VELTRANE_PATH_ICONS_DIR.
#include "graphics/image/path_icon_data.h"

#ifndef VELTRANE_PATH_ICONS_DIR
#error "VELTRANE_PATH_ICONS_DIR must name the folder of the drawn path pictures"
#endif

// Expands to assembler text for one picture: an aligned start label, the raw file bytes, then an
// end label directly behind them. The padding for the next picture comes after that end label, so
// it never counts towards the size. With a start at offset 32 and 1100 bytes, the end label is at
// 1132 and the next picture starts at 1136.
#define VELTRANE_PATH_ICON(name)                   \
    ".balign 16\n"                                 \
    ".globl veltrane_path_icon_" #name             \
    "\n"                                           \
    ".hidden veltrane_path_icon_" #name            \
    "\n"                                           \
    "veltrane_path_icon_" #name                    \
    ":\n"                                          \
    ".incbin \"" VELTRANE_PATH_ICONS_DIR "/" #name \
    ".yimg\"\n"                                    \
    ".globl veltrane_path_icon_" #name             \
    "_end\n"                                       \
    ".hidden veltrane_path_icon_" #name            \
    "_end\n"                                       \
    "veltrane_path_icon_" #name "_end:\n"

namespace veltrane::inline graphics {

// .popsection returns to the section the compiler was filling; without it, the code generated next
// would land in .rodata.
__asm__(".pushsection .rodata,\"a\",@progbits\n" VELTRANE_PATH_ICON(folder) VELTRANE_PATH_ICON(home)
            VELTRANE_PATH_ICON(documents) VELTRANE_PATH_ICON(downloads) VELTRANE_PATH_ICON(desktop)
                VELTRANE_PATH_ICON(audio) VELTRANE_PATH_ICON(image) VELTRANE_PATH_ICON(text)
                    VELTRANE_PATH_ICON(file) ".popsection\n");

// extern "C" keeps the names unmangled inside the namespace, so they match the assembler labels.
// They must be arrays: declared as pointers, the first picture bytes would be read as an address.
#define VELTRANE_DECLARE_PATH_ICON(name) \
    extern "C" const uint8_t veltrane_path_icon_##name[], veltrane_path_icon_##name##_end[];
VELTRANE_DECLARE_PATH_ICON(folder)
VELTRANE_DECLARE_PATH_ICON(home)
VELTRANE_DECLARE_PATH_ICON(documents)
VELTRANE_DECLARE_PATH_ICON(downloads)
VELTRANE_DECLARE_PATH_ICON(desktop)
VELTRANE_DECLARE_PATH_ICON(audio)
VELTRANE_DECLARE_PATH_ICON(image)
VELTRANE_DECLARE_PATH_ICON(text)
VELTRANE_DECLARE_PATH_ICON(file)

StoredImage BuiltInPathPicture(PathPicture picture) {
#define VELTRANE_PATH_ICON_CASE(kind, name) \
    case PathPicture::kind:                 \
        return {veltrane_path_icon_##name, veltrane_path_icon_##name##_end - veltrane_path_icon_##name};
    switch (picture) {
        VELTRANE_PATH_ICON_CASE(kHome, home)
        VELTRANE_PATH_ICON_CASE(kDocuments, documents)
        VELTRANE_PATH_ICON_CASE(kDownloads, downloads)
        VELTRANE_PATH_ICON_CASE(kDesktop, desktop)
        VELTRANE_PATH_ICON_CASE(kAudioFile, audio)
        VELTRANE_PATH_ICON_CASE(kImageFile, image)
        VELTRANE_PATH_ICON_CASE(kTextFile, text)
        VELTRANE_PATH_ICON_CASE(kFile, file)
        default: break;
    }
#undef VELTRANE_PATH_ICON_CASE
    // kFolder has no case of its own and arrives here, as do kCount and values outside the enum,
    // so the result always points at a picture.
    return {veltrane_path_icon_folder, veltrane_path_icon_folder_end - veltrane_path_icon_folder};
}

}  // namespace veltrane::inline graphics
