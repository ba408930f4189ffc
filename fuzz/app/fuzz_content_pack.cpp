// Installing content packs whose definitions come from the input: a drum pack and a product
// library with "Presets", "Devices" and "Samples" sections, "file" and "dir" entries whose paths
// are built from pieces that once led out of a destination, and a "PluginID". Whatever the
// definition says, the installation succeeds or throws YException, and nothing outside the bases
// is made or changed.
//
// Input: the first byte chooses drum pack (odd) or library; then a product identifier, then per
// entry a section byte, a kind byte, a start, a size and a path.
#include <cstddef>
#include <cstdint>

#include "app/content/drum_pack.h"
#include "app/content/sound_library.h"
#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/base/format.h"
#include "fuzz/app/content_site.h"
#include "io/streams/file_stream.h"
#include "io/text/variant.h"
#include "xml/archive/archive.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

namespace sfs = std::filesystem;

const char kData[] = "0123456789abcdefDATA";
constexpr int64_t kDataSize = sizeof kData - 1;

void SetValue(YXmlNode& node, const char* name, const YVariant& value) {
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ManagerModel model;
    fuzzcontent::Site& site = fuzzcontent::ResetSite(model);
    // The drum packs' configuration names the drum folder: saved once, then put back before each
    // input with the rest of the site.
    static const bool kConfigKept = [&site] {
        SaveRhythmoraConfig(FromNative(site.drums.string()));
        site.KeepFile(ToNative(RhythmoraConfigPath()));
        return true;
    }();
    (void)kConfigKept;
    const bool drumPack = (data[0] & 1) != 0;
    fuzzcontent::Input input(data + 1, size - 1);

    YXmlNode root(YString("Definition"));
    YVariant value;
    if (input.Byte() & 1) {
        value.SetText(input.ProductId());
        SetValue(root, "PluginID", value);
    }
    static const char* const kSections[] = {"", "Presets", "Devices", "Samples"};
    for (int entries = 0; entries < 16 && !input.Empty(); ++entries) {
        const char* sectionName = kSections[input.Byte() % 4];
        YXmlNode* parent = *sectionName ? root.GetOrAddSubItem(YString(sectionName)) : &root;
        const uint8_t kind = input.Byte() % 3;
        const int64_t start = input.Byte() % (kDataSize + 2);
        const int64_t length = input.Byte() % (kDataSize + 2);
        const YString path = input.Path();
        YXmlNode* entry = parent->AddChild(YString(kind == 0 ? "file" : kind == 1 ? "dir" : "preset"));
        value.SetText(path);
        SetValue(*entry, kind == 2 ? "name" : "path", value);
        if (kind == 0) {
            value.SetInt64(start);
            SetValue(*entry, "filestart", value);
            value.SetInt64(length);
            SetValue(*entry, "filesize", value);
        }
    }

    const sfs::path pack = site.root / (drumPack ? "pack.rhythmorapack" : "pack.yproduct");
    try {
        {
            YFileStream out;
            out.Open(FromNative(pack.string()), YFileStream::kWrite | YFileStream::kCreate);
            out.Write(kData, kDataSize);
            YArchive::WriteDefinition(root, out, 0);
        }
        if (drumPack) {
            InstallRhythmoraPack(model, ProgressReporter{}, FromNative(pack.string()), YString("Pack"), false);
        } else {
            InstallTonalithLibrary(model, nullptr, FromNative(pack.string()), ProgressReporter{}, YString("Pack"));
        }
    } catch (const YException&) {
    }
    if (!site.OutsideUntouched()) __builtin_trap();
    return 0;
}
