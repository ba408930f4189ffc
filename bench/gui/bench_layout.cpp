// Laying out a window of nested side, stack and grid layouts, and reading the same window from
// its GUI definition, at 2,000 and at 20,000 controls. Each group is a panel with a vertical stack
// of ten panels; each of those holds a top line of two buttons, a left line of one and a
// two-column grid of six. Prints each size beside the small one: the cost should grow linearly
// (20,000 within 11x of 2,000), and a 2,000-control window should be laid out well inside one
// frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/time_reporters.h"
#include "gui/control/control.h"
#include "gui/startup/gui_services.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

// 10 controls per panel, 101 per group.
std::string Definition(int32_t controls) {
    const std::string panel =
        "<panel><top><button minclientsizex='20' minclientsizey='10'/><button minclientsizex='30' "
        "minclientsizey='10'/></top><left><button minclientsizex='12' minclientsizey='40' layoutratiox='0'/></left>"
        "<grid columns='2'><button minclientsizex='10' minclientsizey='8'/><button minclientsizex='14' "
        "minclientsizey='8'/><button minclientsizex='10' minclientsizey='8' layoutratiox='0'/><button "
        "minclientsizex='18' minclientsizey='8'/><button minclientsizex='10' minclientsizey='8' hspan='2'/><button "
        "minclientsizex='10' minclientsizey='8'/></grid></panel>";
    std::string group = "<panel><vertical>";
    for (int i = 0; i < 10; ++i) group += panel;
    group += "</vertical></panel>";
    std::string text = "<panel id='window'><vertical>";
    for (int32_t made = 1; made < controls; made += 101) text += group;
    text += "</vertical></panel>";
    return text;
}

struct Window {
    std::unique_ptr<YPlainControl> root;
    YControl* window = nullptr;

    explicit Window(YXmlNode& definition) : root(std::make_unique<YPlainControl>(nullptr, YString("root"))) {
        root->SetRootContainer(true);
        window = new YPlainControl(root.get(), YString());
        window->ReadXml(definition);
    }
};

void Parse(YXmlNode& node, const std::string& text) {
    YMemoryStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    stream.Seek(0, 0);
    node.ParseText(stream);
}

void LayOut(benchmark::State& state) {
    YXmlNode definition;
    Parse(definition, Definition(static_cast<int32_t>(state.range(0))));
    Window made(definition);
    made.window->SetSize(1600, 1000);
    made.window->SetLayoutEnabled(true);
    for (auto _ : state) {
        made.window->LayoutWindow();
        benchmark::DoNotOptimize(made.window->MinHeight());
    }
    state.counters["controls"] = made.window->CountDescendants();
}

void Read(benchmark::State& state) {
    YXmlNode definition;
    Parse(definition, Definition(static_cast<int32_t>(state.range(0))));
    for (auto _ : state) {
        auto made = std::make_unique<Window>(definition);
        benchmark::DoNotOptimize(made->window);
        state.PauseTiming();
        made.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(LayOut)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Read)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

std::string Median(const char* name, int32_t controls) {
    return std::string(name) + "/" + std::to_string(controls) + "/repeats:5_median";
}

}  // namespace

int main(int argc, char** argv) {
    InstallGuiServices();
    // Beside 2,000 controls (the goal), and beside 5,000, where neither size fits the processor's
    // caches any more: the growth of the work itself.
    RunAndCompare(argc, argv, "20,000 controls beside", "other",
                  {{"lay out, 2,000", Median("LayOut", 20000), Median("LayOut", 2000), "11"},
                   {"read, 2,000", Median("Read", 20000), Median("Read", 2000), "11"},
                   {"lay out, 5,000", Median("LayOut", 20000), Median("LayOut", 5000), "4.4"},
                   {"read, 5,000", Median("Read", 20000), Median("Read", 5000), "4.4"}});
    return 0;
}
