// The presets window's refresh with the search "warm|bass" over 50,000 presets in 500 folders
// (rows, folder captions with their match counts, buttons), beside grep -ciE 'warm|bass' over a
// file of the same names and informations, one preset per line, in the same run. The goal: the
// refresh within 3 times grep's time. grep runs from its absolute path with a fixed argument
// list (no shell). Each side runs 15 times; prints both median times (and the fastest runs) and
// the ratio of the medians.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/events/caption_ref.h"
#include "core/base/lock.h"
#include "gui/control/gui_context.h"
#include "gui/startup/gui_services.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "gui/caption/caption.h"
#include "gui/widgets/text/edit.h"
#include "io/text/variant.h"
#include "platform/process.h"
#include "core/text/text_filter.h"
#include "presets/preset_manager.h"
#include "presets/window/folder_tree.h"
#include "presets/window/preset_list.h"
#include "presets/window/preset_window.h"
#include "tests/support/flat_style.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace fs = std::filesystem;

namespace {

constexpr int32_t kFolders = 500;
constexpr int32_t kPerFolder = 100;

YVariant Text(const std::string& text) {
    YVariant v;
    v.SetText(YString::FromLatin1(text));
    return v;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> runs) {
    if (runs.empty()) return 0;
    std::nth_element(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(runs.size() / 2), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main() {
    const fs::path rootPath = fs::temp_directory_path() / ("bench_preset_search." + std::to_string(getpid()));
    fs::create_directories(rootPath);
    setenv("VELTRANE_ROOT", rootPath.c_str(), 1);
    InstallCaption();
    InstallGuiServices();
    int32_t result = 0;
    {
        YCriticalSection guiLock;
        YWindowSystem system(std::make_unique<veltrane::platform::display::HeadlessServer>(), &guiLock);
        GuiContext().windowSystem = &system;
        GuiContext().defaultStyle = &DefaultFlatStyle();
        auto root = std::make_unique<YPlainControl>(nullptr, "root");
        root->SetRootContainer(true);
        GuiContext().rootContainer = root.get();
        // A plain control is the presets' owner: it lists every preset by its "name".
        auto* owner = new YPlainControl(root.get(), "owner");
        YPresetManager manager;
        manager.Setup(owner, YString("BenchSearch"), nullptr, YString());

        // The document and the text file of the same presets.
        const char* const words[] = {"Warm", "Bright", "Deep", "Bass", "Lead", "Pad", "Pluck", "Soft", "Hard", "Wide"};
        YXmlNode tree(YString("BenchSearchpresets"));
        const fs::path textPath = rootPath / "presets.txt";
        {
            std::ofstream text(textPath);
            uint32_t seed = 12345;
            const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) % 10; };
            for (int32_t f = 0; f < kFolders; ++f) {
                YXmlNode* folder = tree.AddChild(YString("Directory"));
                folder->SetAttribute(YHashedName::FromLiteral("Name"), Text("Folder " + std::to_string(f)));
                for (int32_t p = 0; p < kPerFolder; ++p) {
                    const std::string name = std::string(words[next()]) + " " + words[next()] + " " + std::to_string(p);
                    const std::string info = std::string("made with ") + words[next()] + " and " + words[next()];
                    YXmlNode* preset = folder->AddChild(YString("preset"));
                    preset->SetAttribute(YHashedName::FromLiteral("name"), Text(name));
                    preset->SetAttribute(YHashedName::FromLiteral("info"), Text(info));
                    text << name << ' ' << info << '\n';
                }
            }
        }
        YString path;
        manager.GetUserFilePath(path, false);
        tree.SaveFile(path, false);

        auto window = std::make_unique<PresetWindow>(manager, nullptr);
        window->searchEdit->SetText(YString("warm|bass"));
        window->Actualise();
        const int32_t rows = window->presetList->ItemCount();

        // Each side's median run: a run slowed by the shared machine moves neither side.
        constexpr int32_t kRuns = 15;
        std::vector<double> runs;
        for (int32_t i = 0; i < kRuns; ++i) {
            const auto start = std::chrono::steady_clock::now();
            window->Actualise();
            runs.push_back(Seconds(std::chrono::steady_clock::now() - start));
        }
        const double refresh = Median(runs);
        const double refreshFastest = *std::min_element(runs.begin(), runs.end());
        {
            // Where part of the refresh's time goes: counting the folders' presets (the search
            // asked once per preset) and their captions.
            TextFilter f;
            f.SetText(YString("warm|bass"));
            const auto start = std::chrono::steady_clock::now();
            PresetFolderTree::UpdateFolderCaptions(window->rootFolder, &f);
            std::printf("captions %.3f ms\n", Seconds(std::chrono::steady_clock::now() - start) * 1e3);
        }

        const std::string grep = fs::exists("/usr/bin/grep") ? "/usr/bin/grep" : "/bin/grep";
        const std::vector<std::string> arguments{"-ciE", "warm|bass", textPath.string()};
        std::printf("grep count (its own line follows):\n");
        std::fflush(stdout);
        int exitCode = 0;
        runs.clear();
        for (int32_t i = 0; i < kRuns; ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (veltrane::platform::SpawnProgram(grep, arguments, true, exitCode) != 0 || exitCode != 0) {
                std::printf("grep could not run\n");
                result = 1;
                break;
            }
            runs.push_back(Seconds(std::chrono::steady_clock::now() - start));
        }
        const double reference = Median(runs);
        const double referenceFastest = runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());

        std::printf(
            "presets window refresh, search \"warm|bass\", %d presets in %d folders: %.3f ms (fastest %.3f; %d rows)\n",
            kFolders * kPerFolder, kFolders, refresh * 1e3, refreshFastest * 1e3, rows);
        std::printf("grep -ciE 'warm|bass' over the same names and informations:       %.3f ms (fastest %.3f)\n",
                    reference * 1e3, referenceFastest * 1e3);
        std::printf("ratio refresh / grep: %.2f (goal: at most 3)\n", reference > 0 ? refresh / reference : 0.0);
        window.reset();
        root.reset();
        GuiContext() = YGuiContext();
    }
    std::error_code ignored;
    fs::remove_all(rootPath, ignored);
    return result;
}
