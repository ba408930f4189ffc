/*
 * Turns bitmaps and alpha masks into OpenGL textures and keeps them with the image.
 * CreateDescriptor decides whether the image's descriptor is still valid; when it is not, the
 * getters upload the pixels again. Bitmaps beyond the size limit are served by sub-textures, which
 * the image's descriptor owns in a sorted list. Uploads first tell the listener, then bind, send
 * the pixels and end in FinishUpload, which checks for errors and leaves no texture bound. Deleted
 * descriptors only queue their names.
 */
#include "graphics/gl/opengl_texture.h"

#include <algorithm>
#include <cstring>

#include "core/base/exception.h"
#include "core/teardown_guard.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/gl/gl_api.h"
#include "graphics/gl/opengl_shared.h"

namespace veltrane::inline graphics {

namespace {

/// The power-of-two side of a padded texture; sides of 1 and 2 stay.
int32_t PowerOfTwoSide(int32_t side) {
    // For example 3 gives 4, 64 stays 64 and 100 gives 128. The loop stops at 2^30, where another
    // shift would overflow.
    if (side < 3) return side;
    int32_t p = 4;
    while (p < side && p < (1 << 30)) p <<= 1;
    return p;
}

/// Errors of earlier calls, so that they are not blamed on the upload.
void DrainGlErrors() {
    // The bound matters: without a usable context glGetError may go on reporting errors, and an
    // open loop would not end.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Compares all four edges, so two rectangles rank as equal only when they are identical.
// FindSubTexture and InsertSubTexture must both use this order for the binary search to work.
bool RectLess(const YPixelRect& a, const YPixelRect& b) {
    if (a.left != b.left) return a.left < b.left;
    if (a.top != b.top) return a.top < b.top;
    if (a.right != b.right) return a.right < b.right;
    return a.bottom < b.bottom;
}

// The getters take const images, yet the texture slot and the changed mark kept in the image have
// to be updated.
YImageBase& Mutable(const YImageBase& image) { return const_cast<YImageBase&>(image); }

}  // namespace

YOpenGLTexture::YOpenGLTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);  // without a current context there is no name (0)
    // A name of 0 is harmless later, as QueueTextureRelease ignores it.
    name_ = name;
    AddLiveTexture(this);
}

YOpenGLTexture::~YOpenGLTexture() {
    // Leaves the list first, so that the shutdown walk cannot pick up a descriptor that is half
    // destroyed.
    RemoveLiveTexture(this);
    // Growing the release queue may fail; the name is then lost, but the image still goes.
    TeardownGuard("YOpenGLTexture::~YOpenGLTexture", [this] { QueueTextureRelease(name_); });
    // Each sub-texture runs this destructor too and queues its own name.
    subTextures_.clear();
}

void YImageBase::TextureDeleter::operator()(YOpenGLTexture* texture) const noexcept { delete texture; }

// Finds an exact match only; a sub-texture that merely covers or overlaps the rectangle is not
// used.
YOpenGLTexture* YOpenGLTexture::FindSubTexture(const YPixelRect& rect) const {
    auto at = std::lower_bound(subTextures_.begin(), subTextures_.end(), rect,
                               [](const std::unique_ptr<YOpenGLTexture>& d, const YPixelRect& key) {
                                   return RectLess(d->sourceRect_, key);
                               });
    return at != subTextures_.end() && (*at)->sourceRect_ == rect ? at->get() : nullptr;
}

// Keeps the list sorted. It does not look for duplicates, so the caller must have tried
// FindSubTexture first.
void YOpenGLTexture::InsertSubTexture(std::unique_ptr<YOpenGLTexture> descriptor) {
    auto at = std::lower_bound(subTextures_.begin(), subTextures_.end(), descriptor->sourceRect_,
                               [](const std::unique_ptr<YOpenGLTexture>& d, const YPixelRect& key) {
                                   return RectLess(d->sourceRect_, key);
                               });
    subTextures_.insert(at, std::move(descriptor));
}

// Returns true when the descriptor was made or reset and its pixels must be uploaded, false when
// it is still valid. For an image without area it returns false and leaves the descriptor pointer
// as it was, so callers start with null.
bool YOpenGLTexture::CreateDescriptor(const YImageBase& image, YOpenGLTexture*& descriptor) {
    bool fresh = false;
    ExceptionGuard("YOpenGLTexture::CreateDescriptor", [&] {
        YImageBase& owner = Mutable(image);
        if (owner.Width() <= 0 || owner.Height() <= 0) return;
        YImageBase::TextureSlot& slot = owner.Texture();
        const YPixelRect whole{0, 0, owner.Width() - 1, owner.Height() - 1};
        // A new size counts as a change even where the resize did not mark one.
        if (!owner.IsChanged() && slot != nullptr && slot->sourceRect_ == whole) {
            descriptor = slot.get();
            return;
        }
        owner.ClearChanged();
        if (slot == nullptr) slot = std::make_unique<YOpenGLTexture>();
        YOpenGLTexture& d = *slot;
        d.owner_ = &owner;
        d.sourceRect_ = whole;
        // The descriptor and its texture name are reused, but the pixels in it are out of date,
        // and so are the sub-textures cut from the old image.
        d.flags_ &= static_cast<uint8_t>(~kUploaded);
        d.subTextures_.clear();
        d.subTextures_.shrink_to_fit();
        descriptor = &d;
        fresh = true;
    });
    return fresh;
}

YOpenGLTexture* YOpenGLTexture::GetWhole(const YBitmap& bitmap, bool repeat) {
    if (bitmap.Pixels() == nullptr) return nullptr;  // empty, or palette form
    YOpenGLTexture* d = nullptr;
    const bool fresh = CreateDescriptor(bitmap, d);
    if (d == nullptr) return nullptr;
    // Not fresh does not imply uploaded: Get may have made this descriptor merely to hold
    // sub-textures. A different repeat setting also needs a new upload, since it decides the
    // wrapping and any padding.
    if (!fresh && d->IsUploaded() && d->IsRepeat() == repeat) return d;
    ExceptionGuard("YOpenGLTexture::Get (create texture)", [&] { UploadBitmap(*d, bitmap, repeat); });
    return d;
}

// sourceRect goes in and out. With a whole-image texture it stays as given; with a sub-texture and
// no repeat it is rewritten to that texture's own coordinates, so callers must use the value left
// in it.
YOpenGLTexture* YOpenGLTexture::Get(const YBitmap& bitmap, YPixelRect& sourceRect, bool repeat) {
    YOpenGLTexture* result = nullptr;
    ExceptionGuard("YOpenGLTexture::Get", [&] {
        const int32_t w = bitmap.Width(), h = bitmap.Height();
        if (sourceRect == YPixelRect{0, 0, w - 1, h - 1}) {
            result = GetWhole(bitmap, repeat);
            return;
        }
        const int32_t limit = SharedOpenGL().maxTextureSize;
        // Within the limit the whole bitmap is uploaded once and any part can be drawn from it.
        // Repeating needs a texture of just the part, because OpenGL wraps at the texture's edges.
        if (!repeat && w <= limit && h <= limit) {
            result = GetWhole(bitmap, false);
            return;
        }
        if (bitmap.Pixels() == nullptr) return;
        // A texture of its own for the part of the rectangle inside the bitmap.
        YPixelRect s{std::max(sourceRect.left, 0), std::max(sourceRect.top, 0), std::min(sourceRect.right, w - 1),
                     std::min(sourceRect.bottom, h - 1)};
        if (s.IsEmpty()) return;
        YOpenGLTexture* parent = nullptr;
        // The result is not needed: the parent serves as owner of the sub-textures, and when the
        // bitmap has changed this call has already emptied its list.
        CreateDescriptor(bitmap, parent);
        if (parent == nullptr) return;
        YOpenGLTexture* sub = parent->FindSubTexture(s);
        if (sub == nullptr) {
            auto made = std::make_unique<YOpenGLTexture>();
            sub = made.get();
            sub->owner_ = parent->owner_;
            sub->sourceRect_ = s;
            parent->InsertSubTexture(std::move(made));
            // The edges are inclusive, hence the +1: columns 100 to 199 and rows 50 to 89 make a
            // part of 100 by 40.
            YBitmap part({s.right - s.left + 1, s.bottom - s.top + 1});
            part.CopyRect({0, 0, part.Width() - 1, part.Height() - 1}, bitmap, {s.left, s.top});
            UploadBitmap(*sub, part, repeat);
        }
        // For that part of 100 by 40 the caller's rectangle becomes {0, 0, 99, 39}.
        if (!repeat) sourceRect = {0, 0, sub->imageWidth_ - 1, sub->imageHeight_ - 1};
        result = sub;
    });
    return result;
}

YOpenGLTexture* YOpenGLTexture::GetAlphaMask(const YAlphaMask& mask) {
    if (mask.Bytes() == nullptr) return nullptr;
    YOpenGLTexture* d = nullptr;
    // Masks are uploaded only when new or changed; otherwise the existing descriptor comes back
    // without any pixel work.
    if (CreateDescriptor(mask, d) && d != nullptr) {
        ExceptionGuard("YOpenGLTexture::Get (create texture alphamask)", [&] { UploadAlphaMask(*d, mask); });
    }
    return d;
}

void YOpenGLTexture::UploadBitmap(YOpenGLTexture& d, const YBitmap& bitmap, bool repeat) {
    // Must come before the bind below, so that quads held by the drawer are drawn with the old
    // pixels and its record of the binding is dropped.
    NotifyTextureUpload();
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    d.flags_ = static_cast<uint8_t>((d.flags_ & ~(kSharp | kRepeat)) | kUploaded | (bitmap.IsSharp() ? kSharp : 0) |
                                    (repeat ? kRepeat : 0));
    // The error check after glTexImage2D decides about padding, so an old error left pending would
    // wrongly switch it on.
    DrainGlErrors();
    glBindTexture(GL_TEXTURE_2D, d.name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    d.imageWidth_ = d.textureWidth_ = w;
    d.imageHeight_ = d.textureHeight_ = h;
    d.uScale_ = d.vScale_ = 1.0;
    OpenGLSharedState& shared = SharedOpenGL();
    if (shared.nonPowerOfTwoTextures) {
        // First tried at the bitmap's own size. Pixels go over as bytes in the order blue, green,
        // red, alpha.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, bitmap.Pixels());
        if (glGetError() == GL_NO_ERROR) {
            FinishUpload(d, repeat);
            return;
        }
        shared.nonPowerOfTwoTextures = false;  // for the rest of the process
    }
    const int32_t tw = PowerOfTwoSide(w), th = PowerOfTwoSide(h);
    d.textureWidth_ = tw;
    d.textureHeight_ = th;
    YBitmap padded;
    if (repeat) {
        // Resampled to fill the texture, so that it tiles without a seam.
        padded.CopyResized(bitmap, {tw, th}, YBitmap::kBilinear);
    } else {
        padded.SetSize({tw, th});
        for (int32_t y = 0; y < th; ++y) {
            const uint32_t* from = bitmap.Row(std::min(y, h - 1));
            uint32_t* to = padded.Row(y);
            // The last column and row are repeated into the padding, so that linear filtering at
            // the image's edge blends with the same colour and not with empty texels.
            std::memcpy(to, from, static_cast<size_t>(w) * 4);
            std::fill(to + w, to + tw, from[w - 1]);
        }
        // The share of the texture the image fills: a width of 100 in 128 gives 0.78125. In the
        // repeat branch the image fills it all and the scale stays 1.
        d.uScale_ = static_cast<double>(w) / tw;
        d.vScale_ = static_cast<double>(h) / th;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_BGRA, GL_UNSIGNED_BYTE, padded.Pixels());
    FinishUpload(d, repeat);
}

void YOpenGLTexture::UploadAlphaMask(YOpenGLTexture& d, const YAlphaMask& mask) {
    NotifyTextureUpload();
    const int32_t w = mask.Width(), h = mask.Height();
    d.flags_ = static_cast<uint8_t>((d.flags_ & ~(kSharp | kRepeat)) | kUploaded | (mask.IsSharp() ? kSharp : 0));
    DrainGlErrors();
    glBindTexture(GL_TEXTURE_2D, d.name_);
    d.imageWidth_ = w;
    d.imageHeight_ = h;
    // Masks are always padded, to at least 4 a side, which also makes each row a multiple of 4
    // bytes as the unpack alignment below expects. A mask of 10 by 13 becomes 16 by 16, with
    // scales 0.625 and 0.8125.
    const int32_t tw = std::max(PowerOfTwoSide(w), 4), th = std::max(PowerOfTwoSide(h), 4);
    d.textureWidth_ = tw;
    d.textureHeight_ = th;
    d.uScale_ = static_cast<double>(w) / tw;
    d.vScale_ = static_cast<double>(h) / th;
    ImageBytes buffer = AllocateImageBytes(int64_t{tw} * th);
    for (int32_t y = 0; y < th; ++y) {
        const uint8_t* from = mask.Row(std::min(y, h - 1));
        uint8_t* to = buffer.get() + int64_t{y} * tw;
        std::memcpy(to, from, static_cast<size_t>(w));
        // Repeats the edge value as UploadBitmap does, so the glyph's border is not faded by the
        // padding.
        std::memset(to + w, from[w - 1], static_cast<size_t>(tw - w));
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, tw, th, 0, GL_ALPHA, GL_UNSIGNED_BYTE, buffer.get());
    FinishUpload(d, false);
}

// Acts on whichever texture is bound, so this one must be bound first. The remembered value saves
// the calls when the filter is unchanged.
void YOpenGLTexture::SetFilter(int32_t filter) const {
    if (filter == filter_) return;
    filter_ = filter;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

void YOpenGLTexture::FinishUpload(YOpenGLTexture& d, bool repeat) {
    static uint64_t serial = 0;  // the painting thread
    // The counter is shared by all textures, so a serial belongs to one upload of one descriptor.
    // The glyph atlas compares it to notice new pixels.
    d.uploadSerial_ = ++serial;
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        // Unbound before throwing, so the failed texture does not stay current.
        glBindTexture(GL_TEXTURE_2D, 0);
        const char* text = reinterpret_cast<const char*>(gluErrorString(error));
        YString message("Error loading OpenGL texture: ");
        message.Append(YString::FromLatin1(text ? text : ""));
        throw YException(message, YException::kGeneral);
    }
    // Clamping keeps the opposite edge from bleeding in when the border is filtered.
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Records what was just set; otherwise SetFilter would compare against a stale value and could
    // skip a needed change.
    d.filter_ = GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace veltrane::inline graphics
