/*
 * Answers the style operations of a window's software drawer by handing each one, arguments
 * unchanged, to the delegate drawer and returning its answer as it comes. They all go through one
 * lookup, which holds the check for a missing delegate.
 */
#include "graphics/drawer/window_bitmap_drawer.h"

#include "core/exception.h"

// Asks for the delegate on each call and keeps no copy, so one set between two operations counts
// from the next.
YDrawer& YWindowBitmapDrawer::Forward() const {
    if (!Delegate()) throw YException("The drawer has no style.", YException::kNotInitialized);
    return *Delegate();
}

YAlphaMask& YWindowBitmapDrawer::GetStdIcon(int32_t index) { return Forward().GetStdIcon(index); }
YBitmap& YWindowBitmapDrawer::GetStdBitmap(int32_t index) { return Forward().GetStdBitmap(index); }
YFont& YWindowBitmapDrawer::GetStdFont(int32_t index) { return Forward().GetStdFont(index); }
uint32_t YWindowBitmapDrawer::GetStdColor(int32_t index) { return Forward().GetStdColor(index); }
uint32_t YWindowBitmapDrawer::AdjustColor(uint32_t colour) { return Forward().AdjustColor(colour); }
int32_t YWindowBitmapDrawer::GetStdMetric(int32_t index) { return Forward().GetStdMetric(index); }
int32_t YWindowBitmapDrawer::ScaleX(int32_t length) { return Forward().ScaleX(length); }
int32_t YWindowBitmapDrawer::ScaleY(int32_t length) { return Forward().ScaleY(length); }
uint8_t YWindowBitmapDrawer::GetStateFlags() { return Forward().GetStateFlags(); }
void YWindowBitmapDrawer::SetStateFlags(uint8_t flags) { Forward().SetStateFlags(flags); }
