/*
 * Tests font faces against FreeType's own output and follows how long they live. A face is loaded
 * directly into a YFontFace, taken from a shared registry with GetFontFace and given back with
 * ReleaseFontFace, or held privately by a YFont filled from memory. ReferenceFace opens the same
 * file in a FreeType library of its own, so that metrics, advances and mask bytes can be compared
 * exactly. The registry and the file mappings are shared state whose entries the tests count, and
 * a test that releases the font library acquires it again before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "core/base/exception.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "graphics/font/font_library.h"
#include "io/streams/mapped_file.h"
#include "io/streams/memory_stream.h"
#include "tests/graphics/font/font_test_util.h"

#include <ft2build.h>
#include FT_FREETYPE_H

using namespace veltrane;

using namespace fonttest;

namespace {

// Adds nothing to the shared fixture; its name makes these tests a suite of their own.
class FontFaceTest : public FontTest {};

YFontDescriptor Descriptor(const std::string& path, const char* name, bool bold, bool italic) {
    YFontDescriptor descriptor;
    descriptor.path = Y(path);
    descriptor.faceName = Y(name);
    descriptor.bold = bold;
    descriptor.italic = italic;
    return descriptor;
}

// FreeType's own rendering of a font at a size, to compare the face's glyphs with.
class ReferenceFace {
public:
    // A width of 0 tells FreeType to use the height for both directions.
    ReferenceFace(const std::string& path, FT_UInt pixels) {
        FT_Init_FreeType(&library_);
        FT_New_Face(library_, path.c_str(), 0, &face_);
        FT_Set_Pixel_Sizes(face_, 0, pixels);
    }
    ~ReferenceFace() {
        // The face goes first, because FT_Done_FreeType also destroys the faces its library still
        // owns.
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FT_Face Face() const { return face_; }
    /// The glyph's bytes row after row, its size and offsets.
    std::vector<uint8_t> Render(char16_t code, int32_t& width, int32_t& rows, int32_t& left, int32_t& top) {
        // The masks are compared byte for byte, so these flags have to match the way the tested
        // face loads its glyphs. Each load overwrites the face's single glyph slot; callers that
        // read the advance from the slot afterwards get that of the code rendered last. A code the
        // font lacks has index 0 and renders the font's missing-glyph shape.
        FT_Load_Glyph(face_, FT_Get_Char_Index(face_, code),
                      FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_LIGHT);
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        width = static_cast<int32_t>(bitmap.width);
        rows = static_cast<int32_t>(bitmap.rows);
        left = face_->glyph->bitmap_left;
        top = face_->glyph->bitmap_top;
        std::vector<uint8_t> bytes;
        // Rows in FreeType's buffer lie pitch bytes apart, which can be more than the width.
        // Copying only width bytes of each gives packed rows without padding.
        for (int32_t y = 0; y < rows; ++y)
            bytes.insert(bytes.end(), bitmap.buffer + y * bitmap.pitch, bitmap.buffer + y * bitmap.pitch + width);
        return bytes;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace

TEST_F(FontFaceTest, FilesThatAreNoFonts) {
    const std::string text = SystemFontFolder() + "/text.ttf";
    std::string lines;
    for (int i = 0; i < 10; ++i) lines += "This is a plain text file that only has a font's name.\n";
    WriteBytes(text, lines);
    YFontFace face;
    try {
        face.LoadFile(Y(text));
        // By default FAIL returns from the test instead of throwing, so the handler below does not
        // catch it.
        FAIL() << "no error";
    } catch (const YException& e) {
        EXPECT_EQ(U8(e.Message()), "Invalid file contents. Unknown font file format.");
        EXPECT_EQ(e.Code(), 256);
    }
    EXPECT_THROW(GetFontFace(Descriptor(SystemFontFolder() + "/missing.ttf", "M", false, false), 12, 0), YException);
    // A face that could not be opened must leave no entry behind in the registry.
    EXPECT_EQ(RegisteredFontFaceCount(), 0);
}

TEST_F(FontFaceTest, StylesAreSynthesisedWhereTheFileLacksThem) {
    const struct {
        bool bold, italic;
        // A widening of 0x10000 leaves the glyph as it is, and 0x14000 is 1.25 times that. Bold
        // and italic act independently: each changes only its own value.
        int32_t widening, shear;
    } cases[] = {{true, true, 0x14000, 0x4000},
                 {true, false, 0x14000, 0},
                 {false, true, 0x10000, 0x4000},
                 {false, false, 0x10000, 0}};
    for (const auto& c : cases) {
        YFontFace* face = GetFontFace(Descriptor(Roboto("Roboto-Regular.ttf"), "Roboto", c.bold, c.italic), 12, 0);
        EXPECT_EQ(face->bold, c.bold ? 1 : 0);
        EXPECT_EQ(face->italic, c.italic ? 1 : 0);
        EXPECT_EQ(face->Widening(), c.widening);
        EXPECT_EQ(face->Shear(), c.shear);
        ReleaseFontFace(face);
    }
    // A bold file asked bold is not widened again.
    YFontFace* bold = GetFontFace(Descriptor(Roboto("Roboto-Bold.ttf"), "Roboto", true, false), 12, 0);
    EXPECT_EQ(bold->Widening(), 0x10000);
    ReleaseFontFace(bold);
}

TEST_F(FontFaceTest, Sizes) {
    YFontFace face;
    face.LoadFile(Y(DejaVu("DejaVuSans.ttf")));
    ReferenceFace reference(DejaVu("DejaVuSans.ttf"), 12);
    face.SetSize(-12, 0);  // an integer pixel size
    // FreeType's metrics are in 64ths of a pixel, and its descender is negative below the
    // baseline, whereas Descent() is positive.
    EXPECT_EQ(face.Ascent(), reference.Face()->size->metrics.ascender / 64);
    EXPECT_EQ(face.Descent(), -(reference.Face()->size->metrics.descender / 64));
    EXPECT_EQ(face.LineHeight(), 15);  // ascent + descent: more than FreeType's 14-pixel line

    // FreeType refuses 70000 pixels (above 0xFFFF); the height is retried at 0.9 times itself.
    face.SetSize(70000, 0);
    // The factor is 0.9 in single precision. 70000 becomes just under 63000, which is below 65535,
    // so one retry is enough.
    EXPECT_DOUBLE_EQ(face.Height(), 70000 * 0.8999999761581421);

    // These sizes throw instead of being reduced. 3.5e7 is finite, but in 64ths of a pixel it
    // would be 2.24e9, more than a signed 32-bit number holds. ADD_FAILURE lets the loop go on, so
    // every value is tried on the same face.
    for (double refused : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, 3.5e7, -3.5e7}) {
        try {
            face.SetSize(refused, 0);
            ADD_FAILURE() << refused;
        } catch (const YException& e) {
            EXPECT_EQ(U8(e.Message()), "Unable to accept required font size.") << refused;
        }
    }
    // The second size argument is checked as well, even when the first is good.
    EXPECT_THROW(face.SetSize(12, std::nan("")), YException);
}

TEST_F(FontFaceTest, FacesAreSharedWithinATolerance) {
    const YFontDescriptor d = Descriptor(DejaVu("DejaVuSans.ttf"), "DejaVu Sans Book", false, false);
    YFontFace* a = GetFontFace(d, 12, 0);
    YFontFace* b = GetFontFace(d, 12.00005, 0);
    YFontFace* c = GetFontFace(d, 12.001, 0);
    YFontFace* bold = GetFontFace(Descriptor(DejaVu("DejaVuSans.ttf"), "dejavu sans book", true, false), 12, 0);
    // A difference of 0.00005 still finds the same face, while 0.001 makes a new one.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a, bold);
    EXPECT_EQ(a->ReferenceCount(), 2);
    EXPECT_EQ(RegisteredFontFaceCount(), 3);
    // a and b are one face with two references, so the first release keeps it registered and only
    // the second removes it. After c is released, bold alone remains for the library to delete,
    // and its pointer must not be used after that.
    ReleaseFontFace(a);
    EXPECT_EQ(RegisteredFontFaceCount(), 3);
    ReleaseFontFace(b);
    EXPECT_EQ(RegisteredFontFaceCount(), 2);
    ReleaseFontFace(c);
    // The last release of the library deletes the faces still registered.
    ReleaseFontLibrary();
    EXPECT_EQ(RegisteredFontFaceCount(), 0);
    // Takes back the reference given up above, so the library's count is as the test found it.
    AcquireFontLibrary();
}

// The registry's faces of one file read it through one mapping, kept after they are gone; a file
// replaced on disk is mapped again, and a face opened before goes on reading what it was opened over.
TEST_F(FontFaceTest, FacesOfAFileShareOneMappingUntilTheFileIsReplaced) {
    const std::string path = Install(DejaVu("DejaVuSans.ttf"), SystemFontFolder() + "/shared", "Shared.ttf");
    const YFontDescriptor regular = Descriptor(path, "DejaVu Sans Book", false, false);
    YFontFace* small = GetFontFace(regular, 12, 0);
    YFontFace* large = GetFontFace(regular, 30, 0);
    // Keeping this pointer also keeps the old mapping's address from being used again, so the
    // later comparison with the second mapping can be relied on.
    const std::shared_ptr<YMappedFile> first = SharedFontFileMapping(Y(path));
    EXPECT_EQ(SharedFontFileMappingCount(), 1);
    ReleaseFontFace(small);
    ReleaseFontFace(large);
    EXPECT_EQ(RegisteredFontFaceCount(), 0);
    // No face is registered any more, yet the same mapping comes back.
    EXPECT_EQ(SharedFontFileMapping(Y(path)), first);

    YFontFace* before = GetFontFace(regular, 12, 0);
    const YGlyph* w = before->GetGlyph(u'W');
    const int32_t advance = w->advanceX;
    // Replaced as installers do: a new file renamed over the old one.
    WriteBytes(path + ".new", ReadBytes(DejaVu("DejaVuSans-Bold.ttf")));
    // On POSIX systems the rename only moves the name to the new file; the old file's data stay
    // readable while they are mapped. Writing into the old file instead would change the bytes
    // under the open face.
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    const std::shared_ptr<YMappedFile> second = SharedFontFileMapping(Y(path));
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetSize(), static_cast<int64_t>(ReadBytes(DejaVu("DejaVuSans-Bold.ttf")).size()));
    // Still one: the new mapping takes the old one's place in the list, although the earlier face
    // goes on using the old one.
    EXPECT_EQ(SharedFontFileMappingCount(), 1);
    YFontFace* after = GetFontFace(Descriptor(path, "DejaVu Sans", false, false), 12, 0);
    EXPECT_NE(after, before);
    EXPECT_EQ(U8(after->faceName), "DejaVu Sans");
    // Bold was not asked for; the flag comes from the replaced file.
    EXPECT_EQ(after->bold, 1);
    EXPECT_EQ(U8(before->faceName), "DejaVu Sans Book");
    EXPECT_EQ(before->GetGlyph(u'W')->advanceX, advance);
    // 'W' was fetched before the replacement, but 'M' is new to this face, so its outline has to
    // be read from the old mapping now.
    EXPECT_NE(before->GetGlyph(u'M')->mask, nullptr);
    EXPECT_GT(after->GetGlyph(u'W')->advanceX, advance);
    ReleaseFontFace(before);
    ReleaseFontFace(after);

    // The last release of the library drops the mappings.
    ReleaseFontLibrary();
    // The count covers only the shared list; first and second still hold their mappings.
    EXPECT_EQ(SharedFontFileMappingCount(), 0);
    AcquireFontLibrary();
}

TEST_F(FontFaceTest, GlyphRecords) {
    YFontFace face;
    face.LoadFile(Y(DejaVu("DejaVuSans.ttf")));
    face.SetSize(-12, 0);
    const YGlyph* zero = face.GetGlyph(0);
    const YGlyph* wide = face.GetGlyph(0x100);  // A with macron: the hash, not the table
    // Only 0x100 is counted, as code 0 lives in the table. 0x100 is 256 and 0x120 is 288, both
    // multiples of the 32 buckets, so the second lookup further down has to tell two codes in one
    // bucket apart.
    EXPECT_EQ(face.Hash().EntryCount(), 1);
    EXPECT_EQ(face.Hash().BucketCount(), 32);
    EXPECT_NE(zero, wide);
    // Asking again returns the same record, so a pointer to it stays good while other glyphs are
    // added.
    EXPECT_EQ(face.GetGlyph(0), zero);
    EXPECT_EQ(face.GetGlyph(0x100), wide);
    EXPECT_NE(wide->mask, nullptr);
    const YGlyph* other = face.GetGlyph(0x120);  // same bucket as 0x100
    EXPECT_NE(other, wide);
    EXPECT_EQ(face.Hash().EntryCount(), 2);

    const YGlyph* blank = face.GetGlyph(u' ');
    EXPECT_GT(blank->advanceX, 0);
    // A space moves the pen but has nothing to draw, so users of a glyph have to expect a null
    // mask.
    EXPECT_EQ(blank->mask, nullptr);
    const YGlyph* lacking = face.GetGlyph(0xE000);  // a private-use code the font lacks
    // The failed lookup is kept as a finished record, with index 0 and no advance.
    EXPECT_TRUE(lacking->rendered);
    EXPECT_EQ(lacking->glyphIndex, 0u);
    EXPECT_EQ(lacking->advanceX, 0);
}

// Table glyphs are read without the lock once rendered: threads racing for their first use all
// get the one record, complete, with FreeType's advance.
TEST_F(FontFaceTest, ThreadsRacingForNewGlyphsSeeThemWhole) {
    YFontFace face;
    face.LoadFile(Y(DejaVu("DejaVuSans.ttf")));
    face.SetSize(-13, 0);
    ReferenceFace reference(DejaVu("DejaVuSans.ttf"), 13);
    constexpr int kThreads = 4;
    std::vector<std::vector<const YGlyph*>> seen(kThreads, std::vector<const YGlyph*>(256));
    std::vector<std::vector<int32_t>> advances(kThreads, std::vector<int32_t>(256));
    std::atomic<int> ready = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread reports in and then spins until all four have started, so that they ask
            // for the first glyph at nearly the same moment.
            ++ready;
            while (ready.load() < kThreads) {
            }
            for (int code = 32; code < 256; ++code) {
                seen[t][code] = face.GetGlyph(static_cast<char16_t>(code));
                // The advance is copied at once, in the thread that got the record. Read after the
                // join, a record handed out half filled would look complete. Each thread writes
                // only to its own row of both lists.
                advances[t][code] = seen[t][code]->advanceX;
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int code = 32; code < 256; ++code) {
        int32_t width = 0, rows = 0, left = 0, top = 0;
        reference.Render(static_cast<char16_t>(code), width, rows, left, top);
        // A code the font lacks keeps no advance.
        const bool present = FT_Get_Char_Index(reference.Face(), static_cast<FT_ULong>(code)) != 0;
        // For a missing code Render has loaded glyph 0, whose advance says nothing about the code,
        // so 0 is expected instead.
        const auto expected = present ? static_cast<int32_t>(reference.Face()->glyph->advance.x) : 0;
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(seen[t][code], seen[0][code]) << code;
            EXPECT_EQ(advances[t][code], expected) << code << " thread " << t;
        }
    }
}

TEST_F(FontFaceTest, GlyphMasksEqualFreeTypesRendering) {
    YFontFace face;
    face.LoadFile(Y(DejaVu("DejaVuSans.ttf")));
    face.SetSize(-15, 0);
    ReferenceFace reference(DejaVu("DejaVuSans.ttf"), 15);
    std::u16string codes;
    for (char16_t c = 33; c < 127; ++c) codes += c;
    // The first three codes are below 0x100 and come from the table, the last three from the hash,
    // so both stores are compared.
    codes += u"\u00E9\u00C5\u00DF\u0100\u0416\u20AC";
    for (char16_t code : codes) {
        int32_t width = 0, rows = 0, left = 0, top = 0;
        const std::vector<uint8_t> expected = reference.Render(code, width, rows, left, top);
        const YGlyph* glyph = face.GetGlyph(code);
        ASSERT_NE(glyph->mask, nullptr) << static_cast<int>(code);
        // Width and height are asserted before the bytes, so that memcmp compares buffers of the
        // same size. It also relies on the mask's rows being packed without padding.
        ASSERT_EQ(glyph->mask->Width(), width) << static_cast<int>(code);
        ASSERT_EQ(glyph->mask->Height(), rows) << static_cast<int>(code);
        EXPECT_EQ(glyph->left, left);
        EXPECT_EQ(glyph->top, top);
        EXPECT_EQ(glyph->advanceX, reference.Face()->glyph->advance.x);
        EXPECT_EQ(std::memcmp(glyph->mask->Bytes(), expected.data(), expected.size()), 0) << static_cast<int>(code);
    }
}

TEST_F(FontFaceTest, BitmapFontGlyphsThatAreNotGreyHaveNoMask) {
    // A one-bit bitmap font: its glyphs come as one bit per pixel, which is no coverage mask.
    const std::string bdf =
        "STARTFONT 2.1\nFONT -T-Tiny-Medium-R-Normal--8-80-75-75-C-40-ISO10646-1\nSIZE 8 75 75\n"
        "FONTBOUNDINGBOX 4 8 0 -1\nSTARTPROPERTIES 3\nFAMILY_NAME \"Tiny\"\nFONT_ASCENT 7\nFONT_DESCENT 1\n"
        "ENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 4 0\nBBX 4 2 0 0\nBITMAP\n"
        "60\n90\nENDCHAR\nENDFONT\n";
    YMemoryStream stream;
    stream.Write(bdf.data(), static_cast<int64_t>(bdf.size()));
    stream.Seek(0, 0);
    YFont font;
    // The size asked for, 8 pixels, is the only one the font has.
    font.SetFromMemory(stream, false, false, -8, 0);
    ASSERT_NE(font.Face(), nullptr);
    EXPECT_EQ(U8(font.Face()->faceName), "Tiny");
    const YGlyph* glyph = font.Face()->GetGlyph(u'A');
    // The index shows that the font does have the letter, so the null mask is due to its one-bit
    // pixels and not to a missing glyph. The advance is the 4 pixels of DWIDTH in 64ths, 256.
    EXPECT_NE(glyph->glyphIndex, 0u);
    EXPECT_EQ(glyph->mask, nullptr);
    EXPECT_EQ(glyph->advanceX, 4 * 64);
}

TEST_F(FontFaceTest, PrivateFaceFromMemory) {
    YMemoryStream stream;
    const std::string bytes = ReadBytes(Roboto("Roboto-Regular.ttf"));
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, so the stream is rewound before the font reads it.
    stream.Seek(0, 0);
    YFont font;
    font.SetFromMemory(stream, false, true, 14, 0);
    ASSERT_NE(font.Face(), nullptr);
    EXPECT_FALSE(font.Face()->IsRegistered());
    EXPECT_EQ(font.Face()->Shear(), 0x4000);
    // The face belongs to the font alone, and the shared registry stays empty.
    EXPECT_EQ(RegisteredFontFaceCount(), 0);
    EXPECT_GT(font.GetTextWidth(Y("Hello")), 0);

    // Over bytes that outlive it, the same face without a copy of its own.
    YFont inPlace;
    // The font reads these bytes in place, so they have to stay alive and unchanged as long as its
    // face does. Here bytes is declared before inPlace and is therefore destroyed after it.
    inPlace.SetFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()), false, true,
                          14, 0);
    ASSERT_NE(inPlace.Face(), nullptr);
    EXPECT_FALSE(inPlace.Face()->IsRegistered());
    EXPECT_EQ(inPlace.Face()->Shear(), 0x4000);
    EXPECT_EQ(inPlace.GetTextWidth(Y("Hello")), font.GetTextWidth(Y("Hello")));
    EXPECT_THROW(inPlace.SetFromMemory(reinterpret_cast<const uint8_t*>("junk"), 4, false, false, 14, 0), YException);
    // A failed load does not bring the earlier face back: the font is left without one. The stream
    // form below behaves the same, so Face() has to be checked for null after an exception.
    EXPECT_EQ(inPlace.Face(), nullptr);

    YMemoryStream junk;
    junk.Write("junk", 4);
    junk.Seek(0, 0);
    EXPECT_THROW(font.SetFromMemory(junk, false, false, 14, 0), YException);
    EXPECT_EQ(font.Face(), nullptr);
}
