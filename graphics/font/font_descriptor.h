#pragma once
// YFontDescriptor: one font file and the style of its first face. Values; one thread at a time.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}
struct FT_FaceRec_;

namespace veltrane::inline graphics {

class YFontDescriptor {
public:
    /// Which way YFontDescriptor::Exchange goes, and the element it reads or writes.
    struct ExchangeRecord {
        bool save = false;
        YXmlNode* node = nullptr;
    };

    YFontDescriptor() = default;
    YFontDescriptor(const YFontDescriptor&) = default;
    YFontDescriptor& operator=(const YFontDescriptor&) = default;
    virtual ~YFontDescriptor();

    /// Face name, italic and bold from an open FreeType face: the family name, plus a blank and
    /// the style name unless that is empty, "regular", "italic" or "bold" (any case or accents).
    /// Throws YException ("Invalid font family name.", code 0) when the face has no family name.
    void SetFromFace(FT_FaceRec_* face);
    /// Saves into the element's attributes "Path", "Face", "I" and "B" (a style flag of 0 writes
    /// nothing) or loads from them (a missing text keeps its value, a missing flag reads 0).
    void Exchange(const ExchangeRecord& record);

    YString path;
    YString faceName;
    uint8_t italic = 0;
    uint8_t bold = 0;
};

/// Equality of names as fonts compare them: ignoring case (A to Z) and accents, same length.
bool SameFontName(const YString& a, const YString& b);

}  // namespace veltrane::inline graphics
