#pragma once
// A Cairo context drawing into a YBitmap's own pixels, for the benchmarks that compare our
// drawer with Cairo on the same buffer. Cairo is a benchmark-only dependency.

#include <cairo.h>

#include <cstdint>

#include "graphics/bitmap/bitmap.h"

using namespace veltrane;

class CairoTarget {
public:
    /// Lines one pixel wide.
    explicit CairoTarget(YBitmap& bitmap)
        : surface_(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bitmap.Pixels()),
                                                       CAIRO_FORMAT_ARGB32, bitmap.Width(), bitmap.Height(),
                                                       bitmap.Width() * 4)),
          context_(cairo_create(surface_)) {
        cairo_set_line_width(context_, 1.0);
    }
    ~CairoTarget() {
        cairo_destroy(context_);
        cairo_surface_destroy(surface_);
    }
    CairoTarget(const CairoTarget&) = delete;
    CairoTarget& operator=(const CairoTarget&) = delete;

    cairo_t* Context() const { return context_; }
    /// The drawer's 0xAARRGGBB colour as the source.
    void SetColour(uint32_t c) const {
        cairo_set_source_rgba(context_, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                              (c >> 24) / 255.0);
    }
    void Flush() const { cairo_surface_flush(surface_); }

private:
    cairo_surface_t* surface_;
    cairo_t* context_;
};
