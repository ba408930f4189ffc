/*
 * Drives device contexts, GDI object holders and blits, then checks them through the layer's call
 * log, its live-object counters or the resulting pixels. Each test runs in one fixture, which
 * resets the layer, turns logging on and serves an 8 x 4 surface for window 42. Reading the log
 * also empties it, so a test drains it before the step it wants to measure. Failures must come
 * back as a YException with the given text and code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "graphics/bitmap/device_context.h"
#include "platform/display/gdi.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace gdi = veltrane::platform::gdi;
using veltrane::test::ExpectYException;

namespace {

class Gdi : public ::testing::Test {
protected:
    void SetUp() override {
        gdi::ResetTestState();
        gdi::SetCallLogging(true);
        window_.assign(8 * 4, 0xFF000000u);
        gdi::SetWindowSurfaceHook([this](gdi::HWND window, gdi::WindowSurface& surface) {
            if (window != 42) return false;
            surface = {window_.data(), 8, 4};
            return true;
        });
    }
    void TearDown() override {
        // The hook captured this fixture by pointer, so it has to go before the fixture does, or a
        // later lookup would reach a destroyed object.
        gdi::SetWindowSurfaceHook(nullptr);
        gdi::SetCallLogging(false);
        gdi::ResetTestState();
    }
    // Takes the whole log and keeps the calls with this name. Calls of other names are lost too,
    // so asking for a second name straight afterwards finds nothing.
    static std::vector<gdi::Call> CallsNamed(const char* name) {
        std::vector<gdi::Call> found;
        for (gdi::Call& call : gdi::TakeCallLog())
            if (call.name == name) found.push_back(call);
        return found;
    }

    std::vector<uint32_t> window_;
};

// A program never takes the call log: nothing is logged unless a test turned the log on.
TEST_F(Gdi, OnlyATestThatAsksKeepsTheCallLog) {
    gdi::SetCallLogging(false);
    for (int32_t i = 0; i < 1000; ++i) gdi::Rectangle(0, i, 0, 1, 1);
    EXPECT_TRUE(gdi::TakeCallLog().empty());
    gdi::SetCallLogging(true);
    gdi::Rectangle(0, 7, 0, 1, 1);
    const std::vector<gdi::Call> log = gdi::TakeCallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].name, "Rectangle");
    // Argument 0 is the context handle, so the left edge 7 sits at index 1.
    EXPECT_EQ(log[0].arguments[1], 7);
}

TEST_F(Gdi, SharedWindowContextIsReleasedOnce) {
    YDeviceContext first(42);
    // The copy shares the window context with first. Releasing one holder must leave the handle
    // usable by the other, and just the last release reaches ReleaseDC.
    YDeviceContext second(first);
    first.Release();
    EXPECT_TRUE(CallsNamed("ReleaseDC").empty());
    EXPECT_NE(second.Handle(), 0u);
    second.Release();
    EXPECT_EQ(CallsNamed("ReleaseDC").size(), 1u);

    // Without a surface (or without the hook) there is no window context.
    ExpectYException([] { YDeviceContext none(7); }, "Could create device context for a window.", 0);
    gdi::SetWindowSurfaceHook(nullptr);
    YDeviceContext context;
    ExpectYException([&] { context.AttachWindow(42); }, "Could create device context for a window.", 0);
}

TEST_F(Gdi, MemoryContextsAndBitmapHoldersDeleteWhatTheyOwn) {
    const int32_t contexts = gdi::LiveContextCount();
    const int32_t objects = gdi::LiveObjectCount();
    {
        YDeviceContext memory;
        memory.CreateForDesktop();
        YDeviceContext copy = memory;
        YDeviceContext compatible;
        compatible.CreateCompatible(memory);
        EXPECT_EQ(gdi::LiveContextCount(), contexts + 2);
    }
    EXPECT_EQ(gdi::LiveContextCount(), contexts);

    void* bits = nullptr;
    // The raw handle adds one live object and has no owner yet; the unowned holders below leave it
    // alive for the owning one.
    const gdi::HBITMAP handle = CreateDIBSection32(4, 4, &bits);
    {
        YGdiBitmap borrowed(handle, false, 4, 4);
        YGdiBitmap again(borrowed);
    }
    EXPECT_TRUE(CallsNamed("DeleteObject").empty());  // an unowned DIB is never deleted
    {
        YGdiBitmap owned(handle, true, 4, 4);
        // Copying into a YGdiObject shares ownership: owned.Release() leaves the bitmap alive, and
        // the end of the scope deletes it once.
        YGdiObject shared(owned);
        owned.Release();
        EXPECT_EQ(gdi::LiveObjectCount(), objects + 1);
    }
    EXPECT_EQ(CallsNamed("DeleteObject").size(), 1u);
    EXPECT_EQ(gdi::LiveObjectCount(), objects);
}

TEST_F(Gdi, SelectAndRestoreObjects) {
    YDeviceContext context;
    context.CreateForDesktop();
    YGdiObject pen(gdi::CreatePen(0, 1, 0), true);
    YGdiObject never(gdi::CreateSolidBrush(0), true);
    gdi::TakeCallLog();
    context.RestoreObject(never);  // never selected: nothing
    EXPECT_TRUE(CallsNamed("SelectObject").empty());

    context.SelectObject(pen);
    // Selecting stores the displaced object, here the context's stock pen, in the record; that is
    // what a restore selects again.
    EXPECT_NE(pen.Record()->previous, 0u);
    const gdi::HGDIOBJ stockPen = pen.Record()->previous;
    RestoreGdiObject(pen, context);
    const auto calls = CallsNamed("SelectObject");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].arguments[1], static_cast<int64_t>(stockPen));
    EXPECT_EQ(pen.Record()->previous, stockPen);  // kept

    YGdiObject empty;
    ExpectYException([&] { context.SelectObject(empty); }, "Specified GDI object is not initialized.", 0);
    ExpectYException([&] { context.RestoreObject(empty); }, "Specified GDI object is not initialized.", 0);
    YGdiObject nullHandle(0, true);
    ExpectYException([&] { context.SelectObject(nullHandle); }, "Specified GDI object is not initialized.", 0);
    gdi::FailNextCalls("SelectObject", 1);
    ExpectYException([&] { context.SelectObject(pen); }, "GDI operation error.", 768);
    ExpectYException([&] { context.SelectClipRegion(empty); }, "Specified clipping region not initialized.", 0);
    YGdiObject region = CreateRectRegion(0, 0, 3, 3);
    gdi::FailNextCalls("SelectClipRgn", 1);
    ExpectYException([&] { context.SelectClipRegion(region); }, "GDI operation error.", 768);
    gdi::FailNextCalls("CreateRectRgn", 1);
    ExpectYException([] { CreateRectRegion(0, 0, 3, 3); }, "Could not create rectangular region.", 0);
    // Armed twice: once for the desktop context and once for the compatible one.
    gdi::FailNextCalls("CreateCompatibleDC", 2);
    ExpectYException([&] { context.CreateForDesktop(); }, "Could not create device context compatible with desktop.", 0);
    YDeviceContext other;
    ExpectYException([&] { other.CreateCompatible(context); },
                     "Could not create device context compatible with another context.", 0);
}

TEST_F(Gdi, ShapesPassInclusiveRectanglesAndFail) {
    YDeviceContext context;
    // No bitmap is selected into this context, so the shapes fail, yet the log still holds their
    // arguments.
    context.CreateForDesktop();
    gdi::TakeCallLog();
    ExpectYException([&] { context.Rectangle(1, 2, 3, 4); }, "GDI operation error.", 768);
    ExpectYException([&] { context.RoundRect(1, 2, 3, 4, 5, 6); }, "GDI operation error.", 768);
    ExpectYException([&] { context.Ellipse(1, 2, 3, 4); }, "GDI operation error.", 768);
    ExpectYException([&] { context.DrawFocusRect(1, 2, 3, 4); }, "GDI operation error.", 768);
    // The four shapes share a layout, context first and then the rectangle, so one pair of indexes
    // serves them all. GDI leaves out the far edge, hence the added 1.
    for (const gdi::Call& call : gdi::TakeCallLog()) {
        EXPECT_EQ(call.arguments[3], 4) << call.name;  // right + 1
        EXPECT_EQ(call.arguments[4], 5) << call.name;  // bottom + 1
    }
    // A blit from a context without memory fails like any failing GDI call.
    YDeviceContext source;
    source.CreateForDesktop();
    ExpectYException([&] { context.BitBlt(0, 0, 1, 1, source, 0, 0, gdi::kSrcCopy); }, "GDI operation error.", 768);
    ExpectYException([&] { context.StretchBlt(0, 0, 1, 1, source, 0, 0, 1, 1, gdi::kSrcCopy); }, "GDI operation error.",
                     768);
    ExpectYException([&] { context.AlphaBlend(0, 0, 1, 1, source, 0, 0, 1, 1, 255, true); }, "GDI operation error.", 768);
    gdi::TakeCallLog();
    // AlphaBlend takes inclusive corners: left 5 and right 4 give a width of 4 - 5 + 1 = 0.
    context.AlphaBlend(5, 5, 4, 9, source, 0, 0, 1, 1, 255, true);  // empty: no call, no failure
    EXPECT_TRUE(CallsNamed("AlphaBlend").empty());
}

TEST_F(Gdi, BitmapContextIsClippedToTheBitmapClip) {
    YBitmap target;
    target.CreateSystemBitmap({30, 30});
    target.Fill(0xFF000000);
    // Both corners are inside the clip, so it spans 10 x 10 = 100 pixels, the number counted
    // below.
    target.SetClipRect({10, 10, 19, 19});
    YBitmap source;
    source.CreateSystemBitmap({30, 30});
    source.Fill(0xFFFFFFFF);

    YDeviceContext to, from;
    // CreateDC selects the bitmap into the context and limits drawing to the clip, so the 30 x 30
    // copy changes no pixel outside it.
    target.SystemBitmap()->CreateDC(to);
    source.SystemBitmap()->CreateDC(from);
    to.BitBlt(0, 0, 30, 30, from, 0, 0, gdi::kSrcCopy);
    int changed = 0;
    for (int i = 0; i < 900; ++i) changed += target.Pixels()[i] == 0xFFFFFFFFu;
    EXPECT_EQ(changed, 100);
    EXPECT_EQ(target.Pixel(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(target.Pixel(20, 19), 0xFF000000u);
    // The earlier bitmap goes back in first, because GDI does not delete a bitmap while it is
    // selected into a context.
    RestoreGdiObject(*target.SystemBitmap(), to);
    RestoreGdiObject(*source.SystemBitmap(), from);
    to.Release();
    from.Release();

    // The whole bitmap needs no region; a failing selection releases the output holder.
    target.ResetClipRect();
    gdi::TakeCallLog();
    YDeviceContext whole;
    target.SystemBitmap()->CreateDC(whole);
    EXPECT_TRUE(CallsNamed("CreateRectRgn").empty());
    RestoreGdiObject(*target.SystemBitmap(), whole);
    whole.Release();
    gdi::FailNextCalls("SelectObject", 1);
    YDeviceContext failed;
    ExpectYException([&] { target.SystemBitmap()->CreateDC(failed); }, "GDI operation error.", 768);
    EXPECT_EQ(failed.Record(), nullptr);
}

TEST_F(Gdi, BlitsMovePixels) {
    YBitmap source, target;
    source.CreateSystemBitmap({2, 2});
    source.Pixels()[0] = 0x80400000;  // premultiplied half-transparent red
    source.Pixels()[1] = 0xFF0000FF;
    source.Pixels()[2] = 0x00000000;
    source.Pixels()[3] = 0xFF00FF00;
    target.CreateSystemBitmap({4, 4});
    target.Fill(0xFF0000FF);
    YDeviceContext from, to;
    source.SystemBitmap()->CreateDC(from);
    target.SystemBitmap()->CreateDC(to);

    // Inclusive corners again, so this covers 2 x 2 pixels. At (0, 0) the premultiplied red 0x40
    // is added as it is and the blue 0xFF is scaled by (255 - 128) / 255 to 0x7F.
    to.AlphaBlend(0, 0, 1, 1, from, 0, 0, 1, 1, 255, true);
    EXPECT_EQ(target.Pixel(0, 0), 0xFF40007Fu);  // red over blue at half
    // StretchBlt takes sizes rather than corners. Each source pixel fills a 2 x 2 block, so (2, 0)
    // gets source pixel 1 and (3, 3) gets pixel 3.
    to.StretchBlt(0, 0, 4, 4, from, 0, 0, 2, 2, gdi::kSrcCopy);
    EXPECT_EQ(target.Pixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(target.Pixel(2, 0), 0xFF0000FFu);
    // The source is the single green pixel (1, 1), spread over the 4 x 4 target. Green over green
    // leaves (3, 3) as it was, while at (0, 0) the green channel rises from 0 to 255 x 128 / 255 =
    // 0x80.
    to.AlphaBlend(0, 0, 3, 3, from, 1, 1, 1, 1, 128, false);  // constant alpha, stretched
    EXPECT_EQ(target.Pixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(target.Pixel(0, 0) & 0x0000FF00u, 0x00008000u);

    // Tiles of 30 x 20 over 100 x 50: 4 x 3 calls, the last column and row 10 wide.
    YBitmap big, tile;
    big.CreateSystemBitmap({100, 50});
    tile.CreateSystemBitmap({30, 20});
    YDeviceContext bigContext, tileContext;
    big.SystemBitmap()->CreateDC(bigContext);
    tile.SystemBitmap()->CreateDC(tileContext);
    gdi::TakeCallLog();
    AlphaBlendTiled(bigContext, 0, 0, 99, 49, tileContext, 0, 0, 29, 19, 255, true);
    const auto calls = CallsNamed("AlphaBlend");
    ASSERT_EQ(calls.size(), 12u);
    const gdi::Call& last = calls.back();  // x, y, w, h at arguments 1..4; source w, h at 8, 9
    // The last tile starts at 3 x 30 = 90 and 2 x 20 = 40, leaving 10 pixels each way. The source
    // is cut to match, so edge tiles are cropped and not squeezed.
    EXPECT_EQ(last.arguments[1], 90);
    EXPECT_EQ(last.arguments[2], 40);
    EXPECT_EQ(last.arguments[3], 10);
    EXPECT_EQ(last.arguments[4], 10);
    EXPECT_EQ(last.arguments[8], 10);
    EXPECT_EQ(last.arguments[9], 10);

    // Bands of 20, 20 and 10 rows cover the height of 50.
    bigContext.AlphaBlendTiledV(0, 0, 99, 49, tileContext, 0, 0, 29, 19, 255, true);
    auto bands = CallsNamed("AlphaBlend");
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[2].arguments[3], 100);  // stretched across
    EXPECT_EQ(bands[2].arguments[4], 10);
    EXPECT_EQ(bands[2].arguments[9], 10);  // only the rows that fit
    bigContext.AlphaBlendTiledH(0, 0, 99, 49, tileContext, 0, 0, 29, 19, 255, true);
    bands = CallsNamed("AlphaBlend");
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands[3].arguments[3], 10);
    EXPECT_EQ(bands[3].arguments[4], 50);  // stretched down
    EXPECT_EQ(bands[3].arguments[8], 10);
    // Empty sources: rows 5 to 4 give a height of 0 and columns 0 to -1 a width of 0, so neither
    // call may blend anything.
    bigContext.AlphaBlendTiledV(0, 0, 99, 49, tileContext, 0, 5, 29, 4, 255, true);
    AlphaBlendTiled(bigContext, 0, 0, 99, 49, tileContext, 0, 0, -1, 19, 255, true);
    EXPECT_TRUE(CallsNamed("AlphaBlend").empty());
    gdi::FailNextCalls("AlphaBlend", 1);
    ExpectYException([&] { AlphaBlendTiled(bigContext, 0, 0, 99, 49, tileContext, 0, 0, 29, 19, 255, true); },
                     "GDI operation error.", 768);

    // The window's own surface takes blits too.
    YDeviceContext window(42);
    window.BitBlt(0, 0, 2, 2, from, 0, 0, gdi::kSrcCopy);
    EXPECT_EQ(window_[1], 0xFF0000FFu);

    RestoreGdiObject(*big.SystemBitmap(), bigContext);
    RestoreGdiObject(*tile.SystemBitmap(), tileContext);
    RestoreGdiObject(*source.SystemBitmap(), from);
    RestoreGdiObject(*target.SystemBitmap(), to);
}

}  // namespace
