/*
 * Formats a shape position through one replaceable process-wide function, held in an atomic so
 * that threads may format while it is being installed.
 */
#include "core/text/shape_mix_text.h"

#include <atomic>

namespace veltrane::inline core {

namespace {

std::atomic<ShapeMixTextFormatter> g_shapeMixText{nullptr};

}  // namespace

void SetShapeMixTextFormatter(ShapeMixTextFormatter formatter) { g_shapeMixText.store(formatter); }

YString FormatShapeMixText(double position) {
    // Loaded once, so the pointer tested is the one called.
    if (ShapeMixTextFormatter formatter = g_shapeMixText.load()) return formatter(position);
    return YString::FromDouble(position, 2);
}

}  // namespace veltrane::inline core
