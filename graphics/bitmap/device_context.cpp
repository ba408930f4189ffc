/*
 * Shares GDI device contexts between holders through a reference-counted record and forwards
 * drawing calls to them, turning GDI failures into exceptions. Attaching or creating first
 * installs a fresh record and then fills in its handle, so a failed attempt leaves the holder with
 * a record whose handle is null. Copies add to the count, and the holder that brings it to zero
 * gives the handle back in the way it was obtained. Shape and blend calls take inclusive edges and
 * convert them to what GDI expects just before the call; the tiled blends cut the target into
 * pieces that never overlap.
 */
#include "graphics/bitmap/device_context.h"

#include <algorithm>

#include "core/base/exception.h"

namespace veltrane::inline graphics {

namespace gdi = veltrane::platform::gdi;

namespace {
[[noreturn]] void ThrowGdiError() { throw YException("GDI operation error.", YException::kGdi); }
// For GDI calls that report failure as zero. SelectObject and SelectClipRegion detect failure
// differently, so they do their own test and call ThrowGdiError directly.
void Check(int32_t result) {
    if (result == 0) ThrowGdiError();
}
}  // namespace

YDeviceContext::YDeviceContext(gdi::HWND window) {
    try {
        AttachWindow(window);
    } catch (...) {
        // After a failed GetDC the record has a null dc, so Release only deletes the record.
        Release();  // no destructor runs for a constructor that throws
        throw;
    }
}

// Both holders now use the same context: an object or clip region selected through one is in
// effect for the other.
YDeviceContext::YDeviceContext(const YDeviceContext& other) : record_(other.record_) {
    if (record_) ++record_->referenceCount;
}

YDeviceContext& YDeviceContext::operator=(const YDeviceContext& other) {
    // Equal records, self-assignment included, need no work. Otherwise the new record is counted
    // first, and record_ is set after Release because Release nulls it.
    if (other.record_ != record_) {
        if (other.record_) ++other.record_->referenceCount;
        Release();
        record_ = other.record_;
    }
    return *this;
}

YDeviceContext::~YDeviceContext() { Release(); }

// Does nothing on an empty holder, so it may be called repeatedly. From the destructor the virtual
// ReleaseHandle resolves to this class's version; a derived class that overrides it has to call
// Release in its own destructor.
void YDeviceContext::Release() {
    if (!record_) return;
    if (--record_->referenceCount <= 0) {
        // ReleaseHandle reads dc and window from the record, so it must run before the delete.
        if (record_->dc && record_->owned) ReleaseHandle();
        record_->dc = 0;
        delete record_;
    }
    record_ = nullptr;
}

void YDeviceContext::ReleaseHandle() {
    // ReleaseDC needs the window that GetDC was given, which the record keeps for this call.
    // Neither result is checked.
    if (record_->windowContext) gdi::ReleaseDC(record_->window, record_->dc);
    else gdi::DeleteDC(record_->dc);
}

// Other holders of the old record keep it; only this one moves to the new record. The caller must
// fill in dc. windowContext is separate from window because GetDC(0) yields the screen's context,
// which also goes back through ReleaseDC.
void YDeviceContext::MakeRecord(gdi::HWND window, bool windowContext) {
    Release();
    record_ = new DeviceContextRecord;
    record_->owned = 1;
    record_->referenceCount = 1;
    record_->windowContext = windowContext ? 1 : 0;
    record_->window = window;
}

void YDeviceContext::AttachWindow(gdi::HWND window) {
    MakeRecord(window, true);
    record_->dc = gdi::GetDC(window);
    // The message is the system's own, missing word and all.
    if (!record_->dc) throw YException("Could create device context for a window.", YException::kGeneral);
}

void YDeviceContext::CreateForDesktop() {
    MakeRecord(0, false);
    // A new memory context holds a one-pixel monochrome bitmap, so a real bitmap has to be
    // selected before drawing is of use.
    record_->dc = gdi::CreateCompatibleDC(0);
    if (!record_->dc) throw YException("Could not create device context compatible with desktop.", YException::kGeneral);
}

void YDeviceContext::CreateCompatible(const YDeviceContext& other) {
    const gdi::HDC otherContext = other.Handle();  // `other` may be this holder
    MakeRecord(0, false);
    record_->dc = gdi::CreateCompatibleDC(otherContext);
    if (!record_->dc)
        throw YException("Could not create device context compatible with another context.", YException::kGeneral);
}

void YDeviceContext::SelectObject(YGdiObject& object) {
    if (!object.Record() || !object.Handle())
        throw YException("Specified GDI object is not initialized.", YException::kGeneral);
    // The last error outlives the call that set it; without this reset an older error would be
    // taken for a failure of the selection below.
    gdi::SetLastError(0);
    const gdi::HGDIOBJ previous = gdi::SelectObject(Handle(), object.Handle());
    if (gdi::GetLastError() != 0) ThrowGdiError();
    // There is one slot per object record, so a second selection before RestoreObject overwrites
    // the handle needed to undo the first.
    object.Record()->previous = previous;
}

void YDeviceContext::RestoreObject(YGdiObject& object) {
    if (!object.Record()) throw YException("Specified GDI object is not initialized.", YException::kGeneral);
    // Must be the context the object was selected into. previous is not cleared, so a second
    // restore selects the same handle again.
    if (object.Record()->previous) gdi::SelectObject(Handle(), object.Record()->previous);
}

void RestoreGdiObject(YGdiObject& object, YDeviceContext& context) { context.RestoreObject(object); }

void YDeviceContext::SelectClipRegion(const YGdiObject& region) {
    if (!region.Record() || !region.Handle())
        throw YException("Specified clipping region not initialized.", YException::kGeneral);
    // GDI works on a copy of the region, so the caller keeps its own. A null handle has already
    // thrown, so this method cannot be used to remove clipping.
    if (gdi::SelectClipRgn(Handle(), region.Handle()) == gdi::kRegionError) ThrowGdiError();
}

void YDeviceContext::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // GDI leaves out the right and bottom edges: left 0 and right 9 are passed as 0 and 10 and
    // cover ten pixels.
    Check(gdi::Rectangle(Handle(), left, top, right + 1, bottom + 1));
}

void YDeviceContext::DrawFocusRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // GDI draws this by XOR, so a second call with the same rectangle erases it.
    Check(gdi::DrawFocusRect(Handle(), left, top, right + 1, bottom + 1));
}

void YDeviceContext::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
                               int32_t cornerHeight) {
    Check(gdi::RoundRect(Handle(), left, top, right + 1, bottom + 1, cornerWidth, cornerHeight));
}

void YDeviceContext::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Check(gdi::Ellipse(Handle(), left, top, right + 1, bottom + 1));
}

void YDeviceContext::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const YDeviceContext& source,
                            int32_t sourceX, int32_t sourceY, uint32_t rop) {
    Check(gdi::BitBlt(Handle(), x, y, width, height, source.Handle(), sourceX, sourceY, rop));
}

void YDeviceContext::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const YDeviceContext& source,
                                int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                                uint32_t rop) {
    Check(
        gdi::StretchBlt(Handle(), x, y, width, height, source.Handle(), sourceX, sourceY, sourceWidth, sourceHeight, rop));
}

namespace {
gdi::BlendFunction Blend(uint8_t alpha, bool perPixelAlpha) {
    gdi::BlendFunction blend;
    blend.constantAlpha = alpha;
    blend.alphaFormat = perPixelAlpha ? 1 : 0;
    return blend;
}
}  // namespace

void YDeviceContext::AlphaBlend(int32_t left, int32_t top, int32_t right, int32_t bottom, const YDeviceContext& source,
                                int32_t sourceLeft, int32_t sourceTop, int32_t sourceRight, int32_t sourceBottom,
                                uint8_t alpha, bool perPixelAlpha) {
    if (right < left || bottom < top) return;
    Check(gdi::AlphaBlend(Handle(), left, top, right - left + 1, bottom - top + 1, source.Handle(), sourceLeft, sourceTop,
                          sourceRight - sourceLeft + 1, sourceBottom - sourceTop + 1, Blend(alpha, perPixelAlpha)));
}

void YDeviceContext::AlphaBlendTiledV(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      const YDeviceContext& source, int32_t sourceLeft, int32_t sourceTop,
                                      int32_t sourceRight, int32_t sourceBottom, uint8_t alpha, bool perPixelAlpha) {
    AlphaBlendBands(true, {left, top, right, bottom}, source, {sourceLeft, sourceTop, sourceRight, sourceBottom}, alpha,
                    perPixelAlpha);
}

void YDeviceContext::AlphaBlendTiledH(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      const YDeviceContext& source, int32_t sourceLeft, int32_t sourceTop,
                                      int32_t sourceRight, int32_t sourceBottom, uint8_t alpha, bool perPixelAlpha) {
    AlphaBlendBands(false, {left, top, right, bottom}, source, {sourceLeft, sourceTop, sourceRight, sourceBottom}, alpha,
                    perPixelAlpha);
}

// With source rows 0..3 and target rows 10..19 the step is 4 and the bands are 10..13, 14..17 and
// 18..19; the last reads source rows 0..1, so it is cut and not squeezed.
void YDeviceContext::AlphaBlendBands(bool down, YPixelRect target, const YDeviceContext& source, YPixelRect from,
                                     uint8_t alpha, bool perPixelAlpha) {
    // Bands of the source's extent along one axis, each stretched along the other; the last band
    // takes only the part of the source that fits.
    const int32_t step = down ? from.bottom - from.top + 1 : from.right - from.left + 1;
    // A step of zero would keep the loop below from ever advancing.
    if (step < 1) return;
    const int32_t start = down ? target.top : target.left;
    const int32_t end = down ? target.bottom : target.right;
    // The 64-bit position can step past an end near the int32 limit, where a 32-bit one would
    // overflow.
    for (int64_t position = start; position <= end; position += step) {
        const int32_t bandEnd = static_cast<int32_t>(std::min<int64_t>(position + step - 1, end));
        YPixelRect band = target, part = from;
        if (down) {
            band.top = static_cast<int32_t>(position);
            band.bottom = bandEnd;
            part.bottom = static_cast<int32_t>(from.top + bandEnd - position);
        } else {
            band.left = static_cast<int32_t>(position);
            band.right = bandEnd;
            part.right = static_cast<int32_t>(from.left + bandEnd - position);
        }
        AlphaBlend(band.left, band.top, band.right, band.bottom, source, part.left, part.top, part.right, part.bottom,
                   alpha, perPixelAlpha);
    }
}

void AlphaBlendTiled(YDeviceContext& destination, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     const YDeviceContext& source, int32_t sourceLeft, int32_t sourceTop, int32_t sourceRight,
                     int32_t sourceBottom, uint8_t alpha, bool perPixelAlpha) {
    const int32_t tileWidth = sourceRight - sourceLeft + 1;
    const int32_t tileHeight = sourceBottom - sourceTop + 1;
    if (right < left || bottom < top || tileWidth < 1 || tileHeight < 1) return;
    const gdi::BlendFunction blend = Blend(alpha, perPixelAlpha);
    for (int64_t y = top; y <= bottom; y += tileHeight) {
        // Source and target get the same w and h, so nothing is stretched. For a 4-pixel tile over
        // x 0..9 the widths are 4, 4 and 2. Tiles do not overlap, since blending a pixel twice
        // would show as a seam.
        const int32_t h = static_cast<int32_t>(std::min<int64_t>(tileHeight, bottom - y + 1));
        for (int64_t x = left; x <= right; x += tileWidth) {
            const int32_t w = static_cast<int32_t>(std::min<int64_t>(tileWidth, right - x + 1));
            Check(gdi::AlphaBlend(destination.Handle(), static_cast<int32_t>(x), static_cast<int32_t>(y), w, h,
                                  source.Handle(), sourceLeft, sourceTop, w, h, blend));
        }
    }
}

}  // namespace veltrane::inline graphics
