/*
 * Builds captions and shares them between handles by reference count, copying only when a shared
 * one is about to change. The factory functions start from an empty or text handle, call Detach to
 * get a caption that no other handle sees, and fill it through the YCaptionContent interface.
 * Detach gets new captions from the installed factory, so the same code works with the plain
 * caption and with the window system's own.
 */
#include "core/events/caption_ref.h"

#include <cstring>
#include <string_view>

#include "core/base/format.h"

namespace veltrane::inline core {

namespace {

std::unique_ptr<YCaptionContent> MakePlainCaption() { return std::make_unique<YPlainCaption>(); }

// Kept non-null, because Detach calls it without a check; SetCaptionFactory puts the plain maker
// in place of null.
std::atomic<YCaptionFactory> g_captionFactory{&MakePlainCaption};

// A new caption that `set` gives its image, with the image alignment.
template <class Set>
YCaptionRef WithImage(Set&& set, uint8_t imageAlignment) {
    YCaptionRef ref;
    // The handle is empty, so this makes a new block. The reference stays valid when ref is
    // returned, since a move passes on the block pointer and not the caption.
    YCaptionContent& caption = ref.Detach();
    set(caption);
    caption.imageAlignment = imageAlignment;
    return ref;
}

}  // namespace

void SetCaptionFactory(YCaptionFactory factory) { g_captionFactory.store(factory ? factory : &MakePlainCaption); }

// ---- YPlainCaption

std::unique_ptr<YCaptionContent> YPlainCaption::Clone() const { return std::make_unique<YPlainCaption>(*this); }

void YPlainCaption::SetText(const YString& text) {
    text_ = text;
    flags |= kHasText;
}

// Clears the mask so that one image source remains; stdIcon_ may keep an old number, which counts
// only while imageKind_ is kStdIcon. Text is untouched, so a caption with both has flags 0x03.
void YPlainCaption::SetBitmap(const YBitmap* bitmap) {
    bitmap_ = bitmap;
    mask_ = nullptr;
    imageKind_ = kBitmapImage;
    flags |= kHasImage;
}

void YPlainCaption::SetStdIcon(int32_t number) {
    stdIcon_ = number;
    bitmap_ = nullptr;
    mask_ = nullptr;
    imageKind_ = kStdIcon;
    flags |= kHasImage;
}

void YPlainCaption::SetMask(const YAlphaMask* mask) {
    mask_ = mask;
    bitmap_ = nullptr;
    imageKind_ = kMaskImage;
    flags |= kHasImage;
}

// The assignment also resets the inherited layout bytes (textLayout to 8, imageSide to 1), leaving
// flags at 0x08 alone. The parameter holds its own reference, so passing the document already kept
// here does not destroy it.
void YPlainCaption::SetDocument(std::shared_ptr<StmlDocument> document) {
    *this = YPlainCaption();
    document_ = std::move(document);
    flags |= kHasDocument;
}

// ---- YCaptionRef

YCaptionRef::Block* YCaptionRef::NewBlock(std::unique_ptr<YCaptionContent> caption) {
    auto* block = new Block;
    block->caption = std::move(caption);
    return block;
}

YCaptionRef::YCaptionRef(const YString& text, uint8_t textLayout) {
    YCaptionContent& caption = Detach();
    caption.SetText(text);
    caption.textLayout = textLayout;
}

// The text must not be null, as strlen reads it up to the terminator.
YCaptionRef YCaptionRef::FromCString(const char* text, uint8_t textLayout) {
    return YCaptionRef(YString::FromLatin1(std::string_view(text, std::strlen(text))), textLayout);
}

YCaptionRef YCaptionRef::FromFormat(const YFormat& format, uint8_t textLayout) {
    return YCaptionRef(format.text, textLayout);
}

YCaptionRef YCaptionRef::FromDocument(std::shared_ptr<StmlDocument> document) {
    YCaptionRef ref;
    ref.Detach().SetDocument(std::move(document));
    return ref;
}

YCaptionRef YCaptionRef::FromStdIcon(int32_t number, uint8_t imageAlignment) {
    return WithImage([&](YCaptionContent& caption) { caption.SetStdIcon(number); }, imageAlignment);
}

YCaptionRef YCaptionRef::FromBitmap(const YBitmap* bitmap, uint8_t imageAlignment) {
    return WithImage([&](YCaptionContent& caption) { caption.SetBitmap(bitmap); }, imageAlignment);
}

YCaptionRef YCaptionRef::FromTextAndStdIcon(const YString& text, int32_t number, uint8_t imageAlignment) {
    return WithImage(
        [&](YCaptionContent& caption) {
            caption.SetText(text);
            caption.SetStdIcon(number);
        },
        imageAlignment);
}

namespace {
// A text caption with the picture set by `set` on the given side.
template <class Picture>
YCaptionRef TextAndPicture(const char* text, const Picture* picture, uint8_t imageSide,
                           void (YCaptionContent::*set)(const Picture*)) {
    YCaptionRef ref = YCaptionRef::FromCString(text, 8);
    // The handle is the only owner here, so this returns the existing caption without cloning it.
    YCaptionContent& caption = ref.Detach();
    (caption.*set)(picture);
    caption.imageSide = imageSide;
    return ref;
}
}  // namespace

YCaptionRef YCaptionRef::FromTextAndPicture(const char* text, const YBitmap* picture, uint8_t imageSide) {
    return TextAndPicture(text, picture, imageSide, &YCaptionContent::SetBitmap);
}

YCaptionRef YCaptionRef::FromTextAndPicture(const char* text, const YAlphaMask* picture, uint8_t imageSide) {
    return TextAndPicture(text, picture, imageSide, &YCaptionContent::SetMask);
}

YCaptionRef YCaptionRef::FromMask(const YAlphaMask* mask, uint8_t imageAlignment) {
    return WithImage([&](YCaptionContent& caption) { caption.SetMask(mask); }, imageAlignment);
}

YCaptionRef::YCaptionRef(const YCaptionRef& other) noexcept : block_(other.block_) {
    // Relaxed is enough: the other handle keeps the block alive during the copy, and no other data
    // depends on this step.
    if (block_) block_->refCount.fetch_add(1, std::memory_order_relaxed);
}

YCaptionRef& YCaptionRef::operator=(const YCaptionRef& other) noexcept {
    // Counting up before the release makes self-assignment work: a sole owner goes 1, 2, 1. In the
    // reverse order the block would be deleted before it is read.
    if (other.block_) other.block_->refCount.fetch_add(1, std::memory_order_relaxed);
    Release();
    block_ = other.block_;
    return *this;
}

YCaptionRef& YCaptionRef::operator=(YCaptionRef&& other) noexcept {
    // Without this test, a handle moved onto itself would release its block and end up empty.
    if (this != &other) {
        Release();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

void YCaptionRef::Release() noexcept {
    if (!block_) return;
    // The ordering makes the work of the other handles' threads visible to the one that takes the
    // count from 1 to 0 and deletes.
    if (block_->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    block_ = nullptr;
}

// Call it again after copying the handle: a reference obtained earlier would then write to a
// caption that is shared.
YCaptionContent& YCaptionRef::Detach() {
    if (!block_) {
        block_ = NewBlock(g_captionFactory.load()());
    } else if (block_->refCount.load(std::memory_order_acquire) > 1) {
        // Cloned before the release, so the source is alive meanwhile and a throwing Clone leaves
        // the handle as it was. With three sharers, the old block drops to 2 and the copy starts
        // at 1.
        Block* copy = NewBlock(block_->caption->Clone());
        Release();
        block_ = copy;
    }
    return *block_->caption;
}

}  // namespace veltrane::inline core
