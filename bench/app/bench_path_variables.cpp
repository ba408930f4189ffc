// Expanding install destinations through the whole path-variable table (the folder table in
// three forms, the fixed names and the definition's directories), beside Boost's ireplace_all over
// the same name/value pairs in the same order on UTF-8 copies of the same texts.
#include <benchmark/benchmark.h>

#include <boost/algorithm/string/replace.hpp>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/catalogue/manager_model.h"
#include "bench/time_reporters.h"
#include "core/text/utf8_codec.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

// Spread over eight patterns, this gives 1,250 texts of each. The summary in main writes the
// number out by hand.
constexpr int kTexts = 10000;

// Input for both benchmarks. The pairs are copied from the model's own table, so the two sides
// replace the same names with the same values.
struct Fixture {
    ManagerModel model;
    std::vector<YString> texts;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> utf8Texts;

    Fixture() {
        // Each row holds the id, default and defaultprefix of one directory.
        const char* const directories[][3] = {
            {"vstplugins", "{programfiles64}/Common Files/VST3", "{programfiles64}"},
            {"destination", "{programfiles}/Corvanta", "{programfiles}"},
            {"presets", "{userdata}/Presets", "{userdata}"},
            {"aax", "{programfiles64}/Common Files/AAX", "{programfiles64}"},
            {"content", "{documents}/Corvanta Content", "{documents}"},
            {"fontsdir", "{fonts}/Corvanta", "{fonts}"},
        };
        for (const auto& d : directories) {
            YXmlNode& directory = *model.definition.AddChild(YString("directory"));
            widgetxml::SetText(directory, "id", d[0]);
            widgetxml::SetText(directory, "default", d[1]);
            widgetxml::SetText(directory, "defaultprefix", d[2]);
        }
        // Runs after the directories are added and before the names and values are copied out
        // below.
        model.InitPathVariables();
        // Table order is kept because ireplace_all works through one pair after another, and a
        // value put in early may contain a name that a later pair replaces.
        for (int32_t i = 0; i < model.pathVariableNames.Count(); ++i)
            pairs.emplace_back(ToNative(model.pathVariableNames[i]), ToNative(model.pathVariableValues[i]));
        // Some names differ in case, such as {VSTPLUGINS} beside the id "vstplugins", and one text
        // holds two variables. Each pattern takes exactly one integer.
        const char* const patterns[] = {
            "{vst3}/Echo Delay %d.vst3",
            "{VSTPLUGINS}/Corvanta/Reverb%d.vst3",
            "{destination}/Presets/Factory/bank%d.presets",
            "{ProgramFiles64}/Corvanta/Resources/skin%d/knob.png",
            "{userdata}/Cache/{temp}/part%d.bin",
            "{presets}/User/patch%d.xml",
            "{aax}/Corvanta%d.aaxplugin/Contents/x86_64",
            "{vst}/Legacy/plugin%d.so",
        };
        for (int i = 0; i < kTexts; ++i) {
            char text[200];
            // For example, i = 9 picks pattern 1 and gives "{VSTPLUGINS}/Corvanta/Reverb9.vst3".
            std::snprintf(text, sizeof text, patterns[i % 8], i);
            texts.push_back(YString::FromLatin1(text));
            utf8Texts.emplace_back(text);
        }
        // Compares both methods on a single text, the upper-case one at index 1. A difference is
        // only reported on stderr and the benchmarks still run.
        std::string reference = utf8Texts[1];
        for (const auto& [name, value] : pairs) boost::algorithm::ireplace_all(reference, name, value);
        if (ToNative(model.ExpandPathVariables(texts[1])) != reference) std::fprintf(stderr, "expansions differ\n");
    }
};

// Built on the first call and then shared. Both benchmarks call it ahead of their timing loop, so
// the setup isn't measured.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_ExpandPathVariables(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        for (const YString& text : f.texts) benchmark::DoNotOptimize(f.model.ExpandPathVariables(text));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTexts);
}

void BM_BoostIReplaceAll(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        for (const std::string& source : f.utf8Texts) {
            // ireplace_all changes its argument, so each pass works on a fresh copy, and that copy
            // is part of the measured time.
            std::string text(source);
            for (const auto& [name, value] : f.pairs) boost::algorithm::ireplace_all(text, name, value);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTexts);
}

BENCHMARK(BM_ExpandPathVariables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostIReplaceAll)->Unit(benchmark::kMillisecond);

}  // namespace

// Prints both timings and their ratio after the usual table.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys have to match the names of the registered functions.
    const double ours = reporter.times["BM_ExpandPathVariables"];
    const double reference = reporter.times["BM_BoostIReplaceAll"];
    // Avoids dividing by zero and leaves the summary out when there is no Boost time.
    if (reference > 0)
        std::printf("path variables %.2f ms, boost ireplace_all %.2f ms (10,000 texts, %d pairs), ratio %.2f\n", ours,
                    reference, static_cast<int>(Shared().pairs.size()), ours / reference);
    benchmark::Shutdown();
    return 0;
}
