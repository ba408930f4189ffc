// Saving and loading the state of a window of 2,000 named check boxes through its window-state
// file, beside pugixml building, saving and loading the same element tree (root attributes plus
// one element with a "check" attribute per control). Goal: within 2x of pugixml.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "bench/time_reporters.h"
#include "core/base/lock.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/startup/gui_services.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/window/window_system.h"
#include "xml/dom/xml_node.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

// Window state is saved and loaded in two ways, each into a file under one temporary directory
// made by Root. The Ours benchmarks build a Gui with real check boxes and go through the window's
// own save and load calls; the Pugi ones build and read a matching tree by hand. Load benchmarks
// write their file once before timing, so they don't depend on a save benchmark having run. main
// compares them in pairs, then deletes the directory.
constexpr int32_t kControls = 2000;

// The static initialiser runs once, on the first call: it creates the directory and points
// VELTRANE_ROOT at it. The process id in the name keeps simultaneous runs apart. Benchmarks that
// use Gui call this first, so the variable is set before any window exists.
fs::path Root() {
    static const fs::path root = [] {
        const fs::path path = fs::temp_directory_path() / ("bench_window_state." + std::to_string(getpid()));
        fs::create_directories(path);
        setenv("VELTRANE_ROOT", path.c_str(), 1);
        return path;
    }();
    return root;
}

std::string NameOf(int32_t i) { return "Control" + std::to_string(i); }

/// The window of 2,000 check boxes on a headless window system.
struct Gui {
    Gui() {
        InstallCaption();
        InstallGuiServices();
        system = std::make_unique<YWindowSystem>(std::make_unique<veltrane::platform::display::HeadlessServer>(),
                                                 &guiLock);
        root = std::make_unique<YPlainControl>(nullptr, "root");
        root->SetRootContainer(true);
        GuiContext().windowSystem = system.get();
        GuiContext().rootContainer = root.get();
        window = new YPlainControl(root.get(), "Bench");
        // PugiSave writes this same position and size as its window attributes.
        window->CreateWindow(nullptr, "Bench", 100, 100, 640, 480);
        for (int32_t i = 0; i < kControls; ++i) {
            YString name("Control");  // a literal: YString borrows it
            name.Append(YString::FromInt(i));
            auto* box = new YCheckBox(window, name, YCaptionRef());
            // Alternates 0 and 1, the same pattern BM_PugiSave writes.
            box->state.Set(static_cast<uint8_t>(i % 2));
            boxes.push_back(box);
        }
    }
    // Order matters: the controls are destroyed while the window system exists, the global context
    // is cleared before its pointers dangle, and only then does the system go. Clearing the
    // globals lets the next benchmark construct its own Gui.
    ~Gui() {
        root.reset();
        GuiContext() = YGuiContext();
        system.reset();
        SetCaptionFactory(nullptr);
    }
    // Declared first because system keeps its address; members are destroyed in reverse order, so
    // the lock goes last.
    YCriticalSection guiLock;
    std::unique_ptr<YWindowSystem> system;
    std::unique_ptr<YPlainControl> root;
    YPlainControl* window = nullptr;
    // Not owning: the boxes go with root, and the vector keeps them in creation order.
    std::vector<YCheckBox*> boxes;
};

void BM_OursSave(benchmark::State& state) {
    Root();
    Gui gui;
    for (auto _ : state) {
        if (!gui.window->SaveWindowStateFile()) state.SkipWithError("save failed");
    }
}

void BM_OursLoad(benchmark::State& state) {
    Root();
    Gui gui;
    if (!gui.window->SaveWindowStateFile()) state.SkipWithError("save failed");
    for (auto _ : state) {
        if (!gui.window->LoadWindowStateFile()) state.SkipWithError("load failed");
    }
    benchmark::DoNotOptimize(gui.boxes.back()->state.Get());
}

// The file alone, without applying it: how much of the load is the reader's.
void BM_OursReadFile(benchmark::State& state) {
    Root();
    Gui gui;
    if (!gui.window->SaveWindowStateFile()) state.SkipWithError("save failed");
    const YString path = gui.window->WindowStateFilePath();
    for (auto _ : state) {
        // A fresh node for each pass, so every read starts from an empty tree, and destroying the
        // tree is timed too.
        YXmlNode node;
        node.LoadFile(path);
        benchmark::DoNotOptimize(node.ChildCount());
    }
}

const std::string& PugiPath() {
    // Kept inside Root(), so the cleanup in main removes it as well.
    static const std::string path = (Root() / "Window_Bench.pugi.xml").string();
    return path;
}

// The same tree: the window's four attributes, then one element per control.
void PugiSave(const std::vector<int32_t>& checks) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("WindowState");
    root.append_attribute("collapsed") = 0;
    root.append_attribute("maximized") = 0;
    root.append_attribute("WindowPos") = "100,100";
    root.append_attribute("WindowSize") = "640,480";
    for (int32_t i = 0; i < kControls; ++i) {
        pugi::xml_node child = root.append_child(NameOf(i).c_str());
        child.append_attribute("check") = checks[i];
    }
    // format_raw writes no indentation or line breaks. Building the tree, writing it and freeing
    // it all happen in this function, so BM_PugiSave times all three.
    if (!document.save_file(PugiPath().c_str(), "", pugi::format_raw)) std::abort();
}

void BM_PugiSave(benchmark::State& state) {
    std::vector<int32_t> checks(kControls);
    for (int32_t i = 0; i < kControls; ++i) checks[i] = i % 2;
    for (auto _ : state) PugiSave(checks);
}

void BM_PugiReadFile(benchmark::State& state) {
    // All zeros here, but "0" and "1" are both one character, so the file is as long as one with
    // alternating values.
    PugiSave(std::vector<int32_t>(kControls));
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_file(PugiPath().c_str())) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(document.first_child());
    }
}

void BM_PugiLoad(benchmark::State& state) {
    std::vector<int32_t> checks(kControls);
    PugiSave(checks);
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_file(PugiPath().c_str())) state.SkipWithError("load failed");
        pugi::xml_node root = document.child("WindowState");
        benchmark::DoNotOptimize(root.attribute("WindowPos").value());
        // Each control finds its element by name, as the window does (in order: the next one first).
        pugi::xml_node next = root.first_child();
        for (int32_t i = 0; i < kControls; ++i) {
            const std::string name = NameOf(i);
            // The file is in control order, so the expected sibling matches at once and the loop
            // makes 2,000 name comparisons. Searching from the first child each time would take 1
            // + 2 + ... + 2,000 = 2,001,000. The search by name remains for an element out of
            // order, or when next is empty.
            pugi::xml_node found = next && name == next.name() ? next : root.child(name.c_str());
            if (found) {
                checks[i] = found.attribute("check").as_int();
                // Moves on only after a hit, so a control without an element leaves next in place
                // for the following one.
                next = found.next_sibling();
            }
        }
    }
    benchmark::DoNotOptimize(checks.back());
}

BENCHMARK(BM_OursSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursReadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiReadFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The names must equal the registered function names. The third row has no goal; it shows how
    // much of a load is reading rather than applying.
    RunAndCompare(argc, argv, "window state, 2,000 controls", "pugixml",
                  {{"save (build + file)", "BM_OursSave", "BM_PugiSave", "2x"},
                   {"load (file + apply)", "BM_OursLoad", "BM_PugiLoad", "2x"},
                   {"file read alone", "BM_OursReadFile", "BM_PugiReadFile", "-"}});
    std::error_code ignored;
    // The error_code overload doesn't throw on a file system error, so a failed cleanup leaves the
    // exit code at 0.
    fs::remove_all(Root(), ignored);
    return 0;
}
