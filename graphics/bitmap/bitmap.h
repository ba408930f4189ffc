#pragma once
// The 32-bit image every window paints into and every image file loads into. Pixels are rows of
// exactly `width` pixels from the top row, each the bytes B, G, R, A (0xAARRGGBB read
// little-endian), in 32-byte-aligned memory. A bitmap may instead hold a palette form (256
// colours and 8-bit index rows of exactly `width` bytes), and may be backed by a DIB section so
// that the GDI fast paths draw from and into the same memory. Copies are deep; a move hands the
// storage over. One thread at a time.

#include <cstdint>
#include <memory>

#include "graphics/bitmap/gdi_object.h"
#include "graphics/bitmap/image_base.h"
#include "graphics/bitmap/point_arrays.h"

namespace veltrane::inline core {
class YString;
}
namespace veltrane::inline io {
class YStream;
}
namespace veltrane::inline xml {
class YResource;
}

namespace veltrane::inline graphics {

/// The colour of DrawAntialiasedLine: 0xAARRGGBB, and the strength that raises the alpha of
/// the pixels the line covers.
struct AntialiasedLineColour {
    uint32_t colour = 0;
    uint8_t strength = 0;
};

/// What Colorize does to a bitmap.
struct ColorizeSetting {
    bool enabled = false;
    uint32_t colour = 0;      // BGRA; its alpha is the strength of the recolouring
    double brightness = 0.0;  // in units of 255
    double contrast = 1.0;    // factor
    double saturation = 0.0;  // in units of 255
    double hue = 0.0;         // in units of 255
    bool keepSaturation = false;
    bool shiftValue = false;
    int32_t valueMode = 0;
};

class YBitmap : public YImageBase {
public:
    enum Filter : int32_t { kNearest = 0, kBilinear = 1, kBicubic = 2 };

    /// Empty: 0 x 0, empty clip, 32-bit form, no pixels, density 1.
    YBitmap();
    /// width x height opaque white pixels, marked changed; a 0 x 0 size is empty and marked
    /// changed, any other non-positive side empty.
    explicit YBitmap(YPixelSize size);
    /// A deep copy (CopyFrom); no system bitmaps or texture descriptor come along.
    YBitmap(const YBitmap& other);
    YBitmap& operator=(const YBitmap& other) { return Assign(other); }
    /// Takes over the other bitmap's pixels (or palette), system bitmaps, texture descriptor and
    /// pixel density without a copy, marked changed; the other is left empty. Attachment slots
    /// stay with their bitmap.
    YBitmap(YBitmap&& other) noexcept;
    YBitmap& operator=(YBitmap&& other) noexcept;
    ~YBitmap() override;

    // ---- Content and size ----
    /// Drops the system bitmaps, the pixels or palette buffer and the texture descriptor.
    void Clear();
    /// A new size gives opaque white pixels; the current size in 32-bit form keeps them. A side
    /// below 1 leaves the bitmap empty. Throws std::bad_alloc past the image limit.
    void SetSize(YPixelSize size);
    /// Palette form with inline index rows; entries and indices uninitialised.
    void SetPaletteSize(YPixelSize size);
    /// 32-bit pixels in a DIB section. Throws YException ("Could not create system bitmap with
    /// direct access.") and leaves the bitmap empty when the section has no memory.
    void CreateSystemBitmap(YPixelSize size);
    /// Palette form whose index rows live in an 8-bit DIB section; at the current palette size
    /// only the palette is replaced. Throws as CreateSystemBitmap.
    void CreatePaletteSystemBitmap(YPixelSize size, const uint32_t* palette);
    /// Into an empty bitmap: size, palette form and content (palette indices become inline).
    virtual void CopyFrom(const YBitmap& other);
    YBitmap& Assign(const YBitmap& other);
    /// Palette form becomes 32-bit pixels of the palette entries.
    void ExpandPalette();

    // ---- GDI copies ----
    /// A DIB section holding a copy of the content (8-bit with the palette in palette form).
    virtual void MakeSystemBitmap();
    /// A premultiplied copy for GDI alpha blending. Throws YException ("Could not create system
    /// bitmap with alpha.").
    virtual void MakeAlphaSystemBitmap();
    virtual void FreeAlphaSystemBitmap();

    // ---- Access ----
    bool IsPalette() const { return paletteForm_; }
    bool IsEmpty() const { return !pixels_ && !palette_; }
    uint32_t* Pixels() { return pixels_; }
    const uint32_t* Pixels() const { return pixels_; }
    uint32_t* Row(int32_t y) { return pixels_ + static_cast<int64_t>(y) * width_; }
    const uint32_t* Row(int32_t y) const { return pixels_ + static_cast<int64_t>(y) * width_; }
    uint32_t Pixel(int32_t x, int32_t y) const { return Row(y)[x]; }
    /// Palette form only: the 256 entries and the index rows.
    uint32_t* Palette();
    const uint32_t* Palette() const;
    uint8_t* Indices();
    const uint8_t* Indices() const;
    YGdiBitmap* SystemBitmap() const { return system_.get(); }
    YGdiBitmap* AlphaSystemBitmap() const { return alphaSystem_.get(); }
    /// Pixels per layout unit: 2 shows the bitmap at half its pixel size.
    int32_t PixelDensity() const { return pixelDensity_; }
    void SetPixelDensity(int32_t density) { pixelDensity_ = density; }
    /// The size `pixels` take in layout units at `density` (rounded up; a density below 1
    /// counts as 1).
    static YPixelSize ShownSize(YPixelSize pixels, int32_t density) {
        const int32_t d = density > 1 ? density : 1;
        return {(pixels.width + d - 1) / d, (pixels.height + d - 1) / d};
    }
    /// The size captions lay this bitmap out and draw it at.
    YPixelSize ShownSize() const { return ShownSize({width_, height_}, pixelDensity_); }

    /// The pens of the line strips and polylines drawn into this bitmap, shared by every drawer
    /// that paints here: integer (LineTo, PolyLine) and in doubles (LineToF, PolyLineF). They
    /// hold (0, 0) until a strip or a polyline sets them.
    YPixelPoint& CurrentPosition() { return currentPosition_; }
    YPointF& CurrentPositionF() { return currentPositionF_; }

    /// Also the system bitmap's clip, unclamped.
    void SetClipRect(const YPixelRect& rect) override;
    void ResetClipRect() override;

    // ---- Sampling (32-bit form, at least one pixel; no locks, no allocation) ----
    /// Bilinear; callers keep x in [0, width - 1] and y in [0, height - 1]. Exact positions
    /// return the pixel unchanged.
    uint32_t SampleBilinear(float x, float y) const;
    /// Catmull-Rom; any position (the neighbourhood is clamped).
    uint32_t SampleBicubic(float x, float y) const;

    // ---- Copies and fills ----
    void Fill(uint32_t colour);
    /// The rectangle is clipped in place; no blending.
    void FillRect(YPixelRect& rect, uint32_t colour);
    void CopyRect(YPixelRect rect, const YBitmap& source, YPixelPoint sourcePoint);
    void SetAlpha(uint8_t alpha);
    void BlendVerticalSpan(int32_t x, int32_t y1, int32_t y2, uint32_t colour);
    /// A one-pixel anti-aliased line within the clip rectangle, end point included. Each pixel
    /// gets the colour by BlendAveraged (average_blend.h) at the colour's alpha times its
    /// coverage, and its alpha raised to at least the strength times its coverage. 32-bit form
    /// only (nothing without pixels); does not mark the bitmap changed.
    void DrawAntialiasedLine(YPixelPoint from, YPixelPoint to, const AntialiasedLineColour& colour);
    /// The source rectangle rotated by `angle` radians about its centre into `rect` (clipped in
    /// place), bilinear, alpha scaled by the colour's alpha; points outside the source rectangle
    /// leave their pixels alone.
    void RotatedCopy(YPixelRect& rect, const YBitmap& source, float sourceLeft, float sourceTop, float sourceRight,
                     float sourceBottom, float angle, uint32_t colour);
    void CopyHalfSize(const YBitmap& source);
    void CopyResized(const YBitmap& source, YPixelSize size, int32_t filter);
    void Resize(YPixelSize size, int32_t filter);

    /// Replaces the destination pixels of `rect` (clipped and written back) with the source
    /// rectangle (float edges) resampled, the alpha scaled by the colour's alpha.
    static void StretchCopy(YBitmap& destination, YPixelRect& rect, const YBitmap& source, float sourceLeft,
                            float sourceTop, float sourceRight, float sourceBottom, uint32_t colour, int32_t filter);

    // ---- Whole-image transforms ----
    void FlipVertical();
    void RotateClockwise();
    void InvertColors();
    void InvertValue();
    /// Gives fully transparent pixels the colours of their nearest visible neighbours, so that
    /// filtering does not pull in stray colours. Does not mark the bitmap changed.
    void BleedTransparentColors();
    void AdjustContrastBrightness(double contrast, double brightness);
    void AdjustHsv(double hueShift, double saturation, double value);
    void ScaleSaturation(int32_t offset, float factor);
    void Colorize(const ColorizeSetting& setting);

    // ---- Image files (defined in graphics/image/) ----
    // Readers of outside data: each checks the size against the image limit before allocating
    // and throws YException on damage; the bitmap then holds what the reader had reached.
    /// Any supported image file, chosen by the extension (case ignored), else as TGA when the
    /// file starts with a plausible TGA header. Throws "Could not load image \"{0}\"."
    void Load(const YString& path);
    void LoadPng(YStream& stream);
    void LoadPngFile(const YString& path);
    /// The width and height that a PNG image's header gives, read from the stream's first 24
    /// bytes without decoding anything; false when the stream does not begin as a PNG image (a
    /// stream error passes through).
    static bool ReadPngSize(YStream& stream, YPixelSize& size);
    /// Palette form, or RGBA written from the B, G, R, A pixels. Throws "Empty image cannot be
    /// saved to PNG." and "Error loading a PNG file." for library errors; stream errors pass on.
    void SavePng(YStream& stream) const;
    /// Through a whole-file writer: a failure leaves an existing file as it was.
    void SavePngFile(const YString& path) const;
    /// Opaque 32-bit pixels; CMYK and YCCK images are refused.
    void LoadJpeg(YStream& stream);
    /// 8-bit palette, grey and RGB images, with an alpha sample where present.
    void LoadTiff(const YString& path);
    /// The first image, with its local colour map and transparent index where given.
    void LoadGif(YStream& stream);
    /// With expand, colour-mapped images become 32-bit pixels; else they keep the palette form.
    void LoadTga(YStream& stream, bool expand);
    void LoadTgaFile(const YString& path, bool expand);
    void LoadTgaResource(YResource& resource, bool expand);
    /// One YIMG container from the stream's position.
    void LoadYimg(YStream& stream);
    /// Undoes the row-delta coding of all four channels against the row `rows` above.
    void DecodeRowDelta(int32_t rows);
    /// Reads one alpha byte per pixel and undoes the first-block predictor of `rows` rows.
    void ReadAlphaWithDelta(YStream& stream, int32_t rows);

private:
    /// 256 entries, the index pointer, then (for inline indices) width x height index bytes.
    struct PaletteBuffer {
        uint32_t entries[256];
        uint8_t* indices;
    };

    /// Takes over another bitmap's storage (Resize, RotateClockwise).
    void TakeStorage(YBitmap& other);
    /// The pixels, or in palette form the 256 entries, with their count.
    uint32_t* ColourData(int64_t& count);
    /// Calls `change` with the bytes of every pixel (or palette entry), then marks the bitmap
    /// changed; nothing without pixels.
    template <typename Change>
    void RecolourEach(Change&& change) {
        int64_t count;
        uint32_t* data = ColourData(count);
        if (!data) return;
        for (int64_t i = 0; i < count; ++i) change(reinterpret_cast<uint8_t*>(data + i));
        MarkChanged();
    }

    bool paletteForm_ = false;
    uint32_t* pixels_ = nullptr;        // 32-bit form
    PaletteBuffer* palette_ = nullptr;  // palette form
    bool pixelsInSection_ = false;      // the system bitmap owns pixels_
    std::unique_ptr<YGdiBitmap> system_;
    std::unique_ptr<YGdiBitmap> alphaSystem_;
    int32_t pixelDensity_ = 1;
    YPixelPoint currentPosition_;
    YPointF currentPositionF_;
};

}  // namespace veltrane::inline graphics
