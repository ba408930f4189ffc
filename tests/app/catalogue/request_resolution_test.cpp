/*
 * Checks how the user's or the command line's choice of plug-ins becomes install and uninstall
 * marks on packages. The tests add plug-ins and packages to the model, select or list some, call
 * ResolveInstallRequests or RequestUninstall, and read the marks, the plug-in names handed to
 * packages and the settings nodes. The rule for a single pair of plug-in and package is tested
 * apart through IsPackageWanted. RequestUninstall also raises the abort flag in the global
 * g_managerDownload, which outlives a test, so the tests that call it lower the flag again.
 */
#include "app/catalogue/request_resolution.h"

#include <filesystem>

#include "app/run/manager_download.h"
#include "core/base/lock.h"
#include "core/text/utf8_codec.h"
#include "tests/app/catalogue/planning_fixture.h"

using namespace veltrane;

namespace {

using veltrane::test::WriteFile;

class RequestResolution : public PlanningTest {
protected:
    // The first two formats are both ticked and applied, so a plan made from this state contains
    // no format change. A test that wants one has to flip a box.
    RequestResolution() {
        formatBoxes[0] = formatBoxes[1] = true;
        // The model keeps pointers to the fixture's flags, so assigning to formatBoxes or option
        // between two calls acts like a click in the window.
        model.formatBoxes[0] = &formatBoxes[0];
        model.formatBoxes[1] = &formatBoxes[1];
        model.formatBoxes[2] = &formatBoxes[2];
        model.instrumentOptionBox = &option;
        model.appliedFormats[0] = model.appliedFormats[1] = 1;
    }
    bool formatBoxes[3] = {false, false, false};
    bool option = false;
};

// Each row is one decision of IsPackageWanted. Flags and names match without regard to case. An
// installed package flagged global is wanted again, except where its name or definition name marks
// it as global data, kernel, redist or user presets. A plug-in that wants all packages also gets
// foreign ones that are not installed, but a Tonalith package has to carry the plug-in's own name.
TEST_F(RequestResolution, PackageWantedRules) {
    struct Case {
        const char* package;
        const char* packageFlags;
        bool installed;
        const char* definitionName;  // "name" of the package's "files" element
        const char* plugin;
        const char* pluginFlags;
        bool wantsAll;
        bool option;
        bool cloud;
        bool wanted;
        const char* names;  // what the package received, joined by ';'
    } cases[] = {
        {"Common", "global", false, "", "Delay", "", false, false, false, true, ""},
        {"Common", "UGLOBAL", true, "", "Delay", "", false, false, false, true, ""},
        {"Data", "global", true, "Global data", "Delay", "", false, false, false, false, ""},
        {"Engine", "global", true, "The Kernel x64", "Delay", "", false, false, false, false, ""},
        {"REDIST_2013", "global", true, "", "Delay", "", false, false, false, false, ""},
        {"User_Presets", "global", true, "", "Delay", "", false, false, false, false, ""},
        {"REDIST_2013", "global", false, "", "Delay", "", false, false, false, true, ""},
        {"REDIST_2013", "global", false, "", "Delay", "", false, false, true, false, ""},
        {"VURAdozavu_binx64", "global", true, "", "Delay", "", false, false, false, true, "Delay"},
        {"Presets", "GByPluginName", true, "", "Delay", "", false, false, false, true, "Delay"},
        {"Presets", "ubypluginname", false, "", "Delay", "", true, false, false, true, ""},
        {"Extra", "tnloptional", true, "", "Tonalith", "", false, true, false, false, ""},
        {"Extra", "tnloptional", false, "", "Tonalith Keys", "", false, true, true, true, ""},
        {"Extra", "tnloptional", false, "", "Delay", "", false, true, false, true, ""},
        {"Extra", "tnloptional", false, "", "Delay", "", false, true, true, false, ""},
        {"Extra", "tnloptional", false, "", "Delay", "", false, false, false, false, ""},  // option off: by name
        {"Effects_Bundle", "FX", false, "", "Delay", "fx", false, false, false, true, ""},
        {"Effects_Bundle", "fx", true, "", "Delay", "fx", false, false, false, false, ""},
        {"Other", "", false, "", "Delay", "", false, false, false, false, ""},  // no flags on either side
        {"Echo_Presets", "", false, "", "Delay", "", true, false, false, true, ""},
        {"Echo_Presets", "", true, "", "Delay", "", true, false, false, false, ""},
        {"Tonalith_Library", "", false, "", "Delay", "", true, false, false, false, ""},
        {"Tonalith_Delay_Library", "", false, "", "delay", "", true, false, false, true, ""},
        {"DELAY_Presets", "", true, "", "Delay", "", false, false, false, true, ""},
        {"Echo_Presets", "", false, "", "Delay", "", false, false, false, false, ""},
    };
    for (const Case& c : cases) {
        // Every row gets a new package, so the names compared below come from this row's call
        // alone.
        PluginItem& plugin = AddPlugin(c.plugin, c.pluginFlags);
        PackageItem& package = AddPackage(c.package, c.packageFlags, c.installed);
        // An empty text in the table means that the definition's "name" is left as the fixture
        // made it.
        if (*c.definitionName) widgetxml::SetText(*package.productNode, "name", YString(c.definitionName));
        model.options.CloudMode = c.cloud;
        EXPECT_EQ(plugin.IsPackageWanted(package, c.wantsAll, c.option), c.wanted) << c.package << " | " << c.plugin;
        // Recording names is a side effect of the decision. The binaries and the "bypluginname"
        // packages receive the plug-in's name, but with wantsAll the latter are taken whole and
        // receive none.
        EXPECT_EQ(veltrane::test::Ascii(package.names.Join_Strings(";")), c.names) << c.package << " | " << c.plugin;
    }
    model.options.CloudMode = false;
    PackageItem& disabled = AddPackage("Kernel_avx2", "global");
    // A value of 0 here outweighs the global flag, and the refused package must not collect the
    // plug-in's name either.
    widgetxml::SetInt(*disabled.productNode, "archenabled", 0);
    EXPECT_FALSE(AddPlugin("Delay").IsPackageWanted(disabled, false, false));
    EXPECT_EQ(disabled.names.Count(), 0);
}

TEST_F(RequestResolution, SelectedPluginsMarkTheirPackagesAndMacPackagesNever) {
    // The third argument lists the names the plug-in stands for, split at the semicolon. Both must
    // reach the binaries package, in this order.
    PluginItem& delay = AddPlugin("Delay", "", "Delay;DelayX");
    PackageItem& own = AddPackage("Delay_Presets");
    PackageItem& other = AddPackage("Echo_Presets");
    PackageItem& mac = AddPackage("Common_Mac", "global");
    // The package is global and would otherwise be wanted, so the missing mark below can be put
    // down to this attribute.
    widgetxml::SetInt(*mac.productNode, "mac", 1);
    PackageItem& binaries = AddPackage("VURAdozavu_binx64", "global");
    Select(delay);
    ASSERT_TRUE(model.ResolveInstallRequests(false, false));
    EXPECT_TRUE(Marked(own));
    EXPECT_FALSE(Marked(other));
    EXPECT_FALSE(Marked(mac));
    EXPECT_TRUE(Marked(binaries));
    EXPECT_EQ(Names(binaries), (std::vector<std::string>{"Delay", "DelayX"}));
    EXPECT_EQ(delay.install, 1);
    // The choice is written to the settings nodes as well as to the records, so both sides are
    // checked.
    EXPECT_EQ(widgetxml::Find(*delay.settingsNode, "Install")->ToInt(), 1);
    EXPECT_EQ(widgetxml::Find(*own.settingsNode, "Download")->ToInt(), 1);
    EXPECT_EQ(model.selectedFormats[0], 1);
    EXPECT_EQ(model.selectedFormats[1], 1);
    EXPECT_EQ(model.selectedFormats[2], 0);

    // Repair re-plans the installed plug-in, marks the mac package still never, and deletes the
    // side files that lie directly in the data folder.
    own.download = own.install = 0;
    own.installed = 1;
    delay.installed = 1;
    formatBoxes[2] = true;  // AAX: never applied
    WriteFile(dir.File("data/Delay_Presets_1.pkgy.md5"), "x");
    WriteFile(dir.File("data/Delay_Presets_1.pkgy"), "x");
    WriteFile(dir.File("data/PKG/binaries.md5"), "x");
    // The plug-in is selected and already installed, so there is nothing to do and the call
    // returns false.
    EXPECT_FALSE(model.ResolveInstallRequests(false, false)) << "the plain action skips an installed plug-in";
    EXPECT_FALSE(Marked(own));
    // Set to 1 so that the repair can be seen to drop it: afterwards downloaded is 0 and
    // redownload is 1.
    own.downloaded = 1;
    ASSERT_TRUE(model.ResolveInstallRequests(true, true));
    EXPECT_TRUE(Marked(own));
    EXPECT_EQ(own.redownload, 1);
    EXPECT_EQ(own.downloaded, 0);
    EXPECT_FALSE(Marked(mac));
    EXPECT_EQ(model.selectedFormats[2], 0);
    // Of the three files just one goes. The pack itself stays, and so does the side file one
    // folder deeper.
    EXPECT_FALSE(std::filesystem::exists(dir.File("data/Delay_Presets_1.pkgy.md5")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("data/Delay_Presets_1.pkgy")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("data/PKG/binaries.md5")));
}

// The silent installation after this run's silent update leaves the packages the update has
// just installed; the others of a listed plug-in are re-planned as always.
TEST_F(RequestResolution, ASilentRunAfterItsUpdateInstallsNoUpdatedPackageAgain) {
    model.options.SilentMode = true;
    model.options.SilentPluginList.Append_String("Echo");
    AddPlugin("Echo").installed = 1;
    PackageItem& updated = AddPackage("Echo", "", true);
    PackageItem& other = AddPackage("EchoVST3", "", true);
    // Both packages are installed and carry the name of the listed plug-in, so this flag is what
    // separates them below.
    updated.updatedThisRun = 1;
    ASSERT_TRUE(model.ResolveInstallRequests(false, false));
    EXPECT_FALSE(Marked(updated));
    EXPECT_TRUE(Marked(other));
}

TEST_F(RequestResolution, VoruvidSilentRunInstallsVst3OnlyWithoutRedistOrForeignOptionalContent) {
    model.options.SilentMode = model.options.CloudMode = true;
    // With the option on, the "tnloptional" package is judged by the plug-in and the cloud mode
    // instead of by its name.
    option = true;
    // Written in lower case on purpose: the list has to find "Synth" regardless of case.
    model.options.SilentPluginList.Append_String("synth");
    PluginItem& synth = AddPlugin("Synth");
    synth.installed = 1;  // a listed plug-in is always re-planned in a silent run
    PackageItem& redist = AddPackage("REDIST_2013", "global");
    PackageItem& optional = AddPackage("Library_Extra", "tnloptional");
    PackageItem& common = AddPackage("Common", "global");
    ASSERT_TRUE(model.ResolveInstallRequests(false, false));
    EXPECT_EQ(model.selectedFormats[0], 0);
    EXPECT_EQ(model.selectedFormats[1], 1);
    EXPECT_EQ(model.selectedFormats[2], 0);
    EXPECT_FALSE(Marked(redist));
    EXPECT_FALSE(Marked(optional));
    EXPECT_TRUE(Marked(common));

    // Planning again on the same records shows that cloud mode alone held these back: the first
    // format, the redist package and the optional content all come in once it is off.
    model.options.CloudMode = false;
    ASSERT_TRUE(model.ResolveInstallRequests(false, false));
    EXPECT_EQ(model.selectedFormats[0], 1);
    EXPECT_TRUE(Marked(redist));
    EXPECT_TRUE(Marked(optional));
}

TEST_F(RequestResolution, WantsAllMarksForeignPackagesButNotThoseOfThePairedInstrument) {
    PluginItem& bundle = AddPlugin("Bundle");
    // The flag sits on one plug-in, yet it has to bring in packages that are named after neither
    // of the selected ones.
    bundle.wantsAllPackages = 1;
    PluginItem& delay = AddPlugin("Delay");
    Select(bundle);
    Select(delay);
    PackageItem& byName = AddPackage("Presets", "gbypluginname");
    PackageItem& echo = AddPackage("Echo_Presets");
    PackageItem& echoInstalled = AddPackage("Chorus_Presets", "", true);
    PackageItem& library = AddPackage("Tonalith_Library");
    PackageItem& delayLibrary = AddPackage("Tonalith_Delay_Library");
    ASSERT_TRUE(model.ResolveInstallRequests(false, false));
    EXPECT_TRUE(Marked(byName));
    // Delay is selected too and on its own would add its name to such a package. Next to a plug-in
    // that wants everything, the list stays empty.
    EXPECT_EQ(byName.names.Count(), 0);
    EXPECT_TRUE(Marked(echo));
    EXPECT_FALSE(Marked(echoInstalled));
    EXPECT_FALSE(Marked(library));
    // Marked because Delay is selected and its name is part of the package name; the plain
    // Tonalith library has no such link.
    EXPECT_TRUE(Marked(delayLibrary));
}

TEST_F(RequestResolution, DeselectedInstalledPluginIsUninstalledThroughTheBinaries) {
    // The plug-in is installed but never selected, and that combination is what asks for its
    // removal.
    PluginItem& delay = AddPlugin("Delay");
    delay.installed = 1;
    PackageItem& binaries = AddPackage("VURAdozavu_binx64", "global", true);
    // The result is true although nothing new is to be installed, because an uninstallation is
    // work as well.
    ASSERT_TRUE(model.ResolveInstallRequests(false, false));
    EXPECT_EQ(delay.uninstall, 1);
    EXPECT_EQ(widgetxml::Find(*delay.settingsNode, "Uninstall")->ToInt(), 1);
    // The installed binaries package is marked for installing, not for uninstalling: it has to run
    // again to take the plug-in out.
    EXPECT_TRUE(Marked(binaries));
    EXPECT_NE(Log().find("Install/change, Request uninstall for Delay\r\n"), std::string::npos);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RequestResolution, UninstallWithoutBinariesReportsACorruptDatabase) {
    PluginItem& delay = AddPlugin("Delay");
    delay.installed = 1;
    AddPlugin("Untiled", "", "", false).installed = 1;  // without a tile: skipped
    ASSERT_TRUE(model.ResolveInstallRequests(false, false));
    // The request stands and the call succeeds even though no package can carry it out; the
    // failure shows in the box and the log.
    EXPECT_EQ(delay.uninstall, 1);
    ASSERT_EQ(boxes.size(), 1u);
    // The box and the log word this differently, with spaces around the slash in one and before
    // "Database" in the other, so the two texts cannot be merged into one.
    EXPECT_EQ(boxes[0].text, "Install / change, Request uninstall for Delay failed.Database corrupt.");
    EXPECT_EQ(boxes[0].title, "Information");
    const std::string log = Log();
    EXPECT_NE(log.find("Install/change, Request uninstall for Delay failed. Database corrupt.\r\n"), std::string::npos);
    EXPECT_NE(log.find("Install/change, Request uninstall for Delay\r\n"), std::string::npos);
    EXPECT_EQ(log.find("Untiled"), std::string::npos);
}

// Without a binaries package a deselected plug-in's own packages go: flagless ones named after
// it and after no other plug-in ("Echo" is part of "EchoPro", which keeps its own). A repair in
// the same plan does not install them again; shared packages stay.
TEST_F(RequestResolution, WithoutBinariesADeselectedPluginsOwnPackagesAreUninstalled) {
    PluginItem& echo = AddPlugin("Echo");
    PluginItem& echoPro = AddPlugin("EchoPro");
    echo.installed = echoPro.installed = 1;
    // EchoPro stays selected, so its package must survive although "EchoPro" also contains the
    // name of the deselected "Echo".
    Select(echoPro);
    PackageItem& echoVst = AddPackage("Echo", "", true);
    PackageItem& echoVst3 = AddPackage("EchoVST3", "", true);
    PackageItem& proVst = AddPackage("EchoPro", "", true);
    PackageItem& presets = AddPackage("FactoryPresets", "global", true);
    // The repair would normally install all four packages again, which is why the marks of the
    // removed two are checked in both directions.
    ASSERT_TRUE(model.ResolveInstallRequests(true, false));
    EXPECT_EQ(echo.uninstall, 1);
    for (PackageItem* package : {&echoVst, &echoVst3}) {
        EXPECT_EQ(package->uninstall, 1) << ToNative(package->name);
        EXPECT_FALSE(package->install || package->download) << ToNative(package->name);
    }
    EXPECT_EQ(Names(echoVst), std::vector<std::string>{"Echo"});
    EXPECT_EQ(proVst.uninstall, 0);
    EXPECT_TRUE(Marked(proVst));   // repaired
    EXPECT_TRUE(Marked(presets));  // repaired, shared
    EXPECT_EQ(presets.uninstall, 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Log().find("Database corrupt"), std::string::npos);
}

TEST_F(RequestResolution, OnlyChangedFormatsMarkTheInstalledBinaries) {
    PluginItem& delay = AddPlugin("Delay");
    delay.installed = 1;
    Select(delay);
    PackageItem& binaries = AddPackage("VURAdozavu_binx64", "global", true);
    formatBoxes[2] = true;  // AAX is never applied, so its box changes nothing
    EXPECT_FALSE(model.ResolveInstallRequests(false, false));
    EXPECT_FALSE(Marked(binaries));
    // The applied state of this format is 1, so clearing the box is a real change and the
    // installed binaries have to run again.
    formatBoxes[1] = false;
    EXPECT_TRUE(model.ResolveInstallRequests(false, false));
    EXPECT_TRUE(Marked(binaries));
    EXPECT_EQ(model.selectedFormats[1], 0);
}

TEST_F(RequestResolution, RequestUninstallMarksEveryInstalledPackage) {
    PluginItem& delay = AddPlugin("Delay", "", "Delay;DelayX");
    PluginItem& echo = AddPlugin("Echo");
    model.RequestUninstall();  // nothing installed: nothing changes
    EXPECT_EQ(delay.uninstall, 0);
    EXPECT_EQ(model.progressTotal, 0.0f);
    EXPECT_EQ(model.runningAction, 2);
    {
        ScopedLock lock(g_managerDownload.lock);
        EXPECT_TRUE(g_managerDownload.abortRequested);
        g_managerDownload.abortRequested = false;
    }
    PackageItem& binaries = AddPackage("VURAdozavu_binx64", "global", true);
    PackageItem& presets = AddPackage("Presets", "gbypluginname", true);
    PackageItem& absent = AddPackage("Extra");
    model.RequestUninstall();
    EXPECT_EQ(binaries.uninstall, 1);
    EXPECT_EQ(presets.uninstall, 1);
    EXPECT_EQ(absent.uninstall, 0);
    // The binaries collect the names of all plug-ins, including both names that Delay stands for.
    EXPECT_EQ(Names(binaries), (std::vector<std::string>{"Delay", "DelayX", "Echo"}));
    EXPECT_EQ(delay.uninstall, 1);
    EXPECT_EQ(echo.uninstall, 1);
    EXPECT_FALSE(delay.selected);
    // Binaries and presets make 2; the package that is not installed adds nothing to the total.
    EXPECT_EQ(model.progressTotal, 2.0f);
    g_managerDownload.abortRequested = false;
}

TEST_F(RequestResolution, UninstallModeTakesTheListedPluginsFromTheBinariesOnly) {
    model.options.UninstallMode = true;
    PluginItem& delay = AddPlugin("Delay");
    PluginItem& echo = AddPlugin("Echo");
    PackageItem& binaries = AddPackage("VURAdozavu_binx64", "global", true);
    PackageItem& presets = AddPackage("Presets", "gbypluginname", true);
    // The list holds "ECHO" while the binaries receive "Echo": matching ignores case, and the
    // plug-in's own spelling is passed on.
    model.options.SilentPluginList.Append_String("ECHO");
    model.RequestUninstall();
    EXPECT_EQ(Names(binaries), (std::vector<std::string>{"Echo"}));
    // The presets package serves Delay too, which is not listed, so it has to stay.
    EXPECT_EQ(presets.uninstall, 0);
    EXPECT_EQ(echo.uninstall, 1);
    EXPECT_EQ(delay.uninstall, 0);
    EXPECT_EQ(model.progressTotal, 1.0f);
    g_managerDownload.abortRequested = false;
}

// "/uninstall" without a list (a run with the window has none) uninstalls everything, as the
// uninstall-all action does.
TEST_F(RequestResolution, UninstallModeWithoutAListTakesEverything) {
    model.options.UninstallMode = true;
    PluginItem& delay = AddPlugin("Delay");
    PluginItem& echo = AddPlugin("Echo");
    PackageItem& binaries = AddPackage("VURAdozavu_binx64", "global", true);
    PackageItem& presets = AddPackage("Presets", "gbypluginname", true);
    PackageItem& absent = AddPackage("Kernel", "global");
    model.RequestUninstall();
    EXPECT_EQ(Names(binaries), (std::vector<std::string>{"Delay", "Echo"}));
    EXPECT_EQ(presets.uninstall, 1);
    EXPECT_EQ(absent.uninstall, 0);
    EXPECT_EQ(delay.uninstall + echo.uninstall, 2);
    EXPECT_EQ(model.progressTotal, 2.0f);
    // Each plug-in's record waits for the removal of the package that holds its files.
    EXPECT_EQ(echo.runPackages, std::vector<PackageItem*>{&binaries});
    g_managerDownload.abortRequested = false;
}

// Plug-ins in packages of their own: "/uninstall" takes the packages of the listed plug-ins alone.
TEST_F(RequestResolution, UninstallModeTakesThePackagesOfTheListedPluginsAlone) {
    model.options.UninstallMode = true;
    // Needed though it is not listed: Delay's presence is what makes "EchoDelayBundle" a shared
    // package.
    AddPlugin("Delay");
    PluginItem& echo = AddPlugin("Echo");
    PackageItem& echoVst = AddPackage("Echo", "", true);
    PackageItem& echoVst3 = AddPackage("EchoVST3", "", true);
    PackageItem& delayVst = AddPackage("Delay", "", true);
    PackageItem& shared = AddPackage("EchoDelayBundle", "", true);  // named after an unlisted one too
    PackageItem& kernel = AddPackage("Kernel", "global", true);
    PackageItem& absent = AddPackage("EchoExtras");
    model.options.SilentPluginList.Append_String("Echo");
    model.RequestUninstall();
    EXPECT_EQ(echoVst.uninstall + echoVst3.uninstall, 2);
    EXPECT_EQ(delayVst.uninstall + shared.uninstall + kernel.uninstall + absent.uninstall, 0);
    EXPECT_EQ(Names(echoVst3), (std::vector<std::string>{"Echo"}));
    EXPECT_EQ(echo.uninstall, 1);
    // Two packages but one plug-in: the total counts packages.
    EXPECT_EQ(model.progressTotal, 2.0f);
    g_managerDownload.abortRequested = false;
}

}  // namespace
