#include "graphics/font/font_face.h"

#include <algorithm>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "core/base/array.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/font/font_lookup_batch.h"
#include "graphics/font/freetype_access.h"
#include "io/streams/mapped_file.h"
#include "platform/file_system.h"
#include "xml/module/library_subsystems.h"

namespace veltrane::inline graphics {

namespace {

// The registered faces, guarded by the library's font-face lock.
YArray<YFontFace*>& Registry() {
    static YArray<YFontFace*> faces;
    return faces;
}

YCriticalSection& RegistryLock() { return LibrarySubsystems::Instance().fontFaceLock; }

// Light hinting: the auto-hinter fits the glyphs to the pixel rows only, so a mask keeps the width
// of the design its advance before hinting belongs to (text is laid out with those advances, and
// masks widened to whole-pixel stems bumped into their neighbours).
constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_LIGHT;
constexpr double kRetryFactor = 0.8999999761581421;  // 0.9 in single precision
// The largest size in pixels whose 26.6 value FreeType takes (a signed 32-bit number).
constexpr double kLargestSize = 0x7FFFFFFF / 64.0;

[[noreturn]] void ThrowSizeRefused() { throw YException("Unable to accept required font size.", YException::kGeneral); }

// The shared font-file mappings: one per path, the file's identity when it was mapped beside it.
struct SharedMapping {
    std::string path;
    veltrane::platform::FileIdentity identity;
    std::shared_ptr<YMappedFile> file;
};

std::mutex& SharedMappingMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<SharedMapping>& SharedMappings() {
    static std::vector<SharedMapping> mappings;
    return mappings;
}

void ReadRest(YStream& stream, std::vector<uint8_t>& bytes) {
    uint8_t chunk[65536];
    for (int64_t n; (n = stream.Read(chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
}

}  // namespace

YGlyph::YGlyph() = default;
YGlyph::~YGlyph() = default;

YFontFace::YFontFace() = default;

YFontFace::~YFontFace() {
    for (YGlyph& glyph : direct_) glyph.mask.reset();
    hash_.Clear(false, true);
    font_detail::DoneFace(face_);
}

void YFontFace::LoadFile(const YString& path) {
    auto file = std::make_unique<YMappedFile>();
    file->Open(path);
    OpenFromMemory(file->View(), file->GetSize());
    std::vector<uint8_t>().swap(fontBytes_);
    mappedFile_ = std::move(file);
    this->path = path;
}

void YFontFace::LoadSharedFile(const YString& path) {
    std::shared_ptr<YMappedFile> file = SharedFontFileMapping(path);
    OpenFromMemory(file->View(), file->GetSize());
    std::vector<uint8_t>().swap(fontBytes_);
    mappedFile_ = std::move(file);
    this->path = path;
}

void YFontFace::LoadStream(YStream& stream) {
    try {
        ReadRest(stream, fontBytes_);
        OpenFromMemory(fontBytes_.data(), static_cast<int64_t>(fontBytes_.size()));
    } catch (...) {
        std::vector<uint8_t>().swap(fontBytes_);
        throw;
    }
}

void YFontFace::OpenFromMemory(const uint8_t* bytes, int64_t size) {
    FT_Face face = nullptr;
    const FT_Error error = font_detail::NewMemoryFace(bytes, size, &face);
    if (error == FT_Err_Unknown_File_Format)
        throw YException("Invalid file contents. Unknown font file format.", YException::kIo);
    if (error != 0) throw YException("Invalid file contents. Invalid font file format.", YException::kIo);
    font_detail::DoneFace(face_);
    face_ = face;
    SetFromFace(face_);
    ascent_ = descent_ = lineHeight_ = 0;
}

void YFontFace::SynthesizeStyles(bool bold, bool italic) {
    bool transform = false;
    if (italic && !this->italic) {
        this->italic = 1;
        shear_ = 0x4000;
        if (bold && !this->bold) {
            this->bold = 1;
            widening_ = 0x14000;
        }
        transform = true;
    } else if (bold && !this->bold) {
        this->bold = 1;
        widening_ = 0x14000;
        transform = true;
    }
    if (!transform) return;
    FT_Matrix matrix{widening_, shear_, 0, 0x10000};
    FT_Set_Transform(face_, &matrix, nullptr);
}

bool YFontFace::TrySize(double height, double width) {
    FT_Error error;
    if (width >= 0 && height >= 0) {
        error = FT_Set_Char_Size(face_, static_cast<FT_F26Dot6>(width * 64), static_cast<FT_F26Dot6>(height * 64), 0, 0);
    } else {
        error = FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(static_cast<int64_t>(-width)),
                                   static_cast<FT_UInt>(static_cast<int64_t>(-height)));
    }
    return error == 0 && face_->size && face_->size->metrics.height > 0;
}

void YFontFace::SetSize(double height, double width) {
    // A size that is no number or beyond the 26.6 range would never be accepted, and converting
    // it to an integer is undefined: refuse it before FreeType sees it.
    if (!std::isfinite(height) || !std::isfinite(width) || std::fabs(height) > kLargestSize ||
        std::fabs(width) > kLargestSize)
        ThrowSizeRefused();
    while (!TrySize(height, width)) {
        height *= kRetryFactor;
        if (height <= 1.0) ThrowSizeRefused();
    }
    const FT_Size_Metrics& metrics = face_->size->metrics;
    ascent_ = static_cast<int32_t>(metrics.ascender / 64);
    descent_ = -static_cast<int32_t>(metrics.descender / 64);
    lineHeight_ = std::max(static_cast<int32_t>(metrics.height / 64), ascent_ + descent_);
    height_ = height;
    width_ = width;
}

const YGlyph* YFontFace::GetGlyph(char16_t code) {
    if (code < 256) {
        // A rendered record never changes: text measuring asks for every character of every
        // line, and this read needs no lock.
        YGlyph& record = direct_[code];
        if (record.rendered.load(std::memory_order_acquire)) return &record;
        ScopedLock lock(glyphLock_);
        if (!record.rendered.load(std::memory_order_relaxed)) RenderGlyph(code, record);
        return &record;
    }
    ScopedLock lock(glyphLock_);
    if (YGlyph* found = hash_.Find(code)) return found;
    auto record = std::make_unique<YGlyph>();
    RenderGlyph(code, *record);
    YGlyph* result = record.get();
    hash_.Insert(code, std::move(record));
    return result;
}

void YFontFace::RenderGlyph(char16_t code, YGlyph& record) {
    FillGlyph(code, record);
    record.rendered.store(1, std::memory_order_release);
}

void YFontFace::FillGlyph(char16_t code, YGlyph& record) {
    record.glyphIndex = FT_Get_Char_Index(face_, code);
    if (record.glyphIndex == 0) return;
    if (FT_Load_Glyph(face_, record.glyphIndex, kLoadFlags) != 0) return;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Rows are copied one by one with FreeType's pitch, which may be padded or negative; a
    // bitmap that is not 8-bit grey (or has no bytes) gives no mask.
    if (bitmap.rows == 0 || bitmap.width == 0 || !bitmap.buffer || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        record.mask.reset();
    } else {
        auto mask = std::make_unique<YAlphaMask>();
        const int32_t width = static_cast<int32_t>(bitmap.width);
        const int32_t rows = static_cast<int32_t>(bitmap.rows);
        mask->SetSize(YPixelSize{width, rows});
        const unsigned char* row = bitmap.buffer;
        for (int32_t y = 0; y < rows; ++y, row += bitmap.pitch) std::memcpy(mask->Row(y), row, static_cast<size_t>(width));
        record.mask = std::move(mask);
    }
    record.advanceX = static_cast<int32_t>(slot->advance.x);
    // The advance before hinting (16.16 pixels, without the synthesised widening) in 1/64 pixel:
    // the hinter rounds each advance to a whole pixel on its own, which at small sizes squeezes
    // some letter pairs and word spaces together and pulls others apart.
    record.linearAdvance = static_cast<int32_t>(
        std::clamp<int64_t>((static_cast<int64_t>(slot->linearHoriAdvance) * widening_ / 0x10000 + 512) >> 10, INT32_MIN,
                            INT32_MAX));
    record.advanceY = static_cast<int32_t>(slot->advance.y / 64);
    record.left = slot->bitmap_left;
    record.top = slot->bitmap_top;
}

YFontFace* GetFontFace(const YFontDescriptor& descriptor, double height, double width) {
    ScopedLock lock(RegistryLock());
    YArray<YFontFace*>& faces = Registry();
    for (YFontFace* face : faces) {
        if (SameFontName(face->faceName, descriptor.faceName) && face->italic == descriptor.italic &&
            face->bold == descriptor.bold && std::fabs(face->height_ - height) < 1e-4 &&
            std::fabs(face->width_ - width) < 1e-4) {
            face->references_.fetch_add(1);
            return face;
        }
    }
    auto face = std::make_unique<YFontFace>();
    face->LoadSharedFile(descriptor.path);
    face->SynthesizeStyles(descriptor.bold != 0, descriptor.italic != 0);
    face->SetSize(height, width);
    faces.Append_String(face.get());
    face->references_.store(1);
    face->registered_ = true;
    return face.release();
}

void ReleaseFontFace(YFontFace* face) {
    if (!face) return;
    if (!face->registered_) {
        delete face;
        return;
    }
    ScopedLock lock(RegistryLock());
    if (face->references_.fetch_sub(1) > 1) return;
    YArray<YFontFace*>& faces = Registry();
    for (int32_t i = 0; i < faces.Count(); ++i) {
        if (faces[i] == face) {
            faces.RemoveAt_String(i, true, true);
            delete face;
            return;
        }
    }
}

void DeleteAllFontFaces() {
    ScopedLock lock(RegistryLock());
    YArray<YFontFace*>& faces = Registry();
    for (YFontFace* face : faces) delete face;
    faces.Clear_Strings();
}

std::shared_ptr<YMappedFile> SharedFontFileMapping(const YString& path) {
    const std::string native = ToNative(path);
    veltrane::platform::FileIdentity identity;
    // A path that names no regular file is not kept: the mapping's open gives its error.
    const bool known = FontFileIdentity(native, identity);
    std::lock_guard<std::mutex> lock(SharedMappingMutex());
    std::vector<SharedMapping>& mappings = SharedMappings();
    auto found = std::find_if(mappings.begin(), mappings.end(),
                              [&native](const SharedMapping& mapping) { return mapping.path == native; });
    if (known && found != mappings.end() && found->identity == identity) return found->file;
    auto file = std::make_shared<YMappedFile>();
    file->Open(path);
    if (found != mappings.end()) mappings.erase(found);  // the file changed: its faces keep the old one
    if (known) mappings.push_back({native, identity, file});
    return file;
}

void ForgetSharedFontFileMappings() {
    std::lock_guard<std::mutex> lock(SharedMappingMutex());
    std::vector<SharedMapping>().swap(SharedMappings());
}

int32_t SharedFontFileMappingCount() {
    std::lock_guard<std::mutex> lock(SharedMappingMutex());
    return static_cast<int32_t>(SharedMappings().size());
}

int32_t RegisteredFontFaceCount() {
    ScopedLock lock(RegistryLock());
    return Registry().Count();
}

}  // namespace veltrane::inline graphics
