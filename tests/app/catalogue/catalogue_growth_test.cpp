// The catalogue read joins the definition with the database and the package settings: its work
// grows with the length of the lists, not with their square, and the join keeps the first match.
#include "app/catalogue/installer_definition.h"

#include <string>

#include "app/catalogue/package_item.h"
#include "tests/app/catalogue/catalogue_fixture.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

class CatalogueGrowthTest : public CatalogueTest {
protected:
    // Children visited by one read of n packages; every second one has a database entry and
    // settings from an earlier run, so lookups both hit and miss.
    uint64_t VisitsToRead(int n) {
        CatalogueBuilder lists;
        for (int i = 0; i < n; ++i) {
            const YString name = YString::FromLatin1("Presets_P" + std::to_string(i));
            lists.AddPackage(YString::FromLatin1("Presets/P" + std::to_string(i)));
            if (i % 2 == 0) lists.AddDatabaseEntry(name);
        }
        model.definition.Assign(lists.definition);
        model.database.Assign(lists.database);
        model.packageSettings.RemoveAllSubItems();
        for (int i = 0; i < n; i += 2)
            CatalogueBuilder::AddSettingsItem(model.packageSettings, YString::FromLatin1("Presets_P" + std::to_string(i)));
        const uint64_t before = XmlChildrenVisited();
        model.ReadInstallerDefinition(7);
        const uint64_t visits = XmlChildrenVisited() - before;
        EXPECT_EQ(model.packages.Count(), n);
        return visits;
    }
};

TEST_F(CatalogueGrowthTest, WorkGrowsLinearlyWithThePackages) {
    const uint64_t small = VisitsToRead(250);
    for (int n : {1000, 4000}) {
        const uint64_t large = VisitsToRead(n);
        // Four or sixteen times the packages: at most that many times the visits, and a tenth more.
        const uint64_t factor = static_cast<uint64_t>(n / 250);
        EXPECT_LE(large, small * factor + small * factor / 10) << n << " packages: " << large << " against " << small;
    }
}

// Names that compare equal ignoring accents are one package; case still tells names apart; of
// two equal entries the first is the package's.
TEST_F(CatalogueGrowthTest, TheFirstEqualEntryIsThePackages) {
    catalogue.AddPackage(YString::FromUtf16(u"Presets/Caf\u00E9"));
    widgetxml::SetText(catalogue.AddDatabaseEntry(YString("Presets_cafe")), "Version", "lower case");
    widgetxml::SetText(catalogue.AddDatabaseEntry(YString("Presets_Cafe")), "Version", "first");
    widgetxml::SetText(catalogue.AddDatabaseEntry(YString::FromUtf16(u"Presets_Caf\u00E9")), "Version", "second");
    UseCatalogue();
    widgetxml::SetText(CatalogueBuilder::AddSettingsItem(model.packageSettings, YString("Presets_CAFE")), "Version", "1");
    widgetxml::SetText(CatalogueBuilder::AddSettingsItem(model.packageSettings, YString("Presets_Cafe")), "Version", "2");
    widgetxml::SetText(CatalogueBuilder::AddSettingsItem(model.packageSettings, YString::FromUtf16(u"Presets_Caf\u00E9")),
                       "Version", "3");
    model.ReadInstallerDefinition(7);

    ASSERT_EQ(model.packages.Count(), 1);
    PackageItem& package = *model.packages[0];
    ASSERT_NE(package.databaseNode, nullptr);
    EXPECT_EQ(widgetxml::Find(*package.databaseNode, "Version")->ToString(), YString("first"));
    EXPECT_EQ(package.selectedVersion, YString("2"));
    EXPECT_EQ(model.packageSettings.ChildCount(), 3);  // the match was found: nothing added
}

}  // namespace
