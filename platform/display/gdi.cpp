/*
 * Keeps a small GDI in memory: one shared State maps handles to objects and contexts, and the
 * blits resolve two contexts into Views and move pixels between them. A call on the tables takes
 * the lock, passes through Enter, which may log it or make it fail, and then looks up its handles.
 * To draw off screen, a caller creates a memory context and a DIB section, selects the section and
 * blits; the bitmap can be deleted only after its context is deleted or another bitmap is
 * selected. Window contexts borrow their pixels from the installed hook, so the hook must be set
 * before GetDC can succeed.
 */
#include "platform/display/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace veltrane::platform::gdi {
namespace {

enum class Kind { kPen, kBrush, kRegion, kBitmap };

// One record serves all four kinds, and only the fields of its own kind carry meaning. Copying it
// copies the memory pointer, not the pixels; the table entry is the owner, and DeleteObject frees
// the block.
struct Object {
    Kind kind = Kind::kPen;
    // DeleteObject reports success for a stock object but keeps it, because new contexts go on
    // using its handle.
    bool stock = false;
    // Region, right and bottom exclusive.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // Bitmap.
    int32_t width = 0, height = 0, bitCount = 32;
    uint8_t* memory = nullptr;  // null for the stock bitmap
    uint32_t colours[256] = {};
    int32_t selections = 0;  // contexts it is selected into
};

// Holds the clip as a copied rectangle rather than a region handle, so the region may be deleted
// or changed hands after it was selected. Window contexts draw into `surface` and leave `bitmap`
// at 0; memory contexts draw into the selected bitmap.
struct Context {
    bool window = false;
    HWND windowHandle = 0;
    WindowSurface surface;  // window contexts
    HGDIOBJ bitmap = 0, pen = 0, brush = 0;
    bool clipped = false;
    int32_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;  // exclusive right, bottom
};

struct State {
    // Guards the other members. It is not recursive, so Add, Enter and the Find helpers do not
    // take it themselves and rely on the caller holding it.
    std::mutex lock;
    std::unordered_map<Handle, Object> objects;
    std::unordered_map<Handle, Context> contexts;
    // Objects and contexts draw from this one counter, so a handle value never appears in both
    // tables and is not used again after deletion. Starting at 0x100 also keeps handles apart from
    // 0 and from the small region codes that SelectObject can return.
    Handle next = 0x100;
    std::vector<Call> log;
    bool logging = false;
    // Calls still to fail, by function name.
    std::map<std::string, int32_t> failures;
    WindowSurfaceHook hook;
    HGDIOBJ stockBitmap = 0, stockPen = 0, stockBrush = 0;

    // Creates the stock objects that fresh contexts start with. The bitmap has a size but no
    // memory, so GetView refuses a memory context until a DIB section is selected.
    State() {
        Object bitmap;
        bitmap.kind = Kind::kBitmap;
        bitmap.stock = true;
        bitmap.width = bitmap.height = 1;
        stockBitmap = Add(bitmap);
        Object pen;
        pen.stock = true;
        stockPen = Add(pen);
        Object brush;
        brush.kind = Kind::kBrush;
        brush.stock = true;
        stockBrush = Add(brush);
    }
    Handle Add(const Object& object) {
        const Handle h = next++;
        objects.emplace(h, object);
        return h;
    }
    /// Logs the call; true when an injected failure answers it.
    bool Enter(const char* name, std::initializer_list<int64_t> arguments) {
        // Only a test that asked keeps the log: in a running program every paint would add to
        // it for ever.
        if (logging) log.push_back(Call{name, std::vector<int64_t>(arguments)});
        // After FailNextCalls("BitBlt", 2), two calls find 2 and then 1 here and fail; the third
        // finds 0 and runs normally. Failed calls are logged too, since the log entry is made
        // first.
        auto it = failures.find(name);
        if (it == failures.end() || it->second <= 0) return false;
        --it->second;
        return true;
    }
    // The pointer stays good while other entries are added, but not once this entry is erased, so
    // use it only under the lock.
    Object* FindObject(Handle h) {
        auto it = objects.find(h);
        return it == objects.end() ? nullptr : &it->second;
    }
    Context* FindContext(Handle h) {
        auto it = contexts.find(h);
        return it == contexts.end() ? nullptr : &it->second;
    }
};

// Never destroyed: handles may be released from static destructors of other units.
State& GetState() {
    static State* state = new State;
    return *state;
}

// A successful call leaves the old value in place; a caller that wants to tell a new error from an
// earlier one must set it to 0 beforehand.
thread_local uint32_t g_lastError = 0;

// The returned 0 doubles as the null handle, the false result and kRegionError, so callers can
// return it directly whatever their result type means.
int32_t Fail(uint32_t error) {
    g_lastError = error;
    return 0;
}

/// The pixels a context draws from or into.
struct View {
    uint8_t* memory = nullptr;
    int32_t width = 0, height = 0, bitCount = 32;
    const uint32_t* colours = nullptr;
    // Writable area, right and bottom exclusive.
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Does no bounds check: callers test Inside first or validate the whole source rectangle. An
    // 8-bit pixel is looked up in the colour table, so the result is a 32-bit pixel either way.
    uint32_t Read(int32_t x, int32_t y) const {
        const int64_t i = static_cast<int64_t>(y) * width + x;
        if (bitCount == 8) return colours[memory[i]];
        return reinterpret_cast<const uint32_t*>(memory)[i];
    }
    // Tests the clipped area, whereas Inside tests the full bitmap. A clip therefore limits what
    // is written to a context but not what is read from it.
    bool Writable(int32_t x, int32_t y) const { return x >= left && y >= top && x < right && y < bottom; }
    // Treats the memory as 32-bit pixels, which is why the blits reject a target of another depth
    // before using it.
    uint32_t& At(int32_t x, int32_t y) const {
        return reinterpret_cast<uint32_t*>(memory)[static_cast<int64_t>(y) * width + x];
    }
};

// Fails for an unknown context and for one without pixels. The view points into the context's
// surface or the bitmap's table entry, so it must not outlive the lock.
bool GetView(State& s, Handle dc, View& view) {
    Context* context = s.FindContext(dc);
    if (!context) return false;
    if (context->window) {
        if (!context->surface.pixels) return false;
        view.memory = reinterpret_cast<uint8_t*>(context->surface.pixels);
        view.width = context->surface.width;
        view.height = context->surface.height;
        view.bitCount = 32;
    } else {
        Object* bitmap = s.FindObject(context->bitmap);
        if (!bitmap || !bitmap->memory) return false;
        view.memory = bitmap->memory;
        view.width = bitmap->width;
        view.height = bitmap->height;
        view.bitCount = bitmap->bitCount;
        view.colours = bitmap->colours;
    }
    view.right = view.width;
    view.bottom = view.height;
    // Intersects the clip with the bitmap: a clip from 10 to 50 on a 30-pixel width leaves 10 to
    // 30. An empty or fully outside clip leaves no writable pixel, so a blit then succeeds without
    // drawing.
    if (context->clipped) {
        view.left = std::max(view.left, context->clipLeft);
        view.top = std::max(view.top, context->clipTop);
        view.right = std::min(view.right, context->clipRight);
        view.bottom = std::min(view.bottom, context->clipBottom);
    }
    return true;
}

// Rounds to nearest: 127 gives 0 and 128 gives 1. The largest product used here, 255 * 255, gives
// 255, so the result fits a byte.
uint8_t Div255(uint32_t v) { return static_cast<uint8_t>((v + 127) / 255); }

// Works on the four bytes alike, alpha included. With a constant alpha of 128 and no per-pixel
// alpha, source 200 over destination 100 gives 100 + 50 = 150.
uint32_t BlendPixel(uint32_t destination, uint32_t source, const BlendFunction& blend) {
    const uint32_t constant = blend.constantAlpha;
    const uint32_t sourceAlpha = blend.alphaFormat ? Div255(((source >> 24) & 0xFF) * constant) : constant;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (source >> shift) & 0xFF;
        const uint32_t d = (destination >> shift) & 0xFF;
        // Premultiplied sources are scaled by the constant alpha; plain ones by their alpha too.
        const uint32_t scaled = Div255(s * constant);
        // Without the cap, a source colour larger than its alpha could push the sum past 255 and
        // carry into the next channel.
        const uint32_t value = std::min<uint32_t>(255, scaled + Div255(d * (255 - sourceAlpha)));
        result |= value << shift;
    }
    return result;
}

}  // namespace

// ---- Device contexts ----

HDC GetDC(HWND window) {
    State& s = GetState();
    WindowSurfaceHook hook;
    {
        // The lock covers only the copy of the hook and is released before the hook runs, so a
        // hook may itself call functions that take it without deadlocking.
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.Enter("GetDC", {static_cast<int64_t>(window)})) return Fail(kErrorInvalidHandle);
        hook = s.hook;
    }
    WindowSurface surface;
    if (!hook || !hook(window, surface)) return Fail(kErrorInvalidHandle);
    std::lock_guard<std::mutex> guard(s.lock);
    Context context;
    context.window = true;
    context.windowHandle = window;
    // Size and pixel pointer are taken once, here; a surface that changes later is seen only
    // through a newly obtained context.
    context.surface = surface;
    context.pen = s.stockPen;
    context.brush = s.stockBrush;
    const Handle h = s.next++;
    s.contexts.emplace(h, context);
    return h;
}

int32_t ReleaseDC(HWND window, HDC dc) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.Enter("ReleaseDC", {static_cast<int64_t>(window), static_cast<int64_t>(dc)})) return 0;
    Context* context = s.FindContext(dc);
    // Memory contexts are refused here, as DeleteDC refuses window contexts. The window must also
    // be the one the context was obtained for.
    if (!context || !context->window || context->windowHandle != window) return 0;
    s.contexts.erase(dc);
    return 1;
}

HDC CreateCompatibleDC(HDC other) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.Enter("CreateCompatibleDC", {static_cast<int64_t>(other)})) return Fail(kErrorInvalidHandle);
    if (other != 0 && !s.FindContext(other)) return Fail(kErrorInvalidHandle);
    Context context;
    context.bitmap = s.stockBitmap;
    context.pen = s.stockPen;
    context.brush = s.stockBrush;
    const Handle h = s.next++;
    s.contexts.emplace(h, context);
    return h;
}

int32_t DeleteDC(HDC dc) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.Enter("DeleteDC", {static_cast<int64_t>(dc)})) return 0;
    Context* context = s.FindContext(dc);
    if (!context || context->window) return Fail(kErrorInvalidHandle);
    // Gives up the context's hold on its bitmap; otherwise DeleteObject would go on refusing it.
    if (Object* bitmap = s.FindObject(context->bitmap)) --bitmap->selections;
    s.contexts.erase(dc);
    return 1;
}

// The object's own kind decides which slot changes. Pens and brushes are swapped without counting,
// a region is copied into the clip, and a bitmap is tracked so that it is neither shared between
// contexts nor deleted while in use.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.Enter("SelectObject", {static_cast<int64_t>(dc), static_cast<int64_t>(object)}))
        return Fail(kErrorInvalidParameter);
    Context* context = s.FindContext(dc);
    Object* selected = s.FindObject(object);
    if (!context || !selected) return Fail(kErrorInvalidHandle);
    switch (selected->kind) {
        case Kind::kPen: return std::exchange(context->pen, object);
        case Kind::kBrush: return std::exchange(context->brush, object);
        case Kind::kRegion:
            context->clipped = true;
            context->clipLeft = selected->left;
            context->clipTop = selected->top;
            context->clipRight = selected->right;
            context->clipBottom = selected->bottom;
            return kSimpleRegion;
        case Kind::kBitmap: break;
    }
    // A bitmap goes into one memory context at a time.
    if (context->window) return Fail(kErrorInvalidParameter);
    // Must come before the in-use test, which would otherwise reject selecting the bitmap this
    // context already holds.
    if (context->bitmap == object) return object;
    // The stock bitmap is exempt because every new memory context starts with it.
    if (selected->selections > 0 && !selected->stock) return Fail(kErrorInvalidParameter);
    // The old bitmap is released only after all checks have passed, so a refused selection leaves
    // the context as it was.
    if (Object* previous = s.FindObject(context->bitmap)) --previous->selections;
    ++selected->selections;
    return std::exchange(context->bitmap, object);
}

int32_t SelectClipRgn(HDC dc, HRGN region) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.Enter("SelectClipRgn", {static_cast<int64_t>(dc), static_cast<int64_t>(region)})) return kRegionError;
    Context* context = s.FindContext(dc);
    if (!context) return Fail(kErrorInvalidHandle);
    if (region == 0) {
        context->clipped = false;
        return kSimpleRegion;
    }
    Object* r = s.FindObject(region);
    if (!r || r->kind != Kind::kRegion) return Fail(kErrorInvalidHandle);
    context->clipped = true;
    context->clipLeft = r->left;
    context->clipTop = r->top;
    context->clipRight = r->right;
    context->clipBottom = r->bottom;
    // An empty region is still installed as the clip, and it blocks all writing; only region 0
    // lifts the clip.
    return r->right > r->left && r->bottom > r->top ? kSimpleRegion : kNullRegion;
}

// ---- Objects ----

HGDIOBJ CreatePen(int32_t style, int32_t width, uint32_t colour) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.Enter("CreatePen", {style, width, colour})) return 0;
    // A default Object is already a pen. Style, width and colour go no further than the call log.
    return s.Add(Object{});
}

HGDIOBJ CreateSolidBrush(uint32_t colour) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.Enter("CreateSolidBrush", {colour})) return 0;
    Object brush;
    brush.kind = Kind::kBrush;
    return s.Add(brush);
}

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.Enter("CreateRectRgn", {left, top, right, bottom})) return 0;
    Object region;
    region.kind = Kind::kRegion;
    // Corners may come in any order: (50, 40, 10, 20) is stored as left 10, top 20, right 50,
    // bottom 40.
    region.left = std::min(left, right);
    region.right = std::max(left, right);
    region.top = std::min(top, bottom);
    region.bottom = std::max(top, bottom);
    return s.Add(region);
}

HBITMAP CreateDIBSection(HDC dc, const BitmapInfo* info, uint32_t usage, void** bits, void* section, uint32_t offset) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Cleared before anything can fail, so the caller never keeps a stale pointer from a failed
    // call.
    if (bits) *bits = nullptr;
    const BitmapInfoHeader header = info ? info->header : BitmapInfoHeader{};
    if (s.Enter("CreateDIBSection", {static_cast<int64_t>(dc), header.width, header.height, header.bitCount, usage}))
        return Fail(kErrorInvalidParameter);
    if (!info || !bits || section || offset != 0 || header.size != 40 || header.planes != 1 || header.compression != 0 ||
        (header.bitCount != 32 && header.bitCount != 8) || header.width <= 0 || header.height >= 0 ||
        usage != kDibRgbColors)
        return Fail(kErrorInvalidParameter);
    // Rows carry no padding, unlike Windows DIBs with their four-byte row alignment. An 8-bit
    // bitmap 3 pixels wide has 3-byte rows, and code that writes through `bits` must use that
    // stride.
    const int64_t rowBytes = static_cast<int64_t>(header.width) * (header.bitCount / 8);
    const int64_t bytes = rowBytes * -static_cast<int64_t>(header.height);
    if (bytes > (int64_t{1} << 31)) return Fail(kErrorInvalidParameter);
    // aligned_alloc expects a multiple of the alignment: 3 x 2 pixels at 8 bits need 6 bytes and
    // get 32.
    const int64_t rounded = (bytes + 31) / 32 * 32;
    auto* memory = static_cast<uint8_t*>(std::aligned_alloc(32, static_cast<size_t>(rounded)));
    if (!memory) return Fail(kErrorInvalidParameter);
    std::memset(memory, 0, static_cast<size_t>(rounded));
    Object bitmap;
    bitmap.kind = Kind::kBitmap;
    bitmap.width = header.width;
    // The header's negative height marks top-down rows; the stored height is positive, as the
    // bounds tests expect.
    bitmap.height = -header.height;
    bitmap.bitCount = header.bitCount;
    bitmap.memory = memory;
    // The table is copied, so later changes to the caller's BitmapInfo do not alter the bitmap's
    // colours.
    if (header.bitCount == 8) std::memcpy(bitmap.colours, info->colours, sizeof(bitmap.colours));
    *bits = memory;
    return s.Add(bitmap);
}

int32_t DeleteObject(HGDIOBJ object) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.Enter("DeleteObject", {static_cast<int64_t>(object)})) return 0;
    Object* found = s.FindObject(object);
    if (!found) return Fail(kErrorInvalidHandle);
    if (found->stock) return 1;
    // Freeing it now would leave the context that holds it without its pixels. The last error is
    // not set for this refusal.
    if (found->kind == Kind::kBitmap && found->selections > 0) return 0;
    // For pens, brushes and regions the pointer is null, and free does nothing.
    std::free(found->memory);
    s.objects.erase(object);
    return 1;
}

// ---- Drawing ----

int32_t BitBlt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sourceX, int32_t sourceY,
               uint32_t rop) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.Enter("BitBlt",
                {static_cast<int64_t>(dc), x, y, width, height, static_cast<int64_t>(source), sourceX, sourceY, rop}))
        return 0;
    View target, from;
    if (rop != kSrcCopy || !GetView(s, dc, target) || !GetView(s, source, from) || target.bitCount != 32)
        return Fail(kErrorInvalidParameter);
    // Each pixel is tested on both sides, so parts outside the clip or the source are skipped and
    // the call still succeeds. A zero or negative size runs no iteration.
    for (int32_t dy = 0; dy < height; ++dy)
        for (int32_t dx = 0; dx < width; ++dx)
            if (target.Writable(x + dx, y + dy) && from.Inside(sourceX + dx, sourceY + dy))
                target.At(x + dx, y + dy) = from.Read(sourceX + dx, sourceY + dy);
    return 1;
}

int32_t StretchBlt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sourceX,
                   int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.Enter("StretchBlt", {static_cast<int64_t>(dc), x, y, width, height, static_cast<int64_t>(source), sourceX,
                               sourceY, sourceWidth, sourceHeight, rop}))
        return 0;
    View target, from;
    if (rop != kSrcCopy || !GetView(s, dc, target) || !GetView(s, source, from) || target.bitCount != 32)
        return Fail(kErrorInvalidParameter);
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return 1;
    for (int32_t dy = 0; dy < height; ++dy) {
        // Maps each target row to a source row by truncation: stretching 2 rows to 4 reads 0, 0,
        // 1, 1. The product is taken in 64 bits because two large 32-bit sizes could overflow it.
        const int32_t fy = sourceY + static_cast<int32_t>(static_cast<int64_t>(dy) * sourceHeight / height);
        for (int32_t dx = 0; dx < width; ++dx) {
            const int32_t fx = sourceX + static_cast<int32_t>(static_cast<int64_t>(dx) * sourceWidth / width);
            if (target.Writable(x + dx, y + dy) && from.Inside(fx, fy)) target.At(x + dx, y + dy) = from.Read(fx, fy);
        }
    }
    return 1;
}

int32_t AlphaBlend(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sourceX,
                   int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, BlendFunction blend) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.Enter("AlphaBlend", {static_cast<int64_t>(dc), x, y, width, height, static_cast<int64_t>(source), sourceX,
                               sourceY, sourceWidth, sourceHeight, blend.constantAlpha, blend.alphaFormat}))
        return 0;
    View target, from;
    if (!GetView(s, dc, target) || !GetView(s, source, from) || target.bitCount != 32 || blend.operation != 0)
        return Fail(kErrorInvalidParameter);
    // This check lets the loop read without an Inside test: the scaled offsets stay below the
    // source size, so every sample lies within the bitmap. The sums are widened so that they
    // cannot wrap past the limit.
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0 || sourceX < 0 || sourceY < 0 ||
        static_cast<int64_t>(sourceX) + sourceWidth > from.width ||
        static_cast<int64_t>(sourceY) + sourceHeight > from.height)
        return Fail(kErrorInvalidParameter);
    for (int32_t dy = 0; dy < height; ++dy) {
        const int32_t fy = sourceY + static_cast<int32_t>(static_cast<int64_t>(dy) * sourceHeight / height);
        for (int32_t dx = 0; dx < width; ++dx) {
            if (!target.Writable(x + dx, y + dy)) continue;
            const int32_t fx = sourceX + static_cast<int32_t>(static_cast<int64_t>(dx) * sourceWidth / width);
            uint32_t& pixel = target.At(x + dx, y + dy);
            pixel = BlendPixel(pixel, from.Read(fx, fy), blend);
        }
    }
    return 1;
}

namespace {
// Enter's answer is ignored because the call fails either way, but it still logs the call and uses
// up one injected failure.
int32_t Shape(const char* name, HDC dc, std::initializer_list<int64_t> arguments) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.Enter(name, arguments);
    (void)dc;
    // Nothing paints shapes here; answering failure keeps any caller from believing it did.
    return Fail(kErrorInvalidParameter);
}
}  // namespace

int32_t Rectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Shape("Rectangle", dc, {static_cast<int64_t>(dc), left, top, right, bottom});
}
int32_t RoundRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
                  int32_t cornerHeight) {
    return Shape("RoundRect", dc, {static_cast<int64_t>(dc), left, top, right, bottom, cornerWidth, cornerHeight});
}
int32_t Ellipse(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Shape("Ellipse", dc, {static_cast<int64_t>(dc), left, top, right, bottom});
}
int32_t DrawFocusRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Shape("DrawFocusRect", dc, {static_cast<int64_t>(dc), left, top, right, bottom});
}

// ---- Last error, hooks, tests ----

uint32_t GetLastError() { return g_lastError; }
void SetLastError(uint32_t error) { g_lastError = error; }

// Contexts obtained earlier keep the surface they were given; the new hook affects later GetDC
// calls.
void SetWindowSurfaceHook(WindowSurfaceHook hook) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.hook = std::move(hook);
}

std::vector<Call> TakeCallLog() {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Empties the log but leaves logging on, so the next calls start a fresh list.
    return std::exchange(s.log, {});
}

void SetCallLogging(bool on) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.logging = on;
    if (!on) s.log.clear();
}

void FailNextCalls(const std::string& name, int32_t count) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Replaces any count still pending for the name rather than adding to it; 0 cancels the
    // injection.
    s.failures[name] = count;
}

int32_t LiveContextCount() {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    return static_cast<int32_t>(s.contexts.size());
}

int32_t LiveObjectCount() {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Stock objects are left out, so the count returns to zero once callers have deleted all they
    // created.
    return static_cast<int32_t>(
        std::count_if(s.objects.begin(), s.objects.end(), [](const auto& entry) { return !entry.second.stock; }));
}

// The logging switch and the surface hook also keep their settings.
void ResetTestState() {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.failures.clear();
    s.log.clear();
}

}  // namespace veltrane::platform::gdi
