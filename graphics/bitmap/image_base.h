#pragma once
// What every raster image has: size, an inclusive clip rectangle that every drawing operation
// honours, the changed flag, eight tagged attachment slots and the OpenGL texture descriptor.
// An image is used by one thread at a time.

#include <cstdint>
#include <memory>

#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline graphics {

class YOpenGLTexture;

/// An object the users of an image attach to it under a tag of their own.
class YImageAttachment {
public:
    virtual ~YImageAttachment() = default;
};

class YImageBase {
public:
    static constexpr int32_t kSlotCount = 8;
    static constexpr uint8_t kChanged = 1;
    static constexpr uint8_t kSharp = 2;

    /// One attachment: tag -1 is free; kind 2 holds an object, deleted on release when owned.
    struct AttachmentSlot {
        int32_t tag = -1;
        int32_t kind = 0;
        YImageAttachment* object = nullptr;
        bool owned = false;
    };

    YImageBase() = default;
    YImageBase(const YImageBase&) = delete;
    YImageBase& operator=(const YImageBase&) = delete;
    /// Releases every slot and deletes the texture descriptor.
    virtual ~YImageBase();

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    YPixelSize Size() const { return {width_, height_}; }
    const YPixelRect& ClipRect() const { return clip_; }

    bool IsChanged() const { return (flags_ & kChanged) != 0; }
    void MarkChanged() { flags_ |= kChanged; }
    /// For the keepers of derived copies, once they have rebuilt theirs.
    void ClearChanged() { flags_ &= static_cast<uint8_t>(~kChanged); }

    /// Sharp images are magnified nearest-neighbour by the OpenGL drawer.
    bool IsSharp() const { return (flags_ & kSharp) != 0; }
    void SetSharp(bool sharp) { flags_ = static_cast<uint8_t>(sharp ? flags_ | kSharp : flags_ & ~kSharp); }

    AttachmentSlot& Slot(int32_t index) { return slots_[index]; }
    /// Frees the slot, deleting an owned object.
    void ReleaseSlot(int32_t index) noexcept;

    /// Deletes a texture descriptor. The OpenGL drawer defines it (graphics/gl/opengl_texture.cpp),
    /// so the images need not know the descriptor's insides.
    struct TextureDeleter {
        TextureDeleter() = default;
        template <class Texture>
        TextureDeleter(std::default_delete<Texture>) noexcept {}  // takes over a std::unique_ptr
        void operator()(YOpenGLTexture* texture) const noexcept;
    };
    using TextureSlot = std::unique_ptr<YOpenGLTexture, TextureDeleter>;

    /// The texture cache's descriptor; owned by the image.
    TextureSlot& Texture() { return texture_; }
    const TextureSlot& Texture() const { return texture_; }

    /// Intersects `rect` with the clip rectangle in place; true when nothing remains.
    bool IntersectClip(YPixelRect& rect) const;
    /// Clips a destination rectangle and the source point that maps to its top-left corner to the
    /// clip rectangle and to the source's extent; true when nothing remains.
    bool ClipBlitRect(YPixelRect& rect, const YImageBase& source, YPixelPoint& sourcePoint) const;
    /// The clip becomes `rect` held within the image.
    virtual void SetClipRect(const YPixelRect& rect);
    /// The clip becomes the whole image.
    virtual void ResetClipRect();

protected:
    /// Size and a whole clip; the caller owns the pixels that go with it.
    void SetDimensions(int32_t width, int32_t height);

    int32_t width_ = 0;
    int32_t height_ = 0;
    YPixelRect clip_;
    uint8_t flags_ = 4;  // bit 2 set at construction, as the texture cache expects
    AttachmentSlot slots_[kSlotCount];
    TextureSlot texture_;
};

}  // namespace veltrane::inline graphics
