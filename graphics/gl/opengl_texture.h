#pragma once
// YOpenGLTexture: the OpenGL texture of one image, kept in the image's texture slot and shared by
// every window (all window contexts share their textures with one global context). Made the first
// time the image is painted through OpenGL, uploaded again into the same name when the image has
// changed since, deleted with the image. An image larger than the maximum texture size, and a
// sub-rectangle to be repeated, get one extra descriptor per source rectangle, kept sorted in the
// image's own descriptor. A descriptor never deletes its texture: it queues the name, and the
// OpenGL drawer deletes queued names at its next frame, so images may die on any thread.
// The getters run on the painting thread with a context current (inside a frame).

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline graphics {

class YAlphaMask;
class YBitmap;
class YImageBase;

class YOpenGLTexture {
public:
    /// Makes a texture name (glGenTextures) and joins the list of live descriptors.
    YOpenGLTexture();
    YOpenGLTexture(const YOpenGLTexture&) = delete;
    YOpenGLTexture& operator=(const YOpenGLTexture&) = delete;
    /// Leaves the live list and queues the name (dropped when the global context is gone), then
    /// deletes the sub-rectangle descriptors. No OpenGL call; any thread.
    virtual ~YOpenGLTexture();

    /// The texture for `sourceRect` of the bitmap, or null (no pixels, or a failure). A sub-texture
    /// drawn without repeat rewrites `sourceRect` to its own coordinates (the whole sub-texture).
    static YOpenGLTexture* Get(const YBitmap& bitmap, YPixelRect& sourceRect, bool repeat);
    /// The texture of the whole bitmap in the wrap mode asked for (uploaded again when the mode
    /// differs from the one uploaded). A failed upload is not tried again until the bitmap or the
    /// mode changes.
    static YOpenGLTexture* GetWhole(const YBitmap& bitmap, bool repeat);
    /// The texture of the whole mask (power-of-two sized, at least 4 x 4), or null.
    static YOpenGLTexture* GetAlphaMask(const YAlphaMask& mask);
    /// The image's own descriptor, created, or reset when the image changed. True when fresh
    /// (created or reset: it must be uploaded). False and `descriptor` untouched for an image
    /// without pixels.
    static bool CreateDescriptor(const YImageBase& image, YOpenGLTexture*& descriptor);

    uint32_t Name() const { return name_; }
    bool IsUploaded() const { return (flags_ & kUploaded) != 0; }
    bool IsSharp() const { return (flags_ & kSharp) != 0; }
    bool IsRepeat() const { return (flags_ & kRepeat) != 0; }
    /// Size of the pixels uploaded (the image or the sub-rectangle).
    int32_t ImageWidth() const { return imageWidth_; }
    int32_t ImageHeight() const { return imageHeight_; }
    int32_t TextureWidth() const { return textureWidth_; }
    int32_t TextureHeight() const { return textureHeight_; }
    /// The part of the texture the image covers.
    double UScale() const { return uScale_; }
    double VScale() const { return vScale_; }
    const YPixelRect& SourceRect() const { return sourceRect_; }
    /// The image whose slot (or whose descriptor's list) holds this descriptor.
    YImageBase* Owner() const { return owner_; }
    /// Different after every upload of any texture of the process (0 before the first): a copy
    /// of the pixels taken at one serial is still theirs while the serial stays.
    uint64_t UploadSerial() const { return uploadSerial_; }
    int32_t SubTextureCount() const { return static_cast<int32_t>(subTextures_.size()); }
    /// Sets the texture's minification and magnification filter (GL_NEAREST or GL_LINEAR) when it
    /// differs from the one it has; the texture must be bound.
    void SetFilter(int32_t filter) const;

    /// Throws YException ("Error loading OpenGL texture: " + the GL error text).
    static void UploadBitmap(YOpenGLTexture& descriptor, const YBitmap& bitmap, bool repeat);
    static void UploadAlphaMask(YOpenGLTexture& descriptor, const YAlphaMask& mask);

private:
    static constexpr uint8_t kUploaded = 1;
    static constexpr uint8_t kSharp = 2;
    static constexpr uint8_t kRepeat = 4;

    static void FinishUpload(YOpenGLTexture& descriptor, bool repeat);
    /// The sub-texture of the rectangle, or null.
    YOpenGLTexture* FindSubTexture(const YPixelRect& rect) const;
    void InsertSubTexture(std::unique_ptr<YOpenGLTexture> descriptor);

    YImageBase* owner_ = nullptr;
    uint32_t name_ = 0;
    uint8_t flags_ = 0;
    int32_t imageWidth_ = 0;
    int32_t imageHeight_ = 0;
    int32_t textureWidth_ = 0;
    int32_t textureHeight_ = 0;
    double uScale_ = 1.0;
    double vScale_ = 1.0;
    YPixelRect sourceRect_;
    uint64_t uploadSerial_ = 0;
    mutable int32_t filter_ = 0;                                // the filter the texture has, 0 before its upload
    std::vector<std::unique_ptr<YOpenGLTexture>> subTextures_;  // sorted by (left, top, right, bottom)
};

}  // namespace veltrane::inline graphics
