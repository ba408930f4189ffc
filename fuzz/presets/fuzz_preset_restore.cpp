// Restoring generated preset backups: the input is cut at zero bytes into pairs of an entry path
// and its bytes, written as a "presetbackup" container, and restored into a base folder that
// already holds a presets file (so merges run too). Whatever the entries say, nothing may be
// written outside the base folder, and inside it only presets files. Every run returns or throws
// YException; a breach aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "fuzz/scratch_folder.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "io/text/variant.h"
#include "presets/window/preset_backup.h"
#include "xml/archive/archive.h"

using namespace veltrane;

namespace fs = std::filesystem;

namespace {

// The bytes of each "file" element, by its "src" index.
class MemorySources : public YArchiveSourceOpener {
public:
    std::vector<std::string> data;
    std::unique_ptr<YStream> OpenSource(const YString&, YXmlNode& element) override {
        const int64_t index = element.GetRequiredAttribute(YHashedName::FromLiteral("src")).ToInt64();
        auto stream = std::make_unique<YMemoryStream>();
        const std::string& bytes = data.at(static_cast<size_t>(index));
        stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream->Seek(0, 0);
        return stream;
    }
};

const fs::path& Sandbox() {
    static const fs::path path = ScratchFolderOf("fuzz_preset_restore");
    return path;
}

void Check(const fs::path& base) {
    for (const auto& entry : fs::directory_iterator(Sandbox()))
        if (entry.path() != base && entry.path().filename() != "backup.presetbackup" &&
            entry.path().filename() != "outside")
            std::abort();
    if (!fs::is_empty(Sandbox() / "outside")) std::abort();
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        if (entry.is_directory()) continue;
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name.size() < 8 || name.compare(name.size() - 8, 8, ".presets") != 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path base = Sandbox() / "base";
    fs::remove_all(Sandbox());
    fs::create_directories(base / "S");
    fs::create_directories(Sandbox() / "outside");
    std::ofstream(base / "S" / "Synth.presets") << "<Synthpresets><preset name=\"a\"/><preset name=\"b\"/></Synthpresets>";

    MemorySources sources;
    YXmlNode root(YString("PresetBackup"));
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    for (size_t start = 0; start <= input.size();) {
        size_t end = input.find('\0', start);
        if (end == std::string::npos) end = input.size();
        parts.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = 0; i + 1 < parts.size() && i < 64; i += 2) {
        YXmlNode* file = root.AddChild(YString("file"));
        YVariant path;
        path.SetText(FromNative(parts[i]));
        file->SetAttribute(YHashedName::FromLiteral("path"), path);
        YVariant index;
        index.SetInt64(static_cast<int64_t>(sources.data.size()));
        file->SetAttribute(YHashedName::FromLiteral("src"), index);
        sources.data.push_back(parts[i + 1]);
    }
    const YString archive = FromNative((Sandbox() / "backup.presetbackup").string());
    try {
        YFileStream out(archive, YFileStream::kWrite | YFileStream::kCreate);
        YArchive::Write(YString(), root, out, sources, 3 | ArchiveFlags::Sequential);
        out.Close();
    } catch (const YException&) {
        return 0;
    }
    try {
        RestorePresetBackup(FromNative(base.string()), archive);
    } catch (const YException&) {
    }
    Check(base);
    return 0;
}
