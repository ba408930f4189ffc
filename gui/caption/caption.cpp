/*
 * Measures and paints a caption made of one image and one text or mark-up document, and keeps the
 * state behind both. The image setters clear the previous image first, so one source is live at a
 * time. Measure reduces the image to a size and tells which parts exist; the sizing methods and
 * Paint build on it and let MeasureText wrap the text at whatever width is left. Lengths are
 * summed in 64 bits and clamped to 32 at the end, and own borders count once for each side.
 */
#include "gui/caption/caption.h"

#include <algorithm>

#include "core/base/exception.h"
#include "core/base/saturate.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer.h"
#include "graphics/font/font.h"
#include "graphics/font/text_layout.h"
#include "gui/markup/fitted_bitmap.h"
#include "gui/markup/stml_boxes.h"
#include "gui/markup/stml_document.h"
#include "gui/values/keyword_lists.h"
#include "gui/values/standard_name_lists.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {
// The horizontal choice is one value in the two low bits, so it is masked and compared whole, not
// tested bit by bit.
constexpr uint8_t kAlignFlags = 0x03;

// Placement on one axis: 0 start, 1 centre, 2 end.
int32_t HorizontalPlacement(uint8_t textLayout, uint8_t alignment) {
    const uint8_t own = textLayout & kAlignFlags;
    if (own == kTextCentre) return 1;
    if (own == kTextRight) return 2;
    if (own == kTextJustify) return 0;
    // Left wins when both side bits are set, and neither bit means centre: alignment 5 (left and
    // top) gives 0, alignment 8 (bottom alone) gives 1.
    return (alignment & YCaption::kAlignLeft) ? 0 : (alignment & YCaption::kAlignRight) ? 2 : 1;
}

int32_t VerticalPlacement(uint8_t textLayout, uint8_t alignment) {
    // Bottom wins over middle when both flags are set; with neither, the caption's alignment
    // decides.
    if (textLayout & kTextBottom) return 2;
    if (textLayout & kTextMiddle) return 1;
    return (alignment & YCaption::kAlignTop) ? 0 : (alignment & YCaption::kAlignBottom) ? 2 : 1;
}

// Edges are inclusive, so the span is high - low + 1. With low 10, high 19 and length 4, centre
// starts at 10 + (10 - 4) / 2 = 13 and end at 19 - 4 + 1 = 16. A length above the span could start
// before low, which is why Paint caps it first.
int32_t PlaceOnAxis(int32_t low, int32_t high, int32_t length, int32_t placement) {
    if (placement == 0) return low;
    if (placement == 2) return Clamp32(static_cast<int64_t>(high) - length + 1);
    return Clamp32(low + (static_cast<int64_t>(high) - low + 1 - length) / 2);
}
}  // namespace

// What a caption shows, measured: the image and the text part.
struct YCaption::Parts {
    YPixelSize image;
    bool hasImage = false;
    bool hasText = false;
    int32_t space = 0;
};

// Clone goes through this constructor, so a new field must be added to the list or copies lose it.
// The raw bitmap_ can be copied as it is because ownedBitmap_ shares ownership and keeps an owned
// bitmap alive. The document is cloned so that the two captions do not share one.
YCaption::YCaption(const YCaption& other)
    : YCaptionContent(other),
      text(other.text),
      textCallback(other.textCallback),
      textBlend(other.textBlend),
      textAlpha(other.textAlpha),
      imageAlpha(other.imageAlpha),
      colorIndex(other.colorIndex),
      color(other.color),
      fontIndex(other.fontIndex),
      alignment(other.alignment),
      borderX(other.borderX),
      borderY(other.borderY),
      hasBorders(other.hasBorders),
      spaceBetween(other.spaceBetween),
      imageKind_(other.imageKind_),
      bitmap_(other.bitmap_),
      ownedBitmap_(other.ownedBitmap_),
      mask_(other.mask_),
      stdIcon_(other.stdIcon_),
      stdBitmap_(other.stdBitmap_),
      document_(other.document_ ? std::shared_ptr<StmlDocument>(other.document_->CloneDocument()) : nullptr) {}

YCaption::~YCaption() = default;

std::unique_ptr<YCaptionContent> YCaption::Clone() const { return std::make_unique<YCaption>(*this); }

void YCaption::SetText(const YString& value) {
    text = value;
    // ShownText prefers the callback to the stored text, so the new text would stay hidden if the
    // callback were kept.
    textCallback = nullptr;
    flags |= kHasText;
}

// Each image setter calls this first. Resetting stdBitmap_ to -1 matters most: ShownBitmap tests
// it before bitmap_, so an old number would hide a bitmap set later.
void YCaption::ClearImage() {
    imageKind_ = kNoImage;
    bitmap_ = nullptr;
    ownedBitmap_.reset();
    mask_ = nullptr;
    stdIcon_ = 0;
    stdBitmap_ = -1;
    flags &= static_cast<uint8_t>(~kHasImage);
}

void YCaption::SetStdBitmap(int32_t number) {
    ClearImage();
    stdBitmap_ = number;
    imageKind_ = kBitmapImage;
    flags |= kHasImage;
}

// A standard bitmap is fetched from the drawer at each call, not stored. A negative number falls
// through to bitmap_, which SetStdBitmap has left null, so nothing is shown.
const YBitmap* YCaption::ShownBitmap(YDrawer& drawer) const {
    if (imageKind_ != kBitmapImage) return nullptr;
    return stdBitmap_ >= 0 ? &drawer.GetStdBitmap(stdBitmap_) : bitmap_;
}

void YCaption::SetBitmap(const YBitmap* bitmap) {
    ClearImage();
    bitmap_ = bitmap;
    // A null bitmap still makes this a bitmap image; ImageSize then gives an empty size and
    // Measure counts it as no image.
    imageKind_ = kBitmapImage;
    flags |= kHasImage;
}

void YCaption::SetOwnedBitmap(std::unique_ptr<YBitmap> bitmap) {
    ClearImage();
    // The pointer is read before the move on the next line, which leaves the parameter empty.
    bitmap_ = bitmap.get();
    ownedBitmap_ = std::move(bitmap);
    imageKind_ = kBitmapImage;
    flags |= kHasImage;
}

void YCaption::SetMask(const YAlphaMask* mask) {
    ClearImage();
    mask_ = mask;
    imageKind_ = kMaskImage;
    flags |= kHasImage;
}

void YCaption::SetStdIcon(int32_t number) {
    ClearImage();
    stdIcon_ = number;
    imageKind_ = kStdIconImage;
    flags |= kHasImage;
}

void YCaption::Reset() {
    text = YString();
    textCallback = nullptr;
    textBlend = BlendMode::AlphaBlend;
    textAlpha = imageAlpha = 255;
    colorIndex = -1;
    color = 0;
    fontIndex = -1;
    ClearImage();
    document_.reset();
    flags = 0;
}

void YCaption::SetDocument(std::shared_ptr<StmlDocument> document) {
    // Drops the old text, image, colours and font, while alignment, borders and spacing keep their
    // values. A null document therefore leaves a caption that shows nothing.
    Reset();
    document_ = std::move(document);
    if (document_) flags |= kHasDocument;
}

void YCaption::SetMarkup(const YString& markup) {
    // The mark-up is parsed before SetDocument runs, because its Reset empties text and the caller
    // may have passed that very string.
    auto document = std::make_shared<StmlDocument>((textLayout & kTextSingleLine) != 0);
    try {
        document->Parse(markup);
    } catch (const YException& e) {
        ReportSwallowed("YCaption::SetMarkup", e);  // the caption shows what was parsed before the fault
    }
    SetDocument(std::move(document));
}

void YCaption::SetBorders(int32_t x, int32_t y) {
    borderX = x;
    borderY = y;
    hasBorders = true;
}

void YCaption::ReadXml(YXmlNode& node) {
    YString value;
    // Overwrites the shared value only when the attribute exists, so a use of value must stay
    // behind its own successful read.
    auto read = [&](const char* name) {
        const YHashedName hashed = YHashedName::FromLiteral(name);
        if (!node.HasAttribute(hashed)) return false;
        node.GetAttributeText(value, hashed, YString());
        return true;
    };
    // Has to come before the image and font: SetMarkup ends in Reset, which would wipe what they
    // had set.
    if (read("stml")) SetMarkup(value);
    else if (read("text")) SetText(value);
    if (read("icon")) {
        // A negative result from Find is raised to 0, so such a name shows standard icon 0 instead
        // of failing.
        SetStdIcon(std::max(StdIconNames().Find(value), 0));
    } else if (read("bitmap")) {
        SetStdBitmap(std::max(StdBitmapNames().Find(value), 0));
    }
    if (read("font")) fontIndex = std::max(FontNames().Find(value), 0);
    // The cast keeps the low 8 bits, so 257 would be read as 1, left.
    if (read("alignment")) alignment = static_cast<uint8_t>(value.ToInt64());
    // Each border passes on the current value of the other. Either attribute alone sets
    // hasBorders, so a new caption given only borderx has an own y border of 0.
    if (read("borderx")) SetBorders(static_cast<int32_t>(value.ToInt64()), borderY);
    if (read("bordery")) SetBorders(borderX, static_cast<int32_t>(value.ToInt64()));
    if (read("spacebetweentextandbitmap")) spaceBetween = static_cast<int32_t>(value.ToInt64());
}

// ---- measuring ----

uint32_t YCaption::TextColour(YDrawer& drawer) const {
    if (colorIndex >= 0) return drawer.GetStdColor(colorIndex);
    // Alpha 0 means that no colour was set: 0x00FF0000 gives standard colour 0, not invisible red
    // text.
    return (color >> 24) != 0 ? color : drawer.GetStdColor(0);
}

StmlContext YCaption::MakeContext(YDrawer& drawer) const {
    StmlContext context;
    context.document = document_.get();
    context.drawer = &drawer;
    // A document gets font 0 in place of -1, while plain text hands -1 on to GetStdFont.
    context.fontIndex = fontIndex < 0 ? 0 : fontIndex;
    context.color = (color >> 24) != 0 ? color : drawer.GetStdColor(0);
    return context;
}

// A null pointer or no image gives an empty size. Measure relies on this to decide whether there
// is an image at all.
YPixelSize YCaption::ImageSize(YDrawer& drawer) const {
    switch (imageKind_) {
        case kBitmapImage: {
            const YBitmap* bitmap = ShownBitmap(drawer);
            // A double-resolution picture (density 2) takes half its pixel size.
            return bitmap ? bitmap->ShownSize() : YPixelSize{};
        }
        case kMaskImage: return mask_ ? mask_->Size() : YPixelSize{};
        case kStdIconImage: return drawer.GetStdIcon(stdIcon_).Size();
        default: return {};
    }
}

// A document counts as text even if it is empty. So does a callback, which is not run here,
// whereas stored text needs at least one character.
bool YCaption::HasTextPart() const {
    if (document_) return true;
    return (flags & kHasText) && (text.Length() > 0 || textCallback);
}

// An own gap of 0 is valid and puts the parts edge to edge; a negative value asks for the scaled
// default.
int32_t YCaption::Space(YDrawer& drawer) const { return spaceBetween >= 0 ? spaceBetween : drawer.ScaleX(4); }

YCaption::Parts YCaption::Measure(YDrawer& drawer) const {
    Parts parts;
    parts.image = ImageSize(drawer);
    parts.hasImage = parts.image.width > 0 && parts.image.height > 0;
    // An image with one side at 0 is dropped whole, or its other side would still widen or
    // heighten the caption.
    if (!parts.hasImage) parts.image = {};
    parts.hasText = HasTextPart();
    // The gap lies between two parts, so a lone image or a lone text gets none.
    parts.space = parts.hasImage && parts.hasText ? Space(drawer) : 0;
    return parts;
}

namespace {
// The text part of a caption at a width: its height and the widest line.
struct TextMeasure {
    int32_t width = 0;
    int32_t height = 0;
};

// Runs the callback on each call, and one layout pass may call it many times, as the search in
// GetWidthForHeight does. The callback should be cheap and return the same text from measuring to
// painting, or the text will not fit the size measured for it.
YString ShownText(const YCaption& caption) { return caption.textCallback ? caption.textCallback() : caption.text; }

TextMeasure MeasureText(const YCaption& caption, YDrawer& drawer, int32_t width) {
    TextMeasure m;
    // A document takes precedence over plain text, here as in MinimumTextWidth and Paint.
    if (const auto& document = caption.Document()) {
        const StmlContext context = caption.MakeContext(drawer);
        m.height = document->HeightForWidth(context, width, m.width);
        return m;
    }
    const YString shown = ShownText(caption);
    StringTextSource source(shown, &drawer.GetStdFont(caption.fontIndex));
    m.height = TextLayout::MeasureWrapped(source, width, &m.width, caption.textLayout);
    return m;
}

int32_t MinimumTextWidth(const YCaption& caption, YDrawer& drawer) {
    if (const auto& document = caption.Document()) return document->MinWidth(caption.MakeContext(drawer));
    const YString shown = ShownText(caption);
    StringTextSource source(shown, &drawer.GetStdFont(caption.fontIndex));
    return TextLayout::GetMinimumWidth(source, caption.textLayout);
}

bool Beside(uint8_t side) { return side == YCaption::kImageLeft || side == YCaption::kImageRight; }

// Lightening by contrast drives every pixel toward white; a dark text colour (the style's second
// colour set, on a bright element) then vanishes. It darkens by contrast instead.
BlendMode ContrastBlend(BlendMode mode, uint32_t colour) {
    if (mode != BlendMode::LightenByContrast) return mode;
    // Judges brightness by the strongest channel and ignores alpha: 0xFF202060 has 96, below 128,
    // and is darkened, while pure blue 0xFF0000FF has 255 and keeps its mode.
    const uint32_t top = std::max({(colour >> 16) & 255u, (colour >> 8) & 255u, colour & 255u});
    return top < 128 ? BlendMode::DarkenByContrast : mode;
}
}  // namespace

YPixelSize YCaption::GetNaturalSize(YDrawer& drawer) const {
    const Parts parts = Measure(drawer);
    // INT32_MAX as the width leaves the text no reason to wrap.
    const TextMeasure t = parts.hasText ? MeasureText(*this, drawer, INT32_MAX) : TextMeasure{};
    int64_t w, h;
    // With a 16 x 16 image, gap 4, text 50 x 12 and borders 3 and 2, parts side by side take 16 +
    // 4 + 50 + 6 = 76 by 16 + 4 = 20; stacked they take 50 + 6 = 56 by 16 + 4 + 12 + 4 = 36.
    if (Beside(imageSide)) {
        w = static_cast<int64_t>(parts.image.width) + parts.space + t.width;
        h = std::max(parts.image.height, t.height);
    } else {
        w = std::max(parts.image.width, t.width);
        h = static_cast<int64_t>(parts.image.height) + parts.space + t.height;
    }
    const int64_t bx = hasBorders ? borderX : 0, by = hasBorders ? borderY : 0;
    return {Clamp32(w + 2 * bx), Clamp32(h + 2 * by)};
}

int32_t YCaption::GetHeight(YDrawer& drawer) const {
    const Parts parts = Measure(drawer);
    int32_t line = 0;
    if (parts.hasText) {
        if (document_) {
            line = document_->MinHeight(MakeContext(drawer));
        } else {
            const YString shown = ShownText(*this);
            StringTextSource source(shown, &drawer.GetStdFont(fontIndex));
            // The single-line flag is forced on so that a text allowed to wrap is still measured
            // as one line; the width is not needed, hence the nullptr.
            line = TextLayout::MeasureWrapped(source, INT32_MAX, nullptr, textLayout | kTextSingleLine);
        }
    }
    const int64_t h = Beside(imageSide) ? std::max(parts.image.height, line)
                                        : static_cast<int64_t>(parts.image.height) + parts.space + line;
    return Clamp32(h + 2LL * (hasBorders ? borderY : 0));
}

int32_t YCaption::GetHeightForWidth(YDrawer& drawer, int32_t width, int32_t* usedWidth) const {
    const Parts parts = Measure(drawer);
    const int64_t bx = hasBorders ? borderX : 0, by = hasBorders ? borderY : 0;
    const int64_t inner = static_cast<int64_t>(width) - 2 * bx;
    int64_t w, h;
    if (Beside(imageSide)) {
        // The text gets what the image and gap leave, but is measured at 1 pixel at least. An
        // inner width of 20 with a 16 pixel image and gap 4 leaves 0, so the text is wrapped at 1.
        const int64_t textWidth = inner - parts.image.width - parts.space;
        const TextMeasure t = parts.hasText ? MeasureText(*this, drawer, Clamp32(std::max<int64_t>(textWidth, 1)))
                                            : TextMeasure{};
        w = static_cast<int64_t>(parts.image.width) + parts.space + t.width;
        h = std::max(parts.image.height, t.height);
    } else {
        const TextMeasure t = parts.hasText ? MeasureText(*this, drawer, Clamp32(std::max<int64_t>(inner, 1)))
                                            : TextMeasure{};
        w = std::max(parts.image.width, t.width);
        h = static_cast<int64_t>(parts.image.height) + parts.space + t.height;
    }
    // Can exceed the width asked for, since neither the image nor the measured text is cut to it
    // here.
    if (usedWidth) *usedWidth = Clamp32(w + 2 * bx);
    return Clamp32(h + 2 * by);
}

int32_t YCaption::GetMinimumWidth(YDrawer& drawer) const {
    const Parts parts = Measure(drawer);
    const int32_t text = parts.hasText ? MinimumTextWidth(*this, drawer) : 0;
    const int64_t w = Beside(imageSide) ? static_cast<int64_t>(parts.image.width) + parts.space + text
                                        : std::max(parts.image.width, text);
    return Clamp32(w + 2LL * (hasBorders ? borderX : 0));
}

int32_t YCaption::GetWidthForHeight(YDrawer& drawer, int32_t height) const {
    // The narrowest width between the minimum and the natural one whose height fits.
    int32_t low = GetMinimumWidth(drawer);
    // Keeps the search range from being inverted should the natural width come out below the
    // minimum.
    int32_t high = std::max(low, GetNaturalSize(drawer).width);
    if (GetHeightForWidth(drawer, low, nullptr) <= height) return low;
    // Binary search that relies on the height not growing as the width grows. low is always too
    // tall, and high is a width that fits or the natural width, which is returned if nothing fits.
    // From 40 to 100 with 63 as the narrowest fit, it tries 70, 55, 62, 66, 64 and 63, then stops
    // at low 62 and high 63.
    while (high - low > 1) {
        const int32_t mid = low + (high - low) / 2;
        if (GetHeightForWidth(drawer, mid, nullptr) <= height) high = mid;
        else low = mid;
    }
    return high;
}

bool YCaption::CanWrap() const { return document_ != nullptr || (textLayout & kTextSingleLine) == 0; }

int32_t YCaption::GetBorderX(YDrawer& drawer) const { return hasBorders ? borderX : drawer.GetStdMetric(2); }

// ---- painting ----

void YCaption::Paint(const YCaption& caption, YDrawer& drawer, const YPixelRect& rect, const uint8_t* alignmentOverride,
                     uint8_t alpha) {
    const uint8_t align = alignmentOverride ? *alignmentOverride : caption.alignment;
    const int64_t bx = caption.hasBorders ? caption.borderX : 0, by = caption.hasBorders ? caption.borderY : 0;
    // The own borders shrink the rectangle on both sides: 0 to 99 with a border of 3 becomes 3 to
    // 96. The sums are 64-bit, so a rectangle near the integer limits is clamped and does not wrap
    // round.
    const YPixelRect content{Clamp32(rect.left + bx), Clamp32(rect.top + by), Clamp32(rect.right - bx),
                             Clamp32(rect.bottom - by)};
    const int32_t contentWidth = stml::Extent(content.left, content.right);
    const int32_t contentHeight = stml::Extent(content.top, content.bottom);
    // Borders that use up the whole rectangle leave nothing to draw in.
    if (contentWidth <= 0 || contentHeight <= 0) return;

    const Parts parts = caption.Measure(drawer);
    const bool beside = Beside(caption.imageSide);
    const int32_t imageWidth = std::min(parts.image.width, contentWidth);
    const int32_t imageHeight = std::min(parts.image.height, contentHeight);
    TextMeasure t;
    if (parts.hasText) {
        // Beside an image the text gets the remaining width; above or below it, the full width. If
        // nothing remains, t stays empty and the image is painted alone.
        const int64_t available = beside ? static_cast<int64_t>(contentWidth) - imageWidth - parts.space : contentWidth;
        if (available > 0) {
            t = MeasureText(caption, drawer, Clamp32(available));
            // The measured line may be wider than the room, for example a word that cannot be
            // broken, so it is cut to keep the block within the content.
            t.width = std::min<int32_t>(t.width, Clamp32(available));
        }
    }
    // Image, gap and text are placed as one block. In content 0 to 99, a left image of 16, gap 4
    // and text of 50 make a block of 70; centred it starts at 15, with the image at 15 to 30 and
    // the text at 35 to 84.
    const int64_t blockWidth = beside ? static_cast<int64_t>(imageWidth) + parts.space + t.width
                                      : std::max(imageWidth, t.width);
    const int64_t blockHeight = beside ? std::max(imageHeight, t.height)
                                       : static_cast<int64_t>(imageHeight) + parts.space + t.height;
    const int32_t bw = Clamp32(std::min<int64_t>(blockWidth, contentWidth));
    const int32_t bh = Clamp32(std::min<int64_t>(blockHeight, contentHeight));
    // The text-layout flags place a caption with text where they say; the alignment does the rest.
    const uint8_t textLayout = parts.hasText ? caption.textLayout : 0;
    const int32_t x = PlaceOnAxis(content.left, content.right, bw, HorizontalPlacement(textLayout, align));
    const int32_t y = PlaceOnAxis(content.top, content.bottom, bh, VerticalPlacement(textLayout, align));

    YPixelRect imageRect, textRect;
    const int64_t gap = parts.space, x0 = x, y0 = y, right = x0 + bw - 1, bottom = y0 + bh - 1;
    auto make = [](int64_t l, int64_t t, int64_t r, int64_t b) {
        return YPixelRect{Clamp32(l), Clamp32(t), Clamp32(r), Clamp32(b)};
    };
    // The part nearer the block's start gets its measured length and the other runs to the block's
    // edge. When the block was capped above, the second part is thus the one that loses room, and
    // its rectangle may turn out empty.
    switch (caption.imageSide) {
        case kImageRight:
            textRect = make(x0, y0, x0 + t.width - 1, bottom);
            imageRect = make(x0 + t.width + gap, y0, right, bottom);
            break;
        case kImageLeft:
            imageRect = make(x0, y0, x0 + imageWidth - 1, bottom);
            textRect = make(x0 + imageWidth + gap, y0, right, bottom);
            break;
        case kImageBelow:
            textRect = make(x0, y0, right, y0 + t.height - 1);
            imageRect = make(x0, y0 + t.height + gap, right, bottom);
            break;
        default:  // above
            imageRect = make(x0, y0, right, y0 + imageHeight - 1);
            textRect = make(x0, y0 + imageHeight + gap, right, bottom);
            break;
    }

    if (parts.hasImage && !imageRect.IsEmpty()) {
        // Multiplies the two opacities with rounding: 255 and 255 stay 255, while 128 and 128 give
        // (16384 + 127) / 255 = 64.
        const uint8_t imageOpacity = static_cast<uint8_t>((static_cast<uint32_t>(alpha) * caption.imageAlpha + 127) / 255);
        if (caption.imageKind_ == kBitmapImage) {
            // ShownBitmap cannot be null here, because hasImage requires a size above 0, which
            // ImageSize reports only for an existing bitmap. The same holds for mask_ below.
            const YBitmap& bitmap = *caption.ShownBitmap(drawer);
            // The source rectangle is in the bitmap's real pixels, while ShownSize passes the size
            // that was used for measuring.
            PaintBitmapFittedBlend(drawer, imageRect, bitmap, {0, 0, bitmap.Width() - 1, bitmap.Height() - 1},
                                   caption.imageAlignment, imageOpacity, BlendMode::AlphaBlend, bitmap.ShownSize());
        } else {
            const YAlphaMask& mask = caption.imageKind_ == kMaskImage ? *caption.mask_
                                                                      : drawer.GetStdIcon(caption.stdIcon_);
            // A mask carries no colour, so it is painted in the caption's text colour, with the
            // image's opacity and not textAlpha.
            const uint32_t colour = stml::ScaleAlpha(caption.TextColour(drawer), imageOpacity);
            drawer.PaintBitmapFitted(imageRect, mask, {0, 0, mask.Width() - 1, mask.Height() - 1}, caption.imageAlignment,
                                     colour, BlendMode::AlphaBlend);
        }
    }
    if (!parts.hasText || textRect.IsEmpty()) return;
    if (const auto& document = caption.document_) {
        StmlContext context = caption.MakeContext(drawer);
        context.color = stml::ScaleAlpha(context.color, alpha);
        // Layout has to run before Paint, since the height it returns sets the bottom of the
        // painted rectangle: top 10 and height 20 end at 29.
        const int32_t height = document->Layout(context, {stml::Extent(textRect.left, textRect.right),
                                                          stml::Extent(textRect.top, textRect.bottom)});
        document->Paint(context,
                        {textRect.left, textRect.top, textRect.right, Clamp32(textRect.top + int64_t{height} - 1)}, 0);
        return;
    }
    const YString shown = ShownText(caption);
    YFont& font = drawer.GetStdFont(caption.fontIndex);
    StringTextSource source(shown, &font);
    TextLayout layout(textRect, source, caption.textLayout);
    // Both opacities apply in turn: the caption's own textAlpha, then the one passed by the
    // caller.
    const uint32_t colour = stml::ScaleAlpha(stml::ScaleAlpha(caption.TextColour(drawer), caption.textAlpha), alpha);
    const BlendMode blend = ContrastBlend(caption.textBlend, colour);
    GlyphPlacement glyph;
    while (layout.NextGlyph(glyph)) {
        // Some glyphs come without a mask and have nothing to draw; the check also guards the
        // dereferences below.
        if (!glyph.mask) continue;
        // Inclusive edges again: a mask 8 pixels wide at x 10 covers 10 to 17.
        const YPixelRect to{glyph.maskX, glyph.maskY, glyph.maskX + glyph.mask->Width() - 1,
                            glyph.maskY + glyph.mask->Height() - 1};
        drawer.AlphaMask(to, *glyph.mask, {0, 0}, colour, blend);
    }
}

// ---- installation and item texts ----

namespace {
std::unique_ptr<YCaptionContent> MakeCaption() { return std::make_unique<YCaption>(); }
}  // namespace

void InstallCaption() { SetCaptionFactory(&MakeCaption); }

namespace ItemText {
// Tests the two known content types in turn; null or another type gives an empty string. For a
// caption that shows a document the result is still its text field, which SetDocument empties, and
// not the words of the mark-up.
YString Get(const YCaptionContent* caption) {
    if (!caption) return YString();
    if (const auto* own = dynamic_cast<const YCaption*>(caption)) return ShownText(*own);
    if (const auto* plain = dynamic_cast<const YPlainCaption*>(caption)) return plain->Text();
    return YString();
}
}  // namespace ItemText

}  // namespace veltrane::inline gui
