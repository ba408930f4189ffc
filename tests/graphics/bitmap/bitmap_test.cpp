/*
 * Exercises the life cycle of a bitmap: construction, resizing, clipping, moving, copying,
 * palettes, GDI sections and attachments. Three means of observation carry most of the cases:
 * helper objects that count their own destruction, pointer comparisons that show whether storage
 * was handed over or copied, and a read-back through GDI that shows what a section really draws.
 * Some cases change state outside the bitmap, namely the image pixel limit and injected GDI
 * failures. The limit has to be put back before the test ends, and a failure has to be armed
 * directly before the call that should meet it.
 */
#include "graphics/bitmap/bitmap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/device_context.h"
#include "graphics/gl/opengl_texture.h"
#include "platform/display/gdi.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace gdi = veltrane::platform::gdi;

namespace {

// Adds one to the caller's counter when destroyed, so a test can tell exactly when an owner lets
// go of it. The counter is held by reference and has to outlive the object, which is why the tests
// declare it outside the scope that holds the bitmap.
struct CountedTexture : YOpenGLTexture {
    explicit CountedTexture(int& deaths) : deaths(deaths) {}
    ~CountedTexture() override { ++deaths; }
    int& deaths;
};

// The same counter for attachments. It works for heap objects that a slot owns as well as for a
// local object that a slot merely borrows.
struct CountedAttachment : YImageAttachment {
    explicit CountedAttachment(int& deaths) : deaths(deaths) {}
    ~CountedAttachment() override { ++deaths; }
    int& deaths;
};

/// Copies what a DIB section holds into a 32-bit DIB-backed bitmap of the same size, through GDI.
void ReadBack(YGdiBitmap& section, YBitmap& target) {
    // The target needs a section of its own first, because its context is created from that
    // section. Going through BitBlt lets GDI turn palette indices into colours, which reading the
    // section's memory would not do.
    target.CreateSystemBitmap({section.width, section.height});
    YDeviceContext from, to;
    section.CreateDC(from);
    target.SystemBitmap()->CreateDC(to);
    to.BitBlt(0, 0, section.width, section.height, from, 0, 0, gdi::kSrcCopy);
    // Both bitmaps leave their contexts before the contexts go out of scope: GDI does not delete a
    // bitmap that is still selected into a context.
    RestoreGdiObject(section, from);
    RestoreGdiObject(*target.SystemBitmap(), to);
}

// An opaque colour that differs for each index from 0 to 255. Index 28 gives 0xFF1C3854. The
// product passes 24 bits only at 255, and the carry falls into the alpha byte, which is already
// 0xFF.
uint32_t TestPalette(int i) { return 0xFF000000u | static_cast<uint32_t>(i * 0x010203); }

TEST(Bitmap, ConstructionStates) {
    const YBitmap empty;
    EXPECT_TRUE(empty.IsEmpty());
    // Clip edges are inclusive, so an area without pixels has its right and bottom one less than
    // its left and top.
    EXPECT_EQ(empty.ClipRect(), (YPixelRect{0, 0, -1, -1}));
    EXPECT_EQ(empty.PixelDensity(), 1);
    EXPECT_FALSE(empty.IsChanged());

    const YBitmap zero(YPixelSize{0, 0});
    EXPECT_TRUE(zero.IsEmpty());
    EXPECT_TRUE(zero.IsChanged());

    const YBitmap negative(YPixelSize{-1, 5});
    EXPECT_TRUE(negative.IsEmpty());
    // One negative side brings both sides to 0; the valid height of 5 is not kept.
    EXPECT_EQ(negative.Size(), (YPixelSize{0, 0}));
    EXPECT_FALSE(negative.IsChanged());

    const YBitmap sized(YPixelSize{3, 2});
    EXPECT_TRUE(sized.IsChanged());
    EXPECT_EQ(sized.ClipRect(), (YPixelRect{0, 0, 2, 1}));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sized.Pixels()[i], 0xFFFFFFFFu);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sized.Pixels()) % 32, 0u);
}

TEST(Bitmap, SetSizeKeepsOrReplacesPixels) {
    YBitmap bitmap(YPixelSize{2, 2});
    bitmap.Pixels()[3] = 0x11223344;
    // Cleared so that the flag seen below can come only from SetSize, which sets it even when the
    // size stays the same and the pixels are kept.
    bitmap.ClearChanged();
    bitmap.SetSize({2, 2});
    EXPECT_EQ(bitmap.Pixels()[3], 0x11223344u);
    EXPECT_TRUE(bitmap.IsChanged());
    bitmap.SetSize({3, 1});
    EXPECT_EQ(bitmap.Pixels()[0], 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.ClipRect(), (YPixelRect{0, 0, 2, 0}));
    bitmap.SetSize({0, 4});
    EXPECT_TRUE(bitmap.IsEmpty());
}

TEST(Bitmap, SizesPastTheImageLimitAreRefused) {
    SetImagePixelLimit(100);
    YBitmap bitmap;
    // 11 x 10 is 110 pixels, over the limit of 100. The bitmap stays empty and usable after the
    // throw, and 10 x 10, exactly at the limit, is accepted.
    EXPECT_THROW(bitmap.SetSize({11, 10}), std::bad_alloc);
    EXPECT_TRUE(bitmap.IsEmpty());
    bitmap.SetSize({10, 10});
    EXPECT_FALSE(bitmap.IsEmpty());
    // The limit does not belong to the bitmap and would carry over to later tests, one of which
    // makes a 40 x 30 image.
    SetImagePixelLimit(0);
}

TEST(Bitmap, ClipRectangles) {
    YBitmap target(YPixelSize{10, 10});
    const YBitmap source(YPixelSize{4, 3});
    struct Case {
        YPixelRect clip, rect;
        YPixelPoint point;
        YPixelRect expectedRect;
        YPixelPoint expectedPoint;
        bool empty;
    } cases[] = {
        // A source point left of the source moves the destination's left edge right.
        {{0, 0, 9, 9}, {2, 2, 3, 3}, {-3, 0}, {5, 2, 3, 3}, {0, 0}, true},
        {{0, 0, 9, 9}, {2, 2, 8, 8}, {-3, 0}, {5, 2, 8, 4}, {0, 0}, false},
        // A source smaller than the destination trims its right and bottom.
        {{0, 0, 9, 9}, {0, 0, 9, 9}, {1, 1}, {0, 0, 2, 1}, {1, 1}, false},
        // The clip moves the source point with the left and top edges.
        {{3, 4, 9, 9}, {1, 1, 9, 9}, {0, 0}, {3, 4, 6, 5}, {2, 3}, true},
        {{2, 1, 9, 9}, {1, 1, 9, 9}, {0, 0}, {2, 1, 4, 3}, {1, 0}, false},
        {{0, 0, 9, 9}, {5, 5, 4, 9}, {0, 0}, {5, 5, 4, 9}, {0, 0}, true},
    };
    for (const Case& c : cases) {
        target.SetClipRect(c.clip);
        YPixelRect rect = c.rect;
        YPixelPoint point = c.point;
        // Rectangle and point are both input and output, and true means that nothing is left to
        // draw; the expected values are then not compared. In the fifth case the clip moves the
        // left edge from 1 to 2 and the source x from 0 to 1. Three of the four source columns
        // remain, giving columns 2 to 4.
        EXPECT_EQ(target.ClipBlitRect(rect, source, point), c.empty);
        if (!c.empty) {
            EXPECT_EQ(rect, c.expectedRect);
            EXPECT_EQ(point, c.expectedPoint);
        }
    }
    target.SetClipRect({-5, 2, 20, 7});
    EXPECT_EQ(target.ClipRect(), (YPixelRect{0, 2, 9, 7}));
    // Ends at column -1, just left of the clip, so no pixel is shared.
    YPixelRect left{-10, 3, -1, 5};
    EXPECT_TRUE(target.IntersectClip(left));
    YPixelRect inside{-10, 3, 4, 50};
    EXPECT_FALSE(target.IntersectClip(inside));
    EXPECT_EQ(inside, (YPixelRect{0, 3, 4, 7}));
    target.ResetClipRect();
    EXPECT_EQ(target.ClipRect(), (YPixelRect{0, 0, 9, 9}));
}

// A move hands the storage over, without a copy of the pixels: the moved-from bitmap is empty.
TEST(Bitmap, MovesTakeTheStorage) {
    YBitmap source({40, 30});
    source.Pixels()[7] = 0x12345678u;
    source.SetPixelDensity(2);
    const uint32_t* pixels = source.Pixels();
    YBitmap moved(std::move(source));
    // An equal address proves that the storage itself changed hands; equal pixel values alone
    // would also fit a copy.
    EXPECT_EQ(moved.Pixels(), pixels);
    EXPECT_EQ(moved.Size(), (YPixelSize{40, 30}));
    EXPECT_EQ(moved.Pixel(7, 0), 0x12345678u);
    EXPECT_EQ(moved.PixelDensity(), 2);
    EXPECT_TRUE(source.IsEmpty());  // NOLINT(bugprone-use-after-move): the state it is left in
    EXPECT_EQ(source.Width(), 0);

    // This target already has pixels of its own, so the assignment has to replace storage and not
    // just fill an empty bitmap.
    YBitmap target({2, 2});
    target = std::move(moved);
    EXPECT_EQ(target.Pixels(), pixels);
    EXPECT_TRUE(target.IsChanged());
    EXPECT_TRUE(moved.IsEmpty());  // NOLINT(bugprone-use-after-move)

    YBitmap palette;
    uint32_t entries[256] = {};
    palette.CreatePaletteSystemBitmap({8, 2}, entries);
    const uint8_t* indices = palette.Indices();
    YBitmap movedPalette = std::move(palette);
    EXPECT_TRUE(movedPalette.IsPalette());
    // The indices lie in the section's memory, so the pointer and the section have to move
    // together.
    EXPECT_EQ(movedPalette.Indices(), indices);
    EXPECT_NE(movedPalette.SystemBitmap(), nullptr);
}

TEST(Bitmap, PaletteCopyFromDibBackedBitmap) {
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = TestPalette(i);
    YBitmap dib;
    dib.CreatePaletteSystemBitmap({5, 3}, palette);
    ASSERT_TRUE(dib.IsPalette());
    ASSERT_NE(dib.SystemBitmap(), nullptr);
    for (int i = 0; i < 15; ++i) dib.Indices()[i] = static_cast<uint8_t>(i * 7);
    // Smaller than the bitmap, to show that a copy starts with the full area as its clip and does
    // not inherit this one.
    dib.SetClipRect({1, 1, 2, 2});

    const YBitmap copy(dib);
    EXPECT_TRUE(copy.IsPalette());
    EXPECT_EQ(copy.SystemBitmap(), nullptr);
    EXPECT_EQ(copy.ClipRect(), (YPixelRect{0, 0, 4, 2}));
    EXPECT_EQ(std::memcmp(copy.Palette(), palette, sizeof(palette)), 0);
    EXPECT_EQ(std::memcmp(copy.Indices(), dib.Indices(), 15), 0);
    EXPECT_NE(copy.Indices(), dib.Indices());  // inline now

    // The same size again takes the new palette and keeps the indices.
    palette[7] = 0xFF123456;
    dib.ClearChanged();
    dib.CreatePaletteSystemBitmap({5, 3}, palette);
    EXPECT_EQ(dib.Palette()[7], 0xFF123456u);
    EXPECT_EQ(dib.Indices()[2], 14);
    EXPECT_TRUE(dib.IsChanged());

    YBitmap expanded(copy);
    expanded.ExpandPalette();
    EXPECT_FALSE(expanded.IsPalette());
    EXPECT_EQ(expanded.Pixels()[4], TestPalette(28));
}

TEST(Bitmap, MakeSystemBitmapOfPaletteCopiesRowByRow) {
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = TestPalette(i);
    YBitmap bitmap;
    bitmap.SetPaletteSize({3, 2});  // rows of 3 bytes: shorter than a padded DIB row
    std::memcpy(bitmap.Palette(), palette, sizeof(palette));
    for (int i = 0; i < 6; ++i) bitmap.Indices()[i] = static_cast<uint8_t>(i + 1);
    // DIB rows are padded to four bytes, so a row of three indices has one spare byte. Copied as a
    // single block, the first index of row 1 would land in that spare byte and the rest of the row
    // would shift by one.
    bitmap.MakeSystemBitmap();
    ASSERT_NE(bitmap.SystemBitmap()->Handle(), 0u);

    // The section draws the palette colours of the indices.
    YBitmap target;
    ReadBack(*bitmap.SystemBitmap(), target);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(target.Pixels()[i], TestPalette(i + 1));
}

TEST(Bitmap, SystemBitmapsAndClearing) {
    // Taken as a baseline, so that the later comparison does not depend on objects that were alive
    // before this test.
    const int32_t objectsBefore = gdi::LiveObjectCount();
    int deaths = 0;
    {
        YBitmap bitmap;
        bitmap.CreateSystemBitmap({4, 4});
        ASSERT_NE(bitmap.SystemBitmap(), nullptr);
        EXPECT_FALSE(bitmap.IsChanged());  // the changed flag is not touched
        // A new section starts as zeros, unlike the sized constructor, which fills with opaque
        // white.
        EXPECT_EQ(bitmap.Pixels()[0], 0u);
        bitmap.Texture() = std::make_unique<CountedTexture>(deaths);
        bitmap.SetClipRect({-1, 1, 2, 9});
        EXPECT_EQ(bitmap.SystemBitmap()->clip, (YPixelRect{-1, 1, 2, 9}));  // unclamped
        bitmap.ResetClipRect();
        EXPECT_EQ(bitmap.SystemBitmap()->clip, (YPixelRect{0, 0, 3, 3}));
        // The counts are compared while the bitmap is still in scope, so it is Clear that releases
        // the texture and the GDI objects, not the destructor.
        bitmap.Clear();
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(gdi::LiveObjectCount(), objectsBefore);
        EXPECT_TRUE(bitmap.IsEmpty());
    }

    YBitmap bitmap;
    // Arms one failure, which the next section creation uses up. It therefore has to be armed
    // again before each call that should fail.
    gdi::FailNextCalls("CreateDIBSection", 1);
    veltrane::test::ExpectYException(
        [&] {
            bitmap.CreateSystemBitmap({4, 4});
        },
        "Could not create system bitmap with direct access.", 0);
    EXPECT_TRUE(bitmap.IsEmpty());
    uint32_t palette[256] = {};
    gdi::FailNextCalls("CreateDIBSection", 1);
    veltrane::test::ExpectYException(
        [&] {
            bitmap.CreatePaletteSystemBitmap({4, 4}, palette);
        },
        "Could not create system bitmap with direct access.", 0);

    bitmap.SetSize({2, 1});
    // Premultiplying rounds down: 0xFF x 0x80 is 32640, and shifted right by 8 that is 127, or
    // 0x7F. The white neighbour has alpha 0 and loses its colour entirely.
    bitmap.Pixels()[0] = 0x80FF4020;
    bitmap.Pixels()[1] = 0x00FFFFFF;
    gdi::FailNextCalls("CreateDIBSection", 1);
    veltrane::test::ExpectYException([&] { bitmap.MakeAlphaSystemBitmap(); }, "Could not create system bitmap with alpha.",
                                     0);
    bitmap.MakeAlphaSystemBitmap();
    ASSERT_NE(bitmap.AlphaSystemBitmap(), nullptr);
    // The premultiplied copy, read back through GDI.
    YBitmap readBack;
    ReadBack(*bitmap.AlphaSystemBitmap(), readBack);
    EXPECT_EQ(readBack.Pixels()[0], 0x807F2010u);  // each channel (c x 0x80) >> 8
    EXPECT_EQ(readBack.Pixels()[1], 0x00000000u);
    bitmap.FreeAlphaSystemBitmap();
    EXPECT_EQ(bitmap.AlphaSystemBitmap(), nullptr);

    // Pixels that live in their own section are their own GDI copy: the section stays.
    YBitmap backed;
    backed.CreateSystemBitmap({2, 2});
    backed.Pixels()[3] = 0x01020304;
    const gdi::HGDIOBJ section = backed.SystemBitmap()->Handle();
    backed.MakeSystemBitmap();
    EXPECT_EQ(backed.SystemBitmap()->Handle(), section);
    EXPECT_EQ(backed.Pixels()[3], 0x01020304u);

    // A failed GDI copy leaves a holder without handle and size.
    gdi::FailNextCalls("CreateDIBSection", 1);
    // Unlike the creating calls above, this one does not throw when the section fails. A caller
    // learns of it only from the zero handle.
    bitmap.MakeSystemBitmap();
    EXPECT_EQ(bitmap.SystemBitmap()->Handle(), 0u);
    EXPECT_EQ(bitmap.SystemBitmap()->width, 0);
}

TEST(Bitmap, AttachmentSlotsAreReleasedWithTheImage) {
    int deaths = 0;
    {
        YBitmap bitmap;
        YImageBase::AttachmentSlot& owned = bitmap.Slot(0);
        owned = {7, 2, new CountedAttachment(deaths), true};
        // Declared after the bitmap and therefore destroyed before it. When the bitmap is
        // destroyed, slot 1 still points to this object, so a slot that is not owned must be left
        // alone.
        CountedAttachment borrowed(deaths);
        bitmap.Slot(1) = {8, 2, &borrowed, false};
        bitmap.ReleaseSlot(0);
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(bitmap.Slot(0).tag, -1);
        // A released slot has tag -1 and can be filled again. Of the three deaths, one comes from
        // ReleaseSlot, one from the borrowed object's own scope and one from the bitmap's
        // destructor.
        bitmap.Slot(0) = {9, 2, new CountedAttachment(deaths), true};
    }
    EXPECT_EQ(deaths, 3);  // the owned one with the bitmap, the borrowed one by its owner
}

// The default bitmap and mask: the sized constructor's state without pixels.
TEST(Bitmap, DefaultBitmapAndMaskStartEmptyWithFreeSlots) {
    YBitmap bitmap;
    YAlphaMask mask;
    for (YImageBase* image : {static_cast<YImageBase*>(&bitmap), static_cast<YImageBase*>(&mask)}) {
        EXPECT_EQ(image->Size(), (YPixelSize{0, 0}));
        EXPECT_EQ(image->ClipRect(), (YPixelRect{0, 0, -1, -1}));
        for (int32_t i = 0; i < YImageBase::kSlotCount; ++i) {
            const YImageBase::AttachmentSlot& slot = image->Slot(i);
            EXPECT_EQ(slot.tag, -1) << i;
            EXPECT_EQ(slot.kind, 0) << i;
            EXPECT_EQ(slot.object, nullptr) << i;
            EXPECT_FALSE(slot.owned) << i;
        }
        EXPECT_EQ(image->Texture(), nullptr);
    }
    EXPECT_EQ(bitmap.Pixels(), nullptr);
    EXPECT_EQ(bitmap.Palette(), nullptr);
    EXPECT_FALSE(bitmap.IsPalette());
    EXPECT_EQ(bitmap.SystemBitmap(), nullptr);
    EXPECT_EQ(bitmap.AlphaSystemBitmap(), nullptr);
    EXPECT_EQ(bitmap.PixelDensity(), 1);
}

// A mask releases its owned attachments with its pixels; an array of 64 masks (the OpenGL
// drawer's caches) releases each of them.
TEST(Bitmap, MasksReleaseTheirAttachmentsWithThemselves) {
    int deaths = 0;
    {
        auto masks = std::make_unique<std::array<YAlphaMask, 64>>();
        // The sizes differ and the slot index wraps around, so the attachments sit in varying
        // slots and release cannot depend on one fixed position.
        for (int32_t i = 0; i < 64; ++i) {
            (*masks)[static_cast<size_t>(i)].SetSize({i + 1, 2});
            (*masks)[static_cast<size_t>(i)].Slot(i % YImageBase::kSlotCount) = {i, 2, new CountedAttachment(deaths),
                                                                                 true};
        }
    }
    EXPECT_EQ(deaths, 64);
}

TEST(Bitmap, CopyResizedIntoAReusedTarget) {
    YBitmap source(YPixelSize{4, 4});
    for (int i = 0; i < 16; ++i) source.Pixels()[i] = 0xFF000000u | static_cast<uint32_t>(i);
    // The target already has the requested size, which is not the source's.
    YBitmap target(YPixelSize{8, 8});
    // Whether resampling is needed depends on the source's size, not on the target's: an 8 x 8
    // target still has to be filled from the 4 x 4 source.
    target.CopyResized(source, {8, 8}, YBitmap::kNearest);
    EXPECT_EQ(target.Size(), (YPixelSize{8, 8}));
    // A target of the source's size asked for the source's size gets a plain copy.
    YBitmap same(YPixelSize{2, 2});
    same.CopyResized(source, {4, 4}, YBitmap::kBilinear);
    EXPECT_EQ(same.Size(), (YPixelSize{4, 4}));
    EXPECT_EQ(std::memcmp(same.Pixels(), source.Pixels(), 64), 0);
    // Halves go through the half-size reduction.
    YBitmap half;
    // Bicubic is requested, yet the result is the plain mean of a 2 x 2 block, because an exact
    // halving takes its own path before the filter matters.
    half.CopyResized(source, {2, 2}, YBitmap::kBicubic);
    EXPECT_EQ(half.Pixel(1, 1), 0xFF00000Cu);  // (10 + 11 + 14 + 15) >> 2
    // Resize keeps its own density and marks the bitmap changed.
    source.SetPixelDensity(2);
    source.ClearChanged();
    source.Resize({3, 3}, YBitmap::kNearest);
    EXPECT_EQ(source.Size(), (YPixelSize{3, 3}));
    EXPECT_EQ(source.PixelDensity(), 2);
    EXPECT_TRUE(source.IsChanged());
    // Three pixels span four with a step of 3 / 2 = 1.5, so column and row 2 map to 3, the last
    // source pixel, whose value is 15.
    EXPECT_EQ(source.Pixel(2, 2), 0xFF00000Fu);
}

}  // namespace
