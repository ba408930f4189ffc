// The installer definition, the installer database, the package settings and the content-pack
// list as the manager reads them: documents generated from the input (or the input itself as a
// document), stored as YBX or XML text, loaded back and turned into package and content-pack
// records. Only YException may escape, and every record's download path must lie below its
// folder in its native form: nothing but plain components after the base.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "fuzz/app/catalogue_input.h"
#include "fuzz/plain_path.h"
#include "core/text/utf8_codec.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using fuzzcatalogue::Input;
using fuzzcatalogue::SetText;

// A text of a few fragments that catalogues, settings and attacks are made of.
YString Text(Input& in) {
    static const char16_t* const kPieces[] = {
        u"VURAdozavu", u"PKG/",   u"..",     u".",      u"/",
        u"\\",         u"C:",     u"x",      u"binx64", u"avx2",
        u"AVX512",     u"sse2",   u"Kernel", u"17.00",  u"\u00e9",
        u"\xd800",     u"\uf72e", u"%2e",    u"",       u"pack.rhythmorapack",
        u"a b",
    };
    return in.Pieces(kPieces, 5);
}

void MaybeSet(Input& in, YXmlNode& node, const char* name) {
    if (in.Byte() & 1) SetText(node, name, Text(in));
}

void Generate(Input& in, ManagerModel& model) {
    for (int n = in.Byte() % 6; n > 0 && !in.Empty(); --n) {
        YXmlNode& files = *model.definition.AddChild("files");
        if (in.Byte() % 8) SetText(files, "path", Text(in));
        MaybeSet(in, files, "name");
        MaybeSet(in, files, "archmin");
        MaybeSet(in, files, "archmax");
        MaybeSet(in, files, "mac");
        MaybeSet(in, files, "flags");
        if (in.Byte() & 1) SetText(*model.database.AddChild("packages"), "name", Text(in));
        if (in.Byte() & 1) {
            YXmlNode& state = *model.packageSettings.AddChild("item");
            SetText(state, "name", Text(in));
            MaybeSet(in, state, "Version");
            MaybeSet(in, state, "Downloaded");
        }
    }
    for (int n = in.Byte() % 4; n > 0 && !in.Empty(); --n) {
        YXmlNode& item = *model.products.AddChild("item");
        MaybeSet(in, item, "name");
        if (in.Byte() % 8) SetText(item, "url", Text(in));
        MaybeSet(in, item, "www");
        for (int u = in.Byte() % 3; u > 0; --u) {
            YXmlNode& update = *item.AddChild("update");
            MaybeSet(in, update, "version");
            if (in.Byte() % 8) SetText(update, "url", Text(in));
        }
    }
    fuzzcatalogue::RoundTrip(in, model.definition);
    fuzzcatalogue::RoundTrip(in, model.database);
    fuzzcatalogue::RoundTrip(in, model.packageSettings);
    fuzzcatalogue::RoundTrip(in, model.products);
}

void CheckBelow(const YString& path, const YString& base) {
    const std::string native = ToNative(path);
    const std::string prefix = ToNative(base) + "/";
    if (native.compare(0, prefix.size(), prefix) != 0) __builtin_trap();
    const std::string rest = native.substr(prefix.size());
    TrapUnlessPlainComponents(rest);
}

// Every path a record may hand the downloader, for every update it may point at.
void CheckRecord(AddonItem& record) {
    try {
        CheckBelow(record.LocalFilePath(), record.DownloadBaseFolder());
    } catch (const YException&) {
    }
    for (YXmlNode* update : record.updateNodes) {
        record.pinnedUpdate = update;
        try {
            CheckBelow(record.LocalFilePath(), record.DownloadBaseFolder());
        } catch (const YException&) {
        }
    }
    record.pinnedUpdate = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Input in(data + 1, size - 1);
    ManagerModel model;
    model.state.DataFolder = "/base/data";
    model.state.AddonDownloadFolder = "/base/packs";
    try {
        if (data[0] & 1) {
            Generate(in, model);
        } else {
            fuzzcatalogue::LoadBytes(model.definition, data + 1, size - 1);  // the input itself
        }
    } catch (const YException&) {
        return 0;
    }
    try {
        model.ReadInstallerDefinition(data[0] >> 4);
    } catch (const YException&) {
    }
    try {
        model.BuildContentPackRecords();
    } catch (const YException&) {
    }
    for (PackageItem* package : model.packages) CheckRecord(*package);
    for (AddonItem* pack : model.addons) CheckRecord(*pack);
    return 0;
}
