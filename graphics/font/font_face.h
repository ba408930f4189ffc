#pragma once
// YFontFace: one font file opened with FreeType at one size, shared by every YFont that asks for
// the same face name, styles and size (the face registry). Glyphs are rendered on demand with
// the forced auto-hinter into 8-bit coverage masks and kept for the face's life: codes 0 to 255
// in a direct table, the others in a GlyphHash.
//
// The registry's faces read their files through the process's shared mappings: one read-only
// mapping per font file (path, device, inode, size and change time), made by the first face of the
// file and kept after its faces are gone, so a style made again maps nothing. A file changed on
// disk is mapped again; faces opened before keep the mapping they were opened over.
//
// Threads: GetFontFace and ReleaseFontFace take the registry lock (the library's font-face
// lock); GetGlyph takes the face's glyph lock, so several threads may lay out text with one face.
// The shared mappings have a lock of their own, taken inside the registry lock or alone.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/lock.h"
#include "graphics/font/font_descriptor.h"
#include "graphics/font/glyph_hash.h"

namespace veltrane::inline io {
class YMappedFile;
class YStream;
}  // namespace veltrane::inline io

namespace veltrane::inline graphics {

class YAlphaMask;

/// One rendered character. Never changed once rendered; valid while its face lives.
struct YGlyph {
    YGlyph();
    ~YGlyph();
    YGlyph(const YGlyph&) = delete;
    YGlyph& operator=(const YGlyph&) = delete;

    // The code was looked up, whether or not the font has it: stored last, with release order,
    // once every other field holds its value, so a reader that sees it set may read the record
    // without the face's lock.
    std::atomic<uint8_t> rendered = 0;
    uint32_t glyphIndex = 0;           // 0: the font has no glyph for the code
    int32_t advanceX = 0;              // 1/64 pixel, hinted (whole pixels for an untransformed face)
    int32_t linearAdvance = 0;         // 1/64 pixel, before hinting: what text is laid out with
    int32_t advanceY = 0;              // whole pixels
    int32_t left = 0;                  // pen position to the mask's left column
    int32_t top = 0;                   // baseline up to the mask's top row
    std::unique_ptr<YAlphaMask> mask;  // null for a glyph without pixels
};

class YFontFace : public YFontDescriptor {
public:
    YFontFace();
    /// Drops every glyph, closes the FreeType face and frees the font bytes.
    ~YFontFace() override;
    YFontFace(const YFontFace&) = delete;
    YFontFace& operator=(const YFontFace&) = delete;

    /// Maps the file read-only and opens the face over the mapped bytes (nothing is copied);
    /// sets the path. Throws the mapping's errors or those of OpenFromMemory (the file is
    /// unmapped then).
    void LoadFile(const YString& path);
    /// The same over the process's shared mapping of the file (SharedFontFileMapping): what
    /// GetFontFace opens its faces with. Throws what LoadFile throws.
    void LoadSharedFile(const YString& path);
    /// Copies the rest of the stream into the face's own memory and opens it.
    void LoadStream(YStream& stream);
    /// Opens face 0 of the bytes, which must outlive the face, and fills the descriptor part.
    /// Throws YException (code 256): "Invalid file contents. Unknown font file format." or
    /// "Invalid file contents. Invalid font file format.".
    void OpenFromMemory(const uint8_t* bytes, int64_t size);
    /// Adds what the file lacks of the asked styles: italic as a shear of 0.25, bold as a
    /// horizontal stretch of 1.25 (a FreeType transform); the flags then read as asked.
    void SynthesizeStyles(bool bold, bool italic);
    /// A height below 0 asks for an integer pixel size; width 0 is proportional. A size
    /// FreeType refuses is retried at 0.9 times the height down to 1 pixel. Throws YException
    /// ("Unable to accept required font size.", code 0) then, and at once for a size that is
    /// not finite or beyond FreeType's 26.6 range.
    void SetSize(double height, double width);

    /// The record for the code, rendered on first use; never null. Any thread.
    const YGlyph* GetGlyph(char16_t code);

    int32_t Ascent() const { return ascent_; }
    int32_t Descent() const { return descent_; }
    int32_t LineHeight() const { return lineHeight_; }
    double Height() const { return height_; }
    double Width() const { return width_; }
    /// The synthesis transform in 16.16: 0x10000 and 0 when nothing was synthesised.
    int32_t Widening() const { return widening_; }
    int32_t Shear() const { return shear_; }
    bool IsRegistered() const { return registered_; }
    int32_t ReferenceCount() const { return references_.load(); }
    /// The glyph hash, for inspection.
    const GlyphHash& Hash() const { return hash_; }

private:
    friend YFontFace* GetFontFace(const YFontDescriptor& descriptor, double height, double width);
    friend void ReleaseFontFace(YFontFace* face);
    friend void DeleteAllFontFaces();

    bool TrySize(double height, double width);
    void RenderGlyph(char16_t code, YGlyph& record);
    /// Every field of the record but `rendered`.
    void FillGlyph(char16_t code, YGlyph& record);

    std::atomic<int32_t> references_{0};
    bool registered_ = false;
    FT_FaceRec_* face_ = nullptr;
    YCriticalSection glyphLock_;
    std::vector<uint8_t> fontBytes_;
    std::shared_ptr<YMappedFile> mappedFile_;  // never read through as a stream: View only
    double height_ = 0;
    double width_ = 0;
    int32_t widening_ = 0x10000;
    int32_t shear_ = 0;
    YGlyph direct_[256];
    GlyphHash hash_;
    int32_t ascent_ = 0;
    int32_t descent_ = 0;
    int32_t lineHeight_ = 0;
};

/// The shared face for the descriptor's face name, its bold and italic (as asked, synthesised
/// where the file lacks them) and a size within 1e-4; made, sized and registered when there is
/// none. Its reference count is raised. Throws what loading and sizing throw.
YFontFace* GetFontFace(const YFontDescriptor& descriptor, double height, double width);
/// Drops one reference; the last removes the face from the registry and deletes it. A face
/// that is not registered (a font's private face) is deleted at once.
void ReleaseFontFace(YFontFace* face);
/// Deletes every registered face (the last ReleaseFontLibrary).
void DeleteAllFontFaces();
/// The process's read-only mapping of the font file: the one made before while the file's path,
/// device, inode, size and change time are the same, else a new one, kept for the next caller.
/// Throws YMappedFile::Open's errors (nothing is kept then). Any thread.
std::shared_ptr<YMappedFile> SharedFontFileMapping(const YString& path);
/// Drops the shared mappings (the last ReleaseFontLibrary); faces still open keep theirs.
void ForgetSharedFontFileMappings();
/// The number of shared mappings kept.
int32_t SharedFontFileMappingCount();
/// The number of registered faces.
int32_t RegisteredFontFaceCount();

}  // namespace veltrane::inline graphics
