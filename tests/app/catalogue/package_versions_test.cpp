#include <string>

#include "app/catalogue/package_item.h"
#include "core/base/exception.h"
#include "xml/dom/widget_xml.h"
#include "tests/app/catalogue/catalogue_fixture.h"

using namespace veltrane;

namespace {

struct Entry {
    const char* version;
    int day;  // release day in January 2024; 0 leaves "time" out, -1 writes a bad one
    bool beta = false;
    int size = 0;
};

class PackageVersionsTest : public CatalogueTest {
protected:
    // A package over a database entry with the given versions, in this order.
    PackageItem& Package(const char* name, std::initializer_list<Entry> entries, bool withDatabase = true) {
        YXmlNode& files = catalogue.AddPackage(name);
        YXmlNode* database = nullptr;
        if (withDatabase) {
            database = &catalogue.AddDatabaseEntry(name);
            for (const Entry& e : entries) {
                YXmlNode& entry = *database->AddChild(YString("package"));
                widgetxml::SetText(entry, "version", e.version);
                if (e.day > 0) {
                    const std::string time = (e.day < 10 ? "2024-01-0" : "2024-01-") + std::to_string(e.day) +
                                             " 10:00:00.5";
                    widgetxml::SetText(entry, "time", YString::FromLatin1(time));
                }
                if (e.day < 0) widgetxml::SetText(entry, "time", "yesterday");
                if (e.beta) widgetxml::SetInt(entry, "beta", 1);
                if (e.size) widgetxml::SetInt(entry, "size", e.size);
            }
        }
        state = &CatalogueBuilder::AddSettingsItem(model.packageSettings, name);
        package = std::make_unique<PackageItem>(&model, &files, state, database, name, name, "");
        return *package;
    }
    int Stored(const char* attribute) { return widgetxml::Find(*state, attribute)->ToInt(); }
    static void Installed(PackageItem& p, const char* version) {
        p.installed = 1;
        p.download = p.install = 0;
        p.selectedVersion = version;
    }

    std::unique_ptr<PackageItem> package;
    YXmlNode* state = nullptr;
};

TEST_F(PackageVersionsTest, NewestStableAndBetaAndTheUpdateVersion) {
    struct Case {
        int betaDay;
        bool allowBeta;
        const char* update;
        bool newerBeta;
    } cases[] = {{20, true, "17.03", true}, {20, false, "17.04", true}, {5, true, "17.04", false}};
    for (const Case& c : cases) {
        PackageItem& p = Package("Presets_Standard",
                                 {{"17.02", 1}, {"17.03", c.betaDay, true, 30}, {"17.04", 10, false, 40}});
        p.ReadVersionInfo(c.allowBeta);
        EXPECT_EQ(p.newestStableVersion, YString("17.04"));
        EXPECT_EQ(p.newestBetaVersion, YString("17.03"));
        EXPECT_EQ(p.updateVersion, YString(c.update)) << c.betaDay << c.allowBeta;
        EXPECT_EQ(p.hasNewerBeta, c.newerBeta ? 1 : 0);
        EXPECT_EQ(p.size, 40.0f);  // of the last entry read
    }
    EXPECT_NE(Log().find(" Package Presets_Standard, UpdateVersion: 17.03 \r\n"), std::string::npos);

    PackageItem& betas = Package("OnlyBetas", {{"18.00", 3, true}});
    betas.ReadVersionInfo(false);
    EXPECT_EQ(betas.updateVersion, YString("18.00"));

    PackageItem& none = Package("NoEntry", {}, false);
    none.ReadVersionInfo(true);
    EXPECT_EQ(none.updateVersion, YString("n.a."));
    EXPECT_EQ(Log().find("NoEntry"), std::string::npos);
}

TEST_F(PackageVersionsTest, AnEntryWithoutAReadableTimeIsSkipped) {
    PackageItem& p = Package("Presets_Standard",
                             {{"17.01", 1, false, 10}, {"17.02", -1, false, 20}, {"17.03", 0, false, 30}});
    EXPECT_NO_THROW(p.ReadVersionInfo(false));
    EXPECT_EQ(p.newestStableVersion, YString("17.01"));
    EXPECT_EQ(p.updateVersion, YString("17.01"));
    EXPECT_EQ(p.size, 10.0f);
    const std::string log = Log();
    EXPECT_NE(log.find("  Package Presets_Standard, version 17.02 skipped: Invalid datetime format."), std::string::npos);
    EXPECT_NE(log.find("  Package Presets_Standard, version 17.03 skipped: Could not find required attribute (time)."),
              std::string::npos);
}

TEST_F(PackageVersionsTest, UpdateAvailablePartByPart) {
    struct Case {
        const char* selected;
        const char* stable;
        const char* beta;
        bool allowBeta;
        bool available;
    } cases[] = {
        {"17.02.01", "17.02.10", "", false, true},  // the third part decides
        {"17.02", "17.02.01", "", false, false},    // equal over the common parts
        {"17.03", "17.02", "", false, false},
        {"17.04", "17.04", "17.05", true, true},
        {"17.04", "17.04", "17.05", false, false},
        {"17.04", "17.05", "17.03", true, true},  // above the beta, below the stable
        {"17.04", "", "", true, false},           // no newest version: no update
        {"17.00b", "17.00c", "", false, true},    // the letter in the third place
    };
    PackageItem& p = Package("Presets_Standard", {});
    for (const Case& c : cases) {
        p.selectedVersion = c.selected;
        p.newestStableVersion = c.stable;
        p.newestBetaVersion = c.beta;
        EXPECT_EQ(p.IsUpdateAvailable(c.allowBeta), c.available) << c.selected << " " << c.stable << " " << c.beta;
    }
}

TEST_F(PackageVersionsTest, TheNewestStableEntryNotNewerThanAsked) {
    struct Case {
        std::initializer_list<Entry> entries;
        const char* requested;
        const char* selected;
        float size;
    } cases[] = {
        {{{"17.05", 1, false, 5}, {"17.03", 2, false, 3}, {"17.01", 3, false, 1}}, "17.03", "17.03", 3},
        {{{"17.01", 1, false, 1}, {"17.03", 2, false, 3}, {"17.05", 3, false, 5}}, "17.03", "17.03", 3},
        {{{"17.01", 1, false, 1}, {"17.03", 2, true, 3}}, "17.03", "17.01", 1},  // betas are never picked
        {{{"17.02", 1, false, 2}, {"17.02.05", 2, false, 7}}, "17.03", "17.02.05", 7},
        {{{"17.05", 1, false, 5}}, "16.00", "old", 0},  // none qualifies
    };
    for (const Case& c : cases) {
        PackageItem& p = Package("Presets_Standard", c.entries);
        p.selectedVersion = "old";
        p.SelectVersionNotNewerThan(c.requested);
        EXPECT_EQ(p.selectedVersion, YString(c.selected)) << c.requested;
        EXPECT_EQ(p.size, c.size) << c.requested;
    }
}

TEST_F(PackageVersionsTest, SelectingAVersionMarksInstalledPackages) {
    struct Case {
        const char* name;
        bool installed;
        const char* requested;
        bool marked, downloadOnly;
    } cases[] = {
        {"Presets_Standard", true, "17.03", true, false},   // changed
        {"Presets_Standard", true, "17.02", false, false},  // unchanged
        {"VURAdozavu_binx64", true, "17.02", true, true},   // unchanged binaries: download only
        {"VURAdozavu_binx64", true, "17.03", true, false},
        {"Presets_Standard", false, "17.03", false, false},  // not installed: never marked
    };
    for (const Case& c : cases) {
        PackageItem& p = Package(c.name, {{"17.02", 1}, {"17.03", 2}});
        if (c.installed) Installed(p, "17.02");
        p.SelectVersion(c.requested);
        EXPECT_EQ(p.download && p.install, c.marked) << c.name << " " << c.requested;
        EXPECT_EQ(p.downloadOnly, c.downloadOnly ? 1 : 0) << c.name << " " << c.requested;
        if (c.marked) {
            EXPECT_EQ(Stored("Download"), 1);
        }
    }
    PackageItem& disabled = Package("VURAdozavu_kernel", {{"17.02", 1}, {"17.03", 2}});
    widgetxml::SetInt(*disabled.productNode, "archenabled", 0);
    Installed(disabled, "17.02");
    disabled.SelectVersion("17.03");  // a disabled variant is left to be uninstalled, not renewed
    EXPECT_EQ(disabled.download, 0);
    EXPECT_EQ(disabled.installed, 1);

    PackageItem& none = Package("NoEntry", {}, false);
    none.selectedVersion = "17.02";
    none.SelectVersion("17.03");
    EXPECT_EQ(none.selectedVersion, YString("17.02"));
    EXPECT_EQ(none.updateVersion, YString("n.a."));
}

TEST_F(PackageVersionsTest, SwitchingBetweenStableAndBeta) {
    PackageItem& p = Package("Presets_Standard", {{"17.04", 1}, {"17.05", 9, true}});
    p.ReadVersionInfo(true);
    Installed(p, "17.04");
    p.SelectNewestVersion(true);
    EXPECT_EQ(p.selectedVersion, YString("17.05"));
    EXPECT_EQ(p.download, 1);
    p.download = p.install = 0;
    p.SelectNewestVersion(false);
    EXPECT_EQ(p.selectedVersion, YString("17.04"));
    EXPECT_EQ(p.download, 1);

    PackageItem& betas = Package("VURAdozavu_binx64", {{"18.00", 3, true}});
    betas.ReadVersionInfo(false);
    Installed(betas, "18.00");
    betas.SelectNewestVersion(false);  // no stable version: the selection stays, counted unchanged
    EXPECT_EQ(betas.selectedVersion, YString("18.00"));
    EXPECT_EQ(betas.downloadOnly, 1);
}

TEST_F(PackageVersionsTest, CheckingTheInstalledVersion) {
    // Taking the update: a changed installed package is marked, an unchanged binaries package
    // is downloaded only.
    PackageItem& p = Package("Presets_Standard", {{"17.04", 1}});
    p.ReadVersionInfo(false);
    Installed(p, "17.03");
    p.CheckInstalledVersion(true, YString());
    EXPECT_EQ(p.selectedVersion, YString("17.04"));
    EXPECT_EQ(p.download, 1);
    EXPECT_EQ(Stored("Install"), 1);
    EXPECT_NE(Log().find("  Package Presets_Standard CurrentPackageVersion set to: 17.04\r\n"), std::string::npos);

    PackageItem& binaries = Package("VURAdozavu_binx64", {{"17.04", 1}});
    binaries.ReadVersionInfo(false);
    Installed(binaries, "17.04");
    binaries.CheckInstalledVersion(true, YString());
    EXPECT_EQ(binaries.downloadOnly, 1);
    EXPECT_EQ(binaries.download, 1);

    // A package installed in a processor variant now disabled is not marked, and keeps its
    // installed mark and its state so that the next run can uninstall it.
    PackageItem& variant = Package("VURAdozavu_kernel", {{"17.04", 1}});
    widgetxml::SetInt(*variant.productNode, "archenabled", 0);
    variant.ReadVersionInfo(false);
    Installed(variant, "17.03");
    variant.CheckInstalledVersion(true, YString());
    EXPECT_FALSE(variant.IsArchitectureEnabled());
    EXPECT_EQ(variant.download, 0);
    EXPECT_EQ(variant.installed, 1);
    EXPECT_EQ(Stored("Installed"), 1);

    // Without taking the update: the requested version, or the update for a package not installed.
    PackageItem& manual = Package("Presets_Extra", {{"17.02", 1}, {"17.04", 2}});
    manual.ReadVersionInfo(false);
    manual.CheckInstalledVersion(false, "17.03");
    EXPECT_EQ(manual.selectedVersion, YString("17.02"));
    manual.selectedVersion = YString();
    manual.CheckInstalledVersion(false, YString());
    EXPECT_EQ(manual.selectedVersion, YString("17.04"));
    Installed(manual, "17.02");
    manual.CheckInstalledVersion(false, YString());
    EXPECT_EQ(manual.selectedVersion, YString("17.02"));
    EXPECT_EQ(manual.download, 0);

    // Without a database entry the selection stays.
    PackageItem& none = Package("NoEntry", {}, false);
    none.ReadVersionInfo(false);
    none.selectedVersion = "1.0";
    none.CheckInstalledVersion(true, "2.0");
    EXPECT_EQ(none.selectedVersion, YString("1.0"));
    EXPECT_EQ(widgetxml::Find(*state, "Version")->ToString(), YString("1.0"));
}

TEST_F(PackageVersionsTest, TheKernelPackageCarriesKernelVersion) {
    struct Case {
        const char* name;
        bool mac;
        bool follows;
    } cases[] = {{"Kernel", false, true}, {"kernel", false, true}, {"Kernel", true, false}, {"", false, false}};
    for (const Case& c : cases) {
        model.state.KernelVersion = "old";
        PackageItem& p = Package("VURAdozavu_kernel", {{"17.04", 1}});
        if (*c.name) widgetxml::SetText(*p.productNode, "name", c.name);
        if (c.mac) widgetxml::SetInt(*p.productNode, "mac", 1);
        p.SelectVersion("17.04");
        EXPECT_EQ(model.state.KernelVersion, YString(c.follows ? "17.04" : "old")) << c.name << c.mac;
    }
}

TEST_F(PackageVersionsTest, VersionNamesLeaveBetasOut) {
    YXmlNode& versions = *model.database.AddChild(YString("versions"));
    for (const char* name : {"17.03", "17.04", "17.05"}) {
        YXmlNode& v = *versions.AddChild(YString("version"));
        widgetxml::SetText(v, "name", name);
        if (std::string(name) == "17.04") widgetxml::SetInt(v, "beta", 1);
    }
    model.database.AddChild(YString("versions"))->AddChild(YString("version"));  // only the first list counts
    model.versionNames.Append_String("kept");
    model.CollectVersionNames();
    ASSERT_EQ(model.versionNames.Count(), 3);
    EXPECT_EQ(model.versionNames[1], YString("17.03"));
    EXPECT_EQ(model.versionNames[2], YString("17.05"));

    versions.AddChild(YString("version"));
    EXPECT_THROW(model.CollectVersionNames(), YException);
}

}  // namespace
