#pragma once
// For the benchmarks that paint with the textured style beside Cairo: the style on the built-in
// package as the GUI start makes it, and its element images as Cairo nine-slices. Cairo is a
// benchmark-only dependency.

#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bench/gui/built_in_style.h"

using namespace veltrane;

/// An image surface holding the set's first normal image (a grey square when the package has
/// none), with the corner widths the nine-slice keeps.
struct Slice {
    cairo_surface_t* surface = nullptr;
    int32_t width = 16, height = 16, corner = 4;
};

inline Slice SliceOf(const StateImageSet& set, uint32_t fallback) {
    Slice slice;
    const StateImage& normal = set.states[StateImageSet::kNormal];
    const YBitmap* bitmap = !normal.images.empty() ? &normal.images.front()->bitmap : nullptr;
    if (bitmap != nullptr && bitmap->Width() > 0 && bitmap->Height() > 0) {
        slice.width = bitmap->Width();
        slice.height = bitmap->Height();
        const ImageSettings& settings = normal.images.front()->settings;
        slice.corner = std::max({settings.hcorner, settings.vcorner, set.borderx, set.bordery, 1});
    }
    slice.corner = std::min(slice.corner, std::min(slice.width, slice.height) / 2);
    slice.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, slice.width, slice.height);
    cairo_surface_flush(slice.surface);
    unsigned char* data = cairo_image_surface_get_data(slice.surface);
    const int stride = cairo_image_surface_get_stride(slice.surface);
    for (int32_t y = 0; y < slice.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        if (bitmap != nullptr && bitmap->Width() > 0) {
            std::memcpy(row, bitmap->Row(y), static_cast<size_t>(slice.width) * 4);
        } else {
            std::fill(row, row + slice.width, fallback);
        }
    }
    cairo_surface_mark_dirty(slice.surface);
    return slice;
}

/// The slice's nine parts stretched over the rectangle: corners kept, edges and middle scaled.
inline void NineSlice(cairo_t* cr, const Slice& slice, double x, double y, double w, double h) {
    const double c = slice.corner;
    const double sx[4] = {0, c, slice.width - c, static_cast<double>(slice.width)};
    const double sy[4] = {0, c, slice.height - c, static_cast<double>(slice.height)};
    const double dx[4] = {x, x + c, x + w - c, x + w};
    const double dy[4] = {y, y + c, y + h - c, y + h};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const double sw = sx[column + 1] - sx[column], sh = sy[row + 1] - sy[row];
            const double dw = dx[column + 1] - dx[column], dh = dy[row + 1] - dy[row];
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            cairo_save(cr);
            cairo_rectangle(cr, dx[column], dy[row], dw, dh);
            cairo_clip(cr);
            cairo_translate(cr, dx[column], dy[row]);
            cairo_scale(cr, dw / sw, dh / sh);
            cairo_set_source_surface(cr, slice.surface, -sx[column], -sy[row]);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
}
