// The item library's readers on arbitrary bytes: the same bytes stand as an item file, as the
// index "cache.dat" and as "Favourites.xml" of one folder, which is then indexed; and the item
// file reader alone. Inputs up to 4 KiB; the folder is in memory where the system has one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "core/base/exception.h"
#include "fuzz/scratch_folder.h"
#include "core/text/utf8_codec.h"
#include "presets/item_library.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = ScratchFolder() / ("fuzz_item_library." + std::to_string(std::random_device()()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return path;
    }();
    return folder;
}

void Put(const char* name, const uint8_t* data, size_t size) {
    std::ofstream(Folder() / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input is written as four files and read back: a few KiB reach every reader.
    if (size > 4096) return 0;
    for (const char* name : {"a.item", "a.presets", "cache.dat", "Favourites.xml"}) Put(name, data, size);

    ItemLibrary library;
    library.folder = FromNative(Folder().string());
    library.extensions = "item";
    library.keyText = "fuzz";
    auto category = std::make_unique<ItemCategory>();
    category->name = "Type";
    category->values = {YString("a"), YString("b")};
    category->valueKeys = {YString("A"), YString("B")};
    library.categories.push_back(std::move(category));
    library.LoadCache();

    try {
        YXmlNode document;
        library.ReadItemFile(YString("a.item"), document);
        ItemInfo info;
        ReadCategoryItemInfo(document, info);
    } catch (const YException&) {
    }
    return 0;
}
