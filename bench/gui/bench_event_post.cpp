// 1,000,000 change notifications posted by 1,000 controls (YControl::PostOnChange, each control's
// OnChange with one listener) and run by one frame tick (the global pending-event queue), beside
// GLib queuing the same calls with g_idle_add and running them with g_main_context_iteration.
// Prints both times and the ratio ours / GLib (goal: at most 1).
#include <benchmark/benchmark.h>
#include <glib.h>

#include <memory>
#include <vector>

#include "bench/time_reporters.h"
#include "core/events/event_queue.h"
#include "core/base/lock.h"
#include "gui/control/control.h"

using namespace veltrane;

namespace {

constexpr int32_t kControls = 1000;
constexpr int32_t kPosts = 1000000;

struct Counter : YEventReceiver {
    void OnChange(YEventArgs24& args) { sum += reinterpret_cast<intptr_t>(args.sender) & 0xff; }
    int64_t sum = 0;
};

void Ours(benchmark::State& state) {
    SetGlobalLockActive(true);  // as in the program
    auto root = std::make_unique<YPlainControl>(nullptr, "root");
    std::vector<YControl*> controls;
    Counter counter;
    for (int32_t i = 0; i < kControls; ++i) {
        controls.push_back(new YPlainControl(root.get(), "c"));
        controls.back()->OnChange.Connect(&counter, &Counter::OnChange);
    }
    for (auto _ : state) {
        for (int32_t n = 0; n < kPosts; ++n) controls[static_cast<size_t>(n % kControls)]->PostOnChange();
        GlobalEventQueue().ExecutePending();  // the frame tick's share
    }
    benchmark::DoNotOptimize(counter.sum);
    state.SetItemsProcessed(state.iterations() * kPosts);
    root.reset();
    SetGlobalLockActive(false);
}

struct GlibControl {
    int64_t* sum;
};

gboolean GlibChange(gpointer data) {
    auto* control = static_cast<GlibControl*>(data);
    *control->sum += reinterpret_cast<intptr_t>(control) & 0xff;
    return G_SOURCE_REMOVE;
}

void Glib(benchmark::State& state) {
    int64_t sum = 0;
    std::vector<GlibControl> controls(kControls, GlibControl{&sum});
    GMainContext* context = g_main_context_default();
    for (auto _ : state) {
        for (int32_t n = 0; n < kPosts; ++n) g_idle_add(GlibChange, &controls[static_cast<size_t>(n % kControls)]);
        while (g_main_context_iteration(context, FALSE)) {
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPosts);
}

BENCHMARK(Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Glib)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "event post", "GLib", {{"1,000,000 posts, 1,000 controls", "Ours", "Glib", "1"}});
    return 0;
}
