#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/base/ystring.h"

namespace veltrane::inline graphics {
class YAlphaMask;
class YBitmap;
}  // namespace veltrane::inline graphics
namespace veltrane::inline gui {
class StmlDocument;
}

namespace veltrane::inline core {

class YFormat;

/// What a caption handle needs of the window system's caption: a text, an image (a bitmap it
/// refers to or a standard icon) or a mark-up document, with the layout bytes the painting code
/// reads. The window system installs its own caption with SetCaptionFactory; until then
/// YPlainCaption, which only keeps what it is given, stands in.
class YCaptionContent {
public:
    static constexpr uint8_t kHasText = 0x01;
    static constexpr uint8_t kHasImage = 0x02;
    static constexpr uint8_t kHasDocument = 0x08;

    virtual ~YCaptionContent() = default;
    /// A full copy (a document is cloned or shared as the implementation can).
    virtual std::unique_ptr<YCaptionContent> Clone() const = 0;
    /// Stores a copy of the text and sets kHasText.
    virtual void SetText(const YString& text) = 0;
    /// The image refers to the bitmap (which must outlive the caption); sets kHasImage.
    virtual void SetBitmap(const YBitmap* bitmap) = 0;
    /// The image is the standard icon with that number; sets kHasImage.
    virtual void SetStdIcon(int32_t number) = 0;
    /// The image refers to the alpha mask (which must outlive the caption); sets kHasImage.
    virtual void SetMask(const YAlphaMask* mask) = 0;
    /// Resets the caption and keeps the document; sets kHasDocument.
    virtual void SetDocument(std::shared_ptr<StmlDocument> document) = 0;

    uint8_t flags = 0;
    /// Passed to the text layout: 1 centre, 2 right, 3 justify, 4 bottom, 8 vertically
    /// middle, 0x10 single line.
    uint8_t textLayout = 8;
    /// Passed to the drawer's fitted-bitmap painting.
    uint8_t imageAlignment = 0;
    /// Where the image stands: 0 right of the text, 1 left, 2 below, 3 above.
    uint8_t imageSide = 1;
};

/// The stand-in caption: keeps text, image and document as given.
class YPlainCaption : public YCaptionContent {
public:
    enum ImageKind : int32_t { kNoImage = -1, kBitmapImage = 0, kMaskImage = 1, kStdIcon = 2 };

    std::unique_ptr<YCaptionContent> Clone() const override;
    void SetText(const YString& text) override;
    void SetBitmap(const YBitmap* bitmap) override;
    void SetStdIcon(int32_t number) override;
    void SetMask(const YAlphaMask* mask) override;
    void SetDocument(std::shared_ptr<StmlDocument> document) override;

    const YString& Text() const { return text_; }
    ImageKind Image() const { return imageKind_; }
    const YBitmap* Bitmap() const { return bitmap_; }
    const YAlphaMask* Mask() const { return mask_; }
    int32_t StdIcon() const { return stdIcon_; }
    const std::shared_ptr<StmlDocument>& Document() const { return document_; }

private:
    YString text_;
    ImageKind imageKind_ = kNoImage;
    const YBitmap* bitmap_ = nullptr;
    const YAlphaMask* mask_ = nullptr;
    int32_t stdIcon_ = 0;
    std::shared_ptr<StmlDocument> document_;
};

/// Makes the empty caption that new caption blocks hold; the window system installs its own.
using YCaptionFactory = std::unique_ptr<YCaptionContent> (*)();
/// Null restores the plain caption. Call before captions are made (start-up).
void SetCaptionFactory(YCaptionFactory factory);

/// A handle to a shared, reference-counted caption. Copies share the block; a change through a
/// handle first detaches it (copies a shared caption), so a caption is never changed while
/// shared. Handles to one block may be copied and released on different threads; changing a
/// caption is for the one thread that owns the handle.
class YCaptionRef {
public:
    /// No caption yet; the first change makes an empty one.
    YCaptionRef() noexcept = default;
    /// A text caption with its text-layout flags (callers pass 24 or 25).
    YCaptionRef(const YString& text, uint8_t textLayout);
    /// A text caption from zero-terminated 8-bit (Latin-1) text.
    static YCaptionRef FromCString(const char* text, uint8_t textLayout);
    /// A text caption from a formatter's finished text.
    static YCaptionRef FromFormat(const YFormat& format, uint8_t textLayout);
    static YCaptionRef FromDocument(std::shared_ptr<StmlDocument> document);
    static YCaptionRef FromStdIcon(int32_t number, uint8_t imageAlignment);
    /// The caption refers to the bitmap, which must outlive it.
    static YCaptionRef FromBitmap(const YBitmap* bitmap, uint8_t imageAlignment);
    /// A text and a standard icon beside it.
    static YCaptionRef FromTextAndStdIcon(const YString& text, int32_t number, uint8_t imageAlignment);
    /// 8-bit (Latin-1) text and a picture on the given side (0 right, 1 left, 2 below, 3 above);
    /// the picture is referred to, not owned.
    static YCaptionRef FromTextAndPicture(const char* text, const YBitmap* picture, uint8_t imageSide);
    static YCaptionRef FromTextAndPicture(const char* text, const YAlphaMask* picture, uint8_t imageSide);
    /// 8-bit text and a mask painted in the text colour, on the side `option` names (as above);
    /// the mask is referred to, not owned.
    static YCaptionRef FromTextAndMask(const char* text, const YAlphaMask* mask, uint8_t option) {
        return FromTextAndPicture(text, mask, option);
    }
    /// The caption refers to the mask, which must outlive it.
    static YCaptionRef FromMask(const YAlphaMask* mask, uint8_t imageAlignment);

    YCaptionRef(const YCaptionRef& other) noexcept;
    YCaptionRef(YCaptionRef&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    YCaptionRef& operator=(const YCaptionRef& other) noexcept;
    YCaptionRef& operator=(YCaptionRef&& other) noexcept;
    ~YCaptionRef() { Release(); }

    /// The caption to change: the handle then owns its block alone.
    YCaptionContent& Detach();
    /// The caption to read, or null when the handle has none.
    const YCaptionContent* Get() const { return block_ ? block_->caption.get() : nullptr; }
    /// Number of handles sharing the block (0 without one).
    int32_t ShareCount() const { return block_ ? block_->refCount.load() : 0; }

private:
    struct Block {
        std::atomic<int32_t> refCount{1};
        std::unique_ptr<YCaptionContent> caption;
    };
    static Block* NewBlock(std::unique_ptr<YCaptionContent> caption);
    void Release() noexcept;

    Block* block_ = nullptr;
};

}  // namespace veltrane::inline core
