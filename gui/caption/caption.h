#pragma once
// YCaption: what every control shows as its caption: a plain text or a mark-up document, and an
// image (a bitmap, an alpha mask or a standard icon) beside, above or below it. Held in a
// shared caption block through YCaptionRef (copy on write); InstallCaption makes every new
// caption block hold one. Measured and painted through a drawer, on the thread that paints.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/events/caption_ref.h"
#include "core/base/ystring.h"
#include "graphics/bitmap/image_memory.h"
#include "graphics/kernels/blend_mode.h"

namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline graphics {
class YAlphaMask;
class YBitmap;
class YDrawer;
}  // namespace veltrane::inline graphics

namespace veltrane::inline gui {

class StmlDocument;
struct StmlContext;

class YCaption final : public YCaptionContent {
public:
    enum ImageKind : int32_t { kNoImage = -1, kBitmapImage = 0, kMaskImage = 1, kStdIconImage = 2 };
    enum ImageSide : uint8_t { kImageRight = 0, kImageLeft = 1, kImageBelow = 2, kImageAbove = 3 };
    /// Alignment bits of the caption's content in its rectangle (0 centres both ways).
    enum Alignment : uint8_t { kAlignLeft = 1, kAlignRight = 2, kAlignTop = 4, kAlignBottom = 8 };

    YCaption() = default;
    /// A full copy: text, image (an owned bitmap is shared with the copy and freed with the last
    /// one), font, colours, alignment, borders; the document is cloned with its image table.
    YCaption(const YCaption& other);
    YCaption& operator=(const YCaption&) = delete;
    ~YCaption() override;

    std::unique_ptr<YCaptionContent> Clone() const override;
    void SetText(const YString& text) override;
    /// Refers to the bitmap, which must outlive the caption.
    void SetBitmap(const YBitmap* bitmap) override;
    /// The caption owns the bitmap from now on.
    void SetOwnedBitmap(std::unique_ptr<YBitmap> bitmap);
    void SetMask(const YAlphaMask* mask) override;
    void SetStdIcon(int32_t number) override;
    /// The image is the style's standard bitmap with that number (kind bitmap).
    void SetStdBitmap(int32_t number);
    /// Resets the caption and shows the document.
    void SetDocument(std::shared_ptr<StmlDocument> document) override;
    /// Parses mark-up into a new document that takes the caption's single-line flag. A parse
    /// error keeps what was parsed before it (reported to the error hook).
    void SetMarkup(const YString& markup);
    /// Everything back to the state of a new caption.
    void Reset();
    /// Own borders, used instead of the style's.
    void SetBorders(int32_t x, int32_t y);
    /// Reads "stml" (or else "text"), "icon" (or else "bitmap"), "font", "alignment", "borderx",
    /// "bordery" and "spacebetweentextandbitmap"; a missing attribute keeps the current value.
    void ReadXml(YXmlNode& node);

    // ---- measuring; every length in drawer pixels ----
    /// The unwrapped size with image and own borders.
    YPixelSize GetNaturalSize(YDrawer& drawer) const;
    /// The single-line height with borders.
    int32_t GetHeight(YDrawer& drawer) const;
    /// The height needed at the width; `usedWidth` (may be null) gets the width taken.
    int32_t GetHeightForWidth(YDrawer& drawer, int32_t width, int32_t* usedWidth) const;
    /// The narrowest width at which the caption is no taller than the height.
    int32_t GetWidthForHeight(YDrawer& drawer, int32_t height) const;
    /// The narrowest width: the widest word (or the whole single line) with image and borders.
    int32_t GetMinimumWidth(YDrawer& drawer) const;
    /// Plain text not marked single-line, or mark-up.
    bool CanWrap() const;
    /// The own x border when set, else the style metric 2.
    int32_t GetBorderX(YDrawer& drawer) const;

    /// Paints image and text or mark-up into the rectangle by the alignment (or the override
    /// when given), with the opacity.
    static void Paint(const YCaption& caption, YDrawer& drawer, const YPixelRect& rect, const uint8_t* alignmentOverride,
                      uint8_t alpha);

    /// The text colour: the style colour of colorIndex, else the explicit colour, else (alpha
    /// 0) the style's text colour.
    uint32_t TextColour(YDrawer& drawer) const;
    /// The record for the document's block operations.
    StmlContext MakeContext(YDrawer& drawer) const;

    const YString& Text() const { return text; }
    ImageKind Image() const { return imageKind_; }
    const YBitmap* Bitmap() const { return bitmap_; }
    const YAlphaMask* Mask() const { return mask_; }
    int32_t StdIcon() const { return stdIcon_; }
    int32_t StdBitmap() const { return stdBitmap_; }
    bool OwnsBitmap() const { return ownedBitmap_ != nullptr; }
    const std::shared_ptr<StmlDocument>& Document() const { return document_; }

    YString text;
    std::function<YString()> textCallback;
    /// How the text's glyphs combine with what lies below. AlphaBlend keeps the text colour the
    /// style chose for the element (light on dark, dark on light); a hue mode such as
    /// ColorWithSaturation would take the element's brightness and leave the text unreadable.
    /// LightenByContrast paints a dark text colour as DarkenByContrast, so it keeps its contrast.
    BlendMode textBlend = BlendMode::AlphaBlend;
    uint8_t textAlpha = 255;
    uint8_t imageAlpha = 255;
    int32_t colorIndex = -1;  // -1: the explicit colour
    uint32_t color = 0;
    int32_t fontIndex = -1;  // -1: the owner control's font
    uint8_t alignment = kAlignLeft | kAlignTop;
    int32_t borderX = 0;
    int32_t borderY = 0;
    bool hasBorders = false;
    int32_t spaceBetween = -1;  // between text and image; -1: 4 scaled

private:
    struct Parts;
    Parts Measure(YDrawer& drawer) const;
    YPixelSize ImageSize(YDrawer& drawer) const;
    bool HasTextPart() const;
    int32_t Space(YDrawer& drawer) const;
    void ClearImage();
    /// The bitmap shown: the referred or owned one, or the standard bitmap; null for none.
    const YBitmap* ShownBitmap(YDrawer& drawer) const;

    ImageKind imageKind_ = kNoImage;
    const YBitmap* bitmap_ = nullptr;
    std::shared_ptr<const YBitmap> ownedBitmap_;
    const YAlphaMask* mask_ = nullptr;
    int32_t stdIcon_ = 0;
    int32_t stdBitmap_ = -1;
    std::shared_ptr<StmlDocument> document_;
};

/// Makes every new caption block hold a YCaption. The GUI library's start calls it; null
/// restores core's plain caption with SetCaptionFactory(nullptr).
void InstallCaption();

namespace ItemText {
/// The caption's text: its text callback's result when one is set, else the stored text.
YString Get(const YCaptionContent* caption);
}  // namespace ItemText

}  // namespace veltrane::inline gui
