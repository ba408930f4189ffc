/*
 * Fills a font descriptor from an open FreeType face or from an XML element, and writes it to such
 * an element. Loading a face leaves the path alone, so the caller sets it separately. The face
 * name built here is what GetFontFace later compares, together with the two style flags.
 */
#include "graphics/font/font_descriptor.h"

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/text/text_compare.h"
#include "graphics/font/freetype_access.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline graphics {

YFontDescriptor::~YFontDescriptor() = default;

bool SameFontName(const YString& a, const YString& b) { return CompareTextNoCase(a, b) == 0; }

void YFontDescriptor::SetFromFace(FT_FaceRec_* face) {
    if (!face->family_name) throw YException("Invalid font family name.", YException::kGeneral);
    faceName = YString::FromLatin1(face->family_name);
    if (face->style_name && face->style_name[0]) {
        const YString style = YString::FromLatin1(face->style_name);
        // Only a style name that is exactly one of these words is dropped: family "Sample" with
        // style "Bold" stays "Sample", while "Bold Italic" gives "Sample Bold Italic". The flags
        // below come from FreeType's style bits, not from this text.
        if (!SameFontName(style, "regular") && !SameFontName(style, "italic") && !SameFontName(style, "bold")) {
            faceName.AppendChar(u' ');
            faceName.Append(style);
        }
    }
    italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0;
    bold = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 1 : 0;
}

void YFontDescriptor::Exchange(const ExchangeRecord& record) {
    static const YHashedName kPath = YHashedName::FromLiteral("Path");
    static const YHashedName kFace = YHashedName::FromLiteral("Face");
    static const YHashedName kItalic = YHashedName::FromLiteral("I");
    static const YHashedName kBold = YHashedName::FromLiteral("B");
    YXmlNode& node = *record.node;
    if (record.save) {
        YVariant value;
        value.SetText(path);
        node.SetAttribute(kPath, value);
        value.SetText(faceName);
        node.SetAttribute(kFace, value);
        value.SetInt8(1);
        if (italic) node.SetAttribute(kItalic, value);
        if (bold) node.SetAttribute(kBold, value);
        return;
    }
    // GetAttribute takes no name and reads the attribute that HasAttribute has just found, so each
    // pair must stay together and in this order.
    if (node.HasAttribute(kPath)) AssignVariant(path, node.GetAttribute());
    if (node.HasAttribute(kFace)) AssignVariant(faceName, node.GetAttribute());
    italic = node.HasAttribute(kItalic) && node.GetAttribute().ToDouble() != 0 ? 1 : 0;
    bold = node.HasAttribute(kBold) && node.GetAttribute().ToDouble() != 0 ? 1 : 0;
}

}  // namespace veltrane::inline graphics
