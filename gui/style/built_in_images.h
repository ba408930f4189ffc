#pragma once
// The styles' built-in icons and cursors, drawn by the build (tools/style_images) and linked into
// read-only data as one resource library: "large0".."large137" (26 x 26 "MASK" streams),
// "small0".."small137" (13 x 13) and "cursor0".."cursor15" (64 x 64 TGA files), each
// zlib-compressed.

#include "gui/style/base_style.h"

namespace veltrane::inline gui {

/// The tables over the linked-in pictures, read from the library on first use. An id the library
/// lacks gives an entry without bytes.
const YStyleImageTables& BuiltInStyleImageTables();

/// Installs the built-in tables with SetStyleImageTables unless tables are installed already.
void InstallBuiltInStyleImages();

}  // namespace veltrane::inline gui
