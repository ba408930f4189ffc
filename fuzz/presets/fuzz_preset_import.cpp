// Importing a "ypresets" file of arbitrary bytes into a preset folder: loaded through the bounded
// loader, the information prefix added, then replacing a folder's contents and adding next to
// them. Every run returns or throws YException.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "presets/window/preset_exchange_files.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path file = fs::temp_directory_path() /
                                 ("fuzz_preset_import-" + std::to_string(getpid()) + ".ypresets");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    YXmlNode document;
    try {
        LoadPresetFolderFile(FromNative(file.string()), document);
    } catch (const YException&) {
        return 0;
    }
    try {
        AddTextToPresetInfo(document, YString(" Imported "));
        YXmlNode replaced(YString("Directory"));
        ReplaceFolderContents(replaced, document);
        YXmlNode added(YString("Directory"));
        added.AddChild(YString("preset"));
        AddImportedPresets(added, document);
    } catch (const YException&) {
    }
    return 0;
}
