#pragma once
// Holders of device contexts and the drawing calls on them, with the framework's inclusive
// rectangles and error messages. Every failure is a YException: code 0 for a missing or
// uncreatable handle, 768 ("GDI operation error.") for a GDI call that failed. GUI thread only.

#include <cstdint>

#include "graphics/bitmap/gdi_object.h"

namespace veltrane::inline graphics {

/// The shared record of a device context.
struct DeviceContextRecord {
    veltrane::platform::gdi::HDC dc = 0;
    veltrane::platform::gdi::HWND window = 0;
    int32_t owned = 0;
    int32_t windowContext = 0;
    int32_t referenceCount = 0;
};

class YDeviceContext {
public:
    YDeviceContext() = default;
    /// A holder on the window's device context (AttachWindow).
    explicit YDeviceContext(veltrane::platform::gdi::HWND window);
    YDeviceContext(const YDeviceContext& other);
    YDeviceContext& operator=(const YDeviceContext& other);
    virtual ~YDeviceContext();

    /// Each drops the current record first. Throw YException (code 0) when no context comes.
    void AttachWindow(veltrane::platform::gdi::HWND window);
    void CreateForDesktop();
    void CreateCompatible(const YDeviceContext& other);
    /// ReleaseDC for a window context, DeleteDC for a memory context.
    virtual void ReleaseHandle();
    /// Lets go of the record; the last holder releases an owned context.
    void Release();

    /// Selects the object and remembers what it replaced in the object's record.
    void SelectObject(YGdiObject& object);
    /// Selects back what the object replaced; nothing when it never replaced anything.
    void RestoreObject(YGdiObject& object);
    void SelectClipRegion(const YGdiObject& region);

    // Inclusive rectangles.
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void DrawFocusRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth, int32_t cornerHeight);
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Widths and heights passed as given.
    void BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const YDeviceContext& source, int32_t sourceX,
                int32_t sourceY, uint32_t rop);
    void StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const YDeviceContext& source, int32_t sourceX,
                    int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop);
    /// Source over with a constant alpha; `perPixelAlpha` for a premultiplied source. An empty
    /// destination draws nothing; sizes that differ stretch.
    void AlphaBlend(int32_t left, int32_t top, int32_t right, int32_t bottom, const YDeviceContext& source,
                    int32_t sourceLeft, int32_t sourceTop, int32_t sourceRight, int32_t sourceBottom, uint8_t alpha,
                    bool perPixelAlpha);
    /// The source repeated down the destination, stretched across.
    void AlphaBlendTiledV(int32_t left, int32_t top, int32_t right, int32_t bottom, const YDeviceContext& source,
                          int32_t sourceLeft, int32_t sourceTop, int32_t sourceRight, int32_t sourceBottom, uint8_t alpha,
                          bool perPixelAlpha);
    /// The source repeated across the destination, stretched down.
    void AlphaBlendTiledH(int32_t left, int32_t top, int32_t right, int32_t bottom, const YDeviceContext& source,
                          int32_t sourceLeft, int32_t sourceTop, int32_t sourceRight, int32_t sourceBottom, uint8_t alpha,
                          bool perPixelAlpha);

    DeviceContextRecord* Record() const { return record_; }
    veltrane::platform::gdi::HDC Handle() const { return record_ ? record_->dc : 0; }

private:
    void MakeRecord(veltrane::platform::gdi::HWND window, bool windowContext);
    void AlphaBlendBands(bool down, YPixelRect target, const YDeviceContext& source, YPixelRect from, uint8_t alpha,
                         bool perPixelAlpha);

    DeviceContextRecord* record_ = nullptr;
};

/// YDeviceContext::RestoreObject with the arguments the other way round.
void RestoreGdiObject(YGdiObject& object, YDeviceContext& context);

/// The source repeated in both directions, unstretched; tiles cut at the right and bottom edge.
void AlphaBlendTiled(YDeviceContext& destination, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     const YDeviceContext& source, int32_t sourceLeft, int32_t sourceTop, int32_t sourceRight,
                     int32_t sourceBottom, uint8_t alpha, bool perPixelAlpha);

}  // namespace veltrane::inline graphics
