// The texture cache on a real Mesa context: sizes, padding, wrap modes, sub-textures, re-uploads
// and the release queue.
#include "graphics/gl/opengl_texture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/gl/opengl_shared.h"
#include "tests/graphics/gl/gl_fixture.h"

using namespace veltrane;

namespace {

struct TextureInfo {
    GLint width = 0, height = 0, wrap = 0;
};

// Reads level 0 back from the driver, so the size includes any padding and can exceed the image's.
// It needs a current context, hence the calls inside Frame, and it leaves no 2D texture bound.
TextureInfo Info(const YOpenGLTexture& t) {
    TextureInfo info;
    glBindTexture(GL_TEXTURE_2D, t.Name());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &info.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &info.height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &info.wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    return info;
}

/// Restores the process's texture limits after a test changed them.
struct Limits {
    // The limits are shared by the whole process, so a changed one would leak into later tests. A
    // destructor resets them even when an ASSERT ends the frame's lambda early. It writes fixed
    // values, not the ones it found.
    ~Limits() {
        SharedOpenGL().nonPowerOfTwoTextures = true;
        SharedOpenGL().maxTextureSize = 0x7FFFFFFF;
    }
};

TEST(OpenGLTextureTest, BitmapSizesAndScalesInBothTextureModes) {
    GlWindow window(8, 8);
    REQUIRE_GL(window);
    Limits restore;
    window.Frame([](YDrawerOpenGL&) {
        struct Case {
            bool nonPowerOfTwo, repeat;
            GLint width, height;
            double u, v;
            GLint wrap;
        };
        // Without free sizes 100 x 50 grows to the next powers of two, 128 x 64. Clamped, the
        // image fills only part of that, so the scales are 100/128 and 50/64, both 0.78125.
        // Repeated, coordinates have to span the whole texture, so the scale is 1.
        const Case cases[] = {{true, false, 100, 50, 1.0, 1.0, GL_CLAMP_TO_EDGE},
                              {true, true, 100, 50, 1.0, 1.0, GL_REPEAT},
                              {false, false, 128, 64, 0.78125, 0.78125, GL_CLAMP_TO_EDGE},
                              {false, true, 128, 64, 1.0, 1.0, GL_REPEAT}};
        for (const Case& c : cases) {
            SharedOpenGL().nonPowerOfTwoTextures = c.nonPowerOfTwo;
            // A new bitmap for each case, so no texture from the previous mode can be found and
            // reused.
            YBitmap bitmap = Filled(100, 50, 0xFF102030u);
            // The last pixel of the last row gets its own colour, to be recognised in the padding
            // below.
            bitmap.Row(49)[99] = 0xFFABCDEFu;
            YOpenGLTexture* t = YOpenGLTexture::GetWhole(bitmap, c.repeat);
            ASSERT_NE(t, nullptr);
            TextureInfo info = Info(*t);
            EXPECT_EQ(info.width, c.width);
            EXPECT_EQ(info.height, c.height);
            EXPECT_EQ(info.wrap, c.wrap);
            EXPECT_DOUBLE_EQ(t->UScale(), c.u);
            EXPECT_DOUBLE_EQ(t->VScale(), c.v);
            EXPECT_EQ(SharedOpenGL().nonPowerOfTwoTextures, c.nonPowerOfTwo);
            if (!c.nonPowerOfTwo && !c.repeat) {
                // Clamped padding repeats the last column and row.
                std::vector<uint32_t> texels(128 * 64);
                glBindTexture(GL_TEXTURE_2D, t->Name());
                glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
                glBindTexture(GL_TEXTURE_2D, 0);
                // Texel (127, 63) is the far corner of the padding and must repeat image pixel
                // (99, 49), the marked one.
                EXPECT_EQ(texels[63 * 128 + 127], 0xFFABCDEFu);
                // Texel (50, 63) lies below the image in a column the image has, so it repeats
                // (50, 49), which kept the fill colour.
                EXPECT_EQ(texels[63 * 128 + 50], 0xFF102030u);
            }
        }
    });
}

TEST(OpenGLTextureTest, SmallSidesAndMasks) {
    GlWindow window(8, 8);
    REQUIRE_GL(window);
    Limits restore;
    window.Frame([](YDrawerOpenGL&) {
        SharedOpenGL().nonPowerOfTwoTextures = false;
        YBitmap thin = Filled(2, 3, 0xFFFFFFFFu);
        YOpenGLTexture* t = YOpenGLTexture::GetWhole(thin, false);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Info(*t).width, 2);  // 1 and 2 are never padded
        EXPECT_EQ(Info(*t).height, 4);

        YAlphaMask mask;
        mask.SetSize({3, 2});
        const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
        for (int32_t y = 0; y < 2; ++y) std::copy(bytes + y * 3, bytes + y * 3 + 3, mask.Row(y));
        YOpenGLTexture* m = YOpenGLTexture::GetAlphaMask(mask);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Info(*m).width, 4);
        EXPECT_EQ(Info(*m).height, 4);
        // The 3 x 2 mask sits in a 4 x 4 texture: 3/4 across and 2/4 down. Its height of 2 does
        // grow, unlike the bitmap's width of 2 above.
        EXPECT_DOUBLE_EQ(m->UScale(), 0.75);
        EXPECT_DOUBLE_EQ(m->VScale(), 0.5);
        uint8_t texels[16] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, m->Name());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Each group of four is a texture row: 1 2 3 gains a second 3, 4 5 6 a second 6, and the
        // two rows below the mask repeat its last row.
        const uint8_t want[16] = {1, 2, 3, 3, 4, 5, 6, 6, 4, 5, 6, 6, 4, 5, 6, 6};
        EXPECT_TRUE(std::equal(texels, texels + 16, want));
    });
}

TEST(OpenGLTextureTest, OversizedImageGetsOneSubTexturePerRectangle) {
    GlWindow window(8, 8);
    REQUIRE_GL(window);
    Limits restore;
    window.Frame([](YDrawerOpenGL&) {
        // Lowered so that a 5000 pixel wide image counts as oversized whatever the driver itself
        // accepts.
        SharedOpenGL().maxTextureSize = 4096;
        YBitmap wide = Filled(5000, 4, 0xFF000000u);
        wide.Row(1)[4500] = 0xFF00FF00u;
        // Both ends of the rectangle are included: 4490 to 4509 is 20 columns and 0 to 3 is 4
        // rows.
        YPixelRect part{4490, 0, 4509, 3};
        YOpenGLTexture* first = YOpenGLTexture::Get(wide, part, false);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(part, (YPixelRect{0, 0, 19, 3}));  // rewritten to the sub-texture's own pixels
        EXPECT_EQ(first->ImageWidth(), 20);
        // Get has rewritten part, so asking for the same area again takes a fresh rectangle in
        // image coordinates.
        YPixelRect again{4490, 0, 4509, 3};
        EXPECT_EQ(YOpenGLTexture::Get(wide, again, false), first);
        YPixelRect other{0, 0, 9, 3};
        YOpenGLTexture* second = YOpenGLTexture::Get(wide, other, false);
        EXPECT_NE(second, first);
        ASSERT_NE(wide.Texture(), nullptr);
        EXPECT_EQ(wide.Texture()->SubTextureCount(), 2);
        EXPECT_FALSE(wide.Texture()->IsUploaded());  // the whole image itself is never uploaded
        std::vector<uint32_t> texels(20 * 4);
        glBindTexture(GL_TEXTURE_2D, first->Name());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // The green pixel at (4500, 1) moves to column 4500 - 4490 = 10 of the 20 wide
        // sub-texture, still in row 1.
        EXPECT_EQ(texels[1 * 20 + 10], 0xFF00FF00u);

        wide.MarkChanged();  // a pixel change forgets every sub-texture
        YPixelRect after{4490, 0, 4509, 3};
        YOpenGLTexture::Get(wide, after, false);
        // One, not two: the earlier pair is gone and only the rectangle just asked for was made
        // again.
        EXPECT_EQ(wide.Texture()->SubTextureCount(), 1);
    });
}

TEST(OpenGLTextureTest, ChangedImageIsUploadedAgainIntoTheSameName) {
    GlWindow window(8, 8);
    REQUIRE_GL(window);
    window.Frame([](YDrawerOpenGL&) {
        YBitmap bitmap = Filled(4, 4, 0xFF0000FFu);
        YOpenGLTexture* t = YOpenGLTexture::GetWhole(bitmap, false);
        ASSERT_NE(t, nullptr);
        const uint32_t name = t->Name();
        EXPECT_EQ(YOpenGLTexture::GetWhole(bitmap, false), t);
        bitmap.Fill(0xFFFF0000u);
        bitmap.MarkChanged();
        EXPECT_EQ(YOpenGLTexture::GetWhole(bitmap, false), t);
        // The descriptor and the GL name both survive the change; only the texels behind them are
        // new, as the read-back shows.
        EXPECT_EQ(t->Name(), name);
        uint32_t texels[16] = {};
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(texels[5], 0xFFFF0000u);
    });
}

TEST(OpenGLTextureTest, ResizedMaskIsUploadedAgain) {
    GlWindow window(8, 8);
    REQUIRE_GL(window);
    window.Frame([](YDrawerOpenGL&) {
        YAlphaMask mask;
        mask.SetSize({2, 2});
        mask.Fill(1);
        YOpenGLTexture* t = YOpenGLTexture::GetAlphaMask(mask);
        ASSERT_NE(t, nullptr);
        mask.SetSize({8, 2});  // resized without a change mark
        std::fill(mask.Row(0), mask.Row(0) + 16, uint8_t{5});
        // With the change mark cleared, the new size is the only sign left that the texture is out
        // of date.
        mask.ClearChanged();
        EXPECT_EQ(YOpenGLTexture::GetAlphaMask(mask), t);
        EXPECT_EQ(t->ImageWidth(), 8);
        EXPECT_EQ(Info(*t).width, 8);
    });
}

TEST(OpenGLTextureTest, OtherWrapModeUploadsAgainInThatMode) {
    GlWindow window(8, 8);
    REQUIRE_GL(window);
    window.Frame([](YDrawerOpenGL&) {
        YBitmap bitmap = Filled(4, 4, 0xFF0000FFu);
        YOpenGLTexture* t = YOpenGLTexture::GetWhole(bitmap, false);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Info(*t).wrap, GL_CLAMP_TO_EDGE);
        // The cache keeps one descriptor for the bitmap, not one per wrap mode, so t now describes
        // the repeating texture.
        EXPECT_EQ(YOpenGLTexture::GetWhole(bitmap, true), t);
        EXPECT_TRUE(t->IsRepeat());
        EXPECT_EQ(Info(*t).wrap, GL_REPEAT);
    });
}

TEST(OpenGLTextureTest, EarlierGlErrorsAreNotBlamedOnAnUpload) {
    GlWindow window(8, 8);
    REQUIRE_GL(window);
    window.Frame([](YDrawerOpenGL&) {
        // GL keeps an error until glGetError fetches it, so an upload that checks for errors
        // afterwards could take this one for its own.
        glEnable(0x7FFF);  // GL_INVALID_ENUM, left pending
        YBitmap bitmap = Filled(5, 3, 0xFF0000FFu);
        YOpenGLTexture* t = YOpenGLTexture::GetWhole(bitmap, false);
        ASSERT_NE(t, nullptr);
        // The flag still being set and the width being 5, not a padded 8, show that the upload was
        // not treated as a failure.
        EXPECT_TRUE(SharedOpenGL().nonPowerOfTwoTextures);
        EXPECT_EQ(Info(*t).width, 5);
    });
}

TEST(OpenGLTextureTest, NamesAreQueuedUntilTheNextFrameAndDroppedAfterShutdown) {
    GlWindow window(8, 8);
    REQUIRE_GL(window);
    auto bitmap = std::make_unique<YBitmap>(YPixelSize{4, 4});
    uint32_t name = 0;
    window.Frame([&](YDrawerOpenGL&) { name = YOpenGLTexture::GetWhole(*bitmap, false)->Name(); });
    // Taken as a baseline after the upload, because descriptors from elsewhere in the process may
    // be counted too.
    const int32_t live = LiveTextureCount();
    bitmap.reset();  // outside a frame, no context current
    EXPECT_EQ(LiveTextureCount(), live - 1);
    EXPECT_EQ(QueuedTextureCount(), 1);
    window.Frame([&](YDrawerOpenGL&) {
        // BeginPaint runs before this lambda, so the queue has been emptied by the time painting
        // starts, and the driver no longer knows the name.
        EXPECT_EQ(QueuedTextureCount(), 0);
        EXPECT_FALSE(glIsTexture(name));
    });

    auto late = std::make_unique<YBitmap>(YPixelSize{4, 4});
    YAlphaMask mask;
    mask.SetSize({2, 2});
    mask.Fill(9);
    window.Frame([&](YDrawerOpenGL&) {
        YOpenGLTexture::GetWhole(*late, false);
        YOpenGLTexture::GetAlphaMask(mask);
    });
    // The window's own context is released before the shared state. The window's destructor calls
    // ReleaseContext once more when the test ends.
    window.drawer.ReleaseContext();
    ReleaseGlobalOpenGL();
    EXPECT_EQ(LiveTextureCount(), 0);
    // The bitmap and the mask outlive the shutdown, so their links to the descriptors must have
    // been cleared. Destroying the bitmap afterwards then has no name to queue.
    EXPECT_EQ(late->Texture(), nullptr);
    EXPECT_EQ(mask.Texture(), nullptr);
    late.reset();
    EXPECT_EQ(QueuedTextureCount(), 0);
}

}  // namespace
