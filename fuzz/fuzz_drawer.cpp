// The software drawer's blits, stretched, rotated and arc blits, aligned text, bitmap layouts and
// nine-slice frames driven by fuzzed geometry (edges, huge values, NaN and infinite positions and
// angles), modes, alphas, small bitmaps and mask span lists (in any order, reaching anywhere).
// Each operation must stay inside the memory of its bitmaps and leave every pixel outside the
// clip rectangle as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/exception.h"

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/font/font.h"
#include "graphics/font/font_library.h"
#include "io/streams/memory_stream.h"

namespace {

// Turns the fuzz bytes into drawing operations on small bitmaps and aborts when one changes a
// target pixel outside the clip. A reader hands the bytes out in order and gives zeros once they
// are used up, so an input of any length decodes to complete arguments. The entry point builds a
// target, a source and a mask from the first bytes, then runs up to 16 operations on one drawer.
// Clip, origin and painted pixels carry over from step to step, while the font is kept for the
// whole process.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Builds the value from the high byte down: 00 00 01 02 gives 258. Bytes past the end count as
    // zero low bytes.
    int32_t Int() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        return static_cast<int32_t>(v);
    }
    /// Mostly near the bitmaps, sometimes anywhere in int32.
    int32_t Coordinate() {
        // Kinds 0 to 7, 8 of 256, take a raw int32. The others divide a signed byte by 4 for -32
        // to 31, which reaches past both sides of bitmaps at most 24 wide.
        const uint8_t kind = Byte();
        if (kind < 8) return Int();
        return static_cast<int32_t>(static_cast<int8_t>(Byte())) / 4;
    }
    // A braced list is evaluated left to right, so the bytes fill the four fields in a fixed
    // order.
    YPixelRect Rect() { return {Coordinate(), Coordinate(), Coordinate(), Coordinate()}; }
    /// A rectangle within 2^20 of the bitmaps: the text layout keeps its pen in int32.
    YPixelRect NearRect() {
        YPixelRect r = Rect();
        // The remainder keeps the sign, so negative edges stay negative, and edges may still be
        // swapped.
        for (int32_t* v : {&r.left, &r.top, &r.right, &r.bottom}) *v %= 1 << 20;
        return r;
    }
    YPixelPoint Point() { return {Coordinate(), Coordinate()}; }
    // The remainder of a signed byte runs from -29 to 29, so negative modes come up too: byte 200
    // is -56 and gives -26.
    BlendMode Mode() { return static_cast<BlendMode>(static_cast<int8_t>(Byte()) % 30); }
    /// Any float bit pattern half of the time (NaN, infinities, huge values), else a small one.
    float Float() {
        if (Byte() < 128) {
            const auto bits = static_cast<uint32_t>(Int());
            float v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        // Sixteenths from -8 to 7.9375.
        return static_cast<float>(static_cast<int8_t>(Byte())) / 16.0f;
    }
    double Double() { return static_cast<double>(Float()); }
    YString Text() {
        YString text;
        // Up to seven characters; an even selector byte gives a line feed, an odd one takes the
        // next byte as the character code.
        for (int n = Byte() % 8; n > 0; --n) text.AppendChar(static_cast<char16_t>(Byte() % 2 ? Byte() : 10));
        return text;
    }
    void Pixels(YBitmap& bitmap) {
        for (int32_t y = 0; y < bitmap.Height(); ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x)
                bitmap.Row(y)[x] = static_cast<uint32_t>(Byte()) * 0x01010101u ^ static_cast<uint32_t>(Byte()) << 24;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Each side is 1 to 24, never zero: bytes 3 and 1 give 4 x 2.
YPixelSize SmallSize(Input& in) { return {in.Byte() % 24 + 1, in.Byte() % 24 + 1}; }

void MakeMask(Input& in, YAlphaMask& mask) {
    const YPixelSize size = SmallSize(in);
    // Twenty header bytes, then exactly one byte per mask pixel, at most 596 in all.
    std::vector<uint8_t> stream(20 + static_cast<size_t>(size.width * size.height));
    const int32_t header[5] = {0, size.width, size.height, 0, 0};
    std::memcpy(stream.data(), header, sizeof header);
    // Overwrites the header's first field, which was only a placeholder.
    std::memcpy(stream.data(), "MASK", 4);
    for (size_t i = 20; i < stream.size(); ++i) stream[i] = in.Byte();
    mask.LoadFromMemory(stream.data(), static_cast<int64_t>(stream.size()), false);
    // Up to 11 spans with unrelated coordinates are set after the load, so they need not match the
    // mask's pixels.
    std::vector<YMaskSpan> spans(in.Byte() % 12);
    for (YMaskSpan& span : spans) span = {in.Coordinate(), in.Coordinate(), in.Coordinate()};
    mask.SetSpans(spans.data(), static_cast<int32_t>(spans.size()));
}

/// A real face when the system has DejaVu Sans, else a font without a face.
YFont& TextFont() {
    static YFont* font = [] {
        AcquireFontLibrary();
        auto* f = new YFont;
        std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!bytes.empty()) {
            YMemoryStream stream;
            stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
            stream.Seek(0, 0);
            try {
                f->SetFromMemory(stream, false, false, -11, 0);
            } catch (const YException&) {
            }
        }
        return f;
    }();
    return *font;
}

// Right and bottom are inclusive here, so a rectangle of four zeros still holds pixel 0, 0.
bool Inside(const YPixelRect& r, int32_t x, int32_t y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    YBitmap target(SmallSize(in));
    in.Pixels(target);
    YBitmap source(SmallSize(in));
    in.Pixels(source);
    YAlphaMask mask;
    MakeMask(in, mask);
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&target);
    // An operation that runs out of bytes midway still runs, with zeros for the rest.
    for (int step = 0; step < 16 && !in.Empty(); ++step) {
        // Both are taken before the operation: the copy is what pixels outside this clip must
        // still equal.
        const YBitmap before(target);
        const YPixelRect clip = drawer.GetClipRect();
        switch (in.Byte() % 14) {
            // Paints nothing, so it skips the comparison; the new clip holds for the following
            // steps.
            case 0: drawer.SetClipRect(in.Rect()); continue;
            case 6: drawer.StretchBlt(in.Rect(), source, in.Rect(), in.Byte(), in.Mode()); break;
            case 7: drawer.StretchBltH(in.Rect(), source, in.Rect(), in.Byte(), in.Mode()); break;
            case 8: drawer.StretchBltV(in.Rect(), source, in.Rect(), in.Byte(), in.Mode()); break;
            case 9: drawer.RotatedBlt(in.Rect(), source, in.Rect(), in.Float(), in.Byte(), in.Mode()); break;
            case 10:
                drawer.StretchBltArc(in.Rect(), source, in.Rect(), in.Double(), in.Double(), in.Byte(), in.Mode());
                break;
            case 11: {
                YPixelRect rect = in.NearRect();
                // Origin and rectangle are both kept under 2^20 in size, so their sums stay far
                // from the int32 limits. The origin and shadow strength are not reset afterwards,
                // and later steps run with them.
                drawer.SetOrigin({in.Coordinate() % (1 << 20), in.Coordinate() % (1 << 20)});
                drawer.SetTextShadowStrength(in.Byte());
                drawer.AlignedTextOut(TextFont(), rect, in.Text(), in.Byte(), static_cast<uint32_t>(in.Int()),
                                      in.Mode());
                break;
            }
            case 12:
                try {
                    drawer.PaintBitmapLayout(in.Rect(), source, in.Rect(), static_cast<BitmapLayout>(in.Byte() % 12),
                                             in.Byte(), in.Mode());
                } catch (const YException&) {
                }
                // Reached after an exception too, so whatever was painted before the throw is
                // still compared.
                break;
            case 13:
                try {
                    const YPixelRect rect = in.Rect(), sourceRect = in.Rect();
                    const int32_t cx = in.Coordinate(), cy = in.Coordinate();
                    const auto centre = static_cast<BitmapLayout>(in.Byte() % 6);
                    const auto edges = static_cast<BitmapLayout>(in.Byte() % 6);
                    drawer.PaintNineSlice(rect, source, sourceRect, cx, cy, centre, edges, edges, in.Byte(), in.Mode(),
                                          in.Double());
                } catch (const YException&) {
                }
                break;
            case 1: drawer.PatBlt(in.Rect(), source, in.Rect(), in.Byte(), in.Mode()); break;
            case 2: drawer.BitBlt(in.Rect(), source, in.Point(), in.Byte(), in.Mode()); break;
            // The target is its own source here, so the areas read and written may overlap.
            case 3: drawer.BitBlt(in.Rect(), target, in.Point(), in.Byte(), in.Mode()); break;
            case 4: drawer.AlphaMask(in.Rect(), mask, in.Point(), static_cast<uint32_t>(in.Int()), in.Mode()); break;
            // Only 5 is left for this branch, as the remainder ends at 13.
            default: drawer.AlphaMask(in.Point(), mask, static_cast<uint32_t>(in.Int()), in.Mode()); break;
        }
        for (int32_t y = 0; y < target.Height(); ++y)
            for (int32_t x = 0; x < target.Width(); ++x)
                if (!Inside(clip, x, y) && target.Pixel(x, y) != before.Pixel(x, y)) std::abort();
    }
    return 0;
}
