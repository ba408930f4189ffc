/*
 * Turns drawing calls into text: an override passes its name and arguments to Note, which formats
 * them one by one through the Put overloads and appends the line to calls. A comparison with
 * expected text therefore depends on the order of the arguments and on the number format of each
 * type. Bitmaps, masks, fonts and the points inside arrays are not written out. The clip and the
 * flags are also stored, so their getters return what the last setter was given.
 */
#pragma once
// A drawer that draws nothing and writes each call it gets as a line ("FillRectangle 100 50 109
// 59 ..."): the target for drawers that forward. Its size and clip are settable; its style
// operations answer from a RecordingStyle.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/drawer/drawer.h"
#include "tests/graphics/drawer/drawer_doubles.h"

using namespace veltrane;

class CallLogDrawer : public YDrawer {
public:
    // The clip starts as the whole area with inclusive corners: a width of 100 gives right = 99.
    CallLogDrawer(int32_t width, int32_t height) : width(width), height(height), clip{0, 0, width - 1, height - 1} {}

    /// The last call, or "" when none came.
    std::string Last() const { return calls.empty() ? std::string() : calls.back(); }

    // Size queries leave no line, so a forwarding drawer may ask without changing Last().
    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }

    // The comma logs first and then yields the reference. Whatever the index, the same icon comes
    // back; it belongs to style and lives as long as this drawer.
    YAlphaMask& GetStdIcon(int32_t index) override { return Note("GetStdIcon", index), style.icon; }
    YBitmap& GetStdBitmap(int32_t index) override { return Note("GetStdBitmap", index), style.bitmap; }
    YFont& GetStdFont(int32_t index) override {
        Note("GetStdFont", index);
        return style.GetStdFont(index, nullptr, 0);
    }
    // The index goes into the low bits of an opaque colour, so index 5 gives 0xFF000005 and a test
    // can tell which entry was asked for.
    uint32_t GetStdColor(int32_t index) override { return Note("GetStdColor", index), 0xFF000000u | index; }
    uint32_t AdjustColor(uint32_t colour) override { return Note("AdjustColor", colour), colour; }
    int32_t GetStdMetric(int32_t index) override { return Note("GetStdMetric", index), index; }
    int32_t ScaleX(int32_t length) override { return Note("ScaleX", length), length; }
    int32_t ScaleY(int32_t length) override { return Note("ScaleY", length), length; }
    uint8_t GetStateFlags() override { return Note("GetStateFlags"), flags; }
    void SetStateFlags(uint8_t value) override { Note("SetStateFlags", value), flags = value; }

    YPixelRect GetClipRect() override { return clip; }
    // Stored as given, without cutting it to the drawer's size.
    void SetClipRect(const YPixelRect& rect) override { Note("SetClipRect", rect), clip = rect; }

    void PatBlt(const YPixelRect& rect, const YBitmap&, const YPixelRect& from, uint8_t alpha, BlendMode mode) override {
        Note("PatBlt", rect, from, alpha, mode);
    }
    void BitBlt(const YPixelRect& rect, const YBitmap&, YPixelPoint from, uint8_t alpha, BlendMode mode) override {
        Note("BitBlt", rect, from, alpha, mode);
    }
    void AlphaMask(const YPixelRect& rect, const YAlphaMask&, YPixelPoint from, uint32_t colour, BlendMode mode) override {
        Note("AlphaMask", rect, from, colour, mode);
    }
    void StretchBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& from, uint8_t alpha,
                    BlendMode mode) override {
        // Keeps the address only, so it is valid no longer than the caller's bitmap. The other
        // blits do not set it.
        lastSource = &source;
        Note("StretchBlt", rect, from, alpha, mode);
    }
    void StretchBlt(const YRectF& rect, const YBitmap&, const YPixelRect& from, uint8_t alpha, BlendMode mode) override {
        // The F keeps this overload apart from the pixel one in the log. The corners go in singly
        // because no Put is written for a YRectF.
        Note("StretchBltF", rect.left, rect.top, rect.right, rect.bottom, from, alpha, mode);
    }
    using YDrawer::AlignedTextOut;
    using YDrawer::AlphaMask;
    using YDrawer::BitBlt;
    void StretchBltH(const YPixelRect& rect, const YBitmap&, const YPixelRect& from, uint8_t alpha,
                     BlendMode mode) override {
        Note("StretchBltH", rect, from, alpha, mode);
    }
    void StretchBltV(const YPixelRect& rect, const YBitmap&, const YPixelRect& from, uint8_t alpha,
                     BlendMode mode) override {
        Note("StretchBltV", rect, from, alpha, mode);
    }
    void RotatedBlt(const YPixelRect& rect, const YBitmap&, const YPixelRect& from, float angle, uint8_t alpha,
                    BlendMode mode) override {
        Note("RotatedBlt", rect, from, angle, alpha, mode);
    }
    void StretchBltArc(const YPixelRect& rect, const YBitmap&, const YPixelRect& from, double start, double end,
                       uint8_t alpha, BlendMode mode) override {
        Note("StretchBltArc", rect, from, start, end, alpha, mode);
    }
    void AlignedTextOut(YFont&, const YPixelRect& rect, const YString& text, uint8_t textFlags, uint32_t colour,
                        BlendMode mode) override {
        // Logs the length in place of the text, so different texts of equal length give the same
        // line.
        Note("AlignedTextOut", rect, text.Length(), textFlags, colour, mode);
    }

    void LineTo(YPixelPoint point, const LinePaint& paint) override { Note("LineTo", point, paint); }
    void Line(YPixelPoint from, YPixelPoint to, const LinePaint& paint) override { Note("Line", from, to, paint); }
    // The LineToF overloads share one name; the line tells them apart by two coordinates, four or
    // none.
    void LineToF(YPointF point, const LinePaint& paint) override { Note("LineToF", point.x, point.y, paint); }
    void LineToF(YPointF from, YPointF to, const LinePaint& paint) override {
        Note("LineToF", from.x, from.y, to.x, to.y, paint);
    }
    void LineToF() override { Note("LineToF"); }

    // The rectangle arrives by non-const reference, but this drawer leaves it unchanged.
    void Rectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) override { Note("Rectangle", rect, colour, mode); }
    void FillRectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) override {
        Note("FillRectangle", rect, colour, mode);
    }
    void FillRectangleGradient(YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction, BlendMode mode) override {
        Note("FillRectangleGradient", rect, from, to, direction, mode);
    }
    void RoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) override {
        Note("RoundRectangle", rect, radius, colour, mode);
    }
    void FillRoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) override {
        Note("FillRoundRectangle", rect, radius, colour, mode);
    }
    void Circle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) override {
        Note("Circle", centre, radius, colour, mode);
    }
    void FillCircle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) override {
        Note("FillCircle", centre, radius, colour, mode);
    }
    void FillTriangle(const YPixelPoint& a, const YPixelPoint& b, const YPixelPoint& c, uint32_t colour,
                      BlendMode mode) override {
        Note("FillTriangle", a, b, c, colour, mode);
    }
    void PolyLine(const InlinePointArray32& points, const LinePaint& paint, const YPixelPoint& offset) override {
        // Only the number of points is logged, so a wrong coordinate inside the array does not
        // show here.
        Note("PolyLine", points.Count(), paint, offset);
    }
    void PolyLineF(const SmallArray16& points, const LinePaint& paint, const YPixelPoint& offset) override {
        Note("PolyLineF", points.Count(), paint, offset);
    }
    void FillPolygon(const InlinePointArray32& points, uint32_t colour, BlendMode mode,
                     const YPixelPoint& offset) override {
        Note("FillPolygon", points.Count(), colour, mode, offset);
    }
    void FillPolygon(const SmallArray16& points, uint32_t colour, BlendMode mode, const YPixelPoint& offset) override {
        Note("FillPolygonF", points.Count(), colour, mode, offset);
    }
    void PaintHorizontalPolyLine(const SmallArray16& points, const LinePaint& paint, const YPixelPoint& offset) override {
        Note("PaintHorizontalPolyLine", points.Count(), paint, offset);
    }
    void PaintHorizontalGraph(SmallArray16& points, int32_t baseline, const GraphFillColors&, BlendMode mode,
                              const YPixelPoint& offset) override {
        // The fill colours are left out of the line, and the points are not modified.
        Note("PaintHorizontalGraph", points.Count(), baseline, mode, offset);
    }
    void PaintHorizontalIntervalGraph(SmallArray16& upper, const SmallArray16& lower, uint32_t colour, BlendMode mode,
                                      const YPixelPoint& offset) override {
        Note("PaintHorizontalIntervalGraph", upper.Count(), lower.Count(), colour, mode, offset);
    }
    void SetPixel(const YPixelPoint& point, uint32_t colour) override { Note("SetPixel", point, colour); }

    int32_t width;
    int32_t height;
    YPixelRect clip;
    uint8_t flags = 0;
    RecordingStyle style;
    std::vector<std::string> calls;
    const YBitmap* lastSource = nullptr;

private:
    static void Put(std::ostringstream& out, const YPixelRect& r) {
        out << ' ' << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom;
    }
    static void Put(std::ostringstream& out, const YPixelPoint& p) { out << ' ' << p.x << ' ' << p.y; }
    static void Put(std::ostringstream& out, const LinePaint& p) {
        // The stream stays in hex until told otherwise, so dec has to follow the colour; without
        // it a width of 16 would print as 10.
        out << ' ' << std::hex << p.colour << std::dec << ' ' << p.width << ' ' << static_cast<int>(p.mode);
    }
    static void Put(std::ostringstream& out, BlendMode mode) { out << ' ' << static_cast<int>(mode); }
    // A stream prints uint8_t as a character, so 65 would come out as A without the cast.
    static void Put(std::ostringstream& out, uint8_t v) { out << ' ' << static_cast<int>(v); }
    // Colours, and any other uint32_t, appear in hex without a prefix: 0xFF102030 becomes
    // ff102030.
    static void Put(std::ostringstream& out, uint32_t v) { out << ' ' << std::hex << v << std::dec; }
    // Takes what no overload above matches exactly, such as int32_t in decimal, or float and
    // double with the stream's default six significant digits.
    template <typename T>
    static void Put(std::ostringstream& out, const T& v) {
        out << ' ' << v;
    }
    // The fold calls Put for the arguments from left to right, and each value brings its own
    // leading space. With no arguments it expands to nothing and the line is just the name.
    template <typename... Args>
    void Note(const char* operation, const Args&... args) {
        std::ostringstream out;
        out << operation;
        (Put(out, args), ...);
        calls.push_back(out.str());
    }
};
