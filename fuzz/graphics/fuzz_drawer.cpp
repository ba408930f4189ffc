// The software drawer's blits, stretched, rotated and arc blits, aligned text, bitmap layouts,
// nine-slice frames, lines, polygons, circles, graphs, rectangles, gradients, round rectangles and
// style shapes driven by fuzzed geometry (far-off, huge,
// infinite and NaN coordinates, angles and radii included), modes, alphas, small bitmaps and mask
// span lists (in any order, reaching anywhere). Each operation must stay inside the memory of its
// bitmaps, leave every pixel outside the clip rectangle as it was, and end soon.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <limits>
#include <vector>

#include "core/base/exception.h"

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/drawer/style_shape.h"
#include "graphics/colour/graph_fill_colors.h"
#include "graphics/font/font.h"
#include "graphics/font/font_library.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

namespace {

// Spends the fuzz bytes front to back on drawing calls. Input is the single cursor over them:
// richer values such as rectangles, colours and pixel fills are all built on Byte. The entry point
// first fills two bitmaps and a mask, then lets further bytes choose up to sixteen operations on
// one drawer, whose state carries over from step to step. Since a byte's meaning depends on its
// position, adding or reordering a read changes what saved inputs do.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    // Past the end this keeps giving 0, so no reader has to check the length: an exhausted input
    // reads as coordinate 0, an empty list and, through Real, NaN.
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    int32_t Int() {
        uint32_t v = 0;
        // The first byte is the highest: 00 00 01 02 gives 258. The unsigned accumulator keeps the
        // shifts defined when the top bit gets set.
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        return static_cast<int32_t>(v);
    }
    /// Mostly near the bitmaps, sometimes anywhere in int32.
    int32_t Coordinate() {
        const uint8_t kind = Byte();
        // Kinds 0 to 7, one byte value in 32, take the full int32 range. The rest use one signed
        // byte divided toward zero, so -32 to 31: byte 0xF9 is -7 and gives -1.
        if (kind < 8) return Int();
        return static_cast<int32_t>(static_cast<int8_t>(Byte())) / 4;
    }
    YPixelRect Rect() { return {Coordinate(), Coordinate(), Coordinate(), Coordinate()}; }
    /// A rectangle within 2^20 of the bitmaps: the text layout keeps its pen in int32.
    YPixelRect NearRect() {
        YPixelRect r = Rect();
        for (int32_t* v : {&r.left, &r.top, &r.right, &r.bottom}) *v %= 1 << 20;
        return r;
    }
    YPixelPoint Point() { return {Coordinate(), Coordinate()}; }
    /// Mostly near the bitmaps, sometimes huge, infinite or not a number.
    double Real() {
        // Twelve of the sixteen picks reach the default, about -42.7 to 42.3 in thirds, which
        // mostly lands between pixels. Pick 2 goes up to about 2.1e15, beyond int32.
        switch (Byte() % 16) {
            case 0: return std::numeric_limits<double>::quiet_NaN();
            case 1: return (Byte() & 1 ? 1 : -1) * std::numeric_limits<double>::infinity();
            case 2: return static_cast<double>(Int()) * 1e6;
            case 3: return static_cast<double>(Int());
            default: return static_cast<double>(static_cast<int8_t>(Byte())) / 3.0;
        }
    }
    YPointF PointF() { return {Real(), Real()}; }
    // The second form reads a fresh byte and gives -4 to 35, zero and negative radii included:
    // byte 50 gives 6.
    int32_t Radius() { return Byte() < 16 ? Int() : Byte() % 40 - 4; }
    LinePaint Pen() { return {static_cast<uint32_t>(Int()), 1, Mode()}; }
    // The signed remainder runs from -29 to 29, so the drawer also gets negative mode numbers:
    // byte 200 is -56 and gives -26.
    BlendMode Mode() { return static_cast<BlendMode>(static_cast<int8_t>(Byte()) % 30); }
    /// Any float bit pattern half of the time (NaN, infinities, huge values), else a small one.
    float Float() {
        if (Byte() < 128) {
            const auto bits = static_cast<uint32_t>(Int());
            float v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        return static_cast<float>(static_cast<int8_t>(Byte())) / 16.0f;
    }
    double Double() { return static_cast<double>(Float()); }
    YString Text() {
        YString text;
        for (int n = Byte() % 8; n > 0; --n) text.AppendChar(static_cast<char16_t>(Byte() % 2 ? Byte() : 10));
        return text;
    }
    // Two bytes per pixel: one is repeated in all four channels, the other is XORed into the top
    // one, so 0x40 and 0xFF give 0xBF404040. Pixels beyond the input's end are 0.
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

YPixelSize SmallSize(Input& in) { return {in.Byte() % 24 + 1, in.Byte() % 24 + 1}; }

// Goes through the mask's own loader with a stream built to fit: a 20-byte header, then one byte
// per pixel. Nothing here catches an exception, so a refusal by the loader would end the run.
void MakeMask(Input& in, YAlphaMask& mask) {
    const YPixelSize size = SmallSize(in);
    std::vector<uint8_t> stream(20 + static_cast<size_t>(size.width * size.height));
    const int32_t header[5] = {0, size.width, size.height, 0, 0};
    std::memcpy(stream.data(), header, sizeof header);
    std::memcpy(stream.data(), "MASK", 4);
    for (size_t i = 20; i < stream.size(); ++i) stream[i] = in.Byte();
    mask.LoadFromMemory(stream.data(), static_cast<int64_t>(stream.size()), false);
    std::vector<YMaskSpan> spans(in.Byte() % 12);
    for (YMaskSpan& span : spans) span = {in.Coordinate(), in.Coordinate(), in.Coordinate()};
    mask.SetSpans(spans.data(), static_cast<int32_t>(spans.size()));
}

template <class List, class Make>
void MakeList(Input& in, List& list, Make&& make) {
    const int32_t count = in.Byte() % 40;
    for (int32_t i = 0; i < count; ++i) list.Append(make());
}

/// A real face when the system has DejaVu Sans, else a font without a face.
YFont& TextFont() {
    // Built on first use and never deleted, so the font file is read once per process and not once
    // per input.
    static YFont* font = [] {
        AcquireFontLibrary();
        auto* f = new YFont;
        std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        // The extra parentheses stop this from being parsed as a function declaration. A file that
        // cannot be opened gives an empty string, and the loading is skipped.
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

// All four edges belong to the rectangle: 0, 0, 3, 3 holds 16 pixels. With right below left it
// holds none, and any changed pixel counts as outside.
bool Inside(const YPixelRect& r, int32_t x, int32_t y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    // Target, source and mask take their bytes first, so a short input can be used up before an
    // operation is chosen; the loop then does not run.
    YBitmap target(SmallSize(in));
    in.Pixels(target);
    YBitmap source(SmallSize(in));
    in.Pixels(source);
    YAlphaMask mask;
    MakeMask(in, mask);
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&target);
    for (int step = 0; step < 16 && !in.Empty(); ++step) {
        const YBitmap before(target);
        const YPixelRect clip = drawer.GetClipRect();
        // Declared inside the loop so that each step starts with empty lists; MakeList only
        // appends.
        InlinePointArray32 points;
        SmallArray16 curve, lower;
        // Remainders 0 to 33 pick the operation; 19 has no label of its own and reaches the
        // default. A new number needs a larger divisor, which changes the operation existing
        // inputs choose.
        switch (in.Byte() % 34) {
            // This continue goes on to the next step, past SetPixel and the pixel comparison:
            // nothing is drawn, and the new clip counts from the next step.
            case 0: drawer.SetClipRect(in.Rect()); continue;
            case 20: drawer.StretchBlt(in.Rect(), source, in.Rect(), in.Byte(), in.Mode()); break;
            case 21: drawer.StretchBltH(in.Rect(), source, in.Rect(), in.Byte(), in.Mode()); break;
            case 22: drawer.StretchBltV(in.Rect(), source, in.Rect(), in.Byte(), in.Mode()); break;
            case 23: drawer.RotatedBlt(in.Rect(), source, in.Rect(), in.Float(), in.Byte(), in.Mode()); break;
            case 24:
                drawer.StretchBltArc(in.Rect(), source, in.Rect(), in.Double(), in.Double(), in.Byte(), in.Mode());
                break;
            case 25: {
                YPixelRect rect = in.NearRect();
                // Origin and rectangle are each kept below 2^20 in size, so their sums stay below
                // 2^21, far from int32 overflow. The origin stays set for later steps.
                drawer.SetOrigin({in.Coordinate() % (1 << 20), in.Coordinate() % (1 << 20)});
                drawer.SetTextShadowStrength(in.Byte());
                drawer.AlignedTextOut(TextFont(), rect, in.Text(), in.Byte(), static_cast<uint32_t>(in.Int()), in.Mode());
                break;
            }
            case 26:
                // A YException is an accepted outcome here. It is caught inside the case, so the
                // comparison still runs and a throw halfway through must not leave pixels changed
                // outside the clip.
                try {
                    drawer.PaintBitmapLayout(in.Rect(), source, in.Rect(), static_cast<BitmapLayout>(in.Byte() % 12),
                                             in.Byte(), in.Mode());
                } catch (const YException&) {
                }
                break;
            case 27:
                try {
                    // Reading into locals fixes the order in which these values use the bytes;
                    // arguments within one call may be evaluated in any order.
                    const YPixelRect rect = in.Rect(), sourceRect = in.Rect();
                    const int32_t cx = in.Coordinate(), cy = in.Coordinate();
                    const auto centre = static_cast<BitmapLayout>(in.Byte() % 6);
                    const auto edges = static_cast<BitmapLayout>(in.Byte() % 6);
                    drawer.PaintNineSlice(rect, source, sourceRect, cx, cy, centre, edges, edges, in.Byte(), in.Mode(),
                                          in.Double());
                } catch (const YException&) {
                }
                break;
            case 28: {
                YPixelRect rect = in.Rect();
                drawer.Rectangle(rect, static_cast<uint32_t>(in.Int()), in.Mode());
                break;
            }
            case 29: {
                YPixelRect rect = in.Rect();
                drawer.FillRectangle(rect, static_cast<uint32_t>(in.Int()), in.Mode());
                break;
            }
            case 30: {
                YPixelRect rect = in.Rect();
                const auto from = static_cast<uint32_t>(in.Int()), to = static_cast<uint32_t>(in.Int());
                drawer.FillRectangleGradient(rect, from, to, in.Byte() % 3, in.Mode());
                break;
            }
            case 31: drawer.RoundRectangle(in.Rect(), in.Radius(), static_cast<uint32_t>(in.Int()), in.Mode()); break;
            case 32: drawer.FillRoundRectangle(in.Rect(), in.Radius(), static_cast<uint32_t>(in.Int()), in.Mode()); break;
            case 33: {
                StyleShape shape;
                shape.rect = in.Rect();
                shape.borderMode = in.Mode();
                shape.fillMode = in.Mode();
                shape.borderWidth = in.Radius();
                shape.cornerSize = in.Radius();
                shape.borderColour = static_cast<uint32_t>(in.Int());
                shape.fillColour = static_cast<uint32_t>(in.Int());
                // An odd byte makes both fill colours equal, an even one reads a separate second
                // colour, so gradients with and without a colour change occur.
                shape.fillColour2 = in.Byte() % 2 ? shape.fillColour : static_cast<uint32_t>(in.Int());
                shape.gradient = static_cast<GradientType>(in.Byte() % 9);
                shape.corner = static_cast<CornerType>(in.Byte() % 12);
                drawer.PaintShape(shape);
                break;
            }
            case 1: drawer.PatBlt(in.Rect(), source, in.Rect(), in.Byte(), in.Mode()); break;
            case 2: drawer.BitBlt(in.Rect(), source, in.Point(), in.Byte(), in.Mode()); break;
            // The target is its own source here, so the area being read may overlap the area being
            // written.
            case 3: drawer.BitBlt(in.Rect(), target, in.Point(), in.Byte(), in.Mode()); break;
            case 4: drawer.AlphaMask(in.Rect(), mask, in.Point(), static_cast<uint32_t>(in.Int()), in.Mode()); break;
            case 5: drawer.AlphaMask(in.Point(), mask, static_cast<uint32_t>(in.Int()), in.Mode()); break;
            // Only the end point is given; the start comes from what the drawer already holds.
            case 6: drawer.LineTo(in.Point(), in.Pen()); break;
            case 7: drawer.Line(in.Point(), in.Point(), in.Pen()); break;
            case 8: drawer.LineToF(in.PointF(), in.Pen()); break;
            case 9: drawer.LineToF(in.PointF(), in.PointF(), in.Pen()); break;
            case 10: drawer.LineToF(); break;
            case 11: drawer.Circle(in.Point(), in.Radius(), static_cast<uint32_t>(in.Int()), in.Mode()); break;
            case 12: drawer.FillCircle(in.Point(), in.Radius(), static_cast<uint32_t>(in.Int()), in.Mode()); break;
            case 13:
                drawer.FillTriangle(in.Point(), in.Point(), in.Point(), static_cast<uint32_t>(in.Int()), in.Mode());
                break;
            case 14:
                MakeList(in, points, [&] { return in.Point(); });
                drawer.FillPolygon(points, static_cast<uint32_t>(in.Int()), in.Mode(), in.Point());
                break;
            case 15:
                MakeList(in, curve, [&] { return in.PointF(); });
                drawer.FillPolygon(curve, static_cast<uint32_t>(in.Int()), in.Mode(), in.Point());
                break;
            case 16:
                MakeList(in, points, [&] { return in.Point(); });
                drawer.PolyLine(points, in.Pen(), in.Point());
                break;
            case 17:
                MakeList(in, curve, [&] { return in.PointF(); });
                drawer.PolyLineF(curve, in.Pen(), in.Point());
                break;
            case 18: {
                MakeList(in, curve, [&] { return in.PointF(); });
                const GraphFillColors colours(static_cast<uint32_t>(in.Int()), static_cast<uint32_t>(in.Int()));
                drawer.PaintHorizontalGraph(curve, in.Coordinate(), colours, in.Mode(), in.Point());
                break;
            }
            default:
                // The two lists get separate counts, so one curve may have 30 points and the other
                // none.
                MakeList(in, curve, [&] { return in.PointF(); });
                MakeList(in, lower, [&] { return in.PointF(); });
                drawer.PaintHorizontalIntervalGraph(curve, lower, static_cast<uint32_t>(in.Int()), in.Mode(), in.Point());
                break;
        }
        // Steps 3, 7, 11 and 15 add a single pixel before the comparison, so SetPixel is held to
        // the same clip.
        if (step % 4 == 3) drawer.SetPixel(in.Point(), static_cast<uint32_t>(in.Int()));
        for (int32_t y = 0; y < target.Height(); ++y)
            for (int32_t x = 0; x < target.Width(); ++x)
                if (!Inside(clip, x, y) && target.Pixel(x, y) != before.Pixel(x, y)) std::abort();
    }
    return 0;
}
