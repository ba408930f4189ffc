#pragma once
// The GDI stand-in: the device contexts, objects and blits that the graphics code's GDI fast
// paths expect of the system. Handles index tables kept here; bitmaps are 32-bit or 8-bit DIB
// sections over 32-byte-aligned memory whose rows are exactly `width` pixels (or bytes), top row
// first. BitBlt, StretchBlt and AlphaBlend move real pixels between contexts whose selected
// bitmap has memory, clipped to the selected region. The shape calls (Rectangle, RoundRect,
// Ellipse, DrawFocusRect) paint nothing and answer failure: no drawer takes a GDI road here.
//
// Every call is logged, and a test may make the next calls of a name fail. The tables are locked,
// so any thread may call; the last error is per thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veltrane::platform::gdi {

using Handle = uint64_t;  // 0 is the null handle
using HDC = Handle;
using HGDIOBJ = Handle;
using HBITMAP = Handle;
using HRGN = Handle;
using HWND = uint64_t;

constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kDibRgbColors = 0;
constexpr int32_t kRegionError = 0;
constexpr int32_t kNullRegion = 1;
constexpr int32_t kSimpleRegion = 2;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorInvalidParameter = 87;

/// The header of a DIB: a negative height means rows top-down (the only order kept here).
struct BitmapInfoHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 32;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
};

/// A header and, for 8 bits per pixel, its colour table of B, G, R, reserved entries.
struct BitmapInfo {
    BitmapInfoHeader header;
    uint32_t colours[256] = {};
};

struct BlendFunction {
    uint8_t operation = 0;  // 0: source over
    uint8_t flags = 0;
    uint8_t constantAlpha = 255;
    uint8_t alphaFormat = 0;  // 1: per-pixel alpha, source premultiplied
};

// ---- Device contexts ----
/// The window's device context from the window-surface hook; 0 without a hook or surface.
HDC GetDC(HWND window);
int32_t ReleaseDC(HWND window, HDC dc);
/// A memory context with a stock 1 x 1 bitmap selected; `other` may be 0 (the screen).
HDC CreateCompatibleDC(HDC other);
int32_t DeleteDC(HDC dc);
/// Returns the previously selected object of the same kind (a region sets the clip and returns
/// kSimpleRegion); 0 with the last error set for an unknown handle.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
/// Copies the region as the clip; 0 removes the clip. Answers the region kind or kRegionError.
int32_t SelectClipRgn(HDC dc, HRGN region);

// ---- Objects ----
HGDIOBJ CreatePen(int32_t style, int32_t width, uint32_t colour);
HGDIOBJ CreateSolidBrush(uint32_t colour);
/// Right and bottom are exclusive.
HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
/// 32 or 8 bits, top-down, uncompressed; `bits` receives the memory (null on failure).
HBITMAP CreateDIBSection(HDC dc, const BitmapInfo* info, uint32_t usage, void** bits, void* section, uint32_t offset);
/// Fails (0) for a bitmap still selected into a context. A DIB's memory goes with it.
int32_t DeleteObject(HGDIOBJ object);

// ---- Drawing ----
int32_t BitBlt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sourceX, int32_t sourceY,
               uint32_t rop);
/// SRCCOPY with nearest sampling; non-positive sizes draw nothing.
int32_t StretchBlt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sourceX,
                   int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop);
/// Source over, nearest when the sizes differ; fails for non-positive sizes or a source
/// rectangle outside the source bitmap.
int32_t AlphaBlend(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sourceX,
                   int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, BlendFunction blend);
int32_t Rectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t RoundRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
                  int32_t cornerHeight);
int32_t Ellipse(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
/// Right and bottom exclusive, as the other shape calls.
int32_t DrawFocusRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);

// ---- Per-thread last error ----
uint32_t GetLastError();
void SetLastError(uint32_t error);

// ---- Window surfaces ----
/// The memory a window paints into, lent for as long as the window lives.
struct WindowSurface {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};
/// Answers the window's surface, or false when the window has none. The window system installs
/// it; tests install their own. An empty hook removes it.
using WindowSurfaceHook = std::function<bool(HWND window, WindowSurface& surface)>;
void SetWindowSurfaceHook(WindowSurfaceHook hook);

// ---- For tests ----
struct Call {
    std::string name;
    std::vector<int64_t> arguments;
};
/// Calls are logged only while a test has turned the log on (off at start; off empties it).
void SetCallLogging(bool on);
/// The calls logged since the last Take, oldest first; the log is emptied.
std::vector<Call> TakeCallLog();
/// The next `count` calls named `name` fail as the system would fail them.
void FailNextCalls(const std::string& name, int32_t count);
/// Live device contexts and objects (stock objects not counted).
int32_t LiveContextCount();
int32_t LiveObjectCount();
/// Forgets injected failures and the log (handles stay).
void ResetTestState();

}  // namespace veltrane::platform::gdi
