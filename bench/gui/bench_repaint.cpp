// One frame of the software repaint: 50 dirty 200 x 40 controls in a 1920 x 1080 window of 500
// controls, each laid over its window's pixels, painted and copied to the window's back buffer
// (invalidate, take the dirty rectangles over, copy, paint, blit), beside pixman compositing the
// same copies with PIXMAN_OP_SRC (the window's cached pixels under each control, the fill, the copy
// to the window's back buffer). Prints both times and the ratio ours / pixman (goal: at most 1.2).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>
#include <vector>

#include "bench/time_reporters.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/control/control.h"
#include "tests/support/flat_style.h"
#include "gui/control/gui_context.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kColumns = 20;
constexpr int32_t kRows = 25;
constexpr int32_t kControls = kColumns * kRows;
constexpr int32_t kDirtyEvery = kControls / 50;
constexpr int32_t kControlW = 200;
constexpr int32_t kControlH = 40;

YPixelPoint PlaceOf(int32_t i) { return {(i % kColumns) * (kWidth / kColumns), (i / kColumns) * (kHeight / kRows)}; }

void Ours(benchmark::State& state) {
    YCriticalSection guiLock;
    auto system = std::make_unique<YWindowSystem>(std::make_unique<veltrane::platform::display::HeadlessServer>(),
                                                  &guiLock);
    GuiContext().windowSystem = system.get();
    GuiContext().defaultStyle = &DefaultFlatStyle();
    auto root = std::make_unique<YPlainControl>(nullptr, "root");
    root->SetRootContainer(true);
    auto* window = new YPlainControl(root.get(), "window");
    window->SetContentType(YControl::kWindow);
    window->SetSize(kWidth, kHeight);
    window->CreateNativeWindow(*system, "bench", 0, 0, false);
    std::vector<YControl*> controls;
    for (int32_t i = 0; i < kControls; ++i) {
        auto* control = new YPlainControl(window, "c");
        control->SetSize(kControlW, kControlH);
        const YPixelPoint at = PlaceOf(i);
        control->SetPosition(at.x, at.y);
        controls.push_back(control);
    }
    ScopedLock hold(guiLock);
    window->Invalidate();
    window->PerformPaintDispatch({0, 0, kWidth - 1, kHeight - 1});  // every cached bitmap made once
    for (auto _ : state) {
        for (int32_t i = 0; i < kControls; i += kDirtyEvery) controls[i]->Invalidate();
        window->PerformPaintDispatch({});
    }
    state.SetItemsProcessed(state.iterations() * 50);
    root.reset();
    GuiContext() = YGuiContext();
}

void Pixman(benchmark::State& state) {
    // The same copies as ours: from the window's cached image under each control into the
    // control's image, the fill, and from there into the window's back buffer.
    std::vector<uint32_t> windowPixels(static_cast<size_t>(kWidth) * kHeight,
                                       YFlatStyle::BackgroundColour(YControl::kWindow));
    std::vector<uint32_t> backPixels(windowPixels.size(), 0);
    pixman_image_t* window = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, windowPixels.data(), kWidth * 4);
    pixman_image_t* back = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, backPixels.data(), kWidth * 4);
    std::vector<pixman_image_t*> cached;
    for (int32_t i = 0; i < kControls; i += kDirtyEvery)
        cached.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kControlW, kControlH, nullptr, kControlW * 4));
    pixman_color_t grey{0x5050, 0x5050, 0x5050, 0xFFFF};
    pixman_image_t* fill = pixman_image_create_solid_fill(&grey);
    for (auto _ : state) {
        for (size_t n = 0; n < cached.size(); ++n) {
            const YPixelPoint at = PlaceOf(static_cast<int32_t>(n) * kDirtyEvery);
            pixman_image_composite32(PIXMAN_OP_SRC, window, nullptr, cached[n], at.x, at.y, 0, 0, 0, 0, kControlW,
                                     kControlH);
            pixman_image_composite32(PIXMAN_OP_SRC, fill, nullptr, cached[n], 0, 0, 0, 0, 0, 0, kControlW, kControlH);
            pixman_image_composite32(PIXMAN_OP_SRC, cached[n], nullptr, back, 0, 0, 0, 0, at.x, at.y, kControlW,
                                     kControlH);
        }
        benchmark::DoNotOptimize(backPixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 50);
    for (pixman_image_t* image : cached) pixman_image_unref(image);
    pixman_image_unref(fill);
    pixman_image_unref(back);
    pixman_image_unref(window);
}

BENCHMARK(Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pixman)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "repaint", "pixman", {{"50 of 500 controls", "Ours", "Pixman", "1.2"}});
    return 0;
}
