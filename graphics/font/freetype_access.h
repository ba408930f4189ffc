#pragma once
// Private to graphics/font: the FreeType handles behind the font classes. Never included by a
// public header.

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace veltrane::inline graphics {

namespace font_detail {

/// Opens face 0 of the bytes (which must outlive the face) on the shared library; returns
/// FreeType's error. Opening and closing faces is serialised across threads.
FT_Error NewMemoryFace(const uint8_t* bytes, int64_t size, FT_Face* face);
/// Closes a face opened by NewMemoryFace; null is ignored.
void DoneFace(FT_Face face) noexcept;

}  // namespace font_detail

}  // namespace veltrane::inline graphics
