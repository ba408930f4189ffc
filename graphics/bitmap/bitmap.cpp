/*
 * Manages the storage of a bitmap that is either 32-bit pixels or a 256-entry palette with one
 * index byte per pixel; paletteForm_ says which. The pixels or indices live in image memory or
 * inside a DIB section held by system_, and pixelsInSection_ tells Clear not to free section
 * pixels itself. Methods that replace the storage call Clear first and set the dimensions once the
 * new storage is in place. Moves hand the storage over through TakeStorage, while copies go
 * through CopyFrom into fresh image memory.
 */
#include "graphics/bitmap/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/base/exception.h"

namespace veltrane::inline graphics {

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

bool HasArea(YPixelSize size) { return size.width >= 1 && size.height >= 1; }

/// The pixel count of a size, held to the image limit (std::bad_alloc past it).
int64_t CheckedPixelCount(int32_t width, int32_t height) {
    // The product is formed in 64 bits, so a huge size meets the limit instead of wrapping to a
    // small count.
    const int64_t count = static_cast<int64_t>(width) * height;
    if (count > ImagePixelLimit()) throw std::bad_alloc();
    return count;
}

uint32_t* AllocatePixels(int32_t width, int32_t height) {
    const int64_t count = CheckedPixelCount(width, height);
    return static_cast<uint32_t*>(AllocateImageMemory(count * 4));
}

}  // namespace

YBitmap::YBitmap() = default;

YBitmap::YBitmap(YPixelSize size) {
    // An exact 0 x 0 counts as a change. Other sizes without area, such as 0 x 5, leave the new
    // bitmap empty and unmarked.
    if (size.width == 0 && size.height == 0) {
        MarkChanged();
        return;
    }
    if (!HasArea(size)) return;
    pixels_ = AllocatePixels(size.width, size.height);
    std::fill_n(pixels_, static_cast<int64_t>(size.width) * size.height, kOpaqueWhite);
    SetDimensions(size.width, size.height);
    MarkChanged();
}

YBitmap::YBitmap(const YBitmap& other) : YImageBase() { CopyFrom(other); }

YBitmap::YBitmap(YBitmap&& other) noexcept : YImageBase() {
    // TakeStorage does not carry the pixel density, so both move operations copy it themselves.
    TakeStorage(other);
    pixelDensity_ = other.pixelDensity_;
}

YBitmap& YBitmap::operator=(YBitmap&& other) noexcept {
    // TakeStorage begins by clearing this bitmap, which would destroy the contents in a self-move.
    if (&other == this) return *this;
    TakeStorage(other);
    pixelDensity_ = other.pixelDensity_;
    return *this;
}

YBitmap::~YBitmap() { Clear(); }

uint32_t* YBitmap::Palette() { return palette_ ? palette_->entries : nullptr; }
const uint32_t* YBitmap::Palette() const { return palette_ ? palette_->entries : nullptr; }
uint8_t* YBitmap::Indices() { return palette_ ? palette_->indices : nullptr; }
const uint8_t* YBitmap::Indices() const { return palette_ ? palette_->indices : nullptr; }

void YBitmap::Clear() {
    alphaSystem_.reset();
    // Pixels or indices that live in the DIB section go with it.
    system_.reset();
    // Where the indices were allocated together with the palette, this one call releases both.
    if (palette_) FreeImageMemory(palette_);
    // Section pixels were not allocated as image memory and went with system_ above, so they must
    // not be freed here.
    if (pixels_ && !pixelsInSection_) FreeImageMemory(pixels_);
    palette_ = nullptr;
    pixels_ = nullptr;
    pixelsInSection_ = false;
    texture_.reset();
    paletteForm_ = false;
    SetDimensions(0, 0);
}

void YBitmap::SetSize(YPixelSize size) {
    // A bitmap that already fits keeps its pixels: the white fill applies to new storage, and a
    // caller who wants a blank image must fill it.
    if (size == Size() && !paletteForm_) {
        if (pixels_) MarkChanged();
        return;
    }
    Clear();
    if (!HasArea(size)) return;
    pixels_ = AllocatePixels(size.width, size.height);
    std::fill_n(pixels_, static_cast<int64_t>(size.width) * size.height, kOpaqueWhite);
    SetDimensions(size.width, size.height);
    MarkChanged();
}

void YBitmap::SetPaletteSize(YPixelSize size) {
    if (size != Size() || !paletteForm_) {
        Clear();
        if (!HasArea(size)) return;
        const int64_t count = CheckedPixelCount(size.width, size.height);
        // Palette and indices share one block, the indices right behind the PaletteBuffer, so
        // freeing palette_ frees both.
        auto* memory = static_cast<uint8_t*>(AllocateImageMemory(static_cast<int64_t>(sizeof(PaletteBuffer)) + count));
        palette_ = new (memory) PaletteBuffer;
        palette_->indices = memory + sizeof(PaletteBuffer);
        paletteForm_ = true;
        SetDimensions(size.width, size.height);
    }
    MarkChanged();
}

void YBitmap::CreateSystemBitmap(YPixelSize size) {
    if (size == Size() && !paletteForm_) return;
    Clear();
    if (!HasArea(size)) return;
    // Called for its exception alone: a size past the limit stops here, before GDI is asked for
    // memory.
    CheckedPixelCount(size.width, size.height);
    void* bits = nullptr;
    const veltrane::platform::gdi::HBITMAP handle = CreateDIBSection32(size.width, size.height, &bits);
    // A null pointer is the sign of failure. The old contents are already gone, so the bitmap is
    // left empty.
    if (!bits) throw YException("Could not create system bitmap with direct access.", YException::kGeneral);
    system_ = std::make_unique<YGdiBitmap>(handle, true, size.width, size.height);
    pixels_ = static_cast<uint32_t*>(bits);
    // Keeps Clear from passing section memory to FreeImageMemory.
    pixelsInSection_ = true;
    SetDimensions(size.width, size.height);
}

void YBitmap::CreatePaletteSystemBitmap(YPixelSize size, const uint32_t* palette) {
    // With a fitting palette bitmap the colours are replaced and the indices stay. The copy takes
    // the full table, so the caller's palette must hold as many entries.
    if (size == Size() && paletteForm_) {
        std::memcpy(palette_->entries, palette, sizeof(palette_->entries));
        MarkChanged();
        return;
    }
    Clear();
    if (!HasArea(size)) return;
    CheckedPixelCount(size.width, size.height);
    void* bits = nullptr;
    const veltrane::platform::gdi::HBITMAP handle = CreateDIBSection8(size.width, size.height, &bits, palette);
    if (!bits) throw YException("Could not create system bitmap with direct access.", YException::kGeneral);
    system_ = std::make_unique<YGdiBitmap>(handle, true, size.width, size.height);
    // Here the block holds the palette alone. The indices point into the section and end with
    // system_.
    palette_ = new (AllocateImageMemory(sizeof(PaletteBuffer))) PaletteBuffer;
    palette_->indices = static_cast<uint8_t*>(bits);
    std::memcpy(palette_->entries, palette, sizeof(palette_->entries));
    paletteForm_ = true;
    // Set although pixels_ stays null: MakeSystemBitmap tests it to keep the section that holds
    // the indices.
    pixelsInSection_ = true;
    SetDimensions(size.width, size.height);
    MarkChanged();
}

// Expects an empty bitmap, as it overwrites the pointers without freeing them; Assign calls Clear
// first and the copy constructor starts empty. The copy lands in image memory even when the source
// lives in a DIB section, and the source's GDI copies and texture are not taken along.
void YBitmap::CopyFrom(const YBitmap& other) {
    const int32_t width = other.width_, height = other.height_;
    const int64_t count = static_cast<int64_t>(width) * height;
    if (other.paletteForm_ && other.palette_) {
        auto* memory = static_cast<uint8_t*>(AllocateImageMemory(static_cast<int64_t>(sizeof(PaletteBuffer)) + count));
        palette_ = new (memory) PaletteBuffer;
        palette_->indices = memory + sizeof(PaletteBuffer);
        std::memcpy(palette_->entries, other.palette_->entries, sizeof(palette_->entries));
        std::memcpy(palette_->indices, other.palette_->indices, static_cast<size_t>(count));
        paletteForm_ = true;
    } else if (other.pixels_) {
        pixels_ = static_cast<uint32_t*>(AllocateImageMemory(count * 4));
        std::memcpy(pixels_, other.pixels_, static_cast<size_t>(count) * 4);
    }
    SetDimensions(width, height);
    MarkChanged();
}

YBitmap& YBitmap::Assign(const YBitmap& other) {
    // Clear would wipe the source before it could be copied.
    if (&other == this) return *this;
    Clear();
    CopyFrom(other);
    return *this;
}

void YBitmap::ExpandPalette() {
    if (!paletteForm_) return;
    // Saved because Clear resets the dimensions to zero.
    const int32_t width = width_, height = height_;
    const int64_t count = static_cast<int64_t>(width) * height;
    auto* pixels = static_cast<uint32_t*>(AllocateImageMemory(count * 4));
    // The colours are looked up before Clear, which frees the palette and possibly the indices.
    for (int64_t i = 0; i < count; ++i) pixels[i] = palette_->entries[palette_->indices[i]];
    Clear();
    pixels_ = pixels;
    SetDimensions(width, height);
    MarkChanged();
}

// Takes a snapshot: pixels kept in image memory can change later without the GDI copy following,
// until this is called again.
void YBitmap::MakeSystemBitmap() {
    // Pixels that already live in a DIB section are their own GDI copy; replacing the section
    // would free them.
    if (pixelsInSection_) return;
    system_.reset();
    void* bits = nullptr;
    veltrane::platform::gdi::HBITMAP handle = 0;
    if (paletteForm_ && palette_) {
        handle = CreateDIBSection8(width_, height_, &bits, palette_->entries);
        // Row by row: a section's rows may be longer than the index rows, never read past them.
        if (bits)
            for (int32_t y = 0; y < height_; ++y)
                std::memcpy(static_cast<uint8_t*>(bits) + static_cast<int64_t>(y) * width_,
                            palette_->indices + static_cast<int64_t>(y) * width_, static_cast<size_t>(width_));
    } else if (pixels_) {
        handle = CreateDIBSection32(width_, height_, &bits);
        if (bits) std::memcpy(bits, pixels_, static_cast<size_t>(width_) * height_ * 4);
    }
    // Failure does not throw here. Without bits, an empty 0 x 0 object takes the place, so system_
    // is set on both paths.
    if (bits) system_ = std::make_unique<YGdiBitmap>(handle, true, width_, height_);
    else system_ = std::make_unique<YGdiBitmap>(0, true, 0, 0);
}

void YBitmap::MakeAlphaSystemBitmap() {
    // Dropped first, so a bitmap without 32-bit pixels, or a failed section, leaves no outdated
    // alpha copy behind.
    alphaSystem_.reset();
    if (paletteForm_ || !pixels_) return;
    void* bits = nullptr;
    const veltrane::platform::gdi::HBITMAP handle = CreateDIBSection32(width_, height_, &bits);
    if (!bits) throw YException("Could not create system bitmap with alpha.", YException::kGeneral);
    auto* target = static_cast<uint8_t*>(bits);
    const auto* source = reinterpret_cast<const uint8_t*>(pixels_);
    const int64_t count = static_cast<int64_t>(width_) * height_;
    for (int64_t i = 0; i < count * 4; i += 4) {
        const uint32_t alpha = source[i + 3];
        // Colours are multiplied by their alpha: 200 at alpha 128 becomes 200 x 128 >> 8 = 100.
        // The shift divides by 256, so 255 at alpha 255 becomes 254. The alpha byte itself is
        // copied unchanged.
        for (int c = 0; c < 3; ++c) target[i + c] = static_cast<uint8_t>((source[i + c] * alpha) >> 8);
        target[i + 3] = source[i + 3];
    }
    alphaSystem_ = std::make_unique<YGdiBitmap>(handle, true, width_, height_);
}

void YBitmap::FreeAlphaSystemBitmap() { alphaSystem_.reset(); }

void YBitmap::SetClipRect(const YPixelRect& rect) {
    YImageBase::SetClipRect(rect);
    // The GDI object has a clip of its own, which has to follow the bitmap's.
    if (system_) system_->clip = rect;
}

void YBitmap::ResetClipRect() {
    // Uses the GDI object's own size with inclusive edges, so 10 x 10 gives 0..9.
    if (system_) system_->clip = {0, 0, system_->width - 1, system_->height - 1};
    YImageBase::ResetClipRect();
}

// Callers must rule out a self-move. The source ends with null pointers and size 0 x 0, so its
// destructor has nothing left to free.
void YBitmap::TakeStorage(YBitmap& other) {
    Clear();
    paletteForm_ = std::exchange(other.paletteForm_, false);
    pixels_ = std::exchange(other.pixels_, nullptr);
    palette_ = std::exchange(other.palette_, nullptr);
    pixelsInSection_ = std::exchange(other.pixelsInSection_, false);
    system_ = std::move(other.system_);
    alphaSystem_ = std::move(other.alphaSystem_);
    texture_ = std::move(other.texture_);
    // The source's size must be read before the next line zeroes it.
    SetDimensions(other.width_, other.height_);
    other.SetDimensions(0, 0);
    MarkChanged();
}

// Gives colour operations one array for both forms. A 100 x 50 bitmap yields 5000 pixels, but in
// palette form the 256 palette entries, so changing them recolours the image without touching the
// indices. An empty bitmap gives null and a count of 0.
uint32_t* YBitmap::ColourData(int64_t& count) {
    if (paletteForm_) {
        count = palette_ ? 256 : 0;
        return palette_ ? palette_->entries : nullptr;
    }
    count = pixels_ ? static_cast<int64_t>(width_) * height_ : 0;
    return pixels_;
}

}  // namespace veltrane::inline graphics
