#pragma once
// Holders of GDI objects (pens, brushes, regions, DIB sections). Several holders may share one
// record; the last one to let go deletes the handle when the record owns it. GUI thread only.

#include <cstdint>

#include "graphics/bitmap/image_memory.h"
#include "platform/display/gdi.h"

namespace veltrane::inline graphics {

class YDeviceContext;

/// The shared record of a GDI object.
struct GdiObjectRecord {
    veltrane::platform::gdi::HGDIOBJ handle = 0;
    /// What YDeviceContext::SelectObject replaced when this object was last selected.
    veltrane::platform::gdi::HGDIOBJ previous = 0;
    int32_t owned = 0;
    int32_t referenceCount = 0;
};

class YGdiObject {
public:
    YGdiObject() = default;
    /// A new record over the handle (reference count 1).
    YGdiObject(veltrane::platform::gdi::HGDIOBJ handle, bool owned);
    YGdiObject(const YGdiObject& other);
    YGdiObject& operator=(const YGdiObject& other);
    virtual ~YGdiObject();

    /// DeleteObject of the record's handle.
    virtual void DeleteHandle();
    /// Lets go of the record; the last holder deletes an owned handle.
    void Release();

    GdiObjectRecord* Record() const { return record_; }
    veltrane::platform::gdi::HGDIOBJ Handle() const { return record_ ? record_->handle : 0; }

protected:
    GdiObjectRecord* record_ = nullptr;
};

/// The DIB section of a YBitmap, with the bitmap's size and clip rectangle (inclusive).
class YGdiBitmap : public YGdiObject {
public:
    YGdiBitmap() = default;
    YGdiBitmap(veltrane::platform::gdi::HBITMAP handle, bool owned, int32_t width, int32_t height);

    /// A memory context with this bitmap selected and clipped to the clip rectangle. The caller
    /// draws, calls RestoreGdiObject(bitmap, context) and releases the context. Throws YException
    /// (the output is released first).
    void CreateDC(YDeviceContext& output);

    int32_t width = 0;
    int32_t height = 0;
    YPixelRect clip;
};

/// A holder owning a rectangular region (inclusive edges). Throws YException ("Could not create
/// rectangular region.", code 0).
YGdiObject CreateRectRegion(int32_t left, int32_t top, int32_t right, int32_t bottom);

/// An 8-bit top-down DIB section with the 256-entry palette (B, G, R, reserved); rows are exactly
/// `width` bytes. Null when the system gave no memory.
veltrane::platform::gdi::HBITMAP CreateDIBSection8(int32_t width, int32_t height, void** pixels, const uint32_t* palette);
/// A 32-bit top-down DIB section; null when the system gave no memory.
veltrane::platform::gdi::HBITMAP CreateDIBSection32(int32_t width, int32_t height, void** pixels);

}  // namespace veltrane::inline graphics
