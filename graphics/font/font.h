#pragma once
// YFont: a font request (family or face name, bold, italic, size) bound to a shared YFontFace,
// with the style's letter spacing, vertical shift and space and the all-capitals switch. Set up
// on the GUI thread; once set, any thread may measure and lay out text with it.

#include <climits>
#include <cstdint>

#include "core/base/ystring.h"
#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline io {
class YStream;
}

namespace veltrane::inline graphics {

class YFontFace;

/// 1/64 pixel to whole pixels: the pixels a run of that length covers (rounded up), and the
/// nearest pixel (where a glyph is placed).
inline int32_t PixelsCovered(int64_t units) {
    const int64_t pixels = (units + 63) >> 6;
    return static_cast<int32_t>(pixels < INT32_MIN ? INT32_MIN : pixels > INT32_MAX ? INT32_MAX : pixels);
}
inline int32_t PixelsRounded(int64_t units) {
    const int64_t pixels = (units + 32) >> 6;
    return static_cast<int32_t>(pixels < INT32_MIN ? INT32_MIN : pixels > INT32_MAX ? INT32_MAX : pixels);
}

/// What a caller asks for.
struct YFontRequest {
    YString name;
    uint8_t bold = 0;
    uint8_t italic = 0;
    uint8_t acceptOtherStyles = 0;  // a family without the styles gives its first face
    double height = 0;              // pixels; below 0 an integer pixel size
    double width = 0;               // 0: proportional to the height

    /// Names ignoring case and accents, height and width within 1e-10, the flags exactly.
    bool Matches(const YFontRequest& other) const;
};

class YFont {
public:
    YFont();
    /// Clears the font.
    virtual ~YFont();
    YFont(const YFont&) = delete;
    YFont& operator=(const YFont&) = delete;

    /// Scans the font folders and appends what it finds to the system font list; failures end
    /// it quietly, keeping what was found.
    static void ReScanSystemFonts();
    /// Scans once per font-library lifetime.
    static void EnsureSystemFonts();

    /// Binds the font to the face for the request; the same request as the bound one does
    /// nothing. Throws YException: the lookup's "Font {0} was not found in the system." (and
    /// "... with correct styles."), the face's file and size errors. A failure keeps no record
    /// of the request, so repeating it tries again; the previous face stays when the lookup
    /// failed, none when opening the new one failed.
    void Set(const YFontRequest& request);
    /// Releases the face. Never throws.
    void Clear();
    /// Gives the font a private face opened from the rest of the stream's bytes, with the
    /// styles synthesised where the file lacks them. The stored request is not changed. Throws
    /// the face's errors (the font has no face then).
    void SetFromMemory(YStream& stream, bool bold, bool italic, double height, double width);
    /// The same over bytes that outlive the font (a linked-in resource): nothing is copied.
    void SetFromMemory(const uint8_t* bytes, int64_t size, bool bold, bool italic, double height, double width);

    // ---- measuring (a font without a face measures 0 and fits nothing) ----

    /// The sum of the character widths on one line, control characters included.
    int32_t GetTextWidth(const YString& text) const;
    /// The widest line and total height of the text laid out without a width limit.
    YPixelSize MeasureText(const YString& text) const;
    /// The number of leading characters to take for one line of at most `width`, broken after a
    /// blank where the line must break; `usedWidth` (may be null) gets the line's width.
    int32_t FitText(const YString& text, int32_t width, int32_t* usedWidth) const;
    /// The number of leading characters that fit in `width`, stopping at a line feed, by the
    /// edit line's whole-pixel character widths (CharWidth).
    int32_t GetFittingCharCount(const YString& text, int32_t width, int32_t* usedWidth) const;
    /// The advance of a character in 1/64 pixel: its glyph's advance before hinting plus the
    /// letter spacing; 0 without a face. Text is measured and laid out in these units and turned
    /// into pixels only where a glyph is placed or a width is given out, so no character loses
    /// the fraction of a pixel that its design, a scaled size or a synthesised bold gives it.
    int32_t Advance64(char16_t code) const;
    /// The width of a character alone in whole pixels, for the edit line's own layout:
    /// (hinted advance + letter spacing) / 64; 0 without a face.
    int32_t CharWidth(char16_t code) const;
    /// The code the glyph is looked up with: a to z as A to Z when all capitals is set.
    char16_t GlyphCode(char16_t code) const {
        return allCapitals && code >= u'a' && code <= u'z' ? static_cast<char16_t>(code - 32) : code;
    }

    YFontFace* Face() const { return face_; }
    const YFontRequest& Request() const { return request_; }

    int32_t letterSpacing = 0;  // 1/64 pixel, added to every advance
    int32_t verticalShift = 0;  // pixels, subtracted from every glyph's vertical position
    int32_t verticalSpace = 0;  // pixels, added to the line advance
    uint8_t allCapitals = 0;

private:
    YFontFace* face_ = nullptr;
    YFontRequest request_;
};

}  // namespace veltrane::inline graphics
