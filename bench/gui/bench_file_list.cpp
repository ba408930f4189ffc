// Sorting a file list: our stable merge sort of texts (moved bytewise, scratch on the stack
// below 1,600 entries) beside std::stable_sort of the same texts, both in natural order.
// Showing a folder: the file selector showing a folder of 100,000 files (listing, natural sort,
// rows, the list's refresh; no icons) beside `ls -f | sort` on the same folder, run in that folder
// as a fixed command. Prints both times and their ratio (goal: within 2x).
#include <benchmark/benchmark.h>

#include "bench/time_reporters.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/base/array.h"
#include "core/base/lock.h"
#include "core/text/utf8_codec.h"
#include "core/base/ystring.h"
#include "graphics/font/font_library.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/dialogs/file_list_box.h"
#include "gui/dialogs/file_selector.h"
#include "gui/startup/gui_services.h"
#include "gui/style/textured_style.h"
#include "gui/window/window_system.h"
#include "io/files/file.h"
#include "platform/display/headless_server.h"
#include "xml/module/library_subsystems.h"

using namespace veltrane;

namespace {

constexpr int kFolderFiles = 100000;

/// A folder of kFolderFiles empty files named like a sample library ("Kick 17.wav", ...), made
/// once under the system temp folder and removed at exit.
struct SampleFolder {
    SampleFolder() {
        path = std::filesystem::temp_directory_path() / ("veltrane-bench-file-list-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        const char* const kinds[] = {"Kick", "Snare", "Hat", "Tom", "Clap", "Perc", "Pad", "Bass"};
        for (int i = 0; i < kFolderFiles; ++i) {
            std::ofstream(path /
                          (std::string(kinds[(i * 7) % 8]) + " " + std::to_string((i * 7919) % kFolderFiles) + ".wav"));
        }
    }
    ~SampleFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

SampleFolder& Folder() {
    static SampleFolder folder;
    return folder;
}

/// The headless GUI with the textured style on the built-in package, and a window holding a file
/// selector (no tree, no icons) over the folder.
struct SelectorWindow {
    SelectorWindow() {
        LoadEmbeddedResources();
        AcquireFontLibrary();
        InstallCaption();
        InstallGuiServices();
        system = std::make_unique<YWindowSystem>(std::make_unique<veltrane::platform::display::HeadlessServer>(),
                                                 &guiLock);
        GuiContext().windowSystem = system.get();
        style = std::make_unique<YTexturedStyle>();
        style->ApplySettings(nullptr);
        style->ReadDefinition(nullptr);
        root = std::make_unique<YPlainControl>(nullptr, "root");
        root->SetRootContainer(true);
        GuiContext().rootContainer = root.get();
        window = new YPlainControl(root.get(), "window");
        window->SetStyle(style.get());
        window->SetContentType(YControl::kWindow);
        window->SetSize(640, 480);
        window->CreateNativeWindow(*system, "bench", 0, 0, false);
        window->SetLayoutEnabled(true);
        selector = new YFileSelector(window, YString("Selector"), FromNative(Folder().path.string()), nullptr,
                                     YFileSelector::kNoTree);
        window->SetClientControl(selector);
        window->LayoutWindow();
    }
    ~SelectorWindow() {
        root.reset();
        style.reset();
        GuiContext() = YGuiContext();
        system.reset();
        SetCaptionFactory(nullptr);
        ReleaseFontLibrary();
    }
    YCriticalSection guiLock;
    std::unique_ptr<YWindowSystem> system;
    std::unique_ptr<YTexturedStyle> style;
    std::unique_ptr<YPlainControl> root;
    YControl* window = nullptr;
    YFileSelector* selector = nullptr;
};

void BM_FileSelectorFolder(benchmark::State& state) {
    SelectorWindow gui;
    for (auto _ : state) {
        gui.selector->Refresh(YString());
        benchmark::DoNotOptimize(gui.selector->List()->ItemCount());
    }
    if (gui.selector->List()->ItemCount() != kFolderFiles) state.SkipWithError("the list missed files");
}

void BM_LsSortFolder(benchmark::State& state) {
    // A fixed command run in the folder: nothing from outside reaches the shell.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(Folder().path);
    int64_t lines = 0;
    for (auto _ : state) {
        FILE* pipe = popen("ls -f | sort", "r");
        if (pipe == nullptr) {
            state.SkipWithError("popen failed");
            break;
        }
        char buffer[1 << 16];
        lines = 0;
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            lines += std::count(buffer, buffer + n, '\n');
        pclose(pipe);
    }
    std::filesystem::current_path(previous);
    if (lines != kFolderFiles + 2) state.SkipWithError("ls missed files");  // with "." and ".."
}

YArray<YString> MakeList(int n) {
    YArray<YString> list;
    for (int i = 0; i < n; ++i) {
        YString name = "Track ";
        name.Append(YString::FromInt((i * 7919) % 1000, 10, 0, u' '));
        name.Append(i % 3 ? ".wav" : " (copy).wav");
        list.Append_String(name);
    }
    return list;
}

void BM_MergeSortStrings(benchmark::State& state) {
    const YArray<YString> source = MakeList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        YArray<YString> list(source);
        state.ResumeTiming();
        MergeSort_Strings(list, CompareFileListEntries);
        benchmark::DoNotOptimize(list.data);
    }
}

void BM_StdStableSort(benchmark::State& state) {
    const YArray<YString> source = MakeList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<YString> list(source.begin(), source.end());
        state.ResumeTiming();
        std::stable_sort(list.begin(), list.end(),
                         [](const YString& a, const YString& b) { return CompareFileListEntries(a, b) < 0; });
        benchmark::DoNotOptimize(list.data());
    }
}

BENCHMARK(BM_MergeSortStrings)->Arg(1000)->Arg(5000);
BENCHMARK(BM_StdStableSort)->Arg(1000)->Arg(5000);
BENCHMARK(BM_FileSelectorFolder)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LsSortFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunTimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"1000", "5000"}) {
        double ours = 0, reference = 0;
        for (const auto& [name, time] : reporter.times) {
            if (name == std::string("BM_MergeSortStrings/") + size) ours = time;
            if (name == std::string("BM_StdStableSort/") + size) reference = time;
        }
        if (reference > 0)
            std::printf("%s entries: merge sort %.0f ns, std::stable_sort %.0f ns, ratio %.2f\n", size, ours, reference,
                        ours / reference);
    }
    const double selector = reporter.MillisecondsOf("BM_FileSelectorFolder/iterations:5");
    const double listing = reporter.MillisecondsOf("BM_LsSortFolder/iterations:5");
    if (listing > 0)
        std::printf("%d files: file selector %.1f ms, ls -f | sort %.1f ms, ratio %.2f (goal 2)\n", kFolderFiles, selector,
                    listing, selector / listing);
    benchmark::Shutdown();
    return 0;
}
