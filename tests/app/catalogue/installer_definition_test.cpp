#include "app/catalogue/installer_definition.h"

#include "app/catalogue/addon_item.h"
#include "app/catalogue/package_item.h"
#include "core/base/exception.h"
#include "core/instruction_set.h"
#include "xml/dom/widget_xml.h"
#include "tests/app/catalogue/catalogue_fixture.h"

using namespace veltrane;

namespace {

class InstallerDefinitionTest : public CatalogueTest {
protected:
    // The two kernel variants of the definition: for processors without AVX2 and with it.
    void TwoKernels() {
        catalogue.AddKernelVariant("VURAdozavu/kernel", "", "avx2");
        catalogue.AddKernelVariant("VURAdozavu/kernel_avx2", "avx2", "");
    }
    int Enabled(int index) { return widgetxml::Find(*model.packages[index]->productNode, "archenabled")->ToInt(); }
    size_t Count(const std::string& text) {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
};

TEST(PackagePaths, PrefixAndName) {
    struct Case {
        const char* definition;
        const char* path;
        const char* name;
    } cases[] = {
        {"VURAdozavu/binx64", "PKG/VURAdozavu/binx64", "VURAdozavu_binx64"},
        {"vuradozavu/x", "PKG/vuradozavu/x", "vuradozavu_x"},
        {"Presets/Standard", "Presets/Standard", "Presets_Standard"},
        {"pkg/Presets/pKg/a", "pkg/Presets/pKg/a", "Presets_a"},
        // Matches from the left that never overlap; what is left of one is not searched again.
        {"PPKG/x", "PPKG/x", "Px"},
        {"PKPKG//PKG", "PKPKG//PKG", "PK_PKG"},
        {"PKG/PKG/", "PKG/PKG/", ""},
        {"a/PKG", "a/PKG", "a_PKG"},
        {"\xE9/pkG/\xFF", "\xE9/pkG/\xFF", "\xE9_\xFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackagePathOf(c.definition), YString(c.path)) << c.definition;
        EXPECT_EQ(PackageNameOf(PackagePathOf(c.definition)), YString(c.name)) << c.definition;
        // The same path held as units rather than borrowed bytes.
        EXPECT_EQ(PackageNameOf(YString::FromLatin1(c.path)), YString(c.name)) << c.definition;
    }
}

TEST_F(InstallerDefinitionTest, RecordsJoinTheDatabaseAndTheSettings) {
    catalogue.AddPackage("VURAdozavu/binx64", "", "binaries");
    catalogue.AddPackage("Presets/Standard");
    catalogue.AddPackage("PKG/Presets/Standard");  // the same name: one settings element
    YXmlNode& entry = catalogue.AddDatabaseEntry("VURAdozavu_binx64");
    UseCatalogue();
    YXmlNode& stored = CatalogueBuilder::AddSettingsItem(model.packageSettings, "Presets_Standard");
    widgetxml::SetText(stored, "Version", "2.1");
    model.ReadInstallerDefinition(7);

    ASSERT_EQ(model.packages.Count(), 3);
    PackageItem& binaries = *model.packages[0];
    EXPECT_EQ(binaries.name, YString("VURAdozavu_binx64"));
    EXPECT_EQ(binaries.path, YString("PKG/VURAdozavu/binx64"));
    EXPECT_EQ(binaries.flags, YString("binaries"));
    EXPECT_EQ(binaries.databaseNode->Name(), entry.Name());
    EXPECT_EQ(model.packages[1]->databaseNode, nullptr);
    EXPECT_EQ(model.packages[1]->settingsNode, &stored);
    EXPECT_EQ(model.packages[2]->settingsNode, &stored);
    EXPECT_EQ(model.packages[2]->selectedVersion, YString("2.1"));
    EXPECT_EQ(model.packageSettings.ChildCount(), 2);  // one appended for the binaries

    model.ReadInstallerDefinition(7);  // a second run replaces the records
    EXPECT_EQ(model.packages.Count(), 3);
    EXPECT_EQ(model.packageSettings.ChildCount(), 2);
}

TEST_F(InstallerDefinitionTest, KernelChoiceByProcessorLevel) {
    struct Case {
        int level;
        int first, second;
        const char* used;
        const char* disabled;
    } cases[] = {
        {0, 1, 0, "archmax=avx2", "archmin=avx2"},
        {6, 1, 0, "archmax=avx2", "archmin=avx2"},
        {7, 0, 1, "archmin=avx2", "archmax=avx2"},
        {8, 0, 1, "archmin=avx2", "archmax=avx2"},
    };
    TwoKernels();
    UseCatalogue();
    for (const Case& c : cases) {
        model.ReadInstallerDefinition(c.level);
        EXPECT_EQ(Enabled(0), c.first) << c.level;
        EXPECT_EQ(Enabled(1), c.second) << c.level;
        const std::string log = Log();
        EXPECT_NE(log.find("\nDetected architecture index: " + std::to_string(c.level) + "\r\n"), std::string::npos);
        EXPECT_NE(log.find(std::string(" \nUsing kernel type: ") + c.used + "\r\n"), std::string::npos);
        EXPECT_NE(log.find(std::string(" \nDisabling kernel type: ") + c.disabled + "\r\n"), std::string::npos);
    }
    EXPECT_EQ(Count("Internal installer error"), 0u);
    EXPECT_EQ(Count("couldn't find executables"), 0u);
}

TEST_F(InstallerDefinitionTest, TheProcessorsOwnLevelDecides) {
    TwoKernels();
    UseCatalogue();
    LimitInstructionSetLevel(7);  // at most AVX: the build without AVX2
    const int index = GetInstructionSetIndex();
    model.ReadInstallerDefinition();
    LimitInstructionSetLevel(-1);
    EXPECT_EQ(Enabled(0), 1);
    EXPECT_EQ(Enabled(1), 0);
    EXPECT_LE(index, 6);
    EXPECT_NE(Log().find("\nDetected architecture index: " + std::to_string(index) + "\r\n"), std::string::npos);
}

TEST_F(InstallerDefinitionTest, MoreThanOneVariantLeavesExactlyTheHighestEnabled) {
    TwoKernels();
    catalogue.AddKernelVariant("VURAdozavu/kernel_avx512", "avx512", "");
    UseCatalogue();
    model.ReadInstallerDefinition(8);
    EXPECT_EQ(Count("Internal installer error - more than one executable matches"), 1u);
    EXPECT_EQ(Enabled(0), 0);
    EXPECT_EQ(Enabled(1), 0);
    EXPECT_EQ(Enabled(2), 1);
}

TEST_F(InstallerDefinitionTest, NoMatchingVariantEnablesTheHighestTheProcessorRunsElseNone) {
    catalogue.AddKernelVariant("VURAdozavu/kernel_avx2", "avx2", "avx512");
    catalogue.AddKernelVariant("VURAdozavu/kernel_sse", "sse2", "avx");
    catalogue.AddKernelVariant("VURAdozavu/kernel_avx512", "avx512", "");
    UseCatalogue();
    model.ReadInstallerDefinition(6);  // only AVX: the SSE2 build runs, the others do not
    EXPECT_EQ(Count("The installer couldn't find executables for the architecture of this machine."), 1u);
    EXPECT_EQ(Enabled(0), 0);
    EXPECT_EQ(Enabled(1), 1);
    EXPECT_EQ(Enabled(2), 0);
    EXPECT_FALSE(model.processorUnsupported);

    // Nothing runs: no variant is enabled (binaries that cannot run are never installed) and the
    // log says the processor is not supported.
    model.ReadInstallerDefinition(0);
    EXPECT_EQ(Enabled(0), 0);
    EXPECT_EQ(Enabled(1), 0);
    EXPECT_EQ(Enabled(2), 0);
    EXPECT_TRUE(model.processorUnsupported);
    EXPECT_EQ(Count("This processor is not supported: no kernel variant of the plug-ins runs on it"), 1u);
}

TEST_F(InstallerDefinitionTest, OnlyAnAvx2VariantOnAProcessorWithoutAvx2EnablesNone) {
    catalogue.AddKernelVariant("VURAdozavu/kernel_avx2", "avx2", "");
    catalogue.AddPackage("VURAdozavu/binx64", "", "binaries");
    UseCatalogue();
    model.ReadInstallerDefinition(6);
    EXPECT_EQ(Enabled(0), 0);
    EXPECT_TRUE(model.processorUnsupported);
    // With AVX2 it runs, and the flag goes again.
    model.ReadInstallerDefinition(7);
    EXPECT_EQ(Enabled(0), 1);
    EXPECT_FALSE(model.processorUnsupported);
}

TEST_F(InstallerDefinitionTest, MacVariantsAreDisabledSilently) {
    TwoKernels();
    catalogue.AddKernelVariant("VURAdozavuMac/kernel", "avx2", "", true);
    UseCatalogue();
    model.ReadInstallerDefinition(7);
    EXPECT_EQ(Enabled(2), 0);
    EXPECT_EQ(Count("Using kernel type"), 1u);
    EXPECT_EQ(Count("Disabling kernel type"), 1u);
}

TEST_F(InstallerDefinitionTest, SelectionBoundsOfOneElement) {
    struct Case {
        const char* archmin;
        const char* archmax;
        int level;
        int enabled;
    } cases[] = {
        {"", "avx2", 0, 1}, {"avx2", "", 8, 1}, {"unknown", "avx2", 5, 1}, {"avx2", "avx512", 8, 0}, {"", "", 9, 0},
    };
    for (const Case& c : cases) {
        YXmlNode files(YString("files"));
        widgetxml::SetText(files, "archmin", c.archmin);
        widgetxml::SetText(files, "archmax", c.archmax);
        int32_t count = 0;
        SelectKernelArchitecture(files, count, c.level);
        EXPECT_EQ(count, c.enabled) << c.archmin << "-" << c.archmax << "@" << c.level;
        EXPECT_EQ(widgetxml::Find(files, "archenabled")->ToInt(), c.enabled);
    }
    YXmlNode plain(YString("files"));
    int32_t count = 0;
    SelectKernelArchitecture(plain, count, 7);
    EXPECT_EQ(widgetxml::Find(plain, "archenabled"), nullptr);
}

TEST_F(InstallerDefinitionTest, MissingPathEndsTheReaderAfterTheRecordsBefore) {
    catalogue.AddPackage("Presets/Standard");
    catalogue.definition.AddChild("files");
    catalogue.AddPackage("Presets/Later");
    UseCatalogue();
    EXPECT_THROW(model.ReadInstallerDefinition(7), YException);
    EXPECT_EQ(model.packages.Count(), 1);
}

TEST_F(InstallerDefinitionTest, PathsLeadingOutOfTheStoreAreLeftOutAndLogged) {
    catalogue.AddPackage("../../outside");
    catalogue.AddPackage("Presets/Standard");
    UseCatalogue();
    model.ReadInstallerDefinition(7);
    ASSERT_EQ(model.packages.Count(), 1);
    EXPECT_EQ(model.packages[0]->name, YString("Presets_Standard"));
    EXPECT_EQ(Count("Package \".._.._outside\" left out: "), 1u);
    // Only the package that stays gets a settings item.
    ASSERT_EQ(model.packageSettings.ChildCount(), 1);
    EXPECT_EQ(model.packages[0]->settingsNode, model.packageSettings.FirstChild());
}

TEST_F(InstallerDefinitionTest, RecordsReadTheirStoredStateAndNewItemsHoldNone) {
    catalogue.AddPackage("Presets/Stored");
    catalogue.AddPackage("Presets/New");
    UseCatalogue();
    YXmlNode& stored = CatalogueBuilder::AddSettingsItem(model.packageSettings, "Presets_Stored");
    for (const char* flag : {"Download", "Downloaded", "Install", "Installed", "Uninstall"})
        widgetxml::SetInt8(stored, flag, 1);
    widgetxml::SetText(stored, "Version", "3.0");
    model.ReadInstallerDefinition(7);

    ASSERT_EQ(model.packages.Count(), 2);
    const PackageItem& old = *model.packages[0];
    EXPECT_EQ(old.settingsNode, &stored);
    EXPECT_EQ(old.download + old.downloaded + old.install + old.installed + old.uninstall, 5);
    EXPECT_EQ(old.selectedVersion, YString("3.0"));
    EXPECT_EQ(old.installedVersion, YString("3.0"));
    const PackageItem& fresh = *model.packages[1];
    ASSERT_NE(fresh.settingsNode, nullptr);
    EXPECT_EQ(fresh.settingsNode, model.packageSettings.LastChild());
    EXPECT_EQ(fresh.download + fresh.downloaded + fresh.install + fresh.installed + fresh.uninstall, 0);
    EXPECT_EQ(fresh.version, 1);
    EXPECT_TRUE(fresh.selectedVersion.IsEmpty());
    // Storing writes the state back through the same item.
    model.packages[1]->installed = 1;
    model.packages[1]->StoreState();
    EXPECT_EQ(widgetxml::Find(*fresh.settingsNode, "Installed")->ToInt(), 1);
    EXPECT_EQ(widgetxml::Find(*fresh.settingsNode, "Download")->ToInt(), 0);
}

TEST_F(InstallerDefinitionTest, ContentPacksWithTheirSettings) {
    YXmlNode& drums = catalogue.AddContentPack("Drums", "/packs/Drums.rhythmorapack");
    CatalogueBuilder::AddUpdate(drums, 2, "/packs/Drums_2.rhythmorapack");
    catalogue.AddContentPack("Escape", "/packs/..");
    YXmlNode& bad = catalogue.AddContentPack("Update escape", "/packs/Fine.pack");
    CatalogueBuilder::AddUpdate(bad, 2, "/u/..");
    catalogue.products.AddChild("item");  // no name
    UseCatalogue();
    CatalogueBuilder::AddSettingsItem(model.settings, "Drums");
    model.BuildContentPackRecords();
    ASSERT_EQ(model.addons.Count(), 1);
    EXPECT_EQ(model.addons[0]->GetName(), YString("Drums"));
    EXPECT_EQ(model.addons[0]->newestVersion, 2);
    EXPECT_EQ(model.settings.ChildCount(), 1);
    YString expected = model.state.AddonDownloadFolder;
    expected.Append("/Drums.rhythmorapack");
    EXPECT_EQ(model.addons[0]->LocalFilePath(), expected);
    EXPECT_EQ(Count("Content pack \"Escape\" left out"), 1u);
    EXPECT_EQ(Count("Content pack \"Update escape\" left out"), 1u);
    EXPECT_EQ(Count("Content pack \"\" left out: Could not find required attribute (name)."), 1u);
}

}  // namespace
