// The built-in icons and cursors in the library's read-only data. The build draws them
// (tools/style_images/make_style_images.py) and passes the library's path in
// VELTRANE_STYLE_IMAGES_PATH.
#include "gui/style/built_in_images.h"

#include <string>

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "xml/resources/resource_library.h"

#ifndef VELTRANE_STYLE_IMAGES_PATH
#error "VELTRANE_STYLE_IMAGES_PATH must name the drawn style images"
#endif

namespace veltrane::inline gui {

__asm__(
    ".pushsection .rodata,\"a\",@progbits\n"
    ".balign 16\n"
    ".globl veltrane_style_images\n"
    ".hidden veltrane_style_images\n"
    "veltrane_style_images:\n"
    ".incbin \"" VELTRANE_STYLE_IMAGES_PATH
    "\"\n"
    ".globl veltrane_style_images_end\n"
    ".hidden veltrane_style_images_end\n"
    "veltrane_style_images_end:\n"
    ".popsection\n");

extern "C" const uint8_t veltrane_style_images[];
extern "C" const uint8_t veltrane_style_images_end[];

namespace {

struct BuiltInTables {
    YStyleImageData large[YBaseStyle::kIconCount];
    YStyleImageData small[YBaseStyle::kIconCount];
    YStyleImageData cursors[YBaseStyle::kCursorCount];
    YStyleImageTables tables{large, small, cursors};

    BuiltInTables() {
        YMemoryStream bytes;
        bytes.Attach(const_cast<uint8_t*>(veltrane_style_images), veltrane_style_images_end - veltrane_style_images);
        YResourceLibrary library;
        library.LoadFromMemory(bytes);
        // The windows point into the linked bytes, so they outlive the library read here.
        auto fill = [&library](const char* prefix, YStyleImageData* table, int32_t count) {
            for (int32_t i = 0; i < count; ++i) {
                YString id;
                id.AssignUtf8((prefix + std::to_string(i)).c_str());
                if (!library.HasResource(id)) continue;
                YMemoryStream& window = library.GetResource(id).GetMemoryStream();
                table[i] = {window.Data(), static_cast<int32_t>(window.GetSize())};
            }
        };
        fill("large", large, YBaseStyle::kIconCount);
        fill("small", small, YBaseStyle::kIconCount);
        fill("cursor", cursors, YBaseStyle::kCursorCount);
    }
};

}  // namespace

const YStyleImageTables& BuiltInStyleImageTables() {
    static const BuiltInTables built;
    return built.tables;
}

void InstallBuiltInStyleImages() {
    const YStyleImageTables& installed = StyleImageTables();
    if (installed.largeIcons != nullptr || installed.smallIcons != nullptr || installed.cursors != nullptr) return;
    SetStyleImageTables(BuiltInStyleImageTables());
}

}  // namespace veltrane::inline gui
