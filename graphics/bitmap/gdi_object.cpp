/*
 * Counts the holders of a GDI handle in a heap record, and makes the regions and DIB sections such
 * holders can carry. Copying raises the count; the destructor and assignment both go through
 * Release, which lowers it and frees the record at zero. The count is a plain integer, without
 * locking. The section makers return raw handles, so their caller has to wrap or delete them.
 */
#include "graphics/bitmap/gdi_object.h"

#include <cstring>

#include "core/base/exception.h"
#include "graphics/bitmap/device_context.h"

namespace veltrane::inline graphics {

namespace gdi = veltrane::platform::gdi;

YGdiObject::YGdiObject(gdi::HGDIOBJ handle, bool owned) : record_(new GdiObjectRecord) {
    record_->handle = handle;
    record_->owned = owned ? 1 : 0;
    record_->referenceCount = 1;
}

YGdiObject::YGdiObject(const YGdiObject& other) : record_(other.record_) {
    if (record_) ++record_->referenceCount;
}

YGdiObject& YGdiObject::operator=(const YGdiObject& other) {
    // Covers self-assignment and two holders of one record: the count is already right and must
    // not move.
    if (other.record_ != record_) {
        if (other.record_) ++other.record_->referenceCount;
        Release();
        record_ = other.record_;
    }
    return *this;
}

YGdiObject::~YGdiObject() { Release(); }

void YGdiObject::DeleteHandle() { gdi::DeleteObject(record_->handle); }

void YGdiObject::Release() {
    if (!record_) return;
    if (--record_->referenceCount <= 0) {
        // A handle that is not owned survives here; its record is freed either way.
        if (record_->handle && record_->owned) DeleteHandle();
        record_->handle = 0;
        delete record_;
    }
    record_ = nullptr;
}

YGdiBitmap::YGdiBitmap(gdi::HBITMAP handle, bool owned, int32_t width, int32_t height)
    : YGdiObject(handle, owned), width(width), height(height), clip{0, 0, width - 1, height - 1} {}

void YGdiBitmap::CreateDC(YDeviceContext& output) {
    try {
        output.CreateForDesktop();
        output.SelectObject(*this);
        // A region is needed only when the clip differs from the whole bitmap: at 100 by 50 the
        // clip {0, 0, 99, 49} skips it.
        if (clip.left != 0 || clip.top != 0 || width != clip.right + 1 || height != clip.bottom + 1) {
            YGdiObject region = CreateRectRegion(clip.left, clip.top, clip.right, clip.bottom);
            output.SelectClipRegion(region);
        }
    } catch (...) {
        output.Release();
        throw;
    }
}

YGdiObject CreateRectRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // CreateRectRgn leaves out its right and bottom edges, hence the added one: columns 0 to 99
    // are passed as 0 and 100.
    YGdiObject region(gdi::CreateRectRgn(left, top, right + 1, bottom + 1), true);
    if (!region.Handle()) throw YException("Could not create rectangular region.", YException::kGeneral);
    return region;
}

namespace {
gdi::HBITMAP CreateTopDownSection(int32_t width, int32_t height, uint16_t bitCount, void** pixels,
                                  const uint32_t* palette) {
    gdi::BitmapInfo info;
    info.header.width = width;
    // A negative height makes the first row in memory the top one.
    info.header.height = -height;
    info.header.bitCount = bitCount;
    if (palette) {
        info.header.coloursUsed = 256;
        std::memcpy(info.colours, palette, sizeof(info.colours));
    }
    void* bits = nullptr;
    const gdi::HBITMAP handle = gdi::CreateDIBSection(0, &info, gdi::kDibRgbColors, &bits, nullptr, 0);
    if (!bits) {
        if (handle) gdi::DeleteObject(handle);
        *pixels = nullptr;
        return 0;
    }
    *pixels = bits;
    return handle;
}
}  // namespace

gdi::HBITMAP CreateDIBSection8(int32_t width, int32_t height, void** pixels, const uint32_t* palette) {
    return CreateTopDownSection(width, height, 8, pixels, palette);
}

gdi::HBITMAP CreateDIBSection32(int32_t width, int32_t height, void** pixels) {
    return CreateTopDownSection(width, height, 32, pixels, nullptr);
}

}  // namespace veltrane::inline graphics
