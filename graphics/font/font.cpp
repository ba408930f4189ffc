/*
 * Binds a font to a face, either shared through the face registry or private and opened from
 * memory, and measures text with that face's glyph advances. Measuring loads no face itself, so
 * Set or SetFromMemory has to come first. Text widths are summed in 1/64 pixel and rounded up once
 * at the end, except in the edit line's measure, which adds whole-pixel widths.
 */
#include "graphics/font/font.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/base/exception.h"
#include "graphics/font/font_face.h"
#include "graphics/font/system_fonts.h"
#include "graphics/font/text_layout.h"

namespace veltrane::inline graphics {

bool YFontRequest::Matches(const YFontRequest& other) const {
    return bold == other.bold && italic == other.italic && std::fabs(height - other.height) <= 1e-10 &&
           std::fabs(width - other.width) <= 1e-10 && SameFontName(name, other.name) &&
           acceptOtherStyles == other.acceptOtherStyles;
}

YFont::YFont() = default;

YFont::~YFont() { Clear(); }

void YFont::Set(const YFontRequest& request) {
    // Clear keeps the stored request, so the face test is needed: without it, repeating that
    // request after Clear would leave the font with no face.
    if (face_ && request.Matches(request_)) return;
    YFontDescriptor descriptor;
    YSystemFontCache::GetSystemFontDescriptor(request.name, request.bold != 0, request.italic != 0,
                                              request.acceptOtherStyles != 0, descriptor);
    // The requested styles, not the file's: the face synthesises what the file lacks.
    descriptor.bold = request.bold ? 1 : 0;
    descriptor.italic = request.italic ? 1 : 0;
    Clear();
    face_ = GetFontFace(descriptor, request.height, request.width);
    // Stored only now, so a request that failed is tried again when repeated.
    request_ = request;
}

void YFont::Clear() {
    ExceptionGuard("YFont::Clear", [this] {
        if (!face_) return;
        YFontFace* face = face_;
        // Emptied before the release, so the font never points to a face that may already be
        // deleted.
        face_ = nullptr;
        ReleaseFontFace(face);
    });
}

void YFont::SetFromMemory(YStream& stream, bool bold, bool italic, double height, double width) {
    Clear();
    // The unique_ptr holds the face until its size is accepted, so a throw in any step deletes it.
    // It is not registered, so ReleaseFontFace deletes it without counting references.
    auto face = std::make_unique<YFontFace>();
    face->LoadStream(stream);
    face->SynthesizeStyles(bold, italic);
    face->SetSize(height, width);
    face_ = face.release();
}

void YFont::SetFromMemory(const uint8_t* bytes, int64_t size, bool bold, bool italic, double height, double width) {
    Clear();
    auto face = std::make_unique<YFontFace>();
    face->OpenFromMemory(bytes, size);
    face->SynthesizeStyles(bold, italic);
    face->SetSize(height, width);
    face_ = face.release();
}

int32_t YFont::Advance64(char16_t code) const {
    if (!face_) return 0;
    return face_->GetGlyph(GlyphCode(code))->linearAdvance + letterSpacing;
}

int32_t YFont::CharWidth(char16_t code) const {
    if (!face_) return 0;
    return (face_->GetGlyph(GlyphCode(code))->advanceX + letterSpacing) / 64;
}

int32_t YFont::GetTextWidth(const YString& text) const {
    if (!face_) return 0;
    int64_t width = 0;
    // Three advances of 464 units (7.25 pixels) make 1392, which gives 22 pixels; rounding each
    // one up first would give 24.
    for (int32_t i = 0; i < text.Length(); ++i) width += Advance64(text[i]);
    return PixelsCovered(width);
}

YPixelSize YFont::MeasureText(const YString& text) const {
    StringTextSource source(text, this);
    TextLayout layout(YPixelRect{0, 0, 0x7ffffffd, 0x7ffffffd}, source, 0);
    return YPixelSize{layout.WidestLine(), layout.TotalHeight()};
}

// With every advance 640 units (10 pixels) and a width of 35, the limit is 2240. For "ab cd" the
// blank records a break at count 3 and width 1280, then c would reach 2560 and stops the loop: the
// result is 3 characters, 20 pixels wide. With no break recorded the line is cut before the
// character that overflows, which gives 0 if that is the first.
int32_t YFont::FitText(const YString& text, int32_t width, int32_t* usedWidth) const {
    int32_t taken = 0;
    int64_t w = 0;  // 1/64 pixel
    int32_t breakCount = -1;
    int64_t breakWidth = 0;
    const int64_t limit = static_cast<int64_t>(width) * 64;
    bool stopped = !face_;
    for (; !stopped && taken < text.Length(); ++taken) {
        const char16_t code = text[taken];
        if (code <= 32 && code != 9 && code != 32) {
            breakCount = taken + 1;
            breakWidth = w;
            if (code == 10) stopped = true;
            continue;
        }
        if (code == 9 || code == 32) {
            breakCount = taken + 1;
            breakWidth = w;
        }
        const int64_t widened = w + Advance64(code);
        if (widened > limit) {
            stopped = true;
            break;
        }
        w = widened;
    }
    int32_t count = taken;
    if (stopped && breakCount >= 0) {
        count = breakCount;
        w = breakWidth;
    }
    if (usedWidth) *usedWidth = PixelsCovered(w);
    return count;
}

int32_t YFont::GetFittingCharCount(const YString& text, int32_t width, int32_t* usedWidth) const {
    // The edit line's measure: whole-pixel character widths, as the edit lays its lines out.
    int32_t count = 0;
    int32_t w = 0;
    for (; face_ && count < text.Length(); ++count) {
        const char16_t code = text[count];
        if (code == 10) break;
        // Such a character is counted as taken but adds no width.
        if (code < 32 && code != 9) continue;
        const int64_t widened = static_cast<int64_t>(w) + CharWidth(code);
        if (widened > width) break;
        w = static_cast<int32_t>(widened);
    }
    if (usedWidth) *usedWidth = w;
    return count;
}

}  // namespace veltrane::inline graphics
