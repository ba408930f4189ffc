// Copy and Paste of an editor's settings through the clipboard: a settings node of about 4 MB
// (the owner's state as values and attributes) copied in the compact form ("$" and base64 of the
// zlib-compressed binary XML) and pasted back into the owner, through the headless window server's
// clipboard. Beside it the floor on the same binary XML bytes: zlib's compress2 and OpenSSL's
// EVP_EncodeBlock for the copy, EVP_DecodeBlock and uncompress for the paste. Goal: within 1.5x.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/time_reporters.h"
#include "core/base/lock.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/control/clipboard.h"
#include "gui/window/window_system.h"
#include "io/streams/memory_stream.h"
#include "platform/display/headless_server.h"
#include "presets/preset_manager.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

constexpr int kBlocks = 2000;
constexpr int kBlockBytes = 2048;

// Settings that compress about as real ones do: small values with repeated runs.
const YXmlNode& Settings() {
    static const std::unique_ptr<YXmlNode> settings = [] {
        auto node = std::make_unique<YXmlNode>(YString("Bench"));
        std::mt19937 random(11);
        std::vector<uint8_t> bytes(kBlockBytes);
        for (int i = 0; i < kBlocks; ++i) {
            YXmlNode* block = node->AddChild(YString("block"));
            YVariant v;
            v.SetText(YString::FromInt(i));
            block->SetAttribute(YHashedName::FromLiteral("index"), v);
            for (size_t b = 0; b < bytes.size(); ++b)
                bytes[b] = static_cast<uint8_t>(random() % 16 + (b % 64 == 0 ? 100 : 0));
            block->SetValueBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), false);
        }
        return node;
    }();
    return *settings;
}

std::vector<uint8_t> YbxBytes() {
    YMemoryStream stream;
    Settings().SaveYbx(stream, false);
    return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.GetSize());
}

// The editor's side: hands out the settings and takes pasted ones over.
class BenchOwner : public PresetOwner {
public:
    bool SupportsCompressedPresets() override { return true; }
    bool GetPresetName(YXmlNode*, YCaptionRef&) override { return false; }
    bool SavePreset(YXmlNode* element, int32_t, YControl*, bool, const YString&) override {
        element->Assign(Settings());
        return true;
    }
    bool LoadPreset(YXmlNode* element, YControl*) override {
        loaded = element->ChildCount();
        return loaded == kBlocks;
    }
    void OnRandomized() override {}
    int32_t loaded = 0;
};

void Ours(benchmark::State& state) {
    YCriticalSection guiLock;
    auto system = std::make_unique<YWindowSystem>(std::make_unique<veltrane::platform::display::HeadlessServer>(),
                                                  &guiLock);
    GuiContext().windowSystem = system.get();
    InstallClipboard();
    BenchOwner owner;
    YPresetManager manager;
    manager.owner = &owner;
    manager.presetSetName = YString("Bench");
    Settings();
    for (auto _ : state) {
        if (!manager.ClipboardCopy(nullptr) || !manager.ClipboardPaste(nullptr))
            state.SkipWithError("copy or paste failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(YbxBytes().size()));
    GuiContext() = YGuiContext();
}

void Floor(benchmark::State& state) {
    const std::vector<uint8_t> ybx = YbxBytes();
    for (auto _ : state) {
        uLongf packedSize = compressBound(ybx.size());
        std::vector<uint8_t> packed(packedSize);
        compress2(packed.data(), &packedSize, ybx.data(), ybx.size(), 9);
        std::vector<uint8_t> text(4 * ((packedSize + 2) / 3) + 1);
        const int textSize = EVP_EncodeBlock(text.data(), packed.data(), static_cast<int>(packedSize));
        std::vector<uint8_t> decoded(3 * (static_cast<size_t>(textSize) / 4));
        const int decodedSize = EVP_DecodeBlock(decoded.data(), text.data(), textSize);
        uLongf unpackedSize = ybx.size();
        std::vector<uint8_t> unpacked(unpackedSize);
        if (decodedSize < static_cast<int>(packedSize) ||
            uncompress(unpacked.data(), &unpackedSize, decoded.data(), packedSize) != Z_OK || unpackedSize != ybx.size())
            state.SkipWithError("the floor's round trip failed");
        benchmark::DoNotOptimize(unpacked.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(ybx.size()));
}

BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(Floor)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "settings of about 4 MB, copied and pasted", "zlib + OpenSSL base64 floor",
                  {{"copy and paste", "Ours/repeats:3", "Floor/repeats:3", "1.5"}});
    return 0;
}
