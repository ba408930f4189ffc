// Installer databases as the version operations read them: version lists generated from the
// input (random versions, betas, times and sizes; or the input itself as the database), stored and
// loaded back, then every version operation of a package over them. Reading the version list
// never throws; a selection is either unchanged or a stable entry not newer than asked.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/record_fields.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/text/text_compare.h"
#include "fuzz/app/catalogue_input.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using fuzzcatalogue::Input;
using fuzzcatalogue::SetText;

YString Version(Input& in) {
    // The pieces hold what a version parser can trip over: a number above the 32-bit limit of
    // 2147483647, a negative part, letters, an empty piece and a text without a single digit.
    static const char16_t* const kPieces[] = {u"17", u".", u"02",          u"1", u"0",   u"-3",
                                              u"a",  u"b", u"99999999999", u"",  u"n.a."};
    return in.Pieces(kPieces, 7);
}

YString Time(Input& in) {
    // Besides well-formed dates and times there are month 13 with day 40, second 60 with a
    // seven-digit fraction, and lone separators, so the time reader meets values that have the
    // right shape but are out of range.
    static const char16_t* const kPieces[] =
        {u"2024-01-05", u" ",     u"10:00:00", u".5",         u"1980-01-01",      u"-1",
         u":",          u"99999", u"x",        u"2024-13-40", u"00:00:60.9999999"};
    return in.Pieces(kPieces, 5);
}

void SetInt(YXmlNode& node, const char* name, int32_t number) {
    YVariant value;
    value.SetInt32(number);
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

void Generate(Input& in, YXmlNode& database) {
    // "versions" has to be added before "packages": the caller takes the last child of the
    // database as the package entries.
    YXmlNode& versions = *database.AddChild("versions");
    for (int n = in.Byte() % 4; n > 0; --n) {
        YXmlNode& v = *versions.AddChild("version");
        // An attribute is left out when the byte is a multiple of 8, so entries without a name,
        // version or time occur as well.
        if (in.Byte() % 8) SetText(v, "name", Version(in));
        if (in.Byte() & 1) SetInt(v, "beta", in.Byte() % 3);
    }
    YXmlNode& packages = *database.AddChild("packages");
    SetText(packages, "name", "Presets_Standard");
    for (int n = in.Byte() % 8; n > 0 && !in.Empty(); --n) {
        YXmlNode& entry = *packages.AddChild("package");
        if (in.Byte() % 8) SetText(entry, "version", Version(in));
        if (in.Byte() % 8) SetText(entry, "time", Time(in));
        if (in.Byte() & 1) SetInt(entry, "beta", in.Byte() % 3);
        // The sizes run from -7 (byte 0) over 1048569 (byte 1) to 267386873 (byte 255), which
        // still fits an int32.
        if (in.Byte() & 1) SetInt(entry, "size", static_cast<int32_t>(in.Byte() << 20) - 7);
    }
    fuzzcatalogue::RoundTrip(in, database);
}

bool IsStableEntryNotNewerThan(YXmlNode& entries, const YString& version, const YString& requested) {
    if (CompareVersionsNewer(version, requested)) return false;
    for (YXmlNode* e = entries.FirstChild(); e; e = e->NextSibling()) {
        YString text;
        e->GetAttributeText(text, YHashedName::FromLiteral("version"), YString());
        // An entry without "beta" counts as stable. The search goes on past a beta of the same
        // version, because a later duplicate may be the stable one.
        if (text.Equals(version) && IntAttribute(e, "beta", 0) == 0) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The raw database is loaded from these same bytes without advancing the reader, so the
    // versions requested further down then come from the start of that text.
    Input in(data + 2, size - 2);
    ManagerModel model;
    try {
        if (data[0] & 1) Generate(in, model.database);
        else fuzzcatalogue::LoadBytes(model.database, data + 2, size - 2);
    } catch (const YException&) {
        return 0;
    }
    try {
        model.CollectVersionNames();
    } catch (const YException&) {
    }
    YXmlNode files("files");
    SetText(files, "name", (data[1] & 1) ? YString("Kernel") : YString("Presets"));
    // Bit 1 also arms the last check of this function, which wants `installed` to be exactly what
    // bit 3 set after all the calls.
    if (data[1] & 2) SetInt(files, "archenabled", 0);
    YXmlNode state("item");
    // Null for a database without children. A raw database may end in any element, not just in
    // "packages".
    YXmlNode* entries = model.database.FirstChild() ? model.database.LastChild() : nullptr;
    PackageItem package(&model, &files, &state, entries,
                        (data[1] & 4) ? YString("VURAdozavu_binx64") : YString("Presets_Standard"), "Presets", "");
    package.installed = (data[1] >> 3) & 1;
    const bool allowBeta = (data[1] >> 4) & 1;
    package.ReadVersionInfo(allowBeta);  // never throws: unreadable entries are skipped
    package.IsUpdateAvailable(allowBeta);
    const YString requested = Version(in);
    // Taken only now because the calls above may already have chosen a version; just the change
    // made by the next call is judged.
    const YString before = package.selectedVersion;
    package.SelectVersionNotNewerThan(requested);
    // Without entries there is nothing to choose from, so any change of the selection is an error.
    if (!package.selectedVersion.Equals(before) &&
        (entries == nullptr || !IsStableEntryNotNewerThan(*entries, package.selectedVersion, requested)))
        __builtin_trap();
    package.SelectVersion(Version(in));
    package.SelectNewestVersion(allowBeta);
    package.CheckInstalledVersion((data[1] >> 5) & 1, Version(in));
    if ((data[1] & 2) && package.installed != ((data[1] >> 3) & 1)) __builtin_trap();  // only answers
    return 0;
}
