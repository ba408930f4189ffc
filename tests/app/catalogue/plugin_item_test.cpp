/*
 * Tests how a plug-in record reads its catalogue and settings elements, compares kernel versions
 * and hands its package names to package records. Each test adds elements through the catalogue
 * builder and puts a record over them; the record keeps pointing at its element, so a later edit
 * shows in the next call. The kernel version lives in the model's state, where the version check
 * reads it and may fill it in, and where the message for an incompatible plug-in takes it from.
 */
#include "app/catalogue/plugin_item.h"

#include <string>
#include <vector>

#include "app/catalogue/package_item.h"
#include "xml/dom/widget_xml.h"
#include "tests/app/catalogue/catalogue_fixture.h"

using namespace veltrane;

namespace {

class PluginItemTest : public CatalogueTest {
protected:
    // Passes no settings element, so tests that need an installed plug-in set the field by hand.
    // Each call adds another element to the catalogue.
    PluginItem Plugin(const char* packageNames, const char* category = "Effects", const char* name = "Delay") {
        YXmlNode& item = catalogue.AddPlugin(category, name, packageNames);
        return PluginItem(&model, &item, nullptr, category, 0, "", false, name, "");
    }
    // Narrows each unit to a char, so it suits ASCII names only.
    static std::vector<std::string> Texts(const YArray<YString>& names) {
        std::vector<std::string> out;
        for (const YString& n : names) {
            std::string s;
            for (int32_t i = 0; i < n.Length(); ++i) s += static_cast<char>(n[i]);
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(PluginItemTest, PackageNamesComeFromTheItemText) {
    // An empty name between two separators is kept, because it holds a position, but a trailing
    // separator adds none: "x;;y" gives three names and "x;y;" two.
    EXPECT_EQ(Texts(Plugin("x;;y").packageNames), (std::vector<std::string>{"x", "", "y"}));
    EXPECT_EQ(Texts(Plugin("x;y;").packageNames), (std::vector<std::string>{"x", "y"}));
    PluginItem bare = Plugin("");
    EXPECT_EQ(bare.packageNames.Count(), 0);
    // Without package names the plug-in's own name stands in for them.
    EXPECT_EQ(Texts(bare.SelectionNames()), (std::vector<std::string>{"Delay"}));
    EXPECT_EQ(Plugin("", "instruments").isInstrument, 1);
    EXPECT_EQ(Plugin("", "Effects").isInstrument, 0);
}

// The "all" flag comes from the catalogue element, the installed and uninstall flags from the
// settings element. No install flag is written, so that one reads as 0.
TEST_F(PluginItemTest, SettingsAndDefinitionFlags) {
    YXmlNode& item = catalogue.AddPlugin("Effects", "Reverb");
    widgetxml::SetInt(item, "all", 1);
    YXmlNode& state = CatalogueBuilder::AddSettingsItem(model.pluginSettings, "Reverb");
    widgetxml::SetInt8(state, "Installed", 1);
    widgetxml::SetInt8(state, "Uninstall", 1);
    PluginItem plugin(&model, &item, &state, "Effects", 2, "Mix", true, "Reverb", "fx");
    EXPECT_EQ(plugin.installed, 1);
    EXPECT_EQ(plugin.install, 0);
    EXPECT_EQ(plugin.uninstall, 1);
    EXPECT_EQ(plugin.wantsAllPackages, 1);
    EXPECT_EQ(plugin.hasCustomGui, 1);
    EXPECT_EQ(plugin.categoryIndex, 2);
    EXPECT_EQ(plugin.GetMinKernelVersion(), YString("17.00.00"));
}

// Versions compare part by part as numbers, and the first difference decides: 17.05.00 beats
// 17.04.10 at 05 against 04, and 100 beats 99, which a text comparison would get wrong. "17.00"
// meets "17.00.05" because the third part has no counterpart.
TEST_F(PluginItemTest, KernelVersionChecks) {
    struct Case {
        const char* kernel;
        const char* minimum;
        bool sufficient;
        bool selectable;  // the tile starts unselectable, so equal versions leave it so
    } cases[] = {
        {"17.05.00", "17.04.10", true, true},  {"17.00.00", "17.01.00", false, false},
        {"17.00.00", "17.00.00", true, false}, {"17.00.00", "17.00a.00", false, false},
        {"17.00", "17.00.05", true, false},  // only the parts both have
        {"100.00.00", "99.00.00", true, true},
    };
    PluginItem plugin = Plugin("");
    for (const Case& c : cases) {
        model.state.KernelVersion = YString(c.kernel);
        widgetxml::SetText(*plugin.definitionNode, "minkernel", YString(c.minimum));
        // The check may set this flag as a side effect, so a true left by an earlier case could
        // pass for the result of this one.
        plugin.tileSelectable = false;
        EXPECT_EQ(plugin.IsKernelVersionSufficient(), c.sufficient) << c.kernel << " | " << c.minimum;
        EXPECT_EQ(plugin.tileSelectable, c.selectable) << c.kernel << " | " << c.minimum;
    }
    // With no kernel version known, the check succeeds and stores one in the model, so calling it
    // can change shared state.
    model.state.KernelVersion = YString();
    widgetxml::SetText(*plugin.definitionNode, "minkernel", "17.00.00");
    EXPECT_TRUE(plugin.IsKernelVersionSufficient());
    EXPECT_EQ(model.state.KernelVersion, YString("17.00.00"));
}

TEST_F(PluginItemTest, NamesHandedToPackages) {
    YXmlNode& files = catalogue.AddPackage("x");
    PackageItem binaries(&model, &files, nullptr, nullptr, "VURAdozavu_binx64", "PKG/VURAdozavu/binx64", "");
    PackageItem byName(&model, &files, nullptr, nullptr, "Presets_Delay", "Presets/Delay", "GByPluginName");
    PluginItem plugin = Plugin("a;b");

    plugin.AddToPackageNames(binaries, false);  // not installed: nothing for the binaries
    EXPECT_EQ(binaries.names.Count(), 0);
    plugin.installed = 1;
    plugin.AddToPackageNames(binaries, true);
    EXPECT_EQ(Texts(binaries.names), (std::vector<std::string>{"a", "b"}));

    plugin.AddToPackageNames(byName, true);  // a version change hands names only to the binaries
    EXPECT_EQ(byName.names.Count(), 0);
    // A package that takes names by plug-in gets them even from one that is not installed, unlike
    // the binaries above.
    plugin.installed = 0;
    plugin.AddToPackageNames(byName, false);
    plugin.AddToPackageNames(byName, false);  // duplicates stay
    // Two calls append the same pair twice, in order; nothing is merged.
    EXPECT_EQ(Texts(byName.names), (std::vector<std::string>{"a", "b", "a", "b"}));
}

// Records only the text of ShowInformationOk, so a message sent through another method leaves
// "shown" empty and fails the test.
class PluginItemMessages : public ManagerMessages {
public:
    void ShowInformationOk(const YString& markup) override { shown = markup; }
    void ShowInformation(const YString&) override {}
    void ShowErrorMessage(const YString&) override {}
    bool AskQuestion(const YString&, bool) override { return false; }
    YString shown;
};

TEST_F(PluginItemTest, IncompatiblePluginMessage) {
    PluginItemMessages messages;
    model.messages = &messages;
    model.state.KernelVersion = "17.00.00";
    model.ShowIncompatiblePluginMessage("Delay");
    EXPECT_EQ(messages.shown, YString("The Delay plugin is not fully compatible with current version : 17.00.00.\n"
                                      "To (un)install this plugin, update your packages or enable beta versions."));
    // The model belongs to the fixture and outlives the local receiver, so the pointer is cleared
    // before the receiver goes.
    model.messages = nullptr;
}

}  // namespace
