// A presets file of 20,000 uncompressed presets (about 100 MB) loaded, compacted and saved, beside
// the plain floor: zlib's compress2 of each preset's serialised bytes (made beforehand) and one
// write of them all. Goal: within 1.5x.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include "bench/time_reporters.h"
#include "io/streams/memory_stream.h"
#include "presets/preset_file.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

constexpr int kPresets = 20000;
constexpr int kStateBytes = 5000;

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()) + ".presets"))
        .string();
}

// The user's file as it is before its first compaction: presets with a state of plain bytes that
// compress about as well as real settings do (small values, repeated runs). Read as the preset
// manager reads the user's own file.
const std::string& SourceFile() {
    static const std::string path = [] {
        const std::string p = TempPath("bench-presets");
        YXmlNode root(YString("Benchpresets"));
        std::mt19937 random(7);
        std::vector<uint8_t> state(kStateBytes);
        for (int i = 0; i < kPresets; ++i) {
            YXmlNode* preset = root.AddChild(YString("preset"));
            YVariant v;
            v.SetText(YString::FromInt(i));
            preset->SetAttribute(YHashedName::FromLiteral("name"), v);
            for (size_t b = 0; b < state.size(); ++b)
                state[b] = static_cast<uint8_t>(random() % 16 + (b % 64 == 0 ? 100 : 0));
            preset->AddChild(YString("state"))->SetValueBuffer(state.data(), static_cast<int64_t>(state.size()), false);
        }
        root.SaveFile(YString::FromLatin1(p), false);
        return p;
    }();
    return path;
}

void Ours(benchmark::State& state) {
    const YString source = YString::FromLatin1(SourceFile());
    const YString target = YString::FromLatin1(TempPath("bench-compacted"));
    for (auto _ : state) {
        YXmlNode root;
        root.LoadOwnFile(source);
        if (CompactPresetTree(root) != kPresets) state.SkipWithError("compaction missed presets");
        root.SaveFile(target, false);
    }
    std::filesystem::remove(TempPath("bench-compacted"));
}

void Floor(benchmark::State& state) {
    // Each preset's serialised bytes, as compaction packs them.
    YXmlNode root;
    root.LoadOwnFile(YString::FromLatin1(SourceFile()));
    std::vector<std::vector<uint8_t>> presets;
    for (YXmlNode* p = root.FirstChild(); p != nullptr; p = p->NextSibling()) {
        YMemoryStream bytes;
        p->SaveYbx(bytes, false);
        presets.emplace_back(bytes.Data(), bytes.Data() + bytes.GetSize());
    }
    const std::string target = TempPath("bench-floor");
    for (auto _ : state) {
        std::vector<uint8_t> out;
        for (const auto& bytes : presets) {
            uLongf length = compressBound(bytes.size());
            const size_t at = out.size();
            out.resize(at + length);
            compress2(out.data() + at, &length, bytes.data(), bytes.size(), 9);
            out.resize(at + length);
        }
        FILE* file = std::fopen(target.c_str(), "wb");
        std::fwrite(out.data(), 1, out.size(), file);
        std::fclose(file);
    }
    std::filesystem::remove(target);
}

BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(Floor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "20,000 presets, ~100 MB", "zlib floor",
                  {{"load, compact, save", "Ours/iterations:1/repeats:3", "Floor/iterations:1/repeats:3", "1.5"}});
    std::filesystem::remove(SourceFile());
    return 0;
}
