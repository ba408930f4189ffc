/*
 * Decodes the built-in icon masks and cursor pictures and holds them to fixed sizes, coverage
 * limits and hot spots, then paints the icons and compares the window with a blend worked out from
 * the same masks. The fixture's constructor installs the built-in tables, so a test starts with
 * them in place and a style under test draws from them. Masks are read in two ways: straight from
 * a table entry through a memory stream and an inflater, or through a style that has been given a
 * package with a "Resize" value. The painting test needs its style to have read that package
 * before the sheet asks it for icons, and reads the result back from a PNG of the presented
 * window.
 */
#include "gui/style/built_in_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "graphics/bitmap/alpha_mask.h"
#include "io/compression/zlib_stream.h"
#include "io/streams/memory_stream.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/style/style_test_util.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

using namespace styletest;

namespace {

constexpr uint32_t kBackground = 0xFF203040;
constexpr uint32_t kInk = 0xFFF0E0D0;

// The table entry read the way the style reads it, without a style.
void ReadMask(const YStyleImageData& entry, YAlphaMask& mask) {
    // The streams form a chain: the mask pulls from the inflater, which pulls from the entry's
    // compressed bytes. The const_cast only satisfies Attach's parameter type; the table is read
    // here, not written.
    YMemoryStream memory;
    memory.Attach(const_cast<uint8_t*>(entry.bytes), entry.size);
    YZlibStream inflater;
    inflater.Init(&memory, false, 0);
    mask.Read(inflater);
}

// Counts pixels rather than adding up their values: coverage of 128 or more counts as one, 127 as
// nothing, so faint antialiased edges don't make an icon look solid.
int32_t Coverage(const YAlphaMask& mask) {
    int32_t sum = 0;
    for (int32_t y = 0; y < mask.Height(); ++y)
        for (int32_t x = 0; x < mask.Width(); ++x) sum += mask.Row(y)[x] >= 128 ? 1 : 0;
    return sum;
}

class BuiltInImagesTest : public StyleTest {
protected:
    BuiltInImagesTest() { SetStyleImageTables(BuiltInStyleImageTables()); }

    StyleImageTablesScope restore_;  // made before the constructor's body installs the built-in tables

    static Package Scaled(const char* resize) {
        Package package;
        package.AddFonts("Roboto", 12, true);
        package.Set("Resize", resize);
        return package;
    }
};

TEST_F(BuiltInImagesTest, EveryIconHasAMaskOfItsSetsSizeAndEveryCursorARecord) {
    const YStyleImageTables& tables = BuiltInStyleImageTables();
    struct Set {
        const YStyleImageData* table;
        int32_t size;
    } sets[] = {{tables.largeIcons, 26}, {tables.smallIcons, 13}};
    for (const Set& set : sets) {
        for (int32_t i = 0; i < YBaseStyle::kIconCount; ++i) {
            // Fatal, because the next step would hand the null pointer to the stream.
            ASSERT_NE(set.table[i].bytes, nullptr) << set.size << " " << i;
            YAlphaMask mask;
            ReadMask(set.table[i], mask);
            EXPECT_EQ(mask.Width(), set.size) << i;
            EXPECT_EQ(mask.Height(), set.size) << i;
            // A pictogram, not a blot: something solid, and room around it.
            const int32_t solid = Coverage(mask);
            // With integer division the limits are more than 13 and fewer than 507 solid pixels
            // for the 26 pixel set, and more than 6 and fewer than 126 for the 13 pixel set.
            EXPECT_GT(solid, set.size / 2) << set.size << " " << i;
            EXPECT_LT(solid, set.size * set.size * 3 / 4) << set.size << " " << i;
        }
    }
    // The small set is the large one's picture: no two icons of a set are the same.
    for (int32_t i = 0; i < YBaseStyle::kIconCount; ++i)
        for (int32_t j = i + 1; j < YBaseStyle::kIconCount; ++j) {
            const YStyleImageData& a = tables.largeIcons[i];
            const YStyleImageData& b = tables.largeIcons[j];
            // Compares the stored compressed bytes, not decoded pixels. The sizes must be compared
            // first: this form of std::equal takes no end for its second range and would run past
            // a shorter b.
            EXPECT_FALSE(a.size == b.size && std::equal(a.bytes, a.bytes + a.size, b.bytes)) << i << " " << j;
        }

    Package package = Scaled("1");
    TestStyle style;
    style.Use(package);
    // Indexed by cursor number, as x and y in pixels of the 64 by 64 picture that the style gives
    // at a "Resize" of 1.
    const int16_t hotSpots[16][2] = {{1, 1},  {14, 22}, {25, 22}, {13, 19}, {19, 1},  {25, 18}, {8, 0}, {14, 5},
                                     {10, 0}, {35, 33}, {30, 18}, {30, 23}, {36, 16}, {10, 0},  {1, 1}, {1, 1}};
    for (int32_t i = 0; i < YBaseStyle::kCursorCount; ++i) {
        YStdCursor* cursor = style.GetStdCursor(i);
        ASSERT_NE(cursor, nullptr);
        ASSERT_NE(cursor->bitmap, nullptr) << i;
        EXPECT_EQ(cursor->bitmap->Size(), (YPixelSize{64, 64})) << i;
        EXPECT_EQ(cursor->hotSpotX, hotSpots[i][0]);
        EXPECT_EQ(cursor->hotSpotY, hotSpots[i][1]);
        // The hot spot lies on the picture: a pixel the system cursor keeps within two pixels.
        bool onPicture = false;
        // Only the low side is clamped: hot spot (8, 0) searches x 6 to 10 and y 0 to 2. The
        // largest coordinate listed is 36, so the search ends at 38 at most, well inside the 64
        // pixels.
        for (int32_t y = std::max(0, cursor->hotSpotY - 2); y <= cursor->hotSpotY + 2; ++y)
            for (int32_t x = std::max(0, cursor->hotSpotX - 2); x <= cursor->hotSpotX + 2; ++x)
                onPicture |= (cursor->bitmap->Pixel(x, y) >> 24) >= cursor->alphaThreshold;
        EXPECT_TRUE(onPicture) << i;
        // The corners opposite stay clear: the picture does not fill the square.
        EXPECT_EQ(cursor->bitmap->Pixel(63, 63) >> 24, 0u) << i;
    }
    // The two unnamed cursors show one picture.
    const YBitmap& fourteen = *style.GetStdCursor(14)->bitmap;
    const YBitmap& fifteen = *style.GetStdCursor(15)->bitmap;
    // Differences are counted and checked once, so a mismatch gives one failure with its extent
    // instead of up to 4096 messages.
    int32_t different = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) different += fourteen.Pixel(x, y) != fifteen.Pixel(x, y) ? 1 : 0;
    EXPECT_EQ(different, 0);
}

TEST_F(BuiltInImagesTest, InstallKeepsTablesAlreadyInstalled) {
    // Serves as a table whose address differs from the built-in one, which is how the checks tell
    // whether the install replaced it. It lives on the stack, so the later SetStyleImageTables({})
    // also drops the pointer before the array goes away.
    YStyleImageData none[YBaseStyle::kIconCount] = {};
    SetStyleImageTables({none, none, nullptr});
    InstallBuiltInStyleImages();
    EXPECT_EQ(StyleImageTables().largeIcons, none);
    SetStyleImageTables({});
    InstallBuiltInStyleImages();
    EXPECT_EQ(StyleImageTables().largeIcons, BuiltInStyleImageTables().largeIcons);
    EXPECT_EQ(StyleImageTables().cursors, BuiltInStyleImageTables().cursors);
}

// Every icon of a style in a grid of cells `cell` pixels apart, from `top` down.
class IconSheet : public YControl {
public:
    IconSheet(YControl* parent, YBaseStyle& style, int32_t cell) : YControl(parent, "icons"), style_(style), cell_(cell) {
        SetContentType(kNoBackground);
    }
    static constexpr int32_t kColumns = 14;

    void Paint(YDrawer& drawer) override {
        // A single opaque pixel is tiled over the whole control with a plain copy, so the colour
        // under each icon is exactly kBackground and the blended result can be calculated.
        background_.SetSize({1, 1});
        background_.Row(0)[0] = kBackground;
        drawer.PatBlt({0, 0, Width() - 1, Height() - 1}, background_, {0, 0, 0, 0}, 255, BlendMode::Copy);
        for (int32_t i = 0; i < YBaseStyle::kIconCount; ++i)
            drawer.AlphaMask(At(i), style_.GetStdIcon(i, nullptr, 1), kInk, BlendMode::AlphaBlend);
    }
    // The operators apply from left to right. With cells of 15 pixels, index 15 is column 1, row 1
    // and lands at (16, 16); the leading 1 keeps a pixel of background before the first icon.
    YPixelPoint At(int32_t index) const { return {1 + index % kColumns * cell_, 1 + index / kColumns * cell_}; }

private:
    YBaseStyle& style_;
    int32_t cell_;
    YBitmap background_;
};

class BuiltInIconsShownTest : public BuiltInImagesTest, public controltest::GuiFixture {};

TEST_F(BuiltInIconsShownTest, IconsAtScalesOneAndTwoLandInTheWindowAsComputed) {
    struct Case {
        const char* resize;
        int32_t size;
    } cases[] = {{"1", 13}, {"2", 26}};
    TestStyle styles[2];  // outlive the windows that paint with them
    for (int32_t k = 0; k < 2; ++k) {
        const Case& c = cases[k];
        TestStyle& style = styles[k];
        Package package = Scaled(c.resize);
        style.Use(package);
        ASSERT_EQ(style.IconSize(), c.size) << c.resize;
        // Two spare pixels per cell let the check look one pixel beyond each side of a mask
        // without entering the neighbour's range: with size 13, column 0 is checked from x 0 to 14
        // and column 1 from 15 to 29.
        const int32_t cell = c.size + 2;
        // Rounds up so that a partly filled last row still gets its height: 14 icons need one row,
        // 15 need two.
        const int32_t rows = (YBaseStyle::kIconCount + IconSheet::kColumns - 1) / IconSheet::kColumns;
        const int32_t width = IconSheet::kColumns * cell + 1, height = rows * cell + 1;
        YControl* window = MakeWindow(width, height);
        auto* sheet = new IconSheet(window, style, cell);
        sheet->SetSize(width, height);
        window->Invalidate();
        Repaint(window);

        veltrane::test::TempDir dir;
        const std::string path = dir.File("icons.png");
        ASSERT_TRUE(headless->SavePresentedPng(window->Native()->handle, path));
        YBitmap shown;
        YString native;
        native.AssignUtf8(path.c_str());
        shown.LoadPngFile(native);
        ASSERT_EQ(shown.Size(), (YPixelSize{width, height}));

        // Each pixel is the ink over the background by the mask's coverage; outside the masks,
        // the background.
        int32_t wrong = 0, inked = 0;
        for (int32_t i = 0; i < YBaseStyle::kIconCount; ++i) {
            const YAlphaMask& mask = style.GetStdIcon(i, nullptr, 1);
            ASSERT_EQ(mask.Width(), c.size) << i;
            const YPixelPoint at = sheet->At(i);
            for (int32_t y = -1; y <= c.size; ++y)
                for (int32_t x = -1; x <= c.size; ++x) {
                    const bool in = x >= 0 && y >= 0 && x < c.size && y < c.size;
                    const uint32_t a = in ? mask.Row(y)[x] : 0;
                    const uint32_t pixel = shown.Pixel(at.x + x, at.y + y);
                    inked += a == 255 ? 1 : 0;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const int32_t ink = (kInk >> shift) & 255, back = (kBackground >> shift) & 255;
                        // For the lowest channel, 64 under 208 at coverage 128 gives 64 + 144 *
                        // 128 / 255 = 136. The tolerance of 2 allows for a drawer that rounds
                        // differently, and wrong counts channels, so one bad pixel can add three.
                        const int32_t expected = back + (ink - back) * static_cast<int32_t>(a) / 255;
                        if (std::abs(static_cast<int32_t>((pixel >> shift) & 255) - expected) > 2) ++wrong;
                    }
                }
        }
        EXPECT_EQ(wrong, 0) << c.resize;
        // Guards against an empty pass: if the masks were blank, a bare background would match
        // everywhere and wrong would stay 0.
        EXPECT_GT(inked, YBaseStyle::kIconCount * c.size / 2) << c.resize;
    }
}

}  // namespace
